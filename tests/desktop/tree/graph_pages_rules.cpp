/*
 * Checks the rules that turn a tree selection into graph pages, fast view cells, notes, template
 * matches and cursor menu entries. They run without a window on an in-memory plant, and the facts
 * that would come from storage, such as which cells hold data or which notes a branch has, are
 * passed in as functions. Most tests flatten a result into a short string, so one table line can
 * state the grouping, the order and the counts together. Cells are created under the point unless
 * a test names another parent.
 */
#include "support/FakeDb.h"

#include "tree/FastView.h"
#include "tree/GraphRibbonMenus.h"
#include "tree/ItemSummary.h"
#include "tree/TemplateMatch.h"

#include "model/DataCellFactory.h"
#include "model/dbinterface/GraphParams.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

const UnitDesc kMmPerSec{UR_MeterPerSec, 5};
const UnitDesc kG{UR_G, UP_None};
const UnitDesc kMicron{UR_Meter, 6};
const UnitDesc kVolt{UR_Volt, UP_None};

// An in-memory plant: Plant / M (machine) / P (point); cells are made on
// demand under a branch. Which cells hold data is the test's choice.
class PlantRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        root->Name = "Plant";
        machine = AddBranch(root, kBranchMachine, "M");
        point = AddBranch(machine, kBranchMeasPoint1D, "P");
    }
    // Deleting the root is the whole clean-up, so whatever a test creates has to hang below it.
    // The helpers see to that by adding each new item to its parent.
    void TearDown() override { delete root; }

    CBranch* AddBranch(CBranch* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(&db, parent, type);
        branch->Name = name;
        // Branches and cells draw from one counter, so no two items made by these helpers share an
        // ID.
        branch->ID = ++ids;
        parent->AddChild(branch);
        return branch;
    }
    // Makes a cell under the point or the given parent. Whether it holds data is noted in the
    // fixture's set and not in the cell, so the rules learn it through the function they are
    // given.
    CDataCell* Add(int kind, const QString& name, const UnitDesc* unit = nullptr, bool data = true,
                   I_DB_TreeItem* parent = nullptr)
    {
        parent = parent ? parent : point;
        CDataCell* cell = CreateDataCell(kind, &db, parent);
        cell->Name = name;
        cell->ID = ++ids;
        if (unit)
            cell->SetUnit(*unit);
        parent->AddChild(cell);
        if (data)
            withData.insert(cell);
        return cell;
    }
    // The returned function looks into the set when it is called, not when it is made. It may
    // therefore be created before the cells, as can happen when both are arguments of one call.
    ItemSummary::HasDataFn HasData() const
    {
        return [this](CDataCell* cell) { return withData.count(cell) > 0; };
    }

    // "page[window sizes]" joined by " | ", then "#counted".
    static QString Describe(const ItemSummary::Plan& plan)
    {
        // A page with a window of 100 cells and one of 50 reads "name[100,50]". A plan without
        // pages joins to an empty text, which leaves " #0" with its leading space.
        QStringList pages;
        for (const ItemSummary::Page& page : plan.pages) {
            QStringList sizes;
            for (const auto& window : page.windows)
                sizes << QString::number(window.size());
            pages << page.name + "[" + sizes.join(',') + "]";
        }
        return pages.join(" | ") + " #" + QString::number(plan.countedCells);
    }
    template <class T>
    static QString Names(const std::vector<T*>& items)
    {
        QStringList names;
        for (const T* item : items)
            names << item->GetName();
        return names.join(' ');
    }

    FakeDb db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::set<const CDataCell*> withData;
    int ids = 0;
};

