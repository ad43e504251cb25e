#include "app/ArrangeGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Columns of the grid and the number of children in each.
std::vector<int> GridColumns(int count)
{
    std::vector<int> columns;
    if (count <= 0)
        return columns;
    if (count <= 3)
        return std::vector<int>(size_t(count), 1);
    const int cols = int(std::ceil(std::sqrt(double(count))));
    const int base = count / cols;
    const int extra = count % cols;
    for (int c = 0; c < cols; ++c)
        columns.push_back(base + (c >= cols - extra ? 1 : 0));
    return columns;
}

std::vector<QRect> Grid(const QRect& area, int count, bool columnsAcross)
{
    std::vector<QRect> rects;
    const std::vector<int> columns = GridColumns(count);
    const int n = int(columns.size());
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < columns[size_t(c)]; ++r) {
            const int rows = columns[size_t(c)];
            if (columnsAcross) {
                const int w = area.width() / n;
                const int h = area.height() / rows;
                rects.emplace_back(area.left() + c * w, area.top() + r * h, w, h);
            } else {
                const int h = area.height() / n;
                const int w = area.width() / rows;
                rects.emplace_back(area.left() + r * w, area.top() + c * h, w, h);
            }
        }
    }
    return rects;
}

void SideBySide(const QRect& half, const std::vector<size_t>& members, std::vector<std::optional<QRect>>& out)
{
    if (members.empty())
        return;
    const int w = half.width() / int(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        out[members[i]] = QRect(half.left() + int(i) * w, half.top(), w, half.height());
}

} // namespace

std::vector<QRect> TileVertically(const QRect& area, int count)
{
    return Grid(area, count, true);
}

std::vector<QRect> TileHorizontally(const QRect& area, int count)
{
    return Grid(area, count, false);
}

std::vector<QRect> Cascade(const QRect& area, int count, int step)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    // Every child keeps at least two thirds of the area; the offsets wrap
    // round when the children would run out of it.
    const int w = std::max(area.width() * 2 / 3, area.width() - step * (count - 1));
    const int h = std::max(area.height() * 2 / 3, area.height() - step * (count - 1));
    const int room = std::max(1, std::min((area.width() - w) / std::max(1, step), (area.height() - h) / std::max(1, step)) + 1);
    for (int i = 0; i < count; ++i) {
        const int k = i % room;
        rects.emplace_back(area.left() + k * step, area.top() + k * step, w, h);
    }
    return rects;
}

std::vector<std::optional<QRect>> ArrangeChildWindows(const QRect& area, const std::vector<MdiChildState>& children)
{
    std::vector<std::optional<QRect>> out(children.size());
    if (children.size() <= 1)
        return out;
    std::vector<size_t> instruments;
    std::vector<size_t> databases;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].kind == MdiKindInstrument)
            instruments.push_back(i);
        else if (children[i].kind == MdiKindDatabase && !children[i].minimized)
            databases.push_back(i);
    }
    if (instruments.empty())
        return out;
    if (databases.empty()) {
        SideBySide(area, instruments, out);
        return out;
    }
    const int upper = area.height() / 2;
    SideBySide(QRect(area.left(), area.top(), area.width(), upper), databases, out);
    SideBySide(QRect(area.left(), area.top() + upper, area.width(), area.height() - upper), instruments, out);
    return out;
}

FramePlacement FirstFramePlacement(const QRect& available, const QSize& preferred)
{
    if (available.isEmpty())
        return {QRect(QPoint(0, 0), preferred), false};
    if (preferred.width() > available.width() || preferred.height() > available.height())
        return {available, true};
    const QPoint topLeft(available.x() + (available.width() - preferred.width()) / 2,
                         available.y() + (available.height() - preferred.height()) / 2);
    return {QRect(topLeft, preferred), false};
}
