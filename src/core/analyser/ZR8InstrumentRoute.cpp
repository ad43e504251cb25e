/*
 * Builds a four-level tree of route nodes (root, machine, place, measurement) from plant-tree
 * cells, one cell per call, and takes nodes off it again. Three maps from database ids to nodes
 * let a later cell reuse the machine or place that an earlier one created. They hold bare pointers
 * into the tree that m_root owns, so code that deletes nodes has to clean the maps too. A tree
 * read from a script passes through ContinueFromTree, which rebuilds the maps and moves the
 * numbering on, so that AddCellToRoute can add to it like to a tree built here.
 */
#include "analyser/ZR8InstrumentRoute.h"

#include "analyser/ZR8ProInstrument.h"
#include "analyser/RouteItemName.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "analyser/k6200/StrZR8Instr.h"
#include "db/DbRegistry.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"

#include <algorithm>
#include <vector>

CZR8InstrumentRoute::CZR8InstrumentRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder)
    : CZR8InstrumentTreeProject<CInstrumentRoute>(instrument, name)
{
    if (readFolder)
        ReadFolder();
}

CZR8InstrumentRoute::~CZR8InstrumentRoute() = default;

bool CZR8InstrumentRoute::GetProjectFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetRouteProjectFolder(this, path));
}

bool CZR8InstrumentRoute::GetKindFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetRouteFolder(path));
}

bool CZR8InstrumentRoute::StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent)
{
    return StoreToDatabase(progress, startPercent, endPercent);
}

bool CZR8InstrumentRoute::GetProblems(QStringList& texts) const
{
    texts = m_storeMessages;
    return true;
}

bool CZR8InstrumentRoute::GetBuildMessages(QStringList& texts) const
{
    texts = m_buildMessages;
    return true;
}

void CZR8InstrumentRoute::ClearProblems() { m_storeMessages.clear(); }
void CZR8InstrumentRoute::ClearBuildMessages() { m_buildMessages.clear(); }

bool CZR8InstrumentRoute::CreateInstrumentItem(CDataCell* cell, int*)
{
    // The position argument is not used: where the node goes follows from the branches above the
    // cell.
    CZR8RouteItem* node = nullptr;
    return AddCellToRoute(cell, node);
}

namespace {

// The nearest branch of the type above item (starting at its parent).
CBranch* FindBranchAbove(const I_DB_TreeItem* item, int type)
{
    for (I_DB_TreeItem* p = item ? item->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p->GetItemClass() != kItemClassBranch)
            continue;
        // The class check above is what permits this static_cast; items of other classes are
        // stepped over, not treated as the end of the walk.
        auto* branch = static_cast<CBranch*>(p);
        if (branch->Type == type)
            return branch;
    }
    return nullptr;
}

// The constant default item of a new route node.
k6200::MeasItem NewDefinition(int32_t dbId, int codePage)
{
    k6200::MeasItem def;
    def.SetRecordSize(uint32_t(k6200::MeasItem::kImageSize));
    def.SetDbId(dbId);
    def.SetCodePage(uint32_t(codePage));
    return def;
}

// Sensor positions of the point types (1D, 2D, 3D).
std::vector<int> SensorPositions(int branchType)
{
    // The numbers do not overlap between the types, so a position alone also tells the type of
    // point. Another branch type gives an empty list, and the sensor loop in AddCellToRoute then
    // does nothing.
    switch (branchType) {
    case kBranchMeasPoint1D:
        return {1};
    case kBranchMeasPoint2D:
        return {2, 3};
    case kBranchMeasPoint3D:
        return {4, 5, 6};
    default:
        return {};
    }
}

// A place read from a folder that stands for the machine's cells without a point.
bool IsProcessPlace(const CZR8RouteItem* node)
{
    if (node->GetRole() == kZR8RoleProcess)
        return true;
    // Nodes read from a script carry kZR8RoleNone, so the place is recognised by the values
    // AddCellToRoute writes for "PROC": level 2, tree id 0 and position code -1.
    const k6200::MeasItem& def = node->Definition();
    return node->GetRole() == kZR8RoleNone && def.GetLevel() == 2 && def.GetTreeItemId() == 0 &&
           def.GetPositionCode() == -1;
}

} // namespace