TEST_F(PlantRules, ItemSummaryGroupsCellsIntoPagesAndWindows)
{
    struct Case
    {
        const char* what;
        // A function, so the cells are made when the case runs. They stay in the plant afterwards,
        // but a plan is built just from the cells passed to it.
        std::function<std::vector<CDataCell*>()> cells;
        const char* plan;
    };
    // The pages follow kind and quantity, not the order of selection: v1, a1, v2 give a velocity
    // page with two cells in one window and an acceleration page with one. Spectra share a window
    // only if their display unit agrees.
    const Case cases[] = {
        {"velocity and acceleration wideband cells: one page per quantity, static cells share a window",
         [&] { return std::vector{Add(DCK_Wideband, "v1", &kMmPerSec), Add(DCK_Wideband, "a1", &kG),
                                  Add(DCK_Wideband, "v2", &kMmPerSec)}; },
         "Wb - VEL[2] | Wb - ACC[1] #3"},
        {"quantity pages come other, displacement, velocity, acceleration",
         [&] { return std::vector{Add(DCK_Wideband, "a", &kG), Add(DCK_Wideband, "v", &kMmPerSec),
                                  Add(DCK_Wideband, "d", &kMicron), Add(DCK_Wideband, "u", &kVolt)}; },
         "Wb[1] | Wb - DISP[1] | Wb - VEL[1] | Wb - ACC[1] #4"},
        {"kind groups in ascending kind id whatever the selection order",
         [&] { return std::vector{Add(DCK_Spec, "s", &kG), Add(DCK_Wideband, "w", &kG)}; },
         "Wb - ACC[1] | Spec - ACC[1] #2"},
        {"cells without data are left out and not counted",
         [&] { return std::vector{Add(DCK_Spec, "s1", &kG, false), Add(DCK_Spec, "s2", &kG)}; },
         "Spec - ACC[1] #1"},
        {"spectra of two display units on one page get two windows",
         [&] {
             // A user-defined unit falls on the same unnamed page as volts but needs a scale of
             // its own. One volt cell and two bar cells therefore give windows of 1 and 2.
             UnitDesc user;
             user.SetUserUnit("bar", 0);
             return std::vector{Add(DCK_Spec, "s1", &kVolt), Add(DCK_Spec, "s2", &user), Add(DCK_Spec, "s3", &user)};
         },
         "Spec[1,2] #3"},
        {"manual cells only: their page, one window each without data, nothing counted",
         [&] { return std::vector{Add(DCK_Manual, "m1", nullptr, false), Add(DCK_Manual, "m2", nullptr, false)}; },
         "Man[1,1] #0"},
        {"a manual cell with data gathers the following ones",
         [&] {
             // Here m1 has data and opens a window that also takes m2, which has none, and m3, so
             // one window holds 3. Manual cells stay out of the count even with data.
             return std::vector{Add(DCK_Manual, "m1"), Add(DCK_Manual, "m2", nullptr, false), Add(DCK_Manual, "m3")};
         },
         "Man[3] #0"},
        {"image and recording cells are shown but not counted",
         [&] { return std::vector{Add(DCK_Img, "i", nullptr, false), Add(DCK_Record, "r")}; },
         "Rec[1] | Img[1] #0"},
        {"null entries are skipped", [&] { return std::vector<CDataCell*>{nullptr, Add(DCK_DC, "dc", &kVolt)}; },
         "DC[1] #1"},
        {"no cells at all", [] { return std::vector<CDataCell*>{}; }, " #0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(ItemSummary::MakePlan(c.cells(), HasData())), QString(c.plan));
    }
}

TEST_F(PlantRules, ItemSummaryWindowsHoldAtMostOneHundredCells)
{
    std::vector<CDataCell*> cells;
    // 250 cells of one quantity stay on one page and fill windows of 100, 100 and 50; the limit
    // splits windows, not pages.
    for (int i = 0; i < 250; ++i)
        cells.push_back(Add(DCK_Wideband, QString("w%1").arg(i), &kG));
    EXPECT_EQ(Describe(ItemSummary::MakePlan(cells, HasData())), "Wb - ACC[100,100,50] #250");

    std::vector<CDataCell*> spectra;
    for (int i = 0; i < 101; ++i)
        spectra.push_back(Add(DCK_Spec, QString("s%1").arg(i), &kG));
    const ItemSummary::Plan plan = ItemSummary::MakePlan(spectra, HasData());
    // Asserted, since the lines below index into the page and its windows.
    ASSERT_EQ(plan.pages.size(), 1u);
    ASSERT_EQ(plan.pages[0].windows.size(), 2u);
    EXPECT_EQ(plan.pages[0].windows[1].front(), spectra.back()) << "the 101st cell starts the second window";
}

TEST_F(PlantRules, ShortKindNamesNameTheirPages)
{
    // The kind 0 has a text of its own, while numbers without a kind, negative ones included,
    // share the unknown text.
    const std::pair<int, const char*> names[] = {
        {0, "<Undef>"},     {DCK_Wideband, "Wb"},     {DCK_EnvWideband, "Dmd-Wb"}, {DCK_SpeedProc, "Speed Proc"},
        {DCK_CL, "Centln"}, {DCK_PhaseShift, "PShift"}, {DCK_Record, "Rec"},       {21, "<Unknown>"},
        {-4, "<Unknown>"},
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(ItemSummary::ShortKindName(kind), QString(name)) << kind;
}

TEST_F(PlantRules, FastViewTakesVisibleCellsOfPointsAndCellsOnce)
{
    // 25 cells are more than the fast view takes, which the last check of this test relies on.
    std::vector<CDataCell*> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(Add(DCK_Wideband, QString("w%1").arg(i)));
    CBranch* other = AddBranch(machine, kBranchMeasPoint2D, "Q");
    CDataCell* q1 = Add(DCK_Spec, "q1", nullptr, true, other);
    CDataCell* hidden = Add(DCK_Spec, "hidden", nullptr, true, other);
    hidden->SetVisible(false);
    CDataCell* q3 = Add(DCK_Time, "q3", nullptr, true, other);
    CDataCell* onMachine = Add(DCK_Speed, "speed", nullptr, true, machine);

    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selected;
        const char* cells;
    };
    // Cells keep the place of their first appearance: with q3 selected before its point, q3 leads
    // and the point adds just q1. Visibility counts even for a cell selected directly, and a
    // machine does not pass on the cells below it.
    const Case cases[] = {
        {"a point's cells without the hidden one", {other}, "q1 q3"},
        {"a point then one of its cells: each once", {other, q1}, "q1 q3"},
        {"a cell then its point", {q3, other}, "q3 q1"},
        {"a hidden cell selected by itself", {hidden}, ""},
        {"machines and folders give nothing", {machine, root}, ""},
        {"a cell directly under a machine", {onMachine}, "speed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(FastView::CollectCells(c.selected)), QString(c.cells)) << c.what;

    // The point alone fills the limit, so the cells of the second point no longer fit and the last
    // one taken is the 20th, at index 19.
    const std::vector<CDataCell*> first = FastView::CollectCells({point, other});
    ASSERT_EQ(first.size(), size_t(FastView::kMaxCells));
    EXPECT_EQ(first.back(), many[19]) << "25 cells: the first 20";
}

TEST_F(PlantRules, NotesFollowTheSelectionWithoutDuplicates)
{
    CBranch* p2 = AddBranch(machine, kBranchMeasPoint1D, "P2");
    CDataCell* c1 = Add(DCK_Wideband, "c1");
    CDataCell* c2 = Add(DCK_Wideband, "c2");
    // Note IDs by branch. The machine has two, so the order within one branch is checked too.
    std::map<const CBranch*, std::vector<int>> stored{{root, {1}}, {machine, {2, 3}}, {point, {4}}, {p2, {5}}};
    // Appends to the list it is given, so notes of several branches can gather in one list. A
    // branch missing from the map simply adds none.
    const FastView::ReadNotesFn read = [&](CBranch* branch, std::vector<NoteRec>& notes) {
        for (int id : stored[branch]) {
            NoteRec note;
            note.ID = id;
            note.OwnerId = branch->ID;
            notes.push_back(note);
        }
    };
    const auto ids = [](const std::vector<FastView::NoteRow>& rows) {
        QStringList list;
        for (const FastView::NoteRow& row : rows)
            list << QString("%1@%2").arg(row.note.ID).arg(row.branch->GetName());
        return list.join(' ');
    };
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selected;
        const char* fastView;
        const char* notesPage;
    };
    // The fast view starts at the root: for c1 it walks Plant, M, P and leaves out P2, which is
    // not on that path. The notes page starts at the selected branch, ignores cells and does not
    // remove repeats, so note 5 appears twice when M and P2 are both selected.
    const Case cases[] = {
        {"a machine: ancestors, own, then below in pre-order", {machine}, "1@Plant 2@M 3@M 4@P 5@P2",
         "2@M 3@M 4@P 5@P2"},
        {"a cell: its branch's ancestors and its branch", {c1}, "1@Plant 2@M 3@M 4@P", ""},
        {"two cells of one point: every note once", {c1, c2}, "1@Plant 2@M 3@M 4@P", ""},
        {"a machine and a point inside it: the notes page repeats", {machine, p2}, "1@Plant 2@M 3@M 4@P 5@P2",
         "2@M 3@M 4@P 5@P2 5@P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(FastView::CollectSelectionNotes(c.selected, read)), QString(c.fastView));
        EXPECT_EQ(ids(FastView::CollectBranchNotes(c.selected, read)), QString(c.notesPage));
    }
}

TEST_F(PlantRules, TemplateEntriesMatchCellsByNameOrByTheirKindsParameters)
{
    CDataCell* spec = Add(DCK_Spec, "Spec A", &kG);
    spec->SetLines(800);
    spec->SetFmin(2.0f);
    spec->SetFmax(1000.0f);
    CDataCell* wide = Add(DCK_Wideband, "Wide A", &kMmPerSec);
    wide->SetLength(1.5f);
    wide->SetFmin(10.0f);
    wide->SetDetectType(1);
    CDataCell* env = Add(DCK_EnvSpec, "Env A", &kG);
    env->SetLines(400);
    CDataCell* speed = Add(DCK_Speed, "Speed A", nullptr);
    speed->SetUnit(UnitDesc(UR_RPM, UP_None));
    CDataCell* orbit = Add(DCK_Orbit, "Orbit A", &kMicron);
    CDataCell* record = Add(DCK_Record, "Rec A");

    struct Case
    {
        const char* what;
        const CDataCell* cell;
        // Changes the window's parameters after they were filled from the cell; null leaves them
        // as filled.
        std::function<void(GraphParams&)> change;
        bool matches;
    };
    // Kind and quantity have to agree even if the name does. After that an equal name is enough,
    // and only with another name do the parameters decide. Most cases therefore rename the entry
    // to "x" first, to reach the comparison of parameters.
    const Case cases[] = {
        {"the window's own cell", spec, nullptr, true},
        {"same name and quantity despite other parameters", spec, [](GraphParams& p) { p.lines = 3200; }, true},
        {"other name, same parameters", spec, [](GraphParams& p) { p.Cells.GetAt(0)->DCName = "x"; }, true},
        {"other name and other lines", spec,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             p.lines = 3200;
         },
         false},
        {"other name, the no-value marker skips the pass band", spec,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             p.hipass = kNoValue;
             p.lopass = kNoValue;
         },
         true},
        {"same name, other quantity", spec, [](GraphParams& p) { p.unit = kMmPerSec; }, false},
        {"other kind", spec, [](GraphParams& p) { p.dataType = DCK_EnvSpec; }, false},
        {"wideband by length and detector", wide, [](GraphParams& p) { p.Cells.GetAt(0)->DCName = "x"; }, true},
        {"wideband of another detector", wide,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             // The cell has detector 1, so 3 does not fit. The case after this one uses 0, which
             // leaves the detector out of the comparison.
             p.detect = 3;
         },
         false},
        {"wideband, detector 0 is not compared", wide,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             p.detect = 0;
         },
         true},
        {"wideband: a value for a parameter its kind lacks", wide,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             // A wideband cell has no such parameter, so a window that sets it cannot have been
             // meant for this kind and the match fails.
             p.EnvFmax = 500.0;
         },
         false},
        {"envelope spectrum: the range is always compared", env,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             // Unlike the pass band of a spectrum, the no-value marker does not act as a wildcard
             // here.
             p.range = kNoValue;
         },
         false},
        {"speed: equal unit descriptors", speed, [](GraphParams& p) { p.Cells.GetAt(0)->DCName = "x"; }, true},
        {"speed in another unit of the same quantity", speed,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             // Speed cells compare the complete unit, so rpm against Hz fails although both
             // measure speed.
             p.unit = UnitDesc(UR_Hz, UP_None);
         },
         false},
        {"orbit: the quantity only", orbit,
         [](GraphParams& p) {
             p.Cells.GetAt(0)->DCName = "x";
             p.lines = 99;
         },
         true},
        {"a record cell matches only by name", record, [](GraphParams& p) { p.Cells.GetAt(0)->DCName = "x"; },
         false},
    };
    for (const Case& c : cases) {
        // Filled afresh for each case, so changes do not carry over. A single cell gives one
        // entry, which is why index 0 is used here and index 1 further down is refused.
        GraphParams params;
        params.FillFromCell(c.cell);
        if (c.change)
            c.change(params);
        EXPECT_EQ(TemplateMatch::CellMatchesTemplate(params, 0, c.cell), c.matches) << c.what;
    }
    GraphParams params;
    params.FillFromCell(spec);
    EXPECT_FALSE(TemplateMatch::CellMatchesTemplate(params, 1, spec)) << "an entry the window does not have";
    EXPECT_FALSE(TemplateMatch::CellMatchesTemplate(params, 0, nullptr));
}

