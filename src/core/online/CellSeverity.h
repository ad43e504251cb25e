#pragma once

#include "model/dbinterface/SeverityRec.h"

class CDataCell;
class I_Db;

// Severity steps shared by the static values and the spectra of a queue block.
// Lines go to the database's error sink (the collection log in the service).

// Re-reads the cell when it was changed in the database since it was loaded and
// writes the "was modified/reload" line.
void ReloadCellIfChanged(I_Db& db, CDataCell& cell);
// The cell's current severity record; ID 0 and level 0 when it has none.
SeverityRec CurrentSeverity(I_Db& db, const CDataCell& cell);
// Raises the cell to raised when its level is above the current one: sets the
// id, saves the cell and writes the "Severity increased" line. Severities only
// rise here; false when the save failed.
bool RaiseCellSeverity(I_Db& db, CDataCell& cell, const SeverityRec& raised);
