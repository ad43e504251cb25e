// The data-cell dialog's rules without a window: caption, id label, names, pages,
// templates and their users, the limit pages' unit and the OK sequence.

#include "desktop/celldlg/CellDlgFixture.h"

#include "celldlg/CellDlgOwner.h"
#include "celldlg/DataCellDlgOk.h"
#include "celldlg/DataCellDlgRules.h"

#include "model/DataCellSelection.h"
#include "settings/EnumTexts.h"

#include <QStringList>

namespace {

using namespace DataCellDlgRules;

// Base for the tests that need real cells: db, path, point1D and point2D are inherited, and
// AddCell hangs a new cell under the given point. The tests on plain values further down use TEST
// without this fixture, because their functions take only numbers, flags and strings.
class DataCellDlgRulesTest : public CellDlgFixture
{
protected:
    std::vector<CDataCell*> Cells(std::initializer_list<int> kinds, I_DB_TreeItem* parent = nullptr)
    {
        std::vector<CDataCell*> cells;
        int n = 0;
        for (int kind : kinds)
            cells.push_back(AddCell(parent ? parent : point1D, kind, QStringLiteral("c%1").arg(++n)));
        return cells;
    }
};

// A mixed selection and an empty one both give "---", so the caption alone cannot tell them apart.
// The rows keep adding cells to the same point1D, which does no harm because MakeCaption judges
// the selection it is handed and not what the point holds.
TEST_F(DataCellDlgRulesTest, CaptionNamesTheCommonKindOrShowsDashes)
{
    struct Case
    {
        std::vector<int> kinds;
        QString caption;
    };
    const Case cases[] = {
        {{DCK_Spec}, GetDataTypeName(DCK_Spec) + " Data Cell"},
        {{DCK_Wideband, DCK_Wideband}, GetDataTypeName(DCK_Wideband) + " Data Cell"},
        {{DCK_Wideband, DCK_Spec}, "---"},
        {{}, "---"},
    };
    for (const Case& c : cases) {
        std::vector<CDataCell*> cells;
        for (int kind : c.kinds)
            cells.push_back(AddCell(point1D, kind, "x"));
        EXPECT_EQ(MakeCaption(CDataCellSelection(cells)), c.caption) << c.kinds.size();
    }
}

TEST_F(DataCellDlgRulesTest, NameTextIsCommonNameOrDashes)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "Same");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "Same");
    // Differs from the other two only in case, which pins the name comparison as case-sensitive: a
    // with b gives "Same", a with c gives "---".
    CDataCell* c = AddCell(point1D, DCK_Wideband, "same");
    EXPECT_EQ(MakeNameText(CDataCellSelection({a, b})), "Same");
    EXPECT_EQ(MakeNameText(CDataCellSelection({a, c})), "---");
}

TEST_F(DataCellDlgRulesTest, IdLabelListsFewerThanEightCells)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    // The last argument leaves this cell unsaved. It has no database ID yet, so its label reads -1
    // instead of being left out.
    CDataCell* fresh = AddCell(point1D, DCK_Wideband, "new", false);
    QString text;
    // Null entries are skipped without leaving a gap: three pointers with one null give two IDs
    // and a single comma.
    ASSERT_TRUE(MakeIdLabel({a, nullptr, b}, text));
    EXPECT_EQ(text, QStringLiteral("[ID: %1, %2]").arg(a->ID).arg(b->ID));
    ASSERT_TRUE(MakeIdLabel({fresh}, text));
    EXPECT_EQ(text, "[ID: -1]");

    std::vector<CDataCell*> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(AddCell(point1D, DCK_Wideband, "s"));
    ASSERT_TRUE(MakeIdLabel(seven, text));
    // Seven cells are the most that still get a label, and seven IDs are parted by six commas. One
    // more cell makes eight and MakeIdLabel returns false; the text is not checked then, so
    // callers should go by the return value.
    EXPECT_EQ(text.count(','), 6);
    EXPECT_TRUE(text.endsWith(QString::number(seven.back()->ID) + "]"));
    seven.push_back(a);
    EXPECT_FALSE(MakeIdLabel(seven, text));
}

