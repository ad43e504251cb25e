#pragma once

class CBranch;
class DB_SQLite;

// Adds a centre-line cell and a phase-shift cell with a run-up of values from
// startTime (a time value) under parent; false when a cell or its values could
// not be stored.
bool AddCentLinePShiftCells(DB_SQLite& db, CBranch* parent, double startTime);
