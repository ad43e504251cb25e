/*
 * Writes measured analyser nodes into the plant tree, either one node into an existing cell or
 * whole subtrees as new branches and cells. Store opens the transaction and goes to StorePlace or
 * to StoreItem, which recurses depth first. Each created item enters m_items before its children
 * are visited, because a child finds its new parent through that map. Values move through
 * RunStore, which hands node and cell to the instrument of the node's project. Progress is a
 * nested percent range, split evenly among the children of a node.
 */
#include "analyser/ZR8TreeStore.h"

#include "analyser/NoticesReader.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8InstrumentTreeProject.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteStore.h"
#include "analyser/ZR8StorePlan.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "analyser/k6200/MeasParams.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "platform/InfoWnd.h"

#include <QFileInfo>

namespace {

// Null for a null node, a node without a project or an instrument of another class, so callers
// test the result before they use it.
CZR8ProInstrument* InstrumentOf(const CZR8RouteItem* node)
{
    CInstrumentProject* project = node ? node->GetProject() : nullptr;
    return project ? dynamic_cast<CZR8ProInstrument*>(project->GetInstrument()) : nullptr;
}

bool IsMeasPoint(const CBranch* branch)
{
    return branch->Type == kBranchMeasPoint1D || branch->Type == kBranchMeasPoint2D ||
           branch->Type == kBranchMeasPoint3D;
}

// Runs the store operation op of the node into cell; false for None.
bool RunStore(ZR8StoreOp op, CZR8ProInstrument* instrument, CZR8RouteItem* node, CDataCell* cell,
              QStringList* messages, I_InfoWnd* progress, double start, double end)
{
    switch (op) {
    case ZR8StoreOp::Static: return instrument->StoreStatic(node, cell, messages);
    case ZR8StoreOp::Time: return instrument->StoreTime(node, cell, messages, progress, start, end);
    case ZR8StoreOp::Orbit: return instrument->StoreOrbit(node, cell, messages, progress, start, end);
    case ZR8StoreOp::Spectrum: return instrument->StoreSpectrum(node, cell, messages, progress, start, end);
    case ZR8StoreOp::Speed: return instrument->StoreSpeed(node, cell, messages);
    case ZR8StoreOp::Kryl: return instrument->StoreKryl(node, cell, messages, progress, start, end);
    case ZR8StoreOp::OrderAnalysis:
        return instrument->StoreOrderAnalysis(node, cell, messages, progress, start, end);
    case ZR8StoreOp::AmplitudePhase: return instrument->StoreAmplitudePhase(node, cell, messages);
    case ZR8StoreOp::CenterLine: return instrument->StoreCenterLine(node, cell, messages);
    case ZR8StoreOp::PhaseShift: return instrument->StorePhaseShift(node, cell, messages);
    case ZR8StoreOp::Records:
        // A record cell is filled only from a measured node.
        return node->HasData() && instrument->StoreRecords(node, cell, messages);
    case ZR8StoreOp::None: break;
    }
    return false;
}

// Takes a new item that could not be saved out of the tree again, so no row
// without database id stays behind.
void Discard(I_DB_TreeItem* item)
{
    // The parent has to let go of the item before the delete, or its child list would keep a
    // dangling pointer.
    if (I_DB_TreeItem* parent = item->GetParent())
        parent->RemoveChild(item);
    delete item;
}

} // namespace

bool ZR8DropOnCell(CZR8RouteItem* node, CDataCell* cell, I_InfoWnd* progress, double startPercent,
                   double endPercent, QStringList* messages)
{
    if (!node || !cell || node->Definition().GetLevel() != 3)
        return false;
    I_Db* db = cell->GetDb();
    // A measurement dropped twice must not store its records twice.
    const bool skipEqualTimes = db ? db->StoreFlag : false;
    if (db)
        db->StoreFlag = true;
    CZR8ProInstrument* instrument = InstrumentOf(node);
    const ZR8StoreOp op = ZR8DropStoreOp(node->Definition().GetParams().GetType());
    const bool stored =
        instrument && RunStore(op, instrument, node, cell, messages, progress, startPercent, endPercent);
    ReevaluateCellAlarms(cell, nullptr, 0.0, 100.0);
    // Puts the caller's setting back, so this drop forces the flag on just for its own store.
    // There is no return between setting and restoring it, which makes this line and the
    // evaluation above run after a failed store too.
    if (db)
        db->StoreFlag = skipEqualTimes;
    return stored;
}

