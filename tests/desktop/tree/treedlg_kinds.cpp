/*
 * Checks the state behind the item dialog: from the selected branches TreeDlgKinds derives the
 * kind, check boxes, radio buttons, tabs and icon, and decides whether the selection may become a
 * machine or a measuring point. A test builds it from a selection and a function for default
 * icons, calls Init before reading the dialog state, and then plays clicks through the On methods.
 * A refused box click returns false with a message and leaves the state alone. The fixture's plant
 * has a machine with points below it, a stopped machine and a folder free of both, so each rule
 * has a branch that meets it or breaks it.
 */
#include "PlantFixture.h"

#include "tree/itemdlg/TreeDlgKinds.h"

#include <map>

namespace {

using K = TreeDlgKinds;

// Plant
//   Site
//     Pump (machine)
//       Motor
//         P1 (1D)
//       P2 (3D)
//     Fan (machine, stopped)
//   Store
//     Shelf
class TreeDlgKindsTest : public PlantFixture
{
protected:
    // Branches are kept by name for the tables below. Fan is the one explicitly stopped, which
    // gives a selection with Pump a mixed running state.
    void SetUp() override
    {
        PlantFixture::SetUp();
        b["Site"] = AddBranch(Root(), kBranchPlain, "Site");
        b["Pump"] = AddBranch(b["Site"], kBranchMachine, "Pump");
        b["Motor"] = AddBranch(b["Pump"], kBranchPlain, "Motor");
        b["P1"] = AddBranch(b["Motor"], kBranchMeasPoint1D, "P1");
        b["P2"] = AddBranch(b["Pump"], kBranchMeasPoint3D, "P2");
        b["Fan"] = AddBranch(b["Site"], kBranchMachine, "Fan");
        b["Fan"]->Running = 0;
        b["Store"] = AddBranch(Root(), kBranchPlain, "Store");
        b["Shelf"] = AddBranch(b["Store"], kBranchPlain, "Shelf");
    }
    // at() throws on an unknown name, where operator[] would quietly add a null branch.
    std::vector<CBranch*> Sel(std::initializer_list<const char*> names)
    {
        std::vector<CBranch*> s;
        for (const char* n : names)
            s.push_back(b.at(n));
        return s;
    }
    // machine 11, 1D 12, no 2D, 3D 14
    static int Defaults(int kind)
    {
        // Kind 4 has no entry and gives -1, which the icon test needs for its 2D click.
        static const std::map<int, int> icons{{2, 11}, {3, 12}, {5, 14}};
        const auto it = icons.find(kind);
        return it == icons.end() ? -1 : it->second;
    }
    std::map<std::string, CBranch*> b;
};

} // namespace

TEST_F(TreeDlgKindsTest, EligibilityNamesTheConflictingBranchWithTheRoot)
{
    struct Case
    {
        std::initializer_list<const char*> sel;
        bool machine;
        bool allowed;
        const char* path;
    };
    // A machine may have no other machine above or below it, and a point no other point. One bad
    // branch refuses the whole selection, as Motor does for Store. The path names the first
    // conflict going down first children: for Pump that is P1 under Motor, not P2. If selected
    // branches contain each other, the path stays empty.
    const Case cases[] = {
        {{"Motor"}, true, false, "Plant\\Site\\Pump"},     // machine above
        {{"Site"}, true, false, "Plant\\Site\\Pump"},      // machine below, first children down
        {{"Store"}, true, true, ""},
        {{"Pump", "Fan"}, true, true, ""},                 // machines already
        {{"Store", "Motor"}, true, false, "Plant\\Site\\Pump"},
        {{"Site", "Pump"}, true, false, ""},               // nested selection: no path
        {{"Store", "Shelf"}, true, false, ""},
        {{"Motor"}, false, false, "Plant\\Site\\Pump\\Motor\\P1"},
        {{"Pump"}, false, false, "Plant\\Site\\Pump\\Motor\\P1"},
        {{"P1", "P2"}, false, true, ""},                   // points already
        {{"Store"}, false, true, ""},
        {{"Fan"}, false, true, ""},
    };
    for (const Case& c : cases) {
        // Init is not needed here: eligibility depends on the selection alone.
        K k(Sel(c.sel), Defaults);
        QString path;
        EXPECT_EQ(c.machine ? k.CanBeMachine(&path) : k.CanBeMeasPoint(&path), c.allowed)
            << *c.sel.begin() << " machine=" << c.machine;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << *c.sel.begin();
    }
}

