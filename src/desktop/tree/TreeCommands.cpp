/*
 * Decides what the plant tree's context menu offers, where a chosen command goes and whether the
 * selected items allow it, without opening a window. BuildMenu draws on CanMakeMultiGraph,
 * CountCells and CanGroupPoints for entries that depend on the selection, and shares the table of
 * cell kinds with RouteOf. Deleting is split in two: DeleteQuestion words the prompt, while
 * CheckDeletable runs a short-lived DeleteCheck that follows limit groups back to the cells that
 * use them. That check may make the database read its cell states. FftLimitRoundTrip stands apart
 * and works on plain samples.
 */
#include "tree/TreeCommands.h"

#include "tree/TreeTexts.h"

#include "app/AppTexts.h"
#include "calc/Fft.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/CellStateRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace TreeCommands {

namespace {

struct AddCellKind
{
    int id;
    const char* key;
    const char* english;
};
// BuildMenu makes its entries from this table and RouteOf sends the same ids to the host, so a
// kind added here is both shown and routed.
constexpr AddCellKind kAddCellKinds[] = {
    {32886, "Wideband", "Wideband"}, {32902, "Env_Wideband", "Demod-Wideband"},
    {32890, "Time", "Time"},         {32904, "Env_Time", "Demod-Time"},
    {32888, "Spec", "Spectrum"},     {32903, "Env_Spec", "Demod-Spectrum"},
    {32895, "Speed", "Speed"},       {32894, "DC", "DC"},
    {32897, "Order", "Order"},       {32896, "KRYL", "KRYL"},
    {32905, "SMAX", "Smax"},         {33775, "Record", "Record"},
    {32892, "Orbit", "Orbit"},       {32898, "APS", "APS"},
    {32900, "Centerline", "Centerline"}, {33843, "PhaseShift", "Phase Shift"},
};

// Fixed texts: developer entries, not language texts.
struct DeveloperItem
{
    int id;
    const char16_t* text;
};
constexpr DeveloperItem kDeveloperItems[] = {
    {33865, u"#Pri pristim spusteni prelozit DemoDB"},
    {33893, u"#Seřadit potomky podle názvu"},
    {33917, u"#Vymazat DATA !"},
    {33926, u"#IFFT/Time"},
    {33933, u"#Unlock DB"},
    {33936, u"#Set as Online DB"},
    {33937, u"#Set as Normal DB"},
    {33959, u"#Set channel from.."},
    {33869, u"#Assign online unit"},
};
constexpr int kImportFromFile = 33920;
constexpr int kKindOrbit = 12;
constexpr size_t kMaxListedPaths = 11;

CBranch* AsBranch(I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(item) : nullptr;
}
CDataCell* AsCell(I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(item) : nullptr;
}

TreeMenuItem Item(const QString& text, int id, bool enabled = true) { return TreeMenuItem{text, id, enabled, {}}; }
TreeMenuItem Separator() { return TreeMenuItem{}; }

bool SameUnit(CDataCell* a, CDataCell* b)
{
    UnitDesc ua, ub;
    a->GetUnit(ua);
    b->GetUnit(ub);
    return ua.IsEqual(ub);
}

} // namespace