// Works from the top down, because each new node stores the item number of its parent. Root,
// machine and place made on the way stay in the tree even when the cell itself is refused further
// down. The node argument stays null on each false return.
bool CZR8InstrumentRoute::AddCellToRoute(CDataCell* cell, CZR8RouteItem*& node)
{
    node = nullptr;
    if (!cell)
        return false;
    CZR8ProInstrument* instrument = GetZR8Instrument();
    const int codePage = instrument ? instrument->GetNameCodePage() : 0;
    const int32_t dbId = GetDbNameHash(cell->GetDb());
    I_DB_TreeItem* dbRoot = cell->GetRoot();

    if (!m_root) {
        k6200::MeasItem def = NewDefinition(dbId, codePage);
        def.SetName(GetName());
        def.SetItemNumber(uint32_t(NextItemNumber++));
        def.InitLevel(0);
        auto* root = new CZR8RouteItem(def, nullptr, this, kZR8RoleRoot);
        root->LinkedItem = dbRoot;
        root->SetExpanded(true);
        m_root.reset(root);
        // Under its tree id 0, which no saved branch has: under its item number it
        // could be taken for the branch of that id once numbering goes on.
        BranchNodes[def.GetTreeItemId()] = root;
        Show(root);
    }

    CBranch* machine = FindBranchAbove(cell, kBranchMachine);
    if (!machine) {
        AddBuildMessage(QStringLiteral("%s - %s"), {cell->GetPath(true), g_strZR8Instr.machine_not_found});
        return false;
    }
    if (!machine->Running) {
        AddBuildMessage(QStringLiteral("%s - %s - %s"),
                        {cell->GetPath(true), machine->GetPath(true), g_strZR8Instr.machine_not_running});
        return false;
    }

    CZR8RouteItem* machineNode = nullptr;
    // Machines and points share this map, since both are branches and are looked up by branch id.
    if (auto it = BranchNodes.find(machine->ID); it != BranchNodes.end()) {
        machineNode = it->second;
    } else {
        k6200::MeasItem def = NewDefinition(dbId, codePage);
        def.SetName(MakeRouteItemName(machine, dbRoot, 45));
        def.SetItemNumber(uint32_t(NextItemNumber++));
        def.SetParentNumber(int32_t(m_root->GetItemNumber()));
        def.SetTreeItemId(machine->ID);
        def.SetPositionCode(machine->GetNestedIndex(dbRoot));
        def.InitLevel(1);
        machineNode = new CZR8RouteItem(def, m_root.get(), this, kZR8RoleMachine);
        machineNode->LinkedItem = machine;
        m_root->AddChild(machineNode);
        BranchNodes[machine->ID] = machineNode;
        Show(machineNode);
    }

    CBranch* point = cell->GetMeasPointAbove();
    CZR8RouteItem* place = nullptr;
    // Makes a level 2 node under machineNode, which must be set by now as it is captured by
    // reference. Entering the node in a map is left to the caller: a point goes into BranchNodes,
    // a group into GroupNodes, and the process place into neither.
    auto newPlace = [&](const QString& name, int32_t treeId, int32_t code, int role, I_DB_TreeItem* item) {
        k6200::MeasItem def = NewDefinition(dbId, codePage);
        def.SetName(name);
        def.SetItemNumber(uint32_t(NextItemNumber++));
        def.SetParentNumber(int32_t(machineNode->GetItemNumber()));
        def.SetTreeItemId(treeId);
        def.SetPositionCode(code);
        def.InitLevel(2);
        auto* created = new CZR8RouteItem(def, machineNode, this, role);
        created->LinkedItem = item;
        machineNode->AddChild(created);
        Show(created);
        return created;
    };
    if (point) {
        int groupIndex = -1;
        // The point's own place is looked for before its group, so a point that already has a
        // place in the tree keeps using it.
        if (auto it = BranchNodes.find(point->ID); it != BranchNodes.end()) {
            place = it->second;
        } else if (GroupXml* group = machine->FindPointGroup(point, &groupIndex)) {
            const std::pair<int, int> key(machine->ID, groupIndex);
            if (auto g = GroupNodes.find(key); g != GroupNodes.end()) {
                place = g->second;
            } else {
                // A group has no tree id, so its index is kept in the position code: index 3
                // becomes -997, and ContinueFromTree adds 1000 to get 3 back. Up to index 998 the
                // code stays below -1, which is the process place's code.
                place = newPlace(group->GroupName, 0, groupIndex - 1000, kZR8RolePointGroup, nullptr);
                GroupNodes[key] = place;
            }
        } else {
            place = newPlace(MakeRouteItemName(point, machine, 45), point->ID, point->GetNestedIndex(machine),
                             kZR8RolePoint, point);
            BranchNodes[point->ID] = place;
        }
        // The point's sensors, also into a place found again: a group place holds
        // those of the points added last.
        k6200::MeasPlace measPlace = place->Definition().GetPlace();
        // A 2D point, for example, asks for positions 2 and 3. A position without a sensor leaves
        // the place's earlier entry as it was.
        for (int position : SensorPositions(point->Type)) {
            CBranch* owner = nullptr;
            TreeSensorRec placement;
            if (point->FindInheritedSensor(position, owner, placement))
                SetMeasItemChannelSensor(measPlace, 4, placement);
        }
        // measPlace is a local copy, so the sensors reach the node only through this call.
        place->Definition().SetPlace(measPlace);
    } else {
        // The process place stands in no map and has to be searched for among the machine's
        // children. One such place serves all cells of the machine that have no point.
        for (CZR8RouteItem* child : machineNode->Children()) {
            if (IsProcessPlace(child)) {
                place = child;
                break;
            }
        }
        if (!place)
            place = newPlace(QStringLiteral("PROC"), 0, -1, kZR8RoleProcess, nullptr);
    }

    // A cell appears once in the route. The test comes after the place was handled, so offering a
    // cell again still refreshes the sensors of its place.
    if (CellNodes.count(cell->ID))
        return false;

    // The name is made relative to the point, but relative to the machine under a place with the
    // group role, because that place can hold cells of several points.
    k6200::MeasItem def = NewDefinition(dbId, codePage);
    if (!point)
        def.SetName(cell->GetName());
    else if (place->GetRole() == kZR8RolePointGroup)
        def.SetName(MakeRouteItemName(cell, machine, 45));
    else
        def.SetName(MakeRouteItemName(cell, point, 45));
    def.SetTreeItemId(cell->ID);
    def.SetPositionCode(point ? cell->GetNestedIndex(point) : cell->GetSortId());
    // The number is drawn before the setup is filled, so a refusal below leaves a gap. Parent
    // links need unique numbers, not consecutive ones.
    def.SetItemNumber(uint32_t(NextItemNumber++));
    def.SetParentNumber(int32_t(place->GetItemNumber()));
    def.InitLevel(3);

    const int kind = cell->GetKind();
    QString error;
    k6200::MeasSetup setup = def.GetSetup();
    // Kinds 1 to 20 are handed on counted from zero, as 0 to 19. For another kind the function is
    // not called and the cell is refused.
    const bool filled = kind >= 1 && kind <= 20 &&
                        FillMeasItemFromCell(cell, setup, instrument ? instrument->GetInstrumentType() : 0,
                                             error, kind - 1);
    if (!filled) {
        AddBuildMessage(QStringLiteral("%s"), {error});
        return false;
    }
    def.SetSetup(setup);
    node = new CZR8RouteItem(def, place, this, kZR8RoleMeasurement);
    node->LinkedItem = cell;
    place->AddChild(node);
    CellNodes[cell->ID] = node;
    Show(node);
    return true;
}