TEST_F(TreeDlgKindsTest, StartStateAndTabsFollowTheSelection)
{
    const QStringList all{"1D", "2D", "3D", "Speed", "Notes", "Bearings", "Labels", "Bands"};
    struct Case
    {
        std::initializer_list<const char*> sel;
        int kind;
        K::Check machine, running, point;
        bool machineOn, pointOn;
        std::array<K::Check, 3> radios;
        QStringList tabs;
    };
    const auto U = K::Unchecked, C = K::Checked, I = K::Indeterminate;
    // Kind 6 stands for a selection of different kinds, and a box is Indeterminate when the
    // selected branches disagree. Without a point the 1D radio is preset; P1 with P2 checks both
    // 1D and 3D. Store with P1 shows Running off, though Store alone shows it on. "Point Groups"
    // appears for a single machine, a single 3D point loses the 1D and 2D tabs, and several
    // branches leave five tabs.
    const Case cases[] = {
        {{"Store"}, 1, U, C, U, true, true, {C, U, U}, all}, // a single branch shows its own flag
        {{"Pump"}, 2, C, C, U, true, false, {C, U, U}, all + QStringList{"Point Groups"}},
        {{"P2"}, 5, U, C, C, false, true, {U, U, C}, {"3D", "Speed", "Notes", "Bearings", "Labels", "Bands"}},
        {{"Motor"}, 1, U, C, U, false, false, {C, U, U}, all},
        {{"Pump", "Fan"}, 2, C, I, U, true, false, {C, U, U}, {"1D", "2D", "3D", "Speed", "Bearings"}},
        {{"Store", "Pump"}, 6, I, C, U, true, true, {C, U, U}, {"1D", "2D", "3D", "Speed", "Bearings"}},
        {{"P1", "P2"}, 6, U, U, C, false, true, {C, U, C}, {"1D", "2D", "3D", "Speed", "Bearings"}},
        {{"Store", "P1"}, 6, U, U, I, true, true, {C, U, U}, {"1D", "2D", "3D", "Speed", "Bearings"}},
    };
    for (const Case& c : cases) {
        K k(Sel(c.sel), Defaults);
        k.Init();
        const char* what = *c.sel.begin();
        EXPECT_EQ(k.Kind(), c.kind) << what;
        EXPECT_EQ(k.Machine().check, c.machine) << what;
        EXPECT_EQ(k.Running().check, c.running) << what;
        EXPECT_EQ(k.MeasPoint().check, c.point) << what;
        EXPECT_EQ(k.Machine().enabled, c.machineOn) << what;
        EXPECT_EQ(k.MeasPoint().enabled, c.pointOn) << what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(k.Radio(i).check, c.radios[size_t(i)]) << what << " radio " << i;
        EXPECT_EQ(k.Tabs(), c.tabs) << what;
    }
}

