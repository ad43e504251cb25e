/*
 * Reads and raises the alarm severity of a cell and reports changes to the database's error sink.
 * RaiseCellSeverity compares levels, not ids; without a sink the lines are dropped.
 */
#include "online/CellSeverity.h"

#include "model/DataCell.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"

namespace {

void Report(I_Db& db, const QString& format, const QList<PrintfArg>& args)
{
    if (IDbError* sink = db.ErrorSink)
        sink->ReportError(format, args);
}

} // namespace

void ReloadCellIfChanged(I_Db& db, CDataCell& cell)
{
    if (!cell.ReloadIfChanged())
        return;
    const SeverityRec current = CurrentSeverity(db, cell);
    Report(db, QStringLiteral("%s was modified/reload - (%d/%d/%s)"),
           {cell.GetPath(true), current.ID, current.Severity, current.Name});
}

SeverityRec CurrentSeverity(I_Db& db, const CDataCell& cell)
{
    SeverityRec rec;
    if (!db.GetSeverity(cell.GetSeverityId(), rec)) {
        // Discards whatever the failed lookup left in rec, so the name is empty too.
        rec = SeverityRec();
        rec.ID = 0;
        rec.Severity = 0;
    }
    return rec;
}

bool RaiseCellSeverity(I_Db& db, CDataCell& cell, const SeverityRec& raised)
{
    const SeverityRec current = CurrentSeverity(db, cell);
    // An equal level is no rise: current 2 and raised 2 saves nothing and still returns true.
    if (raised.Severity <= current.Severity)
        return true;
    cell.SetSeverityId(raised.ID);
    const bool saved = cell.SaveToDb();
    Report(db, QStringLiteral("%s Severity increased - %s(%d) -> %s(%d)"),
           {cell.GetPath(true), current.Name, current.ID, raised.Name, raised.ID});
    return saved;
}
