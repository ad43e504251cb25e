#include "analyser/ZR8InstrumentProjects.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8TreeStore.h"
#include "analyser/k6200/MeasParams.h"

#include "TransferSupport.h"
#include "ZR8TestSupport.h"

#include "calc/CellAlarmEvaluation.h"
#include "model/CellMeasDef.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/RecordRow.h"

namespace {

// The nodes of the measured project "walk": root, machine, place and its
// measurements, each measured by the analyser's side of the fixtures.
struct NodeRow
{
    uint32_t number;
    int32_t parent;
    int level;
    uint32_t type;
    uint32_t subType;
    const char* name;
};
const NodeRow kWalk[] = {
    {1, 0, 0, 0, 0, "walk"},     {2, 1, 1, 0, 0, "M1"},      {3, 2, 2, 0, 0, "P1"},
    {4, 3, 3, 1, 0, "wide"},     {5, 3, 3, 1, 1000, "hand"}, {6, 3, 3, 4, 0, "spec"},
    {7, 3, 3, 6, 0, "speed"},    {8, 3, 3, 3, 0, "orbit"},   {9, 3, 3, 5, 0, "other"},
    {10, 3, 3, 25, 0, "rec"},    {11, 3, 3, 4, 0, "spec2"},  {12, 3, 3, 25, 0, "rec2"},
};

// The parameters a node of that type carries (the type's defaults).
k6200::MeasParams Params(uint32_t type, uint32_t subType = 0)
{
    k6200::MeasParams params;
    params.SetType(type);
    params.SetSubType(subType);
    return params;
}

// Names of the plant tree's view rows inserted, in order.
class RecordingTreeView : public IZR8PlantTreeView
{
public:
    void InsertItem(I_DB_TreeItem* item) override { inserted << item->GetName(); }
    void Invalidate() override { ++invalidated; }
    QStringList inserted;
    int invalidated = 0;
};

class TreeStore : public TransferDb
{
protected:
    void SetUp() override
    {
        TransferDb::SetUp();
        if (HasFatalFailure())
            return;
        RegisterCellAlarmEvaluator();
        plant = db->TreeRoot.Get();
        plant->SetExpanded(true);
        prompts.pick = disc.path();
        ASSERT_TRUE(instrument.ConnectToFolder());
        Measure();
    }

    void Measure()
    {
        const QString folder = disc.filePath(QStringLiteral("ZR8analyser/walk"));
        std::vector<k6200::MeasItem> items;
        for (const NodeRow& row : kWalk) {
            k6200::MeasItem item = zr8test::Definition(row.number, row.parent, row.level, row.name);
            if (row.level == 3)
                item.SetParams(Params(row.type, row.subType));
            items.push_back(item);
        }
        ASSERT_TRUE(zr8test::WriteScript(folder + QStringLiteral("/script"), items));
        QProcess process;
        process.start(QStringLiteral("python3"),
                      {QStringLiteral(PVX_TRANSFER_FIXTURES "/analyser_side.py"), QStringLiteral("measure"), folder});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // The second record measurement was not taken after all.
        ASSERT_TRUE(QDir(folder + QStringLiteral("/records/Records_00012")).removeRecursively());
        project = std::make_unique<CZR8InstrumentOffRoute>(&instrument, QStringLiteral("walk"), true);
        ASSERT_TRUE(project->ReadScript());
        ASSERT_TRUE(project->GetRootItem());
    }

    CZR8RouteItem* Node(const char* name) const { return Find(project->GetRootItem(), QLatin1String(name)); }
    static CZR8RouteItem* Find(CZR8RouteItem* node, const QString& name)
    {
        if (node->GetName() == name)
            return node;
        for (CZR8RouteItem* child : node->Children())
            if (CZR8RouteItem* found = Find(child, name))
                return found;
        return nullptr;
    }