TEST_F(TreeDlgKindsTest, IconsAreRememberedPerKindAcrossClicks)
{
    b["Store"]->IcoId = 5;
    K k(Sel({"Store"}), Defaults);
    k.Init();
    QString message;
    struct Step
    {
        const char* click;
        int kind;
        int icon;
    };
    // The steps run on one object and their order matters. The folder starts with icon 5; as a 1D
    // point it gets 12, as a 2D point nothing, and 12 again on returning to 1D. Clearing the point
    // box brings back 5, and the machine keeps that 5 instead of its default 11.
    const Step steps[] = {
        {"point", 3, 12},   // the 1D default
        {"2D", 4, -1},      // neither remembered nor default
        {"1D", 3, 12},      // remembered
        {"point", 1, 5},    // back to the folder's icon
        {"machine", 2, 5},  // a positive icon stays
        {"machine", 1, 5},
    };
    for (const Step& s : steps) {
        // Made a std::string so that == compares the text and not the pointers. "point" and
        // "machine" toggle their boxes, while the radio names pick a kind directly.
        const std::string click = s.click;
        if (click == "point")
            EXPECT_TRUE(k.OnMeasPoint(message));
        else if (click == "machine")
            EXPECT_TRUE(k.OnMachine(message));
        else
            k.OnPoint(click == "1D" ? 3 : click == "2D" ? 4 : 5);
        EXPECT_EQ(k.Kind(), s.kind) << s.click;
        EXPECT_EQ(k.IconId(), s.icon) << s.click;
    }
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(TreeDlgKindsTest, MachineWithoutIconTakesTheRememberedOrDefaultOne)
{
    // 0 means no icon to keep, so becoming a machine takes the default 11; compare the folder with
    // icon 5 above, which keeps its own.
    b["Store"]->IcoId = 0;
    K k(Sel({"Store"}), Defaults);
    k.Init();
    QString message;
    ASSERT_TRUE(k.OnMachine(message));
    EXPECT_EQ(k.IconId(), 11);
    EXPECT_EQ(k.Running().check, K::Checked);
    EXPECT_TRUE(k.Tabs().contains("Point Groups"));
    k.SetIconId(20); // chosen in the image library
    // Switching the machine off returns to the folder's 0, and switching it on again brings back
    // the chosen 20, not the default.
    ASSERT_TRUE(k.OnMachine(message));
    EXPECT_EQ(k.IconId(), 0);
    EXPECT_FALSE(k.Tabs().contains("Point Groups"));
    ASSERT_TRUE(k.OnMachine(message));
    EXPECT_EQ(k.IconId(), 20);
}

TEST_F(TreeDlgKindsTest, RefusedKindChangesKeepTheStateAndSayWhy)
{
    QString message;
    K below(Sel({"Store", "Motor"}), Defaults);
    below.Init();
    // With several branches the box stays enabled and the refusal comes on the click; for Motor
    // alone it is disabled from the start.
    EXPECT_TRUE(below.Machine().enabled);
    EXPECT_FALSE(below.OnMachine(message));
    EXPECT_TRUE(message.startsWith("The Machine was already defined : Plant\\Site\\Pump\n\n")) << message.toStdString();
    EXPECT_EQ(below.Kind(), 1);
    EXPECT_EQ(below.Machine().check, K::Unchecked);

    K nested(Sel({"Store", "Shelf"}), Defaults);
    nested.Init();
    // The earlier text is still in message, so the refusal must replace it and not append. The
    // selected branches are nested, hence nothing stands between the colon and the line breaks.
    EXPECT_FALSE(nested.OnMeasPoint(message));
    EXPECT_TRUE(message.startsWith("The Point was already defined : \n\n")) << message.toStdString();
    EXPECT_EQ(nested.MeasPoint().check, K::Unchecked);

    // A refused radio changes nothing and says nothing.
    K point(Sel({"Motor"}), Defaults);
    point.Init();
    // Motor has the point P1 below it, so it cannot become a 2D point.
    point.OnPoint(4);
    EXPECT_EQ(point.Kind(), 1);
    EXPECT_EQ(point.Radio(1).check, K::Unchecked);
}

TEST_F(TreeDlgKindsTest, MixedIconsStartWithNoIconAndRunningToggles)
{
    b["Pump"]->IcoId = 3;
    b["Fan"]->IcoId = 4;
    K k(Sel({"Pump", "Fan"}), Defaults);
    k.Init();
    // Icons 3 and 4 have no common value, so the icon is -1 and the difference is reported
    // separately.
    EXPECT_EQ(k.IconId(), -1);
    EXPECT_TRUE(k.IconsDiffered());
    ASSERT_EQ(k.Running().check, K::Indeterminate);
    // The first click turns the mixed state into Checked; the next one clears it.
    k.OnRunning();
    EXPECT_EQ(k.Running().check, K::Checked);
    k.OnRunning();
    EXPECT_EQ(k.Running().check, K::Unchecked);
}

// The placement pages show the online rows while the branches are edited as
// points: a folder becomes one with the Meas. Point box, before it is saved.
TEST_F(TreeDlgKindsTest, PointsAreEditedAsSoonAsTheKindIsAPoint)
{
    struct Case
    {
        std::initializer_list<const char*> sel;
        bool points;
    };
    // P1 with P2 counts as points although their kinds differ; one folder in the selection, as in
    // Store with P1, is enough for no.
    const Case cases[] = {
        {{"P2"}, true}, {{"Store"}, false}, {{"Pump"}, false}, {{"P1", "P2"}, true}, {{"Store", "P1"}, false},
    };
    for (const Case& c : cases) {
        K k(Sel(c.sel), Defaults);
        k.Init();
        EXPECT_EQ(k.EditsMeasPoints(), c.points) << *c.sel.begin();
    }
    K store(Sel({"Store"}), Defaults);
    store.Init();
    QString message;
    ASSERT_TRUE(store.OnMeasPoint(message)) << message.toStdString();
    EXPECT_TRUE(store.EditsMeasPoints());
    // Changing from 1D to 3D stays within the point kinds, so the answer must not change; only
    // clearing the box ends it.
    store.OnPoint(K::kKindPoint3D);
    EXPECT_TRUE(store.EditsMeasPoints());
    ASSERT_TRUE(store.OnMeasPoint(message)) << message.toStdString();
    EXPECT_FALSE(store.EditsMeasPoints());
}
