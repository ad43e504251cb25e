/*
 * Carries the backend's raw row list over into a vector and keeps a cell's kCellFlagHasData in
 * step with its records: saving a record sets the flag, deleting the last one clears it. The cell
 * is written only when the flag changes.
 */
#include "model/dbinterface/I_Db.h"

#include "model/dbinterface/RecordRow.h"
#include "model/DataCell.h"

#include <memory>

bool I_Db::ReadRecordList(CDataCell* cell, std::vector<RecordRow>& rows)
{
    rows.clear();
    RecordRow* list = nullptr;
    int count = 0;
    const bool ok = ListRecordRows(cell, list, count);
    // Takes ownership before ok is tested, so an array handed out by a failed listing is freed
    // too.
    std::unique_ptr<RecordRow[]> owned(list);
    if (!ok)
        return false;
    for (int i = 0; i < count; ++i)
        rows.push_back(list[i]);
    return true;
}

bool I_Db::SaveRecord(CDataCell* cell, RecordRow& row, const QString& folder)
{
    if (!cell || !StoreRecord(cell, row, folder))
        return false;
    if (!(cell->DbFlags & kCellFlagHasData)) {
        cell->DbFlags |= kCellFlagHasData;
        cell->SaveToDb();
    }
    return true;
}

bool I_Db::DeleteRecords(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                         double to)
{
    if (!cell || !DeleteRecordRow(cell, rows, progress, from, to))
        return false;
    // A list that cannot be read says nothing about what is left.
    std::vector<RecordRow> left;
    if (!ReadRecordList(cell, left))
        return false;
    if (left.empty() && (cell->DbFlags & kCellFlagHasData)) {
        cell->DbFlags &= ~kCellFlagHasData;
        cell->SaveToDb();
    }
    return true;
}

bool I_Db::JoinPlainFileName(const QString& folder, const QString& name, QString& path)
{
    path.clear();
    // These names would lead to the folder itself or its parent, and the separators refused below
    // would lead elsewhere; path stays empty on refusal.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    }
    // Both "a" and "a/" with "b.txt" give "a/b.txt".
    path = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    return true;
}
