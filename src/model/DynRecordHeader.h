#pragma once
// Moved to the database interface library; this include keeps older code building.
#include "db/interface/DynRecordHeader.h"
