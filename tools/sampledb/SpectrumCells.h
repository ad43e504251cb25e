#pragma once

#include <array>

class CBranch;
class DB_SQLite;

// A spectrum cell with phase under the measuring point: thirty daily records up
// to endTime (a time value) at a slowly varying speed, three bands with limit
// packs (alarm ids ok, warning, alert, danger) and user labels on the last record.
bool AddSpectrumWithLabels(DB_SQLite& db, CBranch* point, double endTime, const std::array<int, 4>& alarmIds);
