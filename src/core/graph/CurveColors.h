#pragma once

#include "settings/IniRW.h"

#include <vector>

// Colours of the curves of a multi-curve canvas: six base colours, then as many
// further ones as needed, each the channel-wise midpoint of two neighbours.
// One object per canvas; GetColor may grow the palette, so it is not shared
// between threads.
class CCurveColors
{
public:
    CCurveColors() { Reset(); }

    // The six base colours (COLORREF, 0x00BBGGRR) and a work list of the same.
    void Reset();
    // Colour i (a negative i counts as 0); the palette grows by at most seven
    // expansions (to 768 colours), past that 0.
    COLORREF GetColor(int i);

    const std::vector<COLORREF>& Palette() const { return m_palette; }

private:
    // Inserts the midpoint of every work colour and its partner right after it
    // and appends the same colours to the palette; the partner is the next
    // colour, or the first one for the last two of the list.
    void Expand();

    std::vector<COLORREF> m_palette;
    std::vector<COLORREF> m_work;
};
