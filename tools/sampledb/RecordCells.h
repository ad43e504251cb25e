#pragma once

class CBranch;
class DB_SQLite;

// The sample database's KRYL and orbit cells under the machine: a KRYL cell on
// a new "Output shaft" point and an orbit cell on a new two-probe "Journal
// bearing" point (probes at 45 and 135 degrees on a shaft with unbalance), a
// record a month up to endTime (a time value). False when anything fails.
bool AddRecordWindowCells(DB_SQLite& db, CBranch* machine, double endTime);
