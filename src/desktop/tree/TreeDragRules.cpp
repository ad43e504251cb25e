/*
 * Picks the drop effect for dragged tree items and decides, from one mouse move to the next, when
 * to scroll or expand.
 */
#include "tree/TreeDragRules.h"

#include <cmath>

int TreeDragEffect(const TreeDragFacts& f)
{
    if (f.count == 0 || f.singleOverItself || f.singleIsRoot)
        return 0;
    // Ctrl is tested before Shift, and both before reordering among siblings.
    if (f.ctrl)
        return f.targetAccepts ? 1 : 0;
    if (f.shift)
        return f.targetAccepts ? 2 : 0;
    if (f.sameParent && f.sameDatabase) {
        if (f.targetIsCell && f.allCells)
            return f.half > 0 ? 8 : 16;
        // Half 0, a row not shown, counts as the lower half here.
        if (f.half <= 0)
            return 16;
        return f.targetAccepts ? 1 : 8;
    }
    if (!f.targetAccepts)
        return 0;
    return f.half > 0 ? 1 : 2;
}

int RowHalf(int y, int top, int bottom)
{
    // For top 10 and bottom 31 the middle is 20: y 19 gives 1, y 20 gives -1.
    return y < (top + bottom) / 2 ? 1 : -1;
}

void TreeDragHover::Reset(std::int64_t now)
{
    expandedLast = nullptr;
    last = QPoint(-1, -1);
    scrollTime = now;
    restTime = now;
}

TreeDragHover::Action TreeDragHover::Step(const QPoint& point, std::int64_t now, int clientHeight,
                                          const void* target, const void* firstDragged)
{
    Action action = None;
    const double dx = point.x() - last.x();
    const double dy = point.y() - last.y();
    // A height of 400 gives 20: the pointer scrolls at y below 20 or from 380 on.
    const int band = static_cast<int>(clientHeight * 0.05);
    // Any whole-pixel move restarts both waits, so only a resting pointer scrolls or expands.
    if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) != 0) {
        scrollTime = now;
        restTime = now;
    } else if (point.y() < band || point.y() >= clientHeight - band) {
        if (now - scrollTime > kScrollPeriod) {
            action = point.y() < band ? ScrollUp : ScrollDown;
            scrollTime = now;
        }
    } else if (target != firstDragged && target != expandedLast) {
        if (now - restTime > kRestBeforeExpand) {
            action = Expand;
            restTime = now;
            // Keeps a pointer resting on the same target from asking again.
            expandedLast = target;
        }
    }
    last = point;
    return action;
}