    CBranch* Branch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(db->SaveTreeItem(branch));
        return branch;
    }
    CDataCell* CellUnder(I_DB_TreeItem* parent, int kind, uint32_t type, const QString& name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), parent);
        cell->Name = name;
        cell->SetUnit(Params(type).GetUnit());
        parent->AddChild(cell);
        EXPECT_TRUE(db->SaveCellRow(cell));
        return cell;
    }

    // Children of an item as "name:kind or type:sort id".
    static QStringList Children(const I_DB_TreeItem* item)
    {
        QStringList out;
        for (const I_DB_TreeItem* child : item->GetChildren()) {
            const int what = child->GetItemClass() == kItemClassCell ? static_cast<const CDataCell*>(child)->GetKind()
                                                                      : static_cast<const CBranch*>(child)->Type;
            out << QStringLiteral("%1:%2:%3").arg(child->GetName()).arg(what).arg(child->GetSortId());
        }
        return out;
    }
    static I_DB_TreeItem* ChildNamed(const I_DB_TreeItem* item, const char* name)
    {
        for (I_DB_TreeItem* child : item->GetChildren())
            if (child->GetName() == QLatin1String(name))
                return child;
        return nullptr;
    }
    CDataCell* CellNamed(const I_DB_TreeItem* item, const char* name)
    {
        return static_cast<CDataCell*>(ChildNamed(item, name));
    }
    // Stored values, records or record rows of a cell, by its kind.
    int Count(CDataCell* cell)
    {
        if (cell->GetKind() == DCK_Record) {
            std::vector<RecordRow> rows;
            EXPECT_TRUE(db->ReadRecordList(cell, rows));
            return int(rows.size());
        }
        return int(Stored(cell->IsStatic() ? "stat" : "dyn", cell).size());
    }
    int Notes(I_DB_TreeItem* item)
    {
        std::vector<NoteRec> notes;
        EXPECT_TRUE(db->ReadTreeNotes(item, notes));
        return int(notes.size());
    }

    QTemporaryDir disc;
    zr8test::Prompts prompts;
    CZR8ProInstrument instrument;
    std::unique_ptr<CZR8InstrumentOffRoute> project;
    CBranch* plant = nullptr;
};

TEST_F(TreeStore, NodesBecomeBranchesAndFilledCells)
{
    RecordingTreeView view;
    RecordingInfo info;
    CZR8TreeStore store(plant, &view, &info);
    // A machine selected with one of its places is stored once, from the machine.
    ASSERT_TRUE(store.Store({Node("M1"), Node("P1")}));

    EXPECT_EQ(Children(plant), QStringList{"M1:2:100"});
    I_DB_TreeItem* m1 = ChildNamed(plant, "M1");
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->GetChildCount(), 1u);
    I_DB_TreeItem* p1 = ChildNamed(m1, "P1");
    ASSERT_TRUE(p1);
    // The orbit made the place a two-channel point; a new cell ends 1100 after
    // the last one; type 5 gets no cell.
    EXPECT_EQ(static_cast<CBranch*>(p1)->Type, kBranchMeasPoint2D);
    EXPECT_EQ(Children(p1), (QStringList{"wide:1:1100", "hand:3:2200", "spec:7:3300", "speed:6:4400",
                                         "orbit:12:5500", "rec:16:6600", "spec2:7:7700",
                                         "rec2:16:8800"}));
    EXPECT_EQ(store.ItemOf(Node("P1")), p1);
    EXPECT_EQ(store.ItemOf(Node("other")), nullptr);

    const struct
    {
        const char* cell;
        int stored;
        int routeEntry;
    } rows[] = {
        {"wide", 2, 2}, {"hand", 2, 3}, {"spec", 2, 2}, {"speed", 2, 2},
        {"orbit", 1, 2}, {"rec", 2, 2}, {"spec2", 2, 2}, {"rec2", 0, 2},
    };
    dbtest::RawFile raw(path);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cell);
        CDataCell* cell = CellNamed(p1, row.cell);
        ASSERT_TRUE(cell);
        EXPECT_GT(cell->ID, 0);
        EXPECT_EQ(Count(cell), row.stored);
        EXPECT_EQ(raw.Int(QStringLiteral("SELECT RouteEntry FROM Tbl_Cell WHERE ID = %1").arg(cell->ID)),
                  row.routeEntry);
    }
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT Type FROM Tbl_Tree WHERE ID = %1").arg(p1->ID)), kBranchMeasPoint2D);
    // The notices of machine and place became their notes.
    EXPECT_EQ(Notes(m1), 1);
    EXPECT_EQ(Notes(p1), 1);

    // Only the new top branch shows: what is made below it stays collapsed.
    EXPECT_EQ(view.inserted, QStringList{"M1"});
    EXPECT_EQ(view.invalidated, 1);
    ASSERT_GE(info.texts.size(), 4);
    EXPECT_EQ(info.texts.mid(0, 4), (QStringList{"0.0%", "0.0%", "0.0%", "11.1%"}));
    // Nine measurements share the place's range.
    EXPECT_TRUE(info.texts.contains(QStringLiteral("88.9%"))) << info.texts.join(QLatin1Char(' ')).toStdString();
}