CZR8TreeStore::CZR8TreeStore(CBranch* target, IZR8PlantTreeView* view, I_InfoWnd* progress)
    : m_target(target), m_view(view), m_progress(progress)
{
}

I_DB_TreeItem* CZR8TreeStore::ItemOf(const CZR8RouteItem* node) const
{
    const auto it = m_items.find(node);
    return it == m_items.end() ? nullptr : it->second;
}

bool CZR8TreeStore::Store(const std::vector<CZR8RouteItem*>& nodes)
{
    if (nodes.empty() || !m_target)
        return false;
    CDbTransaction transaction(m_target->GetDb());
    // Existing cells are filled only for a single level-2 node on a measuring point; two places
    // dropped there together become new branches below it.
    if (IsMeasPoint(m_target) && nodes.size() == 1 && nodes.front() && nodes.front()->Definition().GetLevel() == 2) {
        StorePlace(nodes.front());
    } else {
        const std::vector<CZR8RouteItem*> top = ZR8TopNodes(nodes);
        // Four top nodes give a step of 25, so the third one runs from 50 to 75 percent.
        const double step = top.empty() ? 100.0 : 100.0 / double(top.size());
        for (size_t i = 0; i < top.size(); ++i) {
            const double start = double(i) * step;
            StoreItem(top[i], start, start + step);
        }
    }
    if (m_view)
        m_view->Invalidate();
    // Failed saves were not reported to the scope: what was saved stays.
    transaction.Commit();
    // True tells that the run took place, not that each node was saved; a node whose item could
    // not be made has no entry in ItemOf.
    return true;
}

// Fills the target's fitting cells first and creates cells only for the measurements left over.
// The place gets no branch of its own: its node never enters m_items here, so StoreItem puts the
// left-over cells directly below the target.
bool CZR8TreeStore::StorePlace(CZR8RouteItem* place)
{
    std::vector<CDataCell*> candidates;
    m_target->CollectCells(candidates);
    const size_t children = place->GetChildCount();
    const double step = children ? 100.0 / double(children) : 100.0;
    const ZR8PlaceMatch match = ZR8MatchPlace(place, candidates);
    std::vector<CDataCell*> filled;
    for (const auto& [node, cell] : match.filled) {
        // Filled nodes get no entry in m_items either, since no item is created for them.
        ZR8DropOnCell(node, cell, m_progress, 0.0, step, &m_messages);
        filled.push_back(cell);
    }
    const size_t m = filled.size();
    // With four filled cells the evaluations end at 0, 25, 50 and 75 percent; with none the loop,
    // and so the division by m, is not reached.
    for (size_t k = 0; k < m; ++k)
        ReevaluateCellAlarms(filled[k], m_progress, 0.0, double(float(100.0f * float(k) / float(m))));
    for (size_t i = 0; i < match.aside.size(); ++i)
        StoreItem(match.aside[i], double(i) * step, double(i + 1) * step);
    return true;
}

void CZR8TreeStore::StoreItem(CZR8RouteItem* node, double startPercent, double endPercent)
{
    if (!node)
        return;
    if (m_progress) {
        m_progress->SetText(QString::asprintf("%2.1f%%", startPercent));
        m_progress->SetProgress(startPercent);
    }
    // A top node's parent was usually not stored, so the lookup gives null and the item goes below
    // the target.
    I_DB_TreeItem* parent = ItemOf(node->GetParent());
    if (!parent)
        parent = m_target;
    I_DB_TreeItem* item = node->Definition().GetLevel() == 3 ? MakeCell(node, parent, startPercent, endPercent)
                                                               : MakeBranch(node, parent);
    // Leaving here skips the whole subtree; its children would find no entry for this node and
    // would otherwise end up directly below the target.
    if (!item)
        return;
    m_items[node] = item;
    Show(item);

    const size_t n = node->GetChildCount();
    if (n == 0)
        return;
    // A node with the range 50 to 100 and four children gives each 12.5 percent: 50 to 62.5, 62.5
    // to 75 and so on. The test above keeps n from being zero.
    const double step = (endPercent - startPercent) / double(n);
    double start = startPercent;
    for (CZR8RouteItem* child : node->Children()) {
        StoreItem(child, start, start + step);
        start += step;
    }
}