TEST_F(DataCellDlgRulesTest, PageSetFollowsWhatTheCellsShare)
{
    struct Case
    {
        const char* name;
        std::vector<int> kinds;
        bool saved;
        bool online;
        PageSet expected;
    };
    // Builds an expected page set from flags in a fixed order. One flag feeds both params and
    // route, because the two pages appear and vanish together in each row below.
    auto set = [](bool images, bool params, bool bands, bool stat, bool spec, bool data, bool online) {
        PageSet s;
        s.images = images;
        s.params = s.route = params;
        s.bands = bands;
        s.statLimits = stat;
        s.specLimits = spec;
        s.editData = data;
        s.online = online;
        return s;
    };
    // Bands and specLimits need a single spectrum: a second one removes both, while two wideband
    // cells keep statLimits. An unsaved cell loses editData. A selection of images alone gets the
    // images page and nothing else, even online, but adding one wideband cell drops that page and
    // brings back params, route, editData and online.
    const Case cases[] = {
        {"one spectrum", {DCK_Spec}, true, false, set(false, true, true, false, true, true, false)},
        {"two spectra", {DCK_Spec, DCK_Spec}, true, false, set(false, true, false, false, false, true, false)},
        {"two wideband", {DCK_Wideband, DCK_Wideband}, true, false, set(false, true, false, true, false, true, false)},
        {"mixed", {DCK_Wideband, DCK_Spec}, true, false, set(false, true, false, false, false, true, false)},
        {"time wave", {DCK_Time}, true, false, set(false, true, false, false, false, true, false)},
        {"new spectrum", {DCK_Spec}, false, false, set(false, true, true, false, true, false, false)},
        {"images", {DCK_Img, DCK_Img}, true, true, set(true, false, false, false, false, false, false)},
        {"image and wideband", {DCK_Img, DCK_Wideband}, true, true, set(false, true, false, false, false, true, true)},
        {"online wideband", {DCK_Wideband}, true, true, set(false, true, false, true, false, true, true)},
    };
    for (const Case& c : cases) {
        std::vector<CDataCell*> cells;
        for (int kind : c.kinds)
            cells.push_back(AddCell(point1D, kind, "x", c.saved));
        const PageSet got = GetPageSet(CDataCellSelection(cells), c.online);
        // Fields are compared one by one, so a failure names the page that is wrong as well as the
        // row.
        EXPECT_EQ(got.images, c.expected.images) << c.name;
        EXPECT_EQ(got.params, c.expected.params) << c.name;
        EXPECT_EQ(got.route, c.expected.route) << c.name;
        EXPECT_EQ(got.bands, c.expected.bands) << c.name;
        EXPECT_EQ(got.statLimits, c.expected.statLimits) << c.name;
        EXPECT_EQ(got.specLimits, c.expected.specLimits) << c.name;
        EXPECT_EQ(got.editData, c.expected.editData) << c.name;
        EXPECT_EQ(got.online, c.expected.online) << c.name;
    }
}

// Same kinds as the "two wideband" row above, where statLimits is true. Here the cells measure in
// UR_G and UR_MeterPerSec, and limits entered once could not apply to both.
TEST_F(DataCellDlgRulesTest, TwoQuantitiesGiveNoLimitPages)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    b->SetUnit(UnitDesc(UR_G, UP_None));
    a->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    EXPECT_FALSE(GetPageSet(CDataCellSelection({a, b}), false).statLimits);
}

TEST_F(DataCellDlgRulesTest, TemplateListHoldsTheCommonKindsTemplates)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    // Only a gets a template; b keeps the SubType it was created with. The list must still
    // preselect template 3.
    a->SubType = 3;
    TemplateList list = ListTemplates(CDataCellSelection({a, b}), db.get());
    ASSERT_TRUE(list.commonKind);
    // Asserted so that the loop below has at least one template to check and cannot pass on an
    // empty list. Entry 0 carries id 0, stands for no template and has no record to look up, hence
    // the loop starts at 1.
    ASSERT_GT(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].id, 0);
    for (size_t i = 1; i < list.entries.size(); ++i) {
        const SubTypeRec* rec = db->FindSubType(list.entries[i].id);
        ASSERT_NE(rec, nullptr);
        CellMeasDef def;
        // The kind is read from the record's stored data, so the check does not lean on anything
        // the list says about itself.
        def.ReadFrom(rec->Data.data());
        EXPECT_EQ(def.kind, DCK_Wideband) << rec->Name.toStdString();
    }
    // The selected member is a position in entries, not a template id, so it has to go through
    // entries to reach id 3.
    EXPECT_EQ(list.entries[size_t(list.selected)].id, 3);

    // An id that matches no entry falls back to position 0 rather than to an invalid index.
    a->SubType = 999;
    EXPECT_EQ(ListTemplates(CDataCellSelection({a}), db.get()).selected, 0);

    CDataCell* spec = AddCell(point1D, DCK_Spec, "s");
    list = ListTemplates(CDataCellSelection({a, spec}), db.get());
    EXPECT_FALSE(list.commonKind);
    EXPECT_EQ(list.entries.size(), 1u);
}