TEST_F(PlantRules, TemplateCandidatesComeFromCellsAndPointsInRowOrder)
{
    CDataCell* s1 = Add(DCK_Spec, "s1", &kG);
    CDataCell* s2 = Add(DCK_Spec, "s2", &kG);
    CBranch* q = AddBranch(machine, kBranchMeasPoint1D, "Q");
    Add(DCK_Spec, "q1", &kG, true, q);
    // s2 comes first as selected, the point then adds s1 but not s2 again, the machine gives
    // nothing, and Q adds q1.
    EXPECT_EQ(Names(TemplateMatch::Candidates({s2, point, machine, q})), "s2 s1 q1");

    GraphParams params;
    params.FillFromCell(s1);
    // Without a matching name the parameters decide, and s1 and s2 agree in those. The order of
    // the candidates picks s2, although the window was filled from s1.
    params.Cells.GetAt(0)->DCName = "elsewhere";
    EXPECT_EQ(TemplateMatch::FindMatchingCell(TemplateMatch::Candidates({s2, point}), params, 0), s2)
        << "the first fitting candidate";
    // Neither cell has 12 lines and the name does not match either, so the search ends with null.
    params.lines = 12;
    EXPECT_EQ(TemplateMatch::FindMatchingCell(TemplateMatch::Candidates({point}), params, 0), nullptr);
}

TEST(GraphRibbonMenus, CursorTypesMapToTheirCommandsAndImages)
{
    std::vector<GraphRibbonEntry> cursors;
    // Out of order and with a -1 among them: the items must keep the given order, and the entry
    // without a command is dropped.
    for (int type : {1, 6, 12, -1, 9, 2}) {
        GraphRibbonEntry entry;
        entry.value = type;
        entry.text = QString("t%1").arg(type);
        cursors.push_back(entry);
    }
    QStringList items;
    for (const GraphRibbonEntry& item : GraphRibbonMenus::CursorItems(cursors))
        items << QString("%1:%2:%3").arg(item.text).arg(item.commandId).arg(item.image);
    EXPECT_EQ(items.join(' '), "t1:33556:1 t6:33578:19 t9:33701:7 t2:33579:8");
    // Type 7 is not in the list above, so this asks the mapping directly. A type without a
    // command, such as 10, gives 0.
    EXPECT_EQ(GraphRibbonMenus::CursorCommand(7), 33697);
    EXPECT_EQ(GraphRibbonMenus::CursorCommand(10), 0);
}

} // namespace
