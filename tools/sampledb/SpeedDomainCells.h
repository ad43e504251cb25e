#pragma once

class CBranch;
class DB_SQLite;

// The turbine of a plant of the sample database: a run-up of its shaft through its first
// critical speed as an amplitude-and-phase cell, and an image cell with two
// photographs of the machine. Times end at endTime (a time value). False, with
// the reason printed, when a row could not be stored.
bool AddSpeedDomainCells(DB_SQLite& db, CBranch* plant, double endTime);
