/*
 * Copies collector items into the plant tree's database as branches and data cells.
 * K8100StoreItems opens a transaction if none is running and hands each item by node type to
 * Storer, whose methods create, save and show the new tree items. A branch that cannot be saved
 * leaves out what would go below it, and the run goes on with the rest. The view is refreshed once
 * at the end, before the commit.
 */
#include "route_collector/K8100ContentStore.h"

#include "route_collector/K8100Host.h"
#include "route_collector/K8100Meas.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "platform/InfoWnd.h"

#include <QString>

IK8100TreeView::~IK8100TreeView() = default;

namespace {

// Works for the length of one K8100StoreItems call on a database and view it does not own; the
// view may be null.
class Storer
{
public:
    Storer(I_Db* db, IK8100TreeView* view) : m_db(db), m_view(view) {}

    void Show(I_DB_TreeItem* item)
    {
        if (m_view && item->IsVisible()) {
            item->SetExpanded(false);
            m_view->ShowNewItem(item);
        }
    }

    // A new branch of that type under parent, saved and shown; null when it
    // cannot be saved.
    CBranch* NewBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(m_db, parent, type);
        branch->SetName(name);
        parent->AddChild(branch);
        if (!branch->SaveToDb()) {
            // Taken out of the parent before the delete, or the parent would keep a pointer to a
            // freed branch.
            parent->RemoveChild(branch);
            delete branch;
            return nullptr;
        }
        Show(branch);
        return branch;
    }

    // A new cell for the measurement under parent, after the parent's children,
    // holding its values.
    CDataCell* NewCell(CK8100Meas& meas, I_DB_TreeItem* parent)
    {
        // Read before the cell exists, so that the cell itself cannot affect the maximum: with
        // children up to 3000 it gets 4000.
        const int sortId = parent->GetMaxChildSortId() + 1000;
        CDataCell* cell = meas.CreateDataCell(m_db, parent);
        if (!cell)
            return nullptr;
        // Placed again by its sort id, which the new cell did not have yet.
        parent->RemoveChild(cell);
        cell->SetSortId(sortId);
        cell->RouteEntry = 2;
        parent->AddChild(cell);
        cell->SaveToDb();
        meas.StoreValues(m_db, cell);
        Show(cell);
        return cell;
    }

    // A measurement picked by itself gets a new cell even when it has no values; the point and
    // machine paths leave empty ones out.
    void StoreMeas(CK8100Meas& meas, CBranch* target) { NewCell(meas, target); }

    void StorePoint(CK8100MeasPoint& point, CBranch* target)
    {
        CBranch* branch = target->IsMeasPoint() ? target : NewBranch(target, kBranchMeasPoint1D, point.GetName());
        if (!branch)
            return;
        std::vector<CDataCell*> cells;
        // Collected once before the loop, so cells created in it are not offered to later
        // measurements.
        branch->CollectCells(cells);
        // The point's own list changes while cells are matched: walk a copy.
        std::vector<CK8100Meas*> measured;
        for (const auto& meas : point.Assigned)
            if (meas->HasValues())
                measured.push_back(meas.get());
        // A record the cell already holds at the same time is not stored again.
        const bool skipEqualTimes = m_db->StoreFlag;
        m_db->StoreFlag = true;
        for (CK8100Meas* meas : measured) {
            CDataCell* match = nullptr;
            // The first cell whose match has the same code wins; if two cells would fit, the
            // second is left as it is.
            for (CDataCell* cell : cells) {
                CK8100Meas* found = point.MatchCellToMeas(cell);
                if (found && found->GetCode() == meas->GetCode()) {
                    match = cell;
                    break;
                }
            }
            if (match)
                meas->StoreValues(m_db, match);
            else
                NewCell(*meas, branch);
        }
        m_db->StoreFlag = skipEqualTimes;
    }

    void StoreMachine(CK8100Machine& machine, CBranch* target)
    {
        // A machine gets a new branch each time, without a search for an existing one under the
        // target.
        CBranch* branch = NewBranch(target, kBranchMachine, machine.GetName());
        if (!branch)
            return;
        for (const auto& [key, point] : machine.Points) {
            CBranch* pointBranch = NewBranch(branch, kBranchMeasPoint1D, point->GetName());
            // Only this point is left out; the machine's other points are still stored.
            if (!pointBranch)
                continue;
            for (const auto& meas : point->Assigned)
                if (meas->HasValues())
                    NewCell(*meas, pointBranch);
        }
    }

private:
    I_Db* m_db;
    IK8100TreeView* m_view;
};

} // namespace

int K8100StoreItems(const std::vector<I_TreeItem*>& items, CBranch* target, IK8100TreeView* view)
{
    I_Db* db = target ? target->GetDb() : nullptr;
    if (items.empty() || !db)
        return 0;
    // True only when this call opened the transaction. One held by the caller is neither begun nor
    // committed here.
    const bool begun = !db->IsInTransaction() && db->BeginTransaction();
    std::unique_ptr<I_InfoWnd> popup = GetK8100Host().CreatePopup(QString());
    Storer storer(db, view);
    // Each item's share in percent. The text is set before the share is added, so four items show
    // 0.0%, 25.0%, 50.0% and 75.0%.
    const double step = 100.0 / double(items.size());
    double p = 0.0;
    for (I_TreeItem* item : items) {
        if (!item)
            continue;
        // The node type is what makes the static casts below valid.
        switch (item->GetNodeType()) {
        case 0: storer.StoreMachine(*static_cast<CK8100Machine*>(item), target); break;
        case 1: storer.StorePoint(*static_cast<CK8100MeasPoint*>(item), target); break;
        case 2: storer.StoreMeas(*static_cast<CK8100Meas*>(item), target); break;
        default: break;
        }
        if (popup)
            popup->SetText(QString::asprintf("%2.1f%%", p));
        p += step;
    }
    popup.reset();
    if (view) {
        view->ExpandTarget(target);
        view->Repaint();
    }
    if (begun)
        db->CommitTransaction();
    return 0;
}