TEST(DataCellDlgButtons, TemplateButtonsFollowDataAndSelection)
{
    struct Case
    {
        bool commonKind, anyData;
        int index, id;
        bool combo, del, save;
    };
    // The combo needs a common kind and cells without data. Saving needs a common kind and
    // position 0, whether or not there is data. Deleting needs a template that may be deleted and
    // cells without data: id 14 is refused, id 15 is allowed, and the same id 15 is refused again
    // once there is data.
    const Case cases[] = {
        {true, false, 0, 0, true, false, true},
        {true, false, 2, 14, true, false, false},
        {true, false, 3, 15, true, true, false},
        {true, true, 3, 15, false, false, false},
        // Cells with data may still be saved as a template while detached.
        {true, true, 0, 0, false, false, true},
        {false, false, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        const TemplateButtons b = GetTemplateButtons(c.commonKind, c.anyData, c.index, c.id);
        EXPECT_EQ(b.combo, c.combo) << c.index << " " << c.id;
        EXPECT_EQ(b.deleteTemplate, c.del) << c.index << " " << c.id;
        EXPECT_EQ(b.saveTemplate, c.save) << c.index << " " << c.id;
    }
}

TEST(DataCellDlgButtons, RewriteQuestionAndDeletableTemplates)
{
    // With the first argument true, a positive id such as 5 needs no question, while 0 and -1 ask
    // unless the last argument is true. With the first argument false even id 5 asks.
    EXPECT_FALSE(MustAskBeforeTemplate(true, 5, false));
    EXPECT_FALSE(MustAskBeforeTemplate(true, 0, true));
    EXPECT_TRUE(MustAskBeforeTemplate(true, 0, false));
    EXPECT_TRUE(MustAskBeforeTemplate(true, -1, false));
    EXPECT_TRUE(MustAskBeforeTemplate(false, 5, false));

    // Position 0 can never be deleted. Otherwise the id decides, and the border lies between 14
    // and 15.
    EXPECT_FALSE(IsDeletableTemplate(0, 0));
    EXPECT_FALSE(IsDeletableTemplate(2, 14));
    EXPECT_TRUE(IsDeletableTemplate(2, 15));
}

TEST(DataCellDlgNames, BlankNamesAndTildes)
{
    EXPECT_TRUE(IsBlankName(""));
    EXPECT_TRUE(IsBlankName(" \t\r\n"));
    EXPECT_FALSE(IsBlankName(" a "));
    // Single and double quotes both become a tilde. The "---" placeholder has to pass unchanged,
    // since the OK sequence takes it to mean that the names stay as they are.
    EXPECT_EQ(CleanName("Bob's \"pump\""), "Bob~s ~pump~");
    EXPECT_EQ(CleanName("---"), "---");
}

TEST_F(DataCellDlgRulesTest, TemplateUsersAreListedUpToTwentyOne)
{
    std::vector<CDataCell*> users;
    // Thirty users exceed the limit, so the list must be cut at kMaxListedTemplateUsers.
    for (int i = 0; i < 30; ++i) {
        CDataCell* cell = AddCell(point1D, DCK_Wideband, QStringLiteral("u%1").arg(i));
        cell->SubType = 20;
        users.push_back(cell);
    }
    const QString list = ListTemplateUsers(db.get(), 20, {});
    const QStringList paths = list.split(QStringLiteral(", \n"));
    // Asserted before front() is called, which would be undefined on an empty list. The separator
    // stands between paths and must not trail after the last one, even when the list was cut.
    ASSERT_EQ(paths.size(), kMaxListedTemplateUsers);
    EXPECT_EQ(paths.front(), "Plant\\Pump\\P1\\u0");
    EXPECT_FALSE(list.endsWith(',') || list.endsWith('\n') || list.endsWith(' '));

    // Only the edited cells use it: nobody is listed.
    CDataCell* own = AddCell(point2D, DCK_Wideband, "own");
    own->SubType = 21;
    EXPECT_TRUE(ListTemplateUsers(db.get(), 21, {own}).isEmpty());
    EXPECT_EQ(ListTemplateUsers(db.get(), 21, {}), "Plant\\Pump\\P2\\own");
}

// Stands in for the window that shows a cell and reports one fixed unit whatever cell it is asked
// about, so a test can tell the window's unit from the cell's own.
class FixedOwner : public ICellDlgOwner
{
public:
    explicit FixedOwner(UnitDesc unit, bool shown = true) : m_unit(unit), m_shown(shown) {}
    bool GetShownCellDisplayUnit(const CDataCell*, UnitDesc& unit) const override
    {
        unit = m_unit;
        return m_shown;
    }

private:
    UnitDesc m_unit;
    bool m_shown;
};

TEST_F(DataCellDlgRulesTest, LimitsDisplayUnitCases)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    CDataCell* spec = AddCell(point1D, DCK_Spec, "s");
    CDataCell* acc = AddCell(point1D, DCK_Wideband, "acc");
    acc->SetUnit(UnitDesc(UR_G, UP_None));
    a->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    b->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    const UnitDesc own = a->GetDisplayUnit(true);
    const FixedOwner window(UnitDesc(UR_InchPerSec, UP_None));
    // Reports success but hands out an empty unit, which must count as no answer. The braces
    // matter: with parentheses around UnitDesc() this line would declare a function.
    const FixedOwner noUnit{UnitDesc()};

    struct Case
    {
        const char* name;
        std::vector<CDataCell*> cells;
        const ICellDlgOwner* owner;
        bool ok;
        UnitDesc unit;
    };
    const Case cases[] = {
        {"no cells", {}, nullptr, false, UnitDesc()},
        {"two of one unit", {a, b}, nullptr, true, own},
        {"kinds differ", {a, spec}, nullptr, false, UnitDesc()},
        {"units differ", {a, acc}, nullptr, false, UnitDesc()},
        {"the window's unit", {a}, &window, true, UnitDesc(UR_InchPerSec, UP_None)},
        {"window without a unit", {a}, &noUnit, true, own},
        {"two cells ignore the window", {a, b}, &window, true, own},
    };
    for (const Case& c : cases) {
        // Starts from a unit that no row expects. The rows that return false therefore prove that
        // the output is reset to an empty unit and not left untouched.
        UnitDesc unit(UR_Kelvin, UP_None);
        EXPECT_EQ(GetLimitsDisplayUnit(c.cells, c.owner, unit), c.ok) << c.name;
        EXPECT_TRUE(unit.IsEqual(c.unit)) << c.name << " row " << unit.row;
    }
}