std::vector<TreeMenuItem> BuildMenu(const TreeMenuFacts& f)
{
    std::vector<TreeMenuItem> menu;
    if (!f.caret)
        return menu;
    CBranch* caretBranch = AsBranch(f.caret);
    const bool isBranch = caretBranch != nullptr;
    const bool isPoint = isBranch && caretBranch->IsMeasPoint();

    menu.push_back(Item(g_strTreePopup.AddTreeItem, TreeCmd::AddItem, isBranch));
    TreeMenuItem addCell = Item(g_strTreePopup.AddDataCell, TreeCmd::AddCellMenu, isBranch);
    if (!f.templates.isEmpty()) {
        TreeMenuItem templates = Item(g_strCommon.Templates, TreeCmd::TemplatesMenu, isPoint);
        // Ids run from FirstTemplate upwards: with 50 names the last is 33452 + 49 = 33501, still
        // inside the range that RouteOf treats as templates. Names beyond the fiftieth get no
        // entry.
        for (int i = 0; i < f.templates.size() && i < TreeCmd::MaxMenuTemplates; ++i)
            templates.sub.push_back(Item(f.templates[i], TreeCmd::FirstTemplate + i, isPoint));
        addCell.sub.push_back(std::move(templates));
    }
    for (const AddCellKind& kind : kAddCellKinds)
        addCell.sub.push_back(Item(AppText("Common", kind.key, kind.english), kind.id, isPoint));
    menu.push_back(std::move(addCell));
    menu.push_back(Item(g_strTreePopup.Delete, TreeCmd::Delete, f.caret->GetParent() != nullptr));

    bool allCells = true;
    bool allBranches = true;
    for (I_DB_TreeItem* item : f.selected) {
        allCells = allCells && AsCell(item);
        allBranches = allBranches && AsBranch(item);
    }
    // Several items get this entry only when they are of one sort: three cells or two branches do,
    // a cell with a branch does not.
    if (f.selected.size() == 1 || (f.selected.size() > 1 && (allCells || allBranches)))
        menu.push_back(Item(g_strTreePopup.Properties, TreeCmd::Properties));
    const bool multiGraph = !f.selected.empty() && CanMakeMultiGraph(f.selected);

    menu.push_back(Separator());
    menu.push_back(Item(g_strMenu.Edit_Copy, TreeCmd::Copy));
    menu.push_back(Item(g_strMenu.Edit_Cut, TreeCmd::Cut));
    menu.push_back(Item(g_strMenu.Edit_Paste, TreeCmd::Paste, f.canPaste));

    const int cells = CountCells(f.selected);
    const bool group = CanGroupPoints(f.selected);
    menu.push_back(Separator());
    if (multiGraph)
        menu.push_back(Item(g_strTreePopup.MultiGraph, TreeCmd::MultiGraph));
    menu.push_back(Item(g_strTreePopup.CreatePointGroup, TreeCmd::PointGroup, group));
    if (cells >= 2)
        menu.push_back(Item(g_strTreePopup.GenerateTabs, TreeCmd::ItemSummary));
    CDataCell* caretCell = AsCell(f.caret);
    if (f.selected.size() == 1 && caretCell && caretCell->IsStatic())
        menu.push_back(Item(g_strCommon.Export, TreeCmd::Export));
    menu.push_back(Item(g_strMenu.ResetViewParam, TreeCmd::ResetViewParam));

    if (f.developerKey) {
        menu.push_back(Item(g_strTreePopup.ForceEval, TreeCmd::ForceEval));
        menu.push_back(Item(g_strTreePopup.ChangeInstrument, TreeCmd::ChangeInstrument));
        if (f.developerAllowed) {
            for (const DeveloperItem& dev : kDeveloperItems)
                menu.push_back(Item(QString::fromUtf16(dev.text), dev.id));
            if (f.selected.size() == 1 && caretCell && caretCell->IsDynamic())
                menu.push_back(Item(QStringLiteral("#Import from file"), kImportFromFile));
        }
    }
    return menu;
}

Route RouteOf(int command)
{
    if (command == TreeCmd::PointGroup)
        return Route::PointGroup;
    if (command >= TreeCmd::FirstTemplate && command <= TreeCmd::LastTemplate)
        return Route::Template;
    switch (command) {
    case TreeCmd::AddItem:
    case TreeCmd::ResetViewParam:
    case TreeCmd::Copy:
    case TreeCmd::Cut:
    case TreeCmd::Paste:
    case TreeCmd::AddImageCell:
    case TreeCmd::AddBinaryInput:
        return Route::Host;
    default:
        break;
    }
    for (const AddCellKind& kind : kAddCellKinds) {
        if (kind.id == command)
            return Route::Host;
    }
    return Route::Own;
}

bool CanMakeMultiGraph(const std::vector<I_DB_TreeItem*>& items)
{
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items) {
        if (CBranch* b = AsBranch(item))
            b->CollectCells(cells);
        else if (CDataCell* c = AsCell(item); c && c->HasData())
            cells.push_back(c);
    }
    if (cells.size() < 2)
        return false;
    CDataCell* first = cells.front();
    const int kind = first->GetKind();
    if (first->IsDynamic()) {
        for (CDataCell* c : cells) {
            if (c->GetKind() != kind || c->GetKind() == kKindOrbit || !SameUnit(c, first))
                return false;
        }
        return true;
    }
    if (!first->IsStatic())
        return false;
    switch (kind) {
    // For a first cell of these kinds the others need only be static; their kinds and units are
    // not compared, unlike in the next case.
    case 1: case 2: case 3: case 4: case 6:
        for (CDataCell* c : cells) {
            if (!c->IsStatic())
                return false;
        }
        return true;
    case 14: case 17: case 18:
        for (CDataCell* c : cells) {
            if (c->GetKind() != kind || !SameUnit(c, first))
                return false;
        }
        return true;
    default:
        return false;
    }
}

