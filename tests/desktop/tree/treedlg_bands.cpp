/*
 * Checks the row model of the bands page and, at the end, which cells are evaluated again after a
 * band change. Load merges a branch's own bands, those inherited from the machine above and the
 * list of ignored guids into sorted rows. Edits then work on the rows, and ApplyChanges writes
 * them back to the branch, so a test calls Load first and reads the branch only after
 * ApplyChanges. Whether a band is in use is asked through a callback, which the fixture answers
 * from its used map.
 */
#include "PlantFixture.h"

#include "tree/itemdlg/BandRowModel.h"
#include "tree/itemdlg/TreeDlgOk.h"

#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"

#include <map>

namespace {

// Unit and detector are fixed at 1, so a test that sets another value makes a real change.
std::unique_ptr<BandXml> Band(const char* guid, const char* name, double min = 10, double max = 20, int ignore = 0)
{
    auto b = std::make_unique<BandXml>();
    b->guid = QString::fromUtf8(guid);
    b->name = QString::fromUtf8(name);
    b->min = min;
    b->max = max;
    b->unit = 1;
    b->detectTp = 1;
    b->ignore = ignore;
    return b;
}

// Plant
//   Pump (machine): bands "Zeta" (g-z), "alpha" (g-a)
//     P1 (1D): bands "Gamma" (g-g), "Alpha" (g-A); ignores g-z
class BandRowsTest : public PlantFixture
{
protected:
    // P1's own bands are given out of name order, so Load has to sort them. The guids "g-a" and
    // "g-A" differ only in case and belong to different bands, so guids must be compared with
    // case.
    void SetUp() override
    {
        PlantFixture::SetUp();
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        BandList machine;
        machine.push_back(Band("g-z", "Zeta"));
        machine.push_back(Band("g-a", "alpha"));
        pump->SetBands(machine);
        BandList own;
        own.push_back(Band("g-g", "Gamma", 100, 200));
        own.push_back(Band("g-A", "Alpha", 1, 5));
        p1->SetBands(own);
        // The ignore list holds guids, each closed by a semicolon.
        p1->SetIgnoredInheritedBands("g-z;");
    }
    // The callback looks into used when it is called and appends to the report without clearing
    // it. It captures the fixture, so a model must not outlive the test.
    BandRowModel Model(CBranch* b)
    {
        return BandRowModel(b, [this](const QString& guid, QString& report) {
            const auto it = used.find(guid);
            if (it == used.end())
                return false;
            report += it->second;
            return true;
        });
    }
    static QStringList Names(const BandRowModel& m)
    {
        QStringList names;
        for (const BandRow& r : m.Rows())
            names << r.name;
        return names;
    }
    std::map<QString, QString> used; // guid -> cells that use it
    CBranch* pump = nullptr;
    CBranch* p1 = nullptr;
};

} // namespace

TEST_F(BandRowsTest, LoadSortsByCodeUnitsAndMarksInheritedAndIgnoredBands)
{
    BandRowModel m = Model(p1);
    m.Load();
    // Capitals sort before small letters here: "Zeta" comes before "alpha" because Z is 90 and a
    // is 97.
    EXPECT_EQ(Names(m), (QStringList{"Alpha", "Gamma", "Zeta", "alpha"}));
    struct Expect
    {
        bool editable, used;
        const char* from;
    };
    // Row 2 is Zeta, inherited but on P1's ignore list, hence not used; row 3 is the inherited
    // alpha, which stays in use. Own bands are the editable ones and have no source path.
    const Expect expect[] = {{true, true, ""}, {true, true, ""}, {false, false, "Plant\\Pump"}, {false, true, "Plant\\Pump"}};
    for (int i = 0; i < 4; ++i) {
        const BandRow& r = m.Rows()[size_t(i)];
        EXPECT_EQ(r.editable, expect[i].editable) << i;
        EXPECT_EQ(r.used, expect[i].used) << i;
        EXPECT_EQ(r.inheritedFrom, QString::fromUtf8(expect[i].from)) << i;
    }
    BandRowModel empty = Model(AddBranch(Root(), kBranchPlain, "Empty"));
    empty.Load();
    EXPECT_TRUE(empty.Rows().empty());
    // Row 0 does not exist in an empty model, and the answer is no rather than an access out of
    // range.
    EXPECT_FALSE(empty.CanDelete({0}));
}

