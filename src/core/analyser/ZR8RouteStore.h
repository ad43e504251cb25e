#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <functional>

class CDataCell;
class I_Db;
class I_InfoWnd;

// What storing a measured route needs besides the route and its items.

// A record folder's name as a local time: seven numbers (year, month, day,
// hour, minute, second, millisecond), each pair separated by exactly one
// character, as "2016_05_03_10_20_30_500". False for fewer numbers or a time
// that does not exist.
bool ParseRecordFolderTime(const QString& name, SYSTEMTIME& time);

// Largest file of a record folder that is read into a record.
constexpr qint64 kMaxRecordPartBytes = 500000000;

// Evaluates the cell's stored data again (the evaluation starts from no alarm)
// and updates the severity of the branches above it; ends at end on the
// progress, which may be null.
void ReevaluateCellAlarms(CDataCell* cell, I_InfoWnd* progress, double start, double end);

// Repaints the plant tree of the window showing the database, if one does; the
// program registers it (the core has no windows). Nothing without one.
using DbTreeRepaintHook = std::function<void(I_Db* db)>;
void SetDbTreeRepaintHook(DbTreeRepaintHook hook);
void RepaintDbTree(I_Db* db);