bool CZR8InstrumentRoute::RemoveRouteItem(CZR8RouteItem* node)
{
    if (!node)
        return true;
    // Each call takes its node off the parent, so child 0 is a different node each time and the
    // loop ends when none is left.
    while (node->GetChildCount() > 0)
        RemoveRouteItem(node->GetChild(0));
    // The maps let go of the node before its parent does, so they never point to a node that has
    // left the tree. The root has no parent: it stays in m_root, without children and without map
    // entries.
    ForgetNode(node);
    if (CZR8RouteItem* parent = node->GetParent())
        parent->RemoveChild(node);
    return true;
}

void CZR8InstrumentRoute::ClearItemTree()
{
    CZR8InstrumentTreeProject<CInstrumentRoute>::ClearItemTree();
    // The nodes are deleted by now, and entries left here would be dangling pointers that the next
    // AddCellToRoute could pick up.
    BranchNodes.clear();
    CellNodes.clear();
    GroupNodes.clear();
}

bool CZR8InstrumentRoute::ReadScript()
{
    BranchNodes.clear();
    CellNodes.clear();
    GroupNodes.clear();
    const bool read = CZR8InstrumentTreeProject<CInstrumentRoute>::ReadScript();
    // Runs whatever the result was. If the folders could not be determined, the base class has
    // kept the old tree and the maps are rebuilt from it; if the read failed later, there is no
    // root and they stay empty.
    ContinueFromTree();
    return read;
}

