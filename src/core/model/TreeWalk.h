#pragma once

#include "model/TreeItem.h"

#include <cstddef>

// Asks for what the walks read of an item: its first bytes, up to the end of
// its children list (PrefetchChildrenState does this for each child).
inline void PrefetchItem(const I_DB_TreeItem* item)
{
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const char*>(&item->GetChildren() + 1) - 1);
}

// Calls visit(child) for the children of a plant item in the given order,
// asking for their memory ahead of the walk. The items of a large tree lie
// scattered, and a walk that waits for each in turn spends its time waiting:
// while child i is visited, the children of child i + 2 are asked for (they
// have arrived when the walk gets there: a measuring point's cells are walked
// sooner than memory answers), the children list of child i + 3, and child
// i + 4 itself, whose members say where that list lies. The walks over a
// whole tree (alarm states, expansion) share it.
template <class Visit>
void VisitChildrenAhead(I_DB_TreeItem* const* children, size_t count, Visit&& visit)
{
    constexpr size_t kAhead = 2;
    for (size_t i = 0; i <= kAhead + 1 && i < count; ++i)
        PrefetchItem(children[i]);
    for (size_t i = 0; i <= kAhead && i < count; ++i)
        children[i]->PrefetchChildList();
    for (size_t i = 0; i < kAhead && i < count; ++i)
        children[i]->PrefetchChildrenState();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead + 2 < count)
            PrefetchItem(children[i + kAhead + 2]);
        if (i + kAhead + 1 < count)
            children[i + kAhead + 1]->PrefetchChildList();
        if (i + kAhead < count)
            children[i + kAhead]->PrefetchChildrenState();
        visit(children[i]);
    }
}