TEST_F(BandRowsTest, NewBandsGoToTheirNamesPlaceWithADetectorTheColumnOffers)
{
    BandRowModel m = Model(p1);
    m.Load();
    struct Case
    {
        const char* name;
        int detect;
        int position;
        int storedDetect;
    };
    // The cases add to one model, so positions depend on the earlier ones. Unlike the sort in
    // Load, the place is found without regard to case: after "beta" and "ALPHA" there are six
    // rows, "zz" goes to the end at 6, and "Omega" goes before "Zeta" at 4.
    const Case cases[] = {
        {"beta", 1, 1, 1},  // between Alpha and Gamma, whatever the case
        {"ALPHA", 7, 0, 7}, // before the first not less
        {"zz", 2, 6, 1},    // 0-P is no choice: RMS
        {"Omega", 3, 4, 1}, // P-P neither
    };
    for (const Case& c : cases) {
        // Asked before Add, since the new row would change the answer; both must name the same
        // place.
        EXPECT_EQ(m.AddPosition(c.name), c.position) << c.name;
        const int at = m.Add(c.name, c.detect, 2, QStringLiteral("new-%1").arg(c.name));
        EXPECT_EQ(at, c.position) << c.name;
        const BandRow& r = m.Rows()[size_t(at)];
        EXPECT_EQ(r.detect, c.storedDetect) << c.name;
        // A new band starts with the range 100 to 200, switched on and editable.
        EXPECT_EQ(r.min, 100.0);
        EXPECT_EQ(r.max, 200.0);
        EXPECT_TRUE(r.used);
        EXPECT_TRUE(r.editable);
        EXPECT_EQ(r.unit, 2);
    }
}

TEST_F(BandRowsTest, PageCheckListsEveryInvalidOwnBand)
{
    BandRowModel m = Model(p1);
    m.Load();
    EXPECT_EQ(m.Validate(), "");
    // Rows 0 and 1 are the own bands Alpha and Gamma after sorting. 300 to 200 is reported as
    // reversed and 50 to 50 as equal, one line for each band.
    m.Row(0)->min = 300;
    m.Row(0)->max = 200;
    m.Row(1)->min = 50;
    m.Row(1)->max = 50;
    m.Row(2)->min = 99; // inherited rows are not checked
    m.Row(2)->max = 1;
    EXPECT_EQ(m.Validate(), "Alpha - minimum is higher than maximum\nGamma - minimum is equal to the maximum\n");
    // -1 to 5 is in the right order, so only the sign is reported.
    m.Row(0)->min = -1;
    m.Row(0)->max = 5;
    EXPECT_EQ(m.Validate(), "Alpha - minimum is less than zero\nGamma - minimum is equal to the maximum\n");
}

TEST_F(BandRowsTest, BandsThatPacksUseAreNeitherSwitchedOffNorDeleted)
{
    // The cell list ends in a line break, which the warnings expected below no longer have.
    used["g-a"] = "Plant\\Pump\\P1\\Spectrum\n";
    used["g-g"] = "Plant\\Pump\\P1\\Spectrum\n";
    BandRowModel m = Model(p1);
    m.Load();
    QString warning;
    EXPECT_FALSE(m.SetUsed(3, false, warning)); // the inherited "alpha"
    EXPECT_EQ(warning, "Can't uncheck this band because is used in following Limits Packs:\nPlant\\Pump\\P1\\Spectrum");
    EXPECT_TRUE(m.Rows()[3].used);
    warning.clear();
    EXPECT_TRUE(m.SetUsed(0, false, warning));
    EXPECT_TRUE(warning.isEmpty());

    // Alpha is free and goes, Gamma is used and stays, and the two inherited rows stay without
    // being reported. The result holds row numbers from before the deletion: Gamma is 1 there,
    // though it ends up as row 0.
    const std::vector<int> kept = m.Delete({0, 1, 2, 3}, warning);
    EXPECT_EQ(kept, std::vector<int>{1});
    EXPECT_EQ(warning, g_strBands.Msg_CantDelBndIsUsed + "Gamma -> Plant\\Pump\\P1\\Spectrum");
    EXPECT_EQ(Names(m), (QStringList{"Gamma", "Zeta", "alpha"}));
}