TEST_F(TreeStore, PlaceOnAPointFillsItsCellsEachOnce)
{
    CBranch* machine = Branch(plant, kBranchMachine, QStringLiteral("Pump"));
    CBranch* point = Branch(machine, kBranchMeasPoint1D, QStringLiteral("Pt"));
    CDataCell* spectrum = CellUnder(point, DCK_Spec, 4, QStringLiteral("old spec"));
    CDataCell* speed = CellUnder(point, DCK_Speed, 6, QStringLiteral("old speed"));
    // A spectrum cell elsewhere is no candidate.
    CDataCell* away = CellUnder(machine, DCK_Spec, 4, QStringLiteral("away"));

    CZR8TreeStore store(point, nullptr, nullptr);
    ASSERT_TRUE(store.Store({Node("P1")}));
    EXPECT_EQ(store.ItemOf(Node("spec")), nullptr) << "filled, not made";
    EXPECT_EQ(Count(spectrum), 2);
    EXPECT_EQ(Count(speed), 2);
    EXPECT_EQ(Count(away), 0);
    // The second spectrum and the kinds without a cell got new cells below the point.
    QStringList names;
    for (const I_DB_TreeItem* child : point->GetChildren())
        names << child->GetName();
    EXPECT_EQ(names, (QStringList{"old spec", "old speed", "wide", "hand", "orbit", "rec", "spec2", "rec2"}));
    EXPECT_EQ(Count(CellNamed(point, "spec2")), 2);
    EXPECT_EQ(point->Type, kBranchMeasPoint2D);
}

TEST_F(TreeStore, PlaceOnAMachineMakesANewPoint)
{
    CBranch* machine = Branch(plant, kBranchMachine, QStringLiteral("Pump"));
    CDataCell* spectrum = CellUnder(Branch(machine, kBranchMeasPoint1D, QStringLiteral("Pt")), DCK_Spec, 4,
                                    QStringLiteral("old spec"));

    CZR8TreeStore store(machine, nullptr, nullptr);
    ASSERT_TRUE(store.Store({Node("P1")}));
    EXPECT_EQ(Count(spectrum), 0);
    I_DB_TreeItem* p1 = ChildNamed(machine, "P1");
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->GetChildCount(), 8u);
    EXPECT_EQ(Count(CellNamed(p1, "spec")), 2);
}

TEST_F(TreeStore, AnItemThatCannotBeSavedIsTakenOutWithItsSubtree)
{
    const struct
    {
        const char* failing;
        QStringList underWalk; // children of the new "walk" branch, with theirs
    } rows[] = {
        {"spec", {"M1", "P1", "wide", "hand", "speed", "orbit", "rec", "spec2", "rec2"}},
        {"P1", {"M1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failing);
        db->failSave = QLatin1String(row.failing);
        CZR8TreeStore store(plant, nullptr, nullptr);
        ASSERT_TRUE(store.Store({Node("walk")}));
        I_DB_TreeItem* walk = ChildNamed(plant, "walk");
        ASSERT_TRUE(walk);
        std::vector<I_DB_TreeItem*> items;
        walk->CollectSubtree(items);
        QStringList names;
        for (I_DB_TreeItem* item : items) {
            if (item == walk)
                continue;
            names << item->GetName();
            EXPECT_GT(item->ID, 0) << item->GetName().toStdString();
        }
        EXPECT_EQ(names, row.underWalk);
        plant->RemoveChild(walk);
        delete walk;
    }
}

TEST_F(TreeStore, DropFillsACellOnceAndEvaluatesIt)
{
    CBranch* point = Branch(Branch(plant, kBranchMachine, QStringLiteral("Pump")), kBranchMeasPoint1D,
                            QStringLiteral("Pt"));
    CDataCell* spectrum = CellUnder(point, DCK_Spec, 4, QStringLiteral("spectrum"));
    CDataCell* wideband = CellUnder(point, DCK_Wideband, 1, QStringLiteral("wideband"));
    CDataCell* record = CellUnder(point, DCK_Record, 25, QStringLiteral("record"));
    CZR8RouteItem loose(Node("spec")->Definition(), nullptr, nullptr, kZR8RoleNone);

    const struct
    {
        const char* what;
        CZR8RouteItem* node;
        CDataCell* cell;
        bool stored;
        int count;
    } rows[] = {
        {"spectrum", Node("spec"), spectrum, true, 2},
        {"wideband", Node("wide"), wideband, true, 2},
        // Records are not taken by a drop; a place is no measurement.
        {"record", Node("rec"), record, false, 0},
        {"place", Node("P1"), spectrum, false, 2},
        {"node of no analyser", &loose, spectrum, false, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (int pass = 0; pass < 2; ++pass) {
            row.cell->SeverityId = 7;
            EXPECT_EQ(ZR8DropOnCell(row.node, row.cell, nullptr, 0.0, 100.0), row.stored);
            // Dropped twice, nothing is stored twice.
            EXPECT_EQ(Count(row.cell), row.count);
            EXPECT_FALSE(db->StoreFlag);
            if (row.node->Definition().GetLevel() == 3) {
                EXPECT_EQ(row.cell->SeverityId, -1) << "evaluated again";
            }
        }
    }
}

} // namespace
