/*
 * Checks the route tree window: how it draws a project's tree, what the Delete key removes, which
 * drags it takes and how its nodes are stored in a plant tree. Node makes the item definitions and
 * ShownTree hangs five of them into a project and opens the window over it. The project takes the
 * tree and deletes its window, so the parent widget and the instrument must outlive it. The same
 * actions are tried on a route, which can be changed, and on an analyser project, which can't. The
 * window class has to be registered before CreateContentWindow is called.
 */
#include "analyser_widgets/ZR8ProRouteTreeWnd.h"

#include "app/controls/DragFormats.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8InstrumentTreeProject.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "support/FakeDb.h"

#include "core/analyser/RouteTestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A measured project held in memory: no folder, status 5.
class MemoryProject : public CZR8InstrumentTreeProject<CInstrumentProject>
{
public:
    MemoryProject(CZR8ProInstrument* instrument) : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, "walk")
    {
    }
    // Without a folder there is no place on disc to read from, so the tree set by the test is the
    // project's whole content.
    bool GetKindFolder(QString&) override { return false; }
    bool GetProjectFolder(QString&) override { return false; }
    // Shown with the tree as it is; nothing to read.
    bool ReadScript() override { return m_root != nullptr; }
};

// Makes a definition for one level of the tree: 0 route, 1 machine, 2 place, 3 measurement. Only
// level 3 gets parameters and a result; for the others measured, v1 and v2 have no effect.
k6200::MeasItem Node(uint32_t number, uint32_t level, const QString& name, bool measured, double v1, double v2)
{
    k6200::MeasItem item;
    item.InitLevel(level);
    item.SetItemNumber(number);
    item.SetName(name);
    if (level == 3) {
        k6200::MeasParams params;
        params.SetType(k6200::Stat);
        // Metres per second with the milli prefix, so the values are in mm/s.
        params.SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        item.SetParams(params);
        k6200::MeasSetup setup = item.GetSetup();
        const int state = k6200::MeasSetup::kState;
        // The state byte is what makes a row measured or not: 3 or 1. The time and the values are
        // written in both cases, so an unmeasured node differs by this byte even though it has a
        // time.
        setup.SetU8(state + 4, measured ? 3 : 1);
        SYSTEMTIME st;
        st.wYear = 2024;
        st.wMonth = 5;
        st.wDay = 6;
        st.wHour = 10;
        st.wMinute = 15;
        FILETIME ft;
        SystemTimeToFileTime(st, ft);
        setup.SetU64(state + 5, FileTimeToTicks(ft));
        setup.SetF64(state + 21, v1);
        setup.SetF64(state + 29, v2);
        item.SetSetup(setup);
    }
    return item;
}

