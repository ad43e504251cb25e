// Storing a downloaded route's values into the data cells it was built from.

#include "db/DbRegistry.h"
#include "analyser/ZR8RouteStore.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "platform/InfoWnd.h"

#include <algorithm>

namespace {

// The registered database of that key with its tree, opened when needed.
I_Db* OpenDbOf(int32_t key)
{
    I_Db* db = FindRegisteredDbByHash(key);
    if (!db)
        return nullptr;
    if (!db->IsOpen() && !db->EnsureOpen(false, nullptr))
        return nullptr;
    return db->TreeRoot ? db : nullptr;
}

CDataCell* CellOf(const CK8100Meas& meas)
{
    I_Db* db = OpenDbOf(meas.DbKey);
    return db && meas.LinkedCellId > 0 ? FindDataCellById(db->TreeRoot.Get(), meas.LinkedCellId) : nullptr;
}

} // namespace

bool CK8100Route::StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent)
{
    std::vector<CK8100Meas*> collected;
    for (const auto& machine : Machines) {
        I_Db* db = OpenDbOf(machine->DbKey);
        if (!db)
            continue;
        for (const auto& [key, point] : machine->Points)
            for (const auto& meas : point->Assigned)
                if (meas->HasValues() && meas->LinkedCellId > 0 &&
                    FindDataCellById(db->TreeRoot.Get(), meas->LinkedCellId))
                    collected.push_back(meas.get());
    }
    if (collected.empty())
        return true;

    const double step = (endPercent - startPercent) / double(collected.size());
    double p = startPercent;
    std::vector<I_Db*> begun;
    // Each database's duplicate-skip flag as it was, restored after the commit.
    std::vector<bool> skipped;
    std::vector<CDataCell*> cells;
    auto show = [&](CDataCell* cell, bool withPercent) {
        if (!progress)
            return;
        const QString path = cell->GetPath(true);
        progress->SetText(withPercent ? QStringLiteral("%1 - %2%").arg(path).arg(p, 0, 'f', 1) : path);
        progress->SetProgress(p);
    };
    for (CK8100Meas* meas : collected) {
        I_Db* db = OpenDbOf(meas->DbKey);
        CDataCell* cell = CellOf(*meas);
        if (!db || !cell)
            continue;
        cells.push_back(cell);
        if (std::find(begun.begin(), begun.end(), db) == begun.end()) {
            db->BeginTransaction();
            begun.push_back(db);
            skipped.push_back(db->StoreFlag);
            db->StoreFlag = true;
        }
        p += step / 2;
        show(cell, true);
        meas->StoreValues(db, cell);
        // The collector's pause per stored measurement.
        GetK8100Host().Sleep(10);
    }
    for (CDataCell* cell : cells) {
        cell->EvaluateAlarms(nullptr, 0.0, 100.0);
        p += step / 2;
        show(cell, false);
    }
    for (size_t i = 0; i < begun.size(); ++i) {
        begun[i]->CommitTransaction();
        begun[i]->StoreFlag = skipped[i];
        RepaintDbTree(begun[i]);
    }
    return true;
}
