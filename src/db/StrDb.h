#pragma once
// Moved below the plant model; this include keeps older code building.
#include "db/interface/StrDb.h"