I_DB_TreeItem* CZR8TreeStore::MakeCell(CZR8RouteItem* node, I_DB_TreeItem* parent, double startPercent,
                                       double endPercent)
{
    const k6200::MeasParams params = node->Definition().GetParams();
    const auto [kind, op] = ZR8NewCellFor(params.GetType(), params.GetSubType());
    if (kind == 0)
        return nullptr;
    if (params.GetType() == k6200::Orbit) {
        // An orbit needs a pair of sensors: a one-channel point becomes a two-channel one.
        auto* point = dynamic_cast<CBranch*>(parent);
        // Points with two or three channels stay as they are. The point may have been saved by
        // MakeBranch already or be the existing target, so its changed type needs a save of its
        // own.
        if (point && point->Type == kBranchMeasPoint1D) {
            point->Type = kBranchMeasPoint2D;
            point->SaveToDb();
        }
    }
    CDataCell* cell = CreateDataCell(kind, m_target->GetDb(), parent);
    if (!cell)
        return nullptr;
    // AddChild has not run yet, so a plain delete is enough here; once the cell is among the
    // parent's children, failures go through Discard.
    if (!FillCellFromMeasItem(cell, params)) {
        delete cell;
        return nullptr;
    }
    parent->AddChild(cell);
    // Counts the new cell, which its constructor placed after the last child.
    cell->SetSortId(ZR8NextSortId(parent->GetMaxChildSortId()));
    cell->SetName(node->GetName());
    cell->RouteEntry = 2;
    if (!cell->SaveToDb()) {
        Discard(cell);
        return nullptr;
    }
    CZR8ProInstrument* instrument = InstrumentOf(node);
    // The result is not looked at: a new cell stays in the tree even when no values could be
    // stored, for example a record cell made from a node without measured data.
    if (instrument)
        RunStore(op, instrument, node, cell, &m_messages, m_progress, startPercent, endPercent);
    // A value entered by hand on the analyser stays marked as such in the row.
    if (cell->IsStatic() && params.GetSubType() == k6200::kSubTypeManual) {
        cell->RouteEntry = 3;
        cell->SaveToDb();
    }
    return cell;
}

I_DB_TreeItem* CZR8TreeStore::MakeBranch(CZR8RouteItem* node, I_DB_TreeItem* parent)
{
    auto* branch = new CBranch(m_target->GetDb(), parent, kBranchPlain);
    branch->SetName(node->GetName());
    // Taken before AddChild, so the branch itself does not count, unlike in MakeCell: with
    // children at 100 and 200 it gets 300.
    branch->SetSortId(ZR8NextSortId(parent->GetMaxChildSortId()));
    parent->AddChild(branch);
    // The type has to be set before the save below so that it reaches the database. Other levels
    // stay plain branches, and a level-2 point starts with one channel until MakeCell meets an
    // orbit.
    const uint32_t level = node->Definition().GetLevel();
    if (level == 1)
        branch->Type = kBranchMachine;
    else if (level == 2)
        branch->Type = kBranchMeasPoint1D;
    if (!branch->SaveToDb()) {
        Discard(branch);
        return nullptr;
    }
    // Notices are optional: a project without a path interface or folder, or a node without a
    // notices file, still gets its branch. They are read after the save, when the branch has its
    // database row.
    auto* path = dynamic_cast<IZR8ProjectPath*>(node->GetProject());
    QString folder;
    if (path && path->GetProjectFolder(folder)) {
        const QString file = zr8::JoinPath(zr8::JoinPath(folder, zr8::Name(zr8::NoticesFolder)),
                                           zr8::NoticesFileName(node->GetItemNumber()));
        if (QFileInfo(file).isFile())
            ReadNotices(branch, file);
    }
    return branch;
}

void CZR8TreeStore::Show(I_DB_TreeItem* item)
{
    if (!item->IsVisible())
        return;
    // A new item starts collapsed, so its children, stored right after it, find a collapsed parent
    // and get no row of their own. An item without a parent is inserted in the view as well.
    item->SetExpanded(false);
    I_DB_TreeItem* parent = item->GetParent();
    if (m_view && (!parent || parent->IsExpanded()))
        m_view->InsertItem(item);
}
