/*
 * Checks how the tree filter turns typed criteria into marked and visible tree items. Plain tests
 * feed the text helpers and progress rules from tables; the fixture tests build a small plant in a
 * database, set the criteria, and call Search to collect matches or RunFilter to change what is
 * shown. Criteria have to be set again after a failed run, which clears part of them. The case
 * flag is static, so the fixture resets it before and after a test.
 */
#include "PlantFixture.h"

#include "tree/TreeFilter.h"

#include "model/dbinterface/SeverityRec.h"
#include "platform/InfoWnd.h"

#include <QStringList>

namespace {

// The delimiters are a set of characters: with ";," the text "a, b;c" is cut at both, and the
// space before b stays because pieces are not trimmed.
TEST(SplitString, TokensBetweenDelimitersWithoutEmptyPieces)
{
    struct Case
    {
        QString text;
        QString delimiters;
        QStringList pieces;
    };
    const Case cases[] = {
        {"", ";", {}},
        {";;;", ";", {}},
        {"a;b;c", ";", {"a", "b", "c"}},
        {";a;;b;", ";", {"a", "b"}},
        {"{g1};{g2};", ";", {"{g1}", "{g2}"}},
        {"a, b;c", ";,", {"a", " b", "c"}},
        {"single", ";", {"single"}},
    };
    for (const Case& c : cases) {
        // The vector starts with one entry to show that pieces are appended; the comparison
        // therefore begins behind it.
        std::vector<QString> out{"kept"};
        SplitString(c.text, c.delimiters, out);
        QStringList got(out.begin() + 1, out.end());
        EXPECT_EQ(got, c.pieces) << c.text.toStdString();
        EXPECT_EQ(out.front(), "kept");
    }
}

// The results fit this order: strip both ends, split without empty pieces, then trim. "a++b" has
// nothing between its separators and gives a, b; in "a + + b" the middle piece is a space,
// survives the split and is trimmed to an empty string.
TEST(TreeFilterPatterns, SplitStripsSeparatorsAndSpacesAndKeepsInnerEmptyPieces)
{
    struct Case
    {
        QString text;
        QChar separator;
        QStringList pieces;
    };
    const Case cases[] = {
        {"", '+', {}},
        {"  + + ", '+', {}},
        {"pump+fan", '+', {"pump", "fan"}},
        {" pump + fan +", '+', {"pump", "fan"}},
        {"a++b", '+', {"a", "b"}},
        {"a + + b", '+', {"a", "", "b"}},
        {"area/pump", '/', {"area", "pump"}},
        {"pump/", '/', {"pump"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeFilter::SplitPatterns(c.text, c.separator), c.pieces) << c.text.toStdString();
}

// Each part is looked up from the start of the text, and the positions must strictly rise. In
// "abcab" the first b is at 1 and the first a at 0, so b, a fails; a, a fails because both are
// found at 0.
TEST(TreeFilterPatterns, PathCheckComparesFirstOccurrencesInOrder)
{
    struct Case
    {
        QString text;
        QStringList parts;
        bool passes;
    };
    const Case cases[] = {
        {"abcab", {"b", "a"}, false}, // a "b" precedes an "a", but not the first ones
        {"abcab", {"a", "b"}, true},
        {"abcab", {"a", "a"}, false},
        {"plant\\plant\\area 1", {"area"}, true},
        {"plant\\plant\\area 1", {"pump"}, false},
        {"anything", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeFilter::PathCheck(c.text, c.parts), c.passes) << c.text.toStdString();
}

// The steps fit count / 20 + 1 in whole numbers, so a small count still gives a step of 1.
// Progress shows for an item past 100 whose number is a multiple of the step: 153 is 3 * 51, while
// 150 falls between two steps.
TEST(TreeFilterPatterns, ProgressShowsOnlyPast100ItemsAtEveryStep)
{
    EXPECT_EQ(TreeFilter::ProgressStep(100), 6);
    EXPECT_EQ(TreeFilter::ProgressStep(19), 1);
    EXPECT_EQ(TreeFilter::ProgressStep(1000), 51);
    EXPECT_FALSE(TreeFilter::ShowsProgress(100, 1));
    EXPECT_FALSE(TreeFilter::ShowsProgress(150, 51));
    EXPECT_TRUE(TreeFilter::ShowsProgress(153, 51));
    EXPECT_TRUE(TreeFilter::ShowsProgress(102, 6));
    EXPECT_FALSE(TreeFilter::ShowsProgress(103, 6));
}

class RecordingInfo : public I_InfoWnd
{
public:
    void SetTextAndProgress(const QString& text, double) override { texts << text; }
    QStringList texts;
};

// Plant / Area 1 (folder) / PUMP 1 (machine) / P1 (point) / Spectrum, Time, Level
//       / Fan (machine) / P2 (point) / Env Spec
//       / Pumps (folder) / Wide
class TreeFilterSearch : public PlantFixture
{
protected:
    // The level test indexes up to levels[2], hence the check for three. If an ASSERT fails here,
    // the item pointers stay unset, but GoogleTest then skips the test body.
    void SetUp() override
    {
        PlantFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        db->GetSeverities(levels);
        ASSERT_GE(levels.size(), 3u);
        area = AddBranch(Root(), kBranchPlain, "Area 1");
        pump = AddBranch(area, kBranchMachine, "PUMP 1");
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        spectrum = AddCell(p1, DCK_Spec, "Spectrum");
        time = AddCell(p1, DCK_Time, "Time");
        level = AddCell(p1, DCK_Wideband, "Level");
        fan = AddBranch(Root(), kBranchMachine, "Fan");
        p2 = AddBranch(fan, kBranchMeasPoint1D, "P2");
        envSpec = AddCell(p2, DCK_EnvSpec, "Env Spec");
        pumps = AddBranch(Root(), kBranchPlain, "Pumps");
        wide = AddCell(pumps, DCK_Wideband, "Wide");
        filter.SetScopeItem(Root());
        TreeFilter::SetCaseSensitive(false);
    }
    void TearDown() override
    {
        TreeFilter::SetCaseSensitive(false);
        PlantFixture::TearDown();
    }
    // Sets the criteria as one group, so that nothing stays from an earlier case. A levelId of -1
    // means no level. Mode depends on the cell text, the type text and the level, so it is
    // computed anew with them.
    void Criteria(const QString& item, const QString& cell, const QString& type, int levelId = -1,
                  int node = TreeFilter::NodeAll)
    {
        filter.ItemText = item;
        filter.CellText = cell;
        filter.TypeText = type;
        filter.LevelId = levelId;
        filter.Node = node;
        filter.Mode = TreeFilter::SearchModeFor(cell, type, levelId != -1);
    }
    // Tests call this several times on one tree, so visibility and marks are reset before the
    // search. The result of Search is kept in found for the caller.
    QStringList Marked(TreeFilter::RunMode mode = TreeFilter::ModeSelect)
    {
        TreeFilter::ShowAll(Root());
        TreeFilter::ClearMarks(filter.GetScopeItem());
        std::vector<I_DB_TreeItem*> marked;
        found = filter.Search(mode, nullptr, &marked);
        QStringList names;
        for (I_DB_TreeItem* item : marked)
            names << item->Name;
        return names;
    }
    // The root belongs to the collected subtree, so an unfiltered plant gives 12 names: the root,
    // six branches and five cells.
    QStringList Visible() const
    {
        std::vector<I_DB_TreeItem*> all;
        Root()->CollectSubtree(all);
        QStringList names;
        for (I_DB_TreeItem* item : all) {
            if (item->IsVisible())
                names << item->Name;
        }
        return names;
    }

    TreeFilter filter{nullptr, 0};
    std::vector<SeverityRec> levels;
    bool found = false;
    CBranch *area, *pump, *p1, *fan, *p2, *pumps;
    CDataCell *spectrum, *time, *level, *envSpec, *wide;
};

// The scope item is not among the results: "Plant" contains a p too, yet the searches for "p" do
// not list it. Type texts are keywords for cell kinds, so "spectrum" finds nothing although a cell
// has that name.
TEST_F(TreeFilterSearch, NamePatternsKindsAndNodeKinds)
{
    struct Case
    {
        const char* what;
        QString item, cell, type;
        int node;
        bool caseSensitive;
        QStringList marked;
    };
    const Case cases[] = {
        {"alternatives, any case", "pump+fan", "", "", TreeFilter::NodeAll, false, {"PUMP 1", "Fan", "Pumps"}},
        {"case sensitive", "pump+fan", "", "", TreeFilter::NodeAll, true, {}},
        {"parent pattern", "area/pump", "", "", TreeFilter::NodeAll, false, {"PUMP 1"}},
        {"parent pattern swapped", "pump/area", "", "", TreeFilter::NodeAll, false, {}},
        {"one part besides the separator", "pump/", "", "", TreeFilter::NodeAll, false, {}},
        {"machines keep matching folders", "p", "", "", TreeFilter::NodeMachines, false, {"PUMP 1", "Pumps"}},
        {"points exclude only machines", "p", "", "", TreeFilter::NodePoints, false, {"P1", "P2", "Pumps"}},
        {"kinds", "", "", "spec+time", TreeFilter::NodeAll, false, {"Spectrum", "Time"}},
        {"unknown keyword", "", "", "spectrum", TreeFilter::NodeAll, false, {}},
        {"all kinds", "", "", "all", TreeFilter::NodeAll, false, {"Spectrum", "Time", "Level", "Env Spec", "Wide"}},
        {"cell names", "", "spec", "", TreeFilter::NodeAll, false, {"Spectrum", "Env Spec"}},
        {"cell name under a parent path", "fan", "spec", "", TreeFilter::NodeAll, false, {"Env Spec"}},
        {"parent path and kinds", "area", "", "dmd_spec+wb", TreeFilter::NodeAll, false, {"Level"}},
        {"cell names and kind", "", "e", "wb", TreeFilter::NodeAll, false, {"Level", "Wide"}},
    };
    for (const Case& c : cases) {
        TreeFilter::SetCaseSensitive(c.caseSensitive);
        Criteria(c.item, c.cell, c.type, -1, c.node);
        EXPECT_EQ(Marked(), c.marked) << c.what;
        EXPECT_EQ(found, !c.marked.isEmpty()) << c.what;
    }
}

// LevelId holds the ID of a severity, while the comparison goes by rank: asking for levels[1] also
// finds the cell with levels[2], but not the reverse.
TEST_F(TreeFilterSearch, LevelFindsCellsOfThatRankOrHigher)
{
    // Ranks 1..n; the cells get the second and the third level, one none.
    spectrum->SeverityId = levels[1].ID;
    time->SeverityId = levels[2].ID;
    level->SeverityId = -1;
    Criteria("", "", "", levels[1].ID);
    EXPECT_EQ(Marked(), (QStringList{"Spectrum", "Time"}));
    Criteria("", "", "", levels[2].ID);
    EXPECT_EQ(Marked(), (QStringList{"Time"}));
    Criteria("", "", "time", levels[1].ID);
    EXPECT_EQ(Marked(), (QStringList{"Time"}));
}

TEST_F(TreeFilterSearch, FilterShowsMatchesWithTheirAncestorsAndSubtrees)
{
    Criteria("", "", "spec+time", -1);
    ASSERT_TRUE(filter.RunFilter(nullptr));
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(Visible(), (QStringList{"Plant", "Area 1", "PUMP 1", "P1", "Spectrum", "Time"}));

    // A matching branch brings its whole subtree.
    Criteria("fan", "", "", -1);
    // This run starts while the first filter is still active. Fan is hidden by then and has to
    // reappear, so a run must not build on the visibility left before it.
    ASSERT_TRUE(filter.RunFilter(nullptr));
    EXPECT_EQ(Visible(), (QStringList{"Plant", "Fan", "P2", "Env Spec"}));
}

// Nothing below Area 1 contains "area", so the run fails and leaves the 12 items visible instead
// of an empty tree.
TEST_F(TreeFilterSearch, AMatchOfTheScopeAloneIsNotFoundAndHidesNothing)
{
    filter.SetScopeItem(area);
    Criteria("area", "", "", -1);
    EXPECT_FALSE(filter.RunFilter(nullptr));
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(Visible().size(), 12);

    filter.SetScopeItem(Root());
    Criteria("plant", "", "", -1);
    EXPECT_FALSE(filter.RunFilter(nullptr));
    EXPECT_TRUE(Root()->IsVisible());
}

// The cell text is the exception: it survives a failed run, while the item text, the type text and
// the level are reset.
TEST_F(TreeFilterSearch, NothingFoundClearsItemAndTypeTextsAndTheLevel)
{
    Criteria("nothing here", "spec", "time", levels[0].ID);
    EXPECT_FALSE(filter.RunFilter(nullptr));
    EXPECT_EQ(filter.ItemText, "");
    EXPECT_EQ(filter.TypeText, "");
    EXPECT_EQ(filter.CellText, "spec");
    EXPECT_EQ(filter.LevelId, -1);
    EXPECT_EQ(Visible().size(), 12);
}

TEST_F(TreeFilterSearch, TurnOffShowsAllAndClearsTheCriteria)
{
    Criteria("fan", "", "", -1);
    ASSERT_TRUE(filter.RunFilter(nullptr));
    filter.TurnOff();
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(Visible().size(), 12);
    EXPECT_EQ(filter.ItemText, "");
    EXPECT_EQ(filter.Node, TreeFilter::NodeAll);
    EXPECT_EQ(fan->FilterMark, 0);
}

// The step is 212 / 20 + 1 = 11. Multiples of 11 up to 99 show nothing, as they are not past 100.
// Item 110 gives 110 * 100 / 212 = 51.9, cut to 51. Ten such texts stand between the fixed first
// and last one.
TEST_F(TreeFilterSearch, ProgressTextsOnALargeScope)
{
    for (int i = 0; i < 200; ++i)
        AddCell(pumps, DCK_Wideband, QStringLiteral("W%1").arg(i));
    Criteria("", "", "wb", -1);
    RecordingInfo info;
    filter.Search(TreeFilter::ModeSelect, &info, nullptr);
    // 212 items, step 11: the items 110, 121, ... 209 show 51 % .. 98 %.
    ASSERT_GE(info.texts.size(), 3);
    EXPECT_EQ(info.texts.front(), "0%");
    EXPECT_EQ(info.texts[1], "51%");
    EXPECT_EQ(info.texts.back(), "99%");
    EXPECT_EQ(info.texts.size(), 2 + 10);
}

// The flag is set through the class, yet a second filter follows it: "pump" matches neither "PUMP
// 1" nor "Pumps" once case counts.
TEST_F(TreeFilterSearch, TheCaseFlagIsSharedByEveryFilter)
{
    TreeFilter other(nullptr, 0);
    TreeFilter::SetCaseSensitive(true);
    EXPECT_TRUE(TreeFilter::CaseSensitive());
    other.SetScopeItem(Root());
    other.ItemText = "pump";
    other.Mode = TreeFilter::SearchBranches;
    std::vector<I_DB_TreeItem*> marked;
    other.Search(TreeFilter::ModeSelect, nullptr, &marked);
    ASSERT_EQ(marked.size(), 0u);
}

} // namespace