void CZR8InstrumentRoute::AddBuildMessage(const QString& format, const QList<PrintfArg>& args)
{
    m_buildMessages.append(FormatAnalyserMessage(format, args, 512));
}

void CZR8InstrumentRoute::AddStoreMessage(const QString& text) { m_storeMessages.append(text); }

void CZR8InstrumentRoute::Show(CZR8RouteItem* node)
{
    // AddCellToRoute calls this after the node was attached to its parent. Nodes read from a
    // script do not come through here; CreateContentWindow shows those.
    if (m_view)
        m_view->ShowNode(node);
}

void CZR8InstrumentRoute::ForgetNode(CZR8RouteItem* node)
{
    // By value: a node of a read tree may stand under another key than its own.
    auto forget = [node](auto& map) {
        // erase returns the next valid iterator, so the loop steps on by itself only when nothing
        // was erased.
        for (auto it = map.begin(); it != map.end();) {
            if (it->second == node)
                it = map.erase(it);
            else
                ++it;
        }
    };
    forget(BranchNodes);
    forget(CellNodes);
    forget(GroupNodes);
}

void CZR8InstrumentRoute::ContinueFromTree()
{
    BranchNodes.clear();
    CellNodes.clear();
    GroupNodes.clear();
    if (!m_root)
        return;
    // A read tree: numbering goes on after its largest item number, and its
    // machines, points, groups and cells are found again by their tree ids.
    uint32_t largest = 0;
    std::vector<std::pair<CZR8RouteItem*, int>> stack{{m_root.get(), 0}};
    while (!stack.empty()) {
        // A copy, so it outlives the pop. machineId is set at level 1 and handed down to the
        // children, because a group's key needs the id of the machine above it.
        auto [node, machineId] = stack.back();
        stack.pop_back();
        const k6200::MeasItem& def = node->Definition();
        largest = std::max(largest, def.GetItemNumber());
        const int treeId = def.GetTreeItemId();
        switch (def.GetLevel()) {
        case 0:
            BranchNodes.emplace(0, node);
            break;
        case 1:
            machineId = treeId;
            if (treeId != 0)
                BranchNodes.emplace(treeId, node);
            break;
        case 2:
            // Places with a tree id are points. Without one, a code below -1 is a group, such as
            // -997 for index 3; the process place with -1 goes into no map and is found by
            // IsProcessPlace.
            if (treeId != 0)
                BranchNodes.emplace(treeId, node);
            else if (def.GetPositionCode() < -1)
                GroupNodes.emplace(std::make_pair(machineId, def.GetPositionCode() + 1000), node);
            break;
        case 3:
            if (treeId != 0)
                CellNodes.emplace(treeId, node);
            break;
        default:
            break;
        }
        for (CZR8RouteItem* child : node->Children())
            stack.emplace_back(child, machineId);
    }
    // The counter never goes back: with 11 as the largest number read, 5 becomes 12 but 20 stays
    // 20.
    NextItemNumber = std::max(NextItemNumber, int(largest) + 1);
}