int CountCells(const std::vector<I_DB_TreeItem*>& items)
{
    // Without nested or repeated items the subtrees are disjoint: their sizes add up.
    std::unordered_set<const I_DB_TreeItem*> selected;
    bool disjoint = true;
    for (I_DB_TreeItem* item : items)
        disjoint = selected.insert(item).second && disjoint;
    for (size_t i = 0; disjoint && i < items.size(); ++i) {
        // An item below another listed one would be counted twice by plain addition: a branch of 3
        // cells plus one of those cells gives 3, not 4, and needs the set further down.
        for (const I_DB_TreeItem* up = items[i]->GetParent(); up && disjoint; up = up->GetParent())
            disjoint = selected.count(up) == 0;
    }
    if (disjoint) {
        size_t count = 0;
        std::vector<CDataCell*> below;
        for (I_DB_TreeItem* item : items) {
            if (AsCell(item)) {
                ++count;
            } else if (CBranch* b = AsBranch(item)) {
                below.clear();
                b->CollectCells(below);
                count += below.size();
            }
        }
        return int(count);
    }
    std::unordered_set<const CDataCell*> counted;
    std::vector<CDataCell*> below;
    for (I_DB_TreeItem* item : items) {
        if (CDataCell* c = AsCell(item)) {
            counted.insert(c);
        } else if (CBranch* b = AsBranch(item)) {
            below.clear();
            b->CollectCells(below);
            counted.insert(below.begin(), below.end());
        }
    }
    return int(counted.size());
}

// The channel set spans all points, so one shared channel refuses the whole group, whether it lies
// in two points or twice in one.
bool CanGroupPoints(const std::vector<I_DB_TreeItem*>& items)
{
    if (items.size() < 2)
        return false;
    std::unordered_set<int> channels;
    for (I_DB_TreeItem* item : items) {
        CBranch* point = AsBranch(item);
        if (!point || !point->IsMeasPoint())
            return false;
        CBranch* machine = nullptr;
        if (!point->FindParentMachine(machine) || machine->FindPointGroup(point, nullptr))
            return false;
        // Sensor numbers by point type: 1 for 1D, 2 to 3 for 2D and 4 to 6 for the rest.
        const int first = point->Type == kBranchMeasPoint1D ? 1 : point->Type == kBranchMeasPoint2D ? 2 : 4;
        const int last = point->Type == kBranchMeasPoint1D ? 1 : point->Type == kBranchMeasPoint2D ? 3 : 6;
        bool any = false;
        for (int n = first; n <= last; ++n) {
            CBranch* owner = nullptr;
            TreeSensorRec placement;
            // A number without a sensor is passed over; the point is refused for it only if none
            // of its numbers has one.
            if (!point->FindInheritedSensor(n, owner, placement))
                continue;
            any = true;
            if (!channels.insert(placement.Channel).second)
                return false;
        }
        if (!any)
            return false;
    }
    return true;
}

// The loop ends because used is finite: with the numbers 1 and 3 taken it returns the name with 2.
QString ProposeGroupName(const QStringList& used)
{
    for (int n = 1;; ++n) {
        const QString name = FormatPrintf(QStringLiteral("%s %d"), {g_strTreePopup.PointGroup, n});
        if (!used.contains(name))
            return name;
    }
}

QString DeleteQuestion(const std::vector<I_DB_TreeItem*>& items)
{
    QString text = g_strCommon.DeleteQuerry + QLatin1Char('\n');
    for (size_t i = 0; i < items.size() && i < kMaxListedPaths; ++i)
        text += items[i]->GetPath(true) + QLatin1Char('\n');
    // Also after exactly eleven.
    if (items.size() >= kMaxListedPaths)
        text += QStringLiteral("...");
    return text;
}

namespace {

// The check over one deletion: the deleted items, their ids and the groups by
// state, built once.
class DeleteCheck
{
public:
    // Keeps a reference to refusal and pointers into groups, so both must outlive the check and
    // groups must not change meanwhile. Groups without a positive StateId are left out of the
    // index.
    DeleteCheck(const std::vector<I_DB_TreeItem*>& items, const std::vector<LimitGroupRec>& groups, QString& refusal)
        : m_refusal(refusal)
    {
        // Branch and cell ids come from different tables: only cell ids can name the cell.
        for (I_DB_TreeItem* item : items) {
            m_items.insert(item);
            if (AsCell(item))
                m_ids.insert(item->ID);
        }
        for (const LimitGroupRec& g : groups) {
            if (g.StateId > 0)
                m_byState.emplace(g.StateId, &g);
        }
        // The tree of the first item is the one in which owners of limit groups are looked up, so
        // the items must share a root.
        if (!items.empty())
            m_root = items.front()->GetRoot();
    }