TEST(RouteTreeWindow, ShowsTheProjectsTreeWithItsResults)
{
    RegisterZR8RouteTreeWindow();
    // The parent outlives the project, which deletes its window.
    QWidget parent;
    parent.resize(640, 200);
    CZR8ProInstrument instrument;
    MemoryProject project(&instrument);
    // The status is set before the window is made, so the window meets a project that already
    // counts as measured.
    project.SetStatus(5);
    constexpr double none = 1.7976931348623157e308;
    // Each node is given its parent when it is made and is then appended to that parent; both
    // links are needed to walk the tree up and down. The test deletes no node, as the project
    // takes the root and what hangs below it.
    auto* root = new CZR8RouteItem(Node(1, 0, "Walk 12", false, none, none), nullptr, &project, kZR8RoleNone);
    project.SetRootItem(root);
    auto* machine = new CZR8RouteItem(Node(2, 1, "Pump 3", false, none, none), root, &project, kZR8RoleNone);
    root->AppendChild(machine);
    auto* place = new CZR8RouteItem(Node(3, 2, "Bearing DE", false, none, none), machine, &project, kZR8RoleNone);
    machine->AppendChild(place);
    place->AppendChild(new CZR8RouteItem(Node(4, 3, "velocity RMS", true, 4.2371, none), place, &project, 0));
    place->AppendChild(new CZR8RouteItem(Node(5, 3, "envelope", true, 0.81234, 1.5), place, &project, 0));
    place->AppendChild(new CZR8RouteItem(Node(6, 3, "not measured", false, none, none), place, &project, 0));

    ASSERT_TRUE(project.CreateContentWindow(&parent));
    auto* window = qobject_cast<CZR8ProRouteTreeWnd*>(project.GetContentWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetProject(), &project);
    window->setGeometry(0, 0, 640, 200);
    // The root expanded with its children shown collapsed.
    ASSERT_EQ(window->Rows().RowCount(), 2);
    EXPECT_TRUE(root->IsExpanded());
    window->ExpandAll(root);
    // The tree is fully open now: route, machine, place and three measurements. Index 3 is
    // therefore the first measurement.
    ASSERT_EQ(window->Rows().RowCount(), 6);
    EXPECT_EQ(window->GetItemAt(0), root);
    EXPECT_EQ(window->GetItemAt(3)->GetName(), QStringLiteral("velocity RMS"));
    EXPECT_GT(window->GetRowHeight(window->GetItemAt(3)), 0);

    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Measured rows are black, unmeasured ones grey.
    bool black = false, grey = false;
    // Looks for one pixel of each colour anywhere in the picture. Black allows each channel up to
    // 39, which leaves room for smoothed text, while grey must be exactly 128 in all three, so
    // that a blend of black and white rarely passes for it.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            black = black || (qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40);
            grey = grey || (qRed(p) == 128 && qGreen(p) == 128 && qBlue(p) == 128);
        }
    }
    EXPECT_TRUE(black);
    EXPECT_TRUE(grey);
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("zr8_route_tree.png")));
    RegisterZR8RouteTreeWnd(nullptr);
}

// root - machine - place - two measurements, shown expanded in a window
// over project (which takes the tree).
struct ShownTree
{
    // A template, because the tests show the same tree over a CZR8InstrumentRoute and over a
    // MemoryProject.
    template <class Project>
    ShownTree(Project& project, QWidget& parent)
    {
        constexpr double none = 1.7976931348623157e308;
        root = new CZR8RouteItem(Node(1, 0, "Walk 12", false, none, none), nullptr, &project, kZR8RoleRoot);
        project.SetRootItem(root);
        machine = new CZR8RouteItem(Node(2, 1, "Pump 3", false, none, none), root, &project, kZR8RoleMachine);
        root->AppendChild(machine);
        place = new CZR8RouteItem(Node(3, 2, "Bearing DE", false, none, none), machine, &project, kZR8RolePoint);
        machine->AppendChild(place);
        a = new CZR8RouteItem(Node(4, 3, "velocity RMS", true, 4.2, none), place, &project, kZR8RoleMeasurement);
        place->AppendChild(a);
        b = new CZR8RouteItem(Node(5, 3, "envelope", true, 0.8, none), place, &project, kZR8RoleMeasurement);
        place->AppendChild(b);
        // An ASSERT can't be used in a constructor, as it returns from the function. The failure
        // is only noted here and window stays null, so a test must check window before it calls
        // the other methods.
        EXPECT_TRUE(project.CreateContentWindow(&parent));
        window = qobject_cast<CZR8ProRouteTreeWnd*>(project.GetContentWindow());
        if (window)
            window->ExpandAll(root);
    }
    void Select(std::initializer_list<CZR8RouteItem*> nodes)
    {
        // The old selection is cleared first, so exactly the given nodes are selected and an empty
        // list selects nothing. The nodes are turned into row numbers, so they must be on show, as
        // they are after ExpandAll.
        window->Rows().ClearSelection();
        for (CZR8RouteItem* node : nodes)
            window->Rows().SetRowSelected(window->FindItemIndex(node), true);
    }
    void PressDelete()
    {
        // The event is sent straight to the window and handled before sendEvent returns. It needs
        // no keyboard focus, and the rows can be compared at once.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
    }
    QStringList RowNames() const
    {
        // Reads the names from the rows and not from the kept node pointers, so it also works
        // after nodes have been removed.
        QStringList names;
        for (int row = 0; row < window->Rows().RowCount(); ++row)
            names << window->GetItemAt(row)->GetName();
        return names;
    }

