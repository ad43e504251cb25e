/*
 * Starts a filter that is inactive and has no scope; flags has no effect.
 */
#include "tree/TreeFilter.h"

TreeFilter::TreeFilter(QWidget* owner, int flags) : m_owner(owner)
{
    static_cast<void>(flags);
}