TEST_F(BandRowsTest, ApplyRewritesTheIgnoreListAndReplacesOwnBandsOnlyWhenChanged)
{
    struct Case
    {
        const char* what;
        std::function<void(BandRowModel&)> edit;
        // Tells only whether the branch's own bands changed; a new ignore list alone gives false.
        bool changed;
        const char* ignore;
    };
    const Case cases[] = {
        {"nothing", [](BandRowModel&) {}, false, "g-z;"},
        {"inherited switched on and off", [](BandRowModel& m) {
             // Row 2 is Zeta and row 3 is alpha, so the list changes from "g-z;" to "g-a;".
             QString w;
             m.SetUsed(2, true, w);
             m.SetUsed(3, false, w);
         }, false, "g-a;"},
        {"both inherited off", [](BandRowModel& m) {
             QString w;
             m.SetUsed(3, false, w);
         }, false, "g-z;g-a;"},
        {"own band off", [](BandRowModel& m) {
             // Row 1 is an own band: switching it off is kept in the band itself, so the ignore
             // list stays as it was.
             QString w;
             m.SetUsed(1, false, w);
         }, true, "g-z;"},
        {"renamed", [](BandRowModel& m) { m.Rename(0, "Alpha 2"); }, true, "g-z;"},
        {"limit", [](BandRowModel& m) { m.Row(1)->max = 250; }, true, "g-z;"},
        {"detector", [](BandRowModel& m) { m.Row(1)->detect = 7; }, true, "g-z;"},
        {"unit", [](BandRowModel& m) { m.Row(1)->unit = 5; }, true, "g-z;"},
        {"added", [](BandRowModel& m) { m.Add("New", 1, 1, "g-n"); }, true, "g-z;"},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh bands, because the one before wrote its edits into p1.
        BandList own;
        own.push_back(Band("g-g", "Gamma", 100, 200));
        own.push_back(Band("g-A", "Alpha", 1, 5));
        p1->SetBands(own); // in user order, not the page's name order: no change by order
        p1->SetIgnoredInheritedBands("g-z;");
        BandRowModel m = Model(p1);
        m.Load();
        c.edit(m);
        // Starts as true, so the cases without a change prove that ApplyChanges sets it to false.
        bool changed = true;
        EXPECT_EQ(m.ApplyChanges(changed), c.changed) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(p1->GetIgnoredInheritedBands(), QString::fromUtf8(c.ignore)) << c.what;
        BandRowModel again = Model(p1);
        again.Load();
        bool still = true;
        again.ApplyChanges(still);
        EXPECT_FALSE(still) << c.what; // what was written reads back as it was written
    }
}

TEST_F(BandRowsTest, ChangedBandsEvaluateOnlySpectrumCellsWithPacks)
{
    // Gives the cell one pack on the band "g-g"; a nonzero ignore switches that pack off.
    auto pack = [](CDataCell* cell, int ignore) {
        LimPackVect packs;
        LimitsPack* p = packs.limVect.AddNew();
        p->guid = "p";
        p->bandGuid = "g-g";
        p->ignore = ignore;
        SetLimPackVect(cell, packs);
    };
    CDataCell* withPack = AddCell(p1, 7, "Spectrum");
    pack(withPack, 0);
    CDataCell* envelope = AddCell(p1, 8, "Envelope");
    pack(envelope, 0);
    CDataCell* ignored = AddCell(p1, 7, "Ignored pack");
    pack(ignored, 1);
    AddCell(p1, 7, "No pack");
    CDataCell* wideband = AddCell(p1, 1, "Wideband");
    pack(wideband, 0);
    // Called on the machine while the cells hang on P1, so the search goes down the tree. Spectrum
    // and Envelope count; the ignored pack, the cell without a pack and Wideband do not. A null
    // branch gives 0.
    EXPECT_EQ(TreeDlgOk::ReevaluateBandCells(pump, nullptr), 2);
    EXPECT_EQ(TreeDlgOk::ReevaluateBandCells(nullptr, nullptr), 0);
}