    // Plain pointers into the tree the project holds. Once nodes have been removed they may no
    // longer be valid; ask the project or the rows instead.
    CZR8RouteItem *root, *machine, *place, *a, *b;
    CZR8ProRouteTreeWnd* window = nullptr;
};

// Registers what the window needs before each test and takes the tree window's registration back
// after it, also when an assertion ended the test early.
class RouteTreePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterZR8RouteTreeWindow();
        // The formats must be registered before Format can turn their names into the ids that
        // DragOver and Drop take.
        DragFormatRegistry::RegisterDragFormats();
    }
    void TearDown() override { RegisterZR8RouteTreeWnd(nullptr); }
    static std::uint16_t Format(const char* name)
    {
        return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name));
    }

    // The projects are locals of the tests and these are members of the fixture, so the widget and
    // the instrument are still there when the projects are destroyed.
    QWidget parent;
    CZR8ProInstrument instrument;
};

TEST_F(RouteTreePane, DeleteKeyTakesNodesOffARouteOnly)
{
    // Selecting the place together with its own measurement checks that a node is not removed a
    // second time after its parent. The last row makes the same selection on an analyser project
    // and expects all five rows to stay.
    const struct
    {
        const char* what;
        bool route;
        int select; // 0 one measurement, 1 the place with one of its measurements, 2 the root
        QStringList rows;
    } cases[] = {
        {"measurement", true, 0, {"Walk 12", "Pump 3", "Bearing DE", "envelope"}},
        {"place with its measurement", true, 1, {"Walk 12", "Pump 3"}},
        {"root", true, 2, {}},
        {"analyser project", false, 1, {"Walk 12", "Pump 3", "Bearing DE", "velocity RMS", "envelope"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only one of the two projects is made for a case. They are declared before the holder, so
        // the holder, which points into their tree, goes first.
        std::unique_ptr<CZR8InstrumentRoute> route;
        std::unique_ptr<MemoryProject> other;
        std::unique_ptr<ShownTree> holder;
        if (c.route) {
            route = std::make_unique<CZR8InstrumentRoute>(&instrument, QStringLiteral("walk"), false);
            holder = std::make_unique<ShownTree>(*route, parent);
        } else {
            other = std::make_unique<MemoryProject>(&instrument);
            other->SetStatus(5);
            holder = std::make_unique<ShownTree>(*other, parent);
        }
        ShownTree* shown = holder.get();
        ASSERT_TRUE(shown->window);
        if (c.select == 0)
            shown->Select({shown->a});
        else if (c.select == 1)
            shown->Select({shown->place, shown->a});
        else
            shown->Select({shown->root});
        shown->PressDelete();
        EXPECT_EQ(shown->RowNames(), c.rows);
        // The root is asked of the project again, since the holder's pointer may be stale after
        // the root was deleted.
        CZR8RouteItem* root = route ? route->GetRootItem() : other->GetRootItem();
        if (c.rows.isEmpty()) {
            EXPECT_EQ(root, nullptr);
        } else {
            ASSERT_TRUE(root);
            // Child 0 of the root is the machine. With four or five rows left the place is still
            // below it, so one child is expected; with two rows left the place is gone and none is
            // expected.
            EXPECT_EQ(root->GetChild(0)->GetChildCount(), c.rows.size() > 2 ? 1u : 0u);
        }
    }
}

TEST_F(RouteTreePane, PlantItemsDroppedOnARouteJoinIt)
{
    FakeDb db;
    routetest::Plant<FakeDb> plant(db);
    // The number 20 given here is the key under which the route's CellNodes must hold the cell
    // after the drop.
    CDataCell* cell = plant.Cell(plant.p1, DCK_Spec, "spectrum", 20);
    cell->ToRoute = 1;
    CZR8InstrumentRoute route(&instrument, QStringLiteral("walk"), false);
    MemoryProject analyser(&instrument);
    ASSERT_TRUE(route.CreateContentWindow(&parent));
    ASSERT_TRUE(analyser.CreateContentWindow(&parent));
    auto* routePane = qobject_cast<CZR8ProRouteTreeWnd*>(route.GetContentWindow());
    auto* analyserPane = qobject_cast<CZR8ProRouteTreeWnd*>(analyser.GetContentWindow());
    ASSERT_TRUE(routePane && analyserPane);

    // The payload carries handles to these vectors, so they must live until the last drop has been
    // made.
    std::vector<I_DB_TreeItem*> withCell{plant.p1};
    std::vector<I_DB_TreeItem*> withoutCell{plant.loose};
    TreeLBPayload payload;
    payload.source = DragHandles::Add(&plant);
    payload.items = DragHandles::Add(&withCell);
    payload.count = 1;
    const QByteArray cells = EncodePayload(payload);
    // The same payload is pointed at the other vector and encoded again; the bytes encoded before
    // keep the first handle. This leaves two drags that differ only in their items.
    payload.items = DragHandles::Add(&withoutCell);
    const QByteArray none = EncodePayload(payload);
    // Only the first case has all that is needed: a route as the target, the plant tree's format
    // and an item with a cell. The others each miss one of these or bring bytes that are no
    // payload.
    const struct
    {
        const char* what;
        CZR8ProRouteTreeWnd* pane;
        const char* format;
        QByteArray bytes;
        int effect;
    } cases[] = {
        {"cells onto a route", routePane, kDragFormatTreeLB, cells, kDropEffectCopy},
        {"no cell", routePane, kDragFormatTreeLB, none, kDropEffectNone},
        {"onto an analyser project", analyserPane, kDragFormatTreeLB, cells, kDropEffectNone},
        {"another format", routePane, kDragFormatRoute, cells, kDropEffectNone},
        {"bytes of nothing", routePane, kDragFormatTreeLB, QByteArray(12, '\0'), kDropEffectNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pane->DragOver(Format(c.format), c.bytes, 0, QPoint()), c.effect) << c.what;

    // The refused drops come first, while the route is still empty, so that the null root
    // afterwards shows that neither they nor the DragOver calls added anything.
    EXPECT_EQ(analyserPane->Drop(Format(kDragFormatTreeLB), cells, kDropEffectCopy, QPoint()), 0);
    EXPECT_EQ(routePane->Drop(Format(kDragFormatTreeLB), none, kDropEffectCopy, QPoint()), 0);
    EXPECT_EQ(route.GetRootItem(), nullptr);
    ASSERT_EQ(routePane->Drop(Format(kDragFormatTreeLB), cells, kDropEffectCopy, QPoint()), 1);
    ASSERT_TRUE(route.GetRootItem());
    EXPECT_EQ(route.CellNodes.count(20), 1u);
    // The new root shows expanded with its machine; the rest below stays folded.
    EXPECT_EQ(routePane->Rows().RowCount(), 2);
    EXPECT_EQ(routePane->GetItemAt(1)->GetName(), QStringLiteral("Pump"));
    EXPECT_EQ(route.GetStatus(), 1);
    // The handles are given back only after the last drop, because the payload's bytes refer to
    // them.
    DragHandles::Remove(payload.items);
    DragHandles::Remove(payload.source);
}

TEST_F(RouteTreePane, StoresAndCellDropsGoThroughTheSelection)
{
    FakeDb db;
    routetest::Plant<FakeDb> plant(db);
    CMyTree plantTree;
    // Expanded before it is added, so that the plant tree shows its children from the start.
    plant.root->SetExpanded(true);
    plantTree.AddItem(plant.root.get(), true);
    plantTree.AddItemTree(plant.loose);
    MemoryProject project(&instrument);
    project.SetStatus(5);
    ShownTree shown(project, parent);
    ASSERT_TRUE(shown.window);

    CDataCell* fitting = CreateDataCell(DCK_Wideband, &db, plant.loose);
    // The cell is filled from the parameters of the measurement that is dropped on it later, so
    // the two are sure to match. The spectrum cell below is the one of another kind.
    ASSERT_TRUE(FillCellFromMeasItem(fitting, shown.a->Definition().GetParams()));
    plant.loose->AddChild(fitting);
    CDataCell* spectrum = plant.Cell(plant.loose, DCK_Spec, "spectrum", 30);
    const struct
    {
        const char* what;
        std::vector<CZR8RouteItem*> selected;
        CDataCell* cell;
        bool fits;
    } drops[] = {
        {"one fitting measurement", {shown.a}, fitting, true},
        {"another kind", {shown.a}, spectrum, false},
        {"no cell", {shown.a}, nullptr, false},
        {"two selected", {shown.a, shown.b}, fitting, false},
        {"nothing selected", {}, fitting, false},
    };
    // A drop on a cell needs exactly one selected measurement and a cell of its kind. The
    // selection is cleared for each case, so none depends on the one before.
    for (const auto& d : drops) {
        shown.window->Rows().ClearSelection();
        for (CZR8RouteItem* node : d.selected)
            shown.window->Rows().SetRowSelected(shown.window->FindItemIndex(node), true);
        EXPECT_EQ(shown.window->CanDropOnCell(&plantTree, d.cell), d.fits) << d.what;
        // With no or two nodes selected, DropOnCell itself must refuse too, even if it is called
        // without asking CanDropOnCell.
        if (d.selected.size() != 1) {
            EXPECT_FALSE(shown.window->DropOnCell(d.cell, nullptr, 0.0, 100.0)) << d.what;
        }
    }

    plant.loose->SetExpanded(true);
    // Counted after the target is expanded, so that expanding it is not taken for rows added by
    // the stores.
    const int rowsBefore = plantTree.Rows().RowCount();
    const struct
    {
        const char* what;
        std::vector<CZR8RouteItem*> selected;
        bool all;
        int stored;
        QString made; // name of the new child of the target
    } stores[] = {
        {"nothing selected", {}, false, 0, {}},
        {"the selected machine", {shown.machine}, false, 1, QStringLiteral("Pump 3")},
        {"every row: the root", {shown.a}, true, 1, QStringLiteral("Walk 12")},
    };
    // With all set, the selection doesn't matter: in the last case a single measurement is
    // selected, yet the whole route "Walk 12" is stored.
    for (const auto& s : stores) {
        SCOPED_TRACE(s.what);
        shown.Select({});
        for (CZR8RouteItem* node : s.selected)
            shown.window->Rows().SetRowSelected(shown.window->FindItemIndex(node), true);
        const unsigned before = plant.loose->GetChildCount();
        EXPECT_EQ(shown.window->StoreIntoTree(&plantTree, plant.loose, s.all), s.stored);
        ASSERT_EQ(plant.loose->GetChildCount(), before + (s.made.isEmpty() ? 0 : 1));
        if (s.made.isEmpty())
            continue;
        // The new node is looked for at the end, as the target's last child.
        I_DB_TreeItem* made = plant.loose->GetChild(plant.loose->GetChildCount() - 1);
        EXPECT_EQ(made->GetName(), s.made);
        EXPECT_GE(plantTree.FindItemIndex(made), 0) << "shown in the plant tree";
    }
    // Two of the three stores make a node, and each adds one row: what lies below a stored node
    // stays folded.
    EXPECT_EQ(plantTree.Rows().RowCount(), rowsBefore + 2);
}

} // namespace
