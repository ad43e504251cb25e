/*
 * Hands out curve colours by index from a palette that doubles when a higher index is asked for.
 * New midpoints join the palette at its end, so indices already used keep their colours. The work
 * list holds the same colours interleaved, as the source of the next doubling.
 */
#include "graph/CurveColors.h"

#include <cstddef>

namespace {

constexpr int kMaxExpansions = 7;

// The three channels are averaged separately, each rounded down: 0x2323FF and 0x930093 give
// 0x5B11C9 (91, 17 and 201).
COLORREF Midpoint(COLORREF a, COLORREF b)
{
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const COLORREF ca = (a >> shift) & 0xFFu;
        const COLORREF cb = (b >> shift) & 0xFFu;
        out |= ((ca + cb) / 2) << shift;
    }
    return out;
}

} // namespace

void CCurveColors::Reset()
{
    m_palette = {0x2323FF, 0x930093, 0xFF0000, 0x787800, 0x00A400, 0x00BABA};
    m_work = m_palette;
}

void CCurveColors::Expand()
{
    const size_t initial = m_work.size();
    if (initial < 2)
        return;
    std::vector<COLORREF> grown;
    grown.reserve(initial * 2);
    for (size_t j = 0; j < initial; ++j) {
        // Element j sits at 2j once j midpoints are in front of it; its partner
        // position is 2j + 1 in a list that is initial + j long.
        const size_t position = 2 * j;
        const size_t length = initial + j;
        const COLORREF partner = position + 1 < length - 1 ? m_work[j + 1] : m_work[0];
        const COLORREF mid = Midpoint(m_work[j], partner);
        grown.push_back(m_work[j]);
        grown.push_back(mid);
        m_palette.push_back(mid);
    }
    m_work = std::move(grown);
}

COLORREF CCurveColors::GetColor(int i)
{
    if (i < 0)
        i = 0;
    for (int n = 0; n < kMaxExpansions && static_cast<size_t>(i) >= m_palette.size(); ++n)
        Expand();
    return static_cast<size_t>(i) < m_palette.size() ? m_palette[static_cast<size_t>(i)] : 0;
}
