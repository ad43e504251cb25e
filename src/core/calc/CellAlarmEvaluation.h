#pragma once

#include <QString>

class BandXml;
class CDataCellSpecType;
class I_DB_TreeItem;
class I_InfoWnd;
struct DynRecordHeader;
struct ValueItem;

// Evaluation of stored spectrum records against the limit packs of the bands
// that apply to their cell, and the recomputation of the alarm states of a
// subtree. Runs on the user-interface thread inside the caller's database
// transaction (none is opened here); takes no lock. Progress positions lie in
// the caller's range (0 to 100 for the tree commands) and are reported at
// most about once a second while records are evaluated.
//
// A record's MaxSeverityId: 0 stored, not evaluated; -1 evaluated without a
// level; otherwise the Tbl_Severity id of its level.

// Evaluates every record of the cell whose MaxSeverityId is 0 and stores its
// level. With bands: alarmId becomes the id of the most severe level met, the
// in-going id counting as already met, bandGuid the guid of the band that gave
// it (empty when the in-going id stayed); true. Without bands: the records are
// stored as -1, alarmId is unchanged, false. Also false when the record list
// cannot be read or a record's level could not be stored; failed (may be
// null) tells these failures apart from a cell without bands.
bool EvaluateDynamicCellAlarms(CDataCellSpecType* cell, int& alarmId, QString& bandGuid, I_InfoWnd* progress,
                               double fromPercent, double toPercent, bool* failed = nullptr);

// The most severe level (id, Severity) that the band's not ignored packs give
// one record; -1, -1 when none does. description is the record's header,
// lines its DataLength RMS amplitudes in the cell's unit. False when a
// pointer is missing or the band has no pack.
bool EvaluateRecordBand(const BandXml* band, CDataCellSpecType* cell, int& levelId, int& severity,
                        const DynRecordHeader* description, const ValueItem* lines);

// Clears the severity ids of item's subtree, then for every data cell resets
// and re-evaluates its stored alarm states, each cell taking an equal share of
// the range. Nothing for null.
void RecomputeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double fromPercent, double toPercent);

// Sets the severity id of item and of every item below it to 0 and saves
// each; false when a save failed (the others are still done) or item is null.
bool ClearAlarmStates(I_DB_TreeItem* item);

// Hands the model this library's evaluator (see model/CellAlarms.h); called
// once at start-up by the programs and by the tests.
void RegisterCellAlarmEvaluator();
