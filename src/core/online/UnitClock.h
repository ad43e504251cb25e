#pragma once

#include <cstdint>

// Local wall-clock time as milliseconds since 2000-01-01 00:00 local time (the
// clock layer's local time; no time-zone arithmetic). 0 when the clock gives no
// valid date.
int64_t GetNowMilliseconds();