    // Adds to list what may go at or below item and returns whether the whole subtree may. A
    // branch with a free cell A and a blocked cell B gives just A and false; with both free it
    // gives the branch itself, as deleting that covers its cells. A null item or one of another
    // class gives false.
    bool Item(I_DB_TreeItem* item, std::vector<I_DB_TreeItem*>& list)
    {
        if (CDataCell* cell = AsCell(item)) {
            if (!CellFree(cell))
                return false;
            list.push_back(cell);
            return true;
        }
        if (AsBranch(item)) {
            std::vector<I_DB_TreeItem*> parts;
            bool all = true;
            // Item() stands before && so that later children are still visited after a blocked
            // one; otherwise their free parts and refusal lines would be lacking.
            for (I_DB_TreeItem* child : item->GetChildren())
                all = Item(child, parts) && all;
            if (all)
                list.push_back(item);
            else
                list.insert(list.end(), parts.begin(), parts.end());
            return all;
        }
        return false;
    }

private:
    // A cell counts as deleted when its id is among the listed cells, or when it or an ancestor is
    // a listed item; the second test catches cells under a deleted branch, whose ids are not in
    // m_ids.
    bool Deleted(I_DB_TreeItem* cell) const
    {
        if (m_ids.count(cell->ID))
            return true;
        for (I_DB_TreeItem* up = cell; up; up = up->GetParent()) {
            if (m_items.count(up))
                return true;
        }
        return false;
    }

    // The map over the whole tree is built at the first question, so a deletion that no limit
    // group touches does not walk the tree for it.
    CDataCell* CellById(int id)
    {
        if (m_cellsById.empty() && m_root) {
            std::vector<CDataCell*> cells;
            m_root->CollectCells(cells);
            for (CDataCell* c : cells)
                m_cellsById.emplace(c->ID, c);
        }
        const auto it = m_cellsById.find(id);
        return it == m_cellsById.end() ? nullptr : it->second;
    }

    // The states of the database by owning cell, from its cache (read once).
    void IndexStates(I_Db* db)
    {
        if (m_statesIndexed || !db)
            return;
        // The index is built once, from the database of the first cell asked, so one check must
        // stay within one database.
        m_statesIndexed = true;
        if (db->CellStates.empty())
            db->ReadCellStates();
        for (const CellStateRec& state : db->CellStates)
            m_statesByCell.emplace(state.CellId, state);
    }

    // Goes from the cell to its states, from each state to the limit groups that name it, and from
    // the group to the cell that owns it. The first owner that stays blocks the cell and adds one
    // refusal line.
    bool CellFree(CDataCell* cell)
    {
        // No group refers to a state: nothing to read.
        if (m_byState.empty() || !cell->GetDb())
            return true;
        IndexStates(cell->GetDb());
        const auto states = m_statesByCell.equal_range(cell->ID);
        for (auto s = states.first; s != states.second; ++s) {
            const CellStateRec& state = s->second;
            const auto range = m_byState.equal_range(state.ID);
            for (auto it = range.first; it != range.second; ++it) {
                CDataCell* other = CellById(it->second->DataCellId);
                // A group whose cell is not in the tree, or is deleted as well, does not hold the
                // cell back.
                if (!other || Deleted(other))
                    continue;
                const QString target = cell->GetPath(true) + QLatin1Char('\\') + g_strCommon.State +
                                       QLatin1Char('\\') + state.Name;
                m_refusal += QLatin1Char('\n') +
                             FormatPrintf(g_strActReference.ItAHasRefToItB, {other->GetPath(true), target}) +
                             QLatin1Char(',');
                return false;
            }
        }
        return true;
    }

    QString& m_refusal;
    std::unordered_set<const I_DB_TreeItem*> m_items;
    std::unordered_set<int> m_ids;
    std::unordered_multimap<int, const LimitGroupRec*> m_byState;
    std::unordered_map<int, CDataCell*> m_cellsById;
    std::unordered_multimap<int, CellStateRec> m_statesByCell;
    bool m_statesIndexed = false;
    I_DB_TreeItem* m_root = nullptr;
};

} // namespace