// Records what OK asked of the dialog, in order.
class RecordingSteps : public ICellDlgOkSteps
{
public:
    bool ValidateShownPage() override
    {
        calls << "validate";
        return valid;
    }
    // Not recorded, so reading the name never shows up in the expected call lists.
    QString GetNameText() const override { return name; }
    void ReportNoRight() override { calls << "no right"; }
    void ReportBlankName() override { calls << "blank"; }
    void ApplyParams() override { calls << "params"; }
    void ApplyRoute() override { calls << "route"; }
    void ApplyOnline() override { calls << "online"; }
    // The return value tells the OK sequence whether records changed, which is one of the reasons
    // to evaluate afterwards. ApplyBands works the same way.
    bool ApplyEditData(I_InfoWnd*) override
    {
        calls << "data";
        return dataChanged;
    }
    bool ApplyBands() override
    {
        calls << "bands";
        return bandsChanged;
    }
    bool ApplyStatLimits() override
    {
        calls << "stat";
        return false;
    }
    bool ApplySpecLimits() override
    {
        calls << "spec";
        return false;
    }
    void ApplyImages() override { calls << "images"; }
    // The flag separates the window opened for the records from the one opened for evaluation.
    // Returning null means the sequence runs here without any progress window.
    I_InfoWnd* OpenProgress(bool evaluating) override
    {
        calls << (evaluating ? "evaluating" : "records window");
        return nullptr;
    }

