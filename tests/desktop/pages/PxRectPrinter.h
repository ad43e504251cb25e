/*
 * Prints a PxRect as (left, top, right, bottom) in GoogleTest's failure messages.
 */
#pragma once

#include "pages/PageLayouts.h"

#include <ostream>

inline void PrintTo(const PxRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