// Works in two passes: the first collects what may go, in the order of items, the second removes
// overlaps. If a branch and one of its cells are selected and both may go, both are found but just
// the branch is kept. deletable and refusal are appended to, not emptied.
void CheckDeletable(const std::vector<I_DB_TreeItem*>& items, const std::vector<LimitGroupRec>& groups,
                    std::vector<I_DB_TreeItem*>& deletable, QString& refusal)
{
    DeleteCheck check(items, groups, refusal);
    std::vector<I_DB_TreeItem*> found;
    for (I_DB_TreeItem* item : items)
        check.Item(item, found);
    // Each item once and none below another: deleting an item frees its subtree.
    std::unordered_set<const I_DB_TreeItem*> kept(found.begin(), found.end());
    std::unordered_set<const I_DB_TreeItem*> taken;
    for (I_DB_TreeItem* item : found) {
        bool below = false;
        for (const I_DB_TreeItem* up = item->GetParent(); up && !below; up = up->GetParent())
            below = kept.count(up) != 0;
        if (!below && taken.insert(item).second)
            deletable.push_back(item);
    }
}

// Parsing as 64 bits lets the range test see a value such as 3000000000, which is a valid number
// but does not fit an int. first is left unchanged when the result is false.
bool ParseFirstChannel(const QString& text, int& first)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 1 || value > std::numeric_limits<int>::max())
        return false;
    first = int(value);
    return true;
}

// ForceEval and ChangeInstrument are not among these, although the menu shows them with the
// developer key.
bool IsDeveloperCommand(int command)
{
    switch (command) {
    case TreeCmd::DebugDb:
    case TreeCmd::AssignUnit:
    case TreeCmd::SortChildren:
    case TreeCmd::ClearData:
    case TreeCmd::ImportFile:
    case TreeCmd::FftTest:
    case TreeCmd::UnlockDb:
    case TreeCmd::SetOnlineDb:
    case TreeCmd::SetNormalDb:
    case TreeCmd::NumberChannels:
        return true;
    default:
        return false;
    }
}

FftRoundTrip FftLimitRoundTrip(const ValueItem* samples, int count, double limit, bool hann)
{
    FftRoundTrip trip;
    if (!samples || count < 2)
        return trip;
    const double pi = 3.14159265358979323846;
    std::vector<double> input(static_cast<size_t>(count));
    std::vector<double> window(static_cast<size_t>(count), 1.0);
    for (int t = 0; t < count; ++t) {
        // For count 4 the Hann weights are 0, 1, 2, 1; the missing factor of one half does not
        // matter because the same weights are divided out later.
        if (hann)
            window[size_t(t)] = 1.0 - std::cos(2.0 * pi * t / count);
        input[size_t(t)] = samples[t].Value * window[size_t(t)];
    }
    std::vector<double> re, im, backRe, backIm;
    int32_t n = 0;
    // From here on n points count; window and samples are read up to n as well, so it must not
    // exceed count.
    if (!FftComplex(input.data(), nullptr, count, re, im, n, false) || n < 2)
        return trip;
    const int half = n / 2;
    const int keep = std::clamp(int(std::floor(limit * half)), 0, half);
    // Line k and its mirror n - k stay for k <= keep.
    for (int k = keep + 1; k < n - keep; ++k) {
        re[size_t(k)] = 0.0;
        im[size_t(k)] = 0.0;
    }
    int32_t m = 0;
    if (!FftComplex(re.data(), im.data(), n, backRe, backIm, m, true) || m != n)
        return trip;
    double diff = 0.0, power = 0.0;
    trip.samples.resize(size_t(n));
    for (int t = 0; t < n; ++t) {
        const double w = window[size_t(t)];
        // Where the weight is 0, as at t = 0 with Hann, the sample cannot be recovered; it becomes
        // 0 and counts in full as a difference.
        const double value = w != 0.0 ? backRe[size_t(t)] / w : 0.0;
        trip.samples[size_t(t)] = float(value);
        const double x = samples[t].Value;
        diff += (value - x) * (value - x);
        power += x * x;
    }
    trip.keptPercent = 100.0 * keep / half;
    // An input of zeros has no RMS to relate to, so 0 is reported in place of a division by zero.
    trip.rmsPercent = power > 0.0 ? 100.0 * std::sqrt(diff / power) : 0.0;
    return trip;
}

} // namespace TreeCommands