    bool valid = true;
    bool dataChanged = false;
    bool bandsChanged = false;
    QString name;
    mutable QStringList calls;
};

TEST_F(DataCellDlgRulesTest, OkRefusedOrStoppedWritesNothing)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    dbtest::RawFile file(path);
    struct Case
    {
        const char* name;
        bool right;
        bool valid;
        QString text;
        DataCellDlgOk::Result result;
        QString lastCall;
    };
    const Case cases[] = {
        {"no right", false, true, "renamed", DataCellDlgOk::Result::Refused, "no right"},
        {"page refuses", true, false, "renamed", DataCellDlgOk::Result::Stay, "validate"},
        {"blank name", true, true, " \t", DataCellDlgOk::Result::Stay, "blank"},
    };
    // All rows share one cell and one file, which works because each must leave both as they were.
    // Checking the last call shows that nothing follows the refusal, and the name is compared in
    // memory and in the file.
    for (const Case& c : cases) {
        RecordingSteps steps;
        steps.valid = c.valid;
        steps.name = c.text;
        EXPECT_EQ(DataCellDlgOk::Run({a}, steps, c.right), c.result) << c.name;
        EXPECT_EQ(steps.calls.last(), c.lastCall) << c.name;
        EXPECT_FALSE(steps.calls.contains("params")) << c.name;
        EXPECT_EQ(a->Name, "a") << c.name;
        EXPECT_EQ(file.Count("Tbl_Cell", QStringLiteral("Name = 'a'")), 1) << c.name;
    }
}

TEST_F(DataCellDlgRulesTest, OkNamesAppliesPagesInOrderAndSaves)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    dbtest::RawFile file(path);

    RecordingSteps keep;
    // The two names differ and the field holds the placeholder, so OK must keep both names instead
    // of writing "---" into them.
    keep.name = "---";
    ASSERT_EQ(DataCellDlgOk::Run({a, b}, keep, true), DataCellDlgOk::Result::Done);
    EXPECT_EQ(a->Name, "a");
    EXPECT_EQ(b->Name, "b");
    // The whole order is fixed: the shown page is validated before anything is applied, and the
    // records window opens just before the data step. "evaluating" is absent because no step
    // reported a change.
    EXPECT_EQ(keep.calls, QStringList({"validate", "params", "route", "online", "records window", "data", "bands",
                                       "stat", "spec", "images"}));

    RecordingSteps rename;
    rename.name = "Bob's \"fan\"";
    ASSERT_EQ(DataCellDlgOk::Run({a, b}, rename, true), DataCellDlgOk::Result::Done);
    EXPECT_EQ(a->Name, "Bob~s ~fan~");
    // The cleaned name reaches both records in the file, so OK itself saves, and two cells under
    // one point may end up with the same name.
    EXPECT_EQ(file.Count("Tbl_Cell", QStringLiteral("Name = 'Bob~s ~fan~'")), 2);
}

TEST_F(DataCellDlgRulesTest, OkEvaluatesOnlyWhenSomethingAsksForIt)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    ASSERT_TRUE(a->SetHasDataFlag(true));
    a->SetSeverityId(-1);
    struct Case
    {
        const char* name;
        int severity;
        bool dataChanged;
        bool bandsChanged;
        bool evaluates;
    };
    // With severity -1 nothing is evaluated unless the data or bands step reports a change.
    // Severity 0 on a cell that has data is enough by itself, even when no step changed anything.
    const Case cases[] = {
        {"plain rename", -1, false, false, false},
        {"records changed", -1, true, false, true},
        {"bands changed", -1, false, true, true},
        {"data never evaluated", 0, false, false, true},
    };
    for (const Case& c : cases) {
        // Set again for each row because the rows share one cell and a finished OK may have
        // altered it.
        a->SetSeverityId(c.severity);
        RecordingSteps steps;
        steps.name = "a";
        steps.dataChanged = c.dataChanged;
        steps.bandsChanged = c.bandsChanged;
        ASSERT_EQ(DataCellDlgOk::Run({a}, steps, true), DataCellDlgOk::Result::Done) << c.name;
        EXPECT_EQ(steps.calls.contains("evaluating"), c.evaluates) << c.name;
    }
}

} // namespace
