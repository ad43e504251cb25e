// The measurement-parameter rows without a window: which rows each kind gets, the
// blank marker, the edit checks, templates, and that opening and confirming leaves
// every stored value as it was.

#include "desktop/celldlg/CellDlgFixture.h"
#include "support/PinnedLocale.h"

#include <optional>
#include <string>
#include <tuple>

#include "celldlg/CellParamRows.h"

#include "common/NumberText.h"
#include "model/DataCellRecord.h"
#include "model/DataCellSelection.h"
#include "platform/Locale.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <QStringList>

namespace {

using K = ParamRowKind;

// Runs each test with a pinned number format and puts the user's display units back afterwards,
// because both decide the texts that the rows show and accept.
class CellParamRowsTest : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        CellDlgFixture::SetUp();
        // Display units are program-wide and some tests change them, so they are kept before any
        // test body runs.
        savedUnits = GetUserDisplayUnits();
        // A point and comma locale, whatever the machine's: grouping would show.
        locale.emplace(QStringLiteral("."), QStringLiteral(","));
    }
    void TearDown() override
    {
        locale.reset();
        SetUserDisplayUnits(savedUnits);
        CellDlgFixture::TearDown();
    }
    static std::vector<K> Kinds(const CellParamRows& rows)
    {
        std::vector<K> kinds;
        for (const ParamRow& row : rows.Rows())
            kinds.push_back(row.kind);
        return kinds;
    }
    // A missing row is reported as a failure and answered with an empty static row, so the caller
    // can go on reading without an index of -1. The reference otherwise points at the row itself,
    // so read it before the rows are filled again.
    static const ParamRow& Row(const CellParamRows& rows, K kind)
    {
        static const ParamRow none;
        const int i = rows.FindRow(kind);
        EXPECT_GE(i, 0) << int(kind);
        return i < 0 ? none : rows.Rows()[size_t(i)];
    }
    // A kind without a row passes -1 on to SetText, so name only kinds that the filled list has.
    static CellParamRows::EditResult Edit(CellParamRows& rows, K kind, const QString& text)
    {
        return rows.SetText(rows.FindRow(kind), text);
    }
    // Starts from the current units so that only the frequency changes; TearDown restores the
    // whole set.
    void UseFrequencyUnit(UnitDesc unit)
    {
        UserDisplayUnits units = GetUserDisplayUnits();
        units.Frequency = unit;
        SetUserDisplayUnits(units);
    }

    UserDisplayUnits savedUnits;
    // Optional, so that SetUp can start the pinned locale and TearDown can end it at a chosen
    // moment.
    std::optional<PinnedLocale> locale;
};

TEST_F(CellParamRowsTest, RowsPerKind)
{
    struct Case
    {
        const char* name;
        int kind;
        int point;
        std::vector<K> rows;
    };
    // The lists are compared whole, so the order and the repeats count as well. The point decides
    // the input rows: a wideband cell gets Input on 2D but not on 1D, and an orbit gets its A and
    // B inputs only on 2D. A recording has eight rows of the one kind Coupling.
    const Case cases[] = {
        {"wideband on 1D", DCK_Wideband, kBranchMeasPoint1D,
         {K::Quantity, K::Length, K::Fmin, K::Fmax, K::DetectType, K::AveragingType, K::Averages}},
        {"wideband on 2D", DCK_Wideband, kBranchMeasPoint2D,
         {K::Quantity, K::Input, K::Length, K::Fmin, K::Fmax, K::DetectType, K::AveragingType, K::Averages}},
        {"spectrum", DCK_Spec, kBranchMeasPoint2D,
         {K::Quantity, K::Input, K::Fmin, K::Range, K::Lines, K::WindowType, K::AveragingType, K::Averages,
          K::Overlap, K::CaptureTime}},
        {"envelope spectrum", DCK_EnvSpec, kBranchMeasPoint1D,
         {K::Quantity, K::Range, K::Lines, K::WindowType, K::DemodFmin, K::DemodFmax, K::AveragingType,
          K::Averages, K::Overlap, K::CaptureTime}},
        {"speed", DCK_Speed, kBranchMeasPoint1D, {K::Quantity, K::Channel, K::AveragingType, K::Averages}},
        {"orbit on 1D", DCK_Orbit, kBranchMeasPoint1D, {K::Quantity, K::Length, K::Fmax, K::Averages}},
        {"orbit on 2D", DCK_Orbit, kBranchMeasPoint2D,
         {K::Quantity, K::InputA, K::InputB, K::Length, K::Fmax, K::Averages}},
        {"recording", DCK_Record, kBranchMeasPoint1D,
         {K::Length, K::FS, K::Coupling, K::Coupling, K::Coupling, K::Coupling, K::Coupling, K::Coupling,
          K::Coupling, K::Coupling}},
        {"phase shift on 3D", DCK_PhaseShift, kBranchMeasPoint3D,
         {K::InputA, K::InputB, K::Averages, K::Frequency, K::Resolution}},
    };
    for (const Case& c : cases) {
        CBranch* point = c.point == kBranchMeasPoint1D ? point1D : c.point == kBranchMeasPoint2D ? point2D : point3D;
        CDataCell* cell = AddCell(point, c.kind, "x");
        CellParamRows rows{CDataCellSelection({cell})};
        rows.FillRows();
        EXPECT_EQ(Kinds(rows), c.rows) << c.name;
    }
}

TEST_F(CellParamRowsTest, SpeedCellShowsItsUnitReadOnlyAndFourChannels)
{
    CDataCell* cell = AddCell(point1D, DCK_Speed, "speed");
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    UnitDesc rpm;
    GetDefaultSpeedUnit(rpm);
    // The text is the quantity's name with the unit in brackets, taken from the default speed unit
    // and not from a setting of the cell.
    EXPECT_EQ(Row(rows, K::Quantity).text, g_strUnits.Speed + " [" + GetUnitText(rpm) + "]");
    EXPECT_EQ(Row(rows, K::Quantity).editor, ParamEditor::ReadOnly);
    EXPECT_EQ(Row(rows, K::Channel).choices, QStringList({"1", "2", "3", "4"}));
}

TEST_F(CellParamRowsTest, DifferingValuesShowTheMarkerAndKeepEachCellsValue)
{
    CDataCell* a = AddCell(point1D, DCK_Spec, "a");
    CDataCell* b = AddCell(point1D, DCK_Spec, "b");
    // Lines, window and averages each differ between the two cells, because the rows treat them
    // differently: the first two show the marker, the third drops its row.
    a->SetLines(800);
    b->SetLines(1600);
    a->SetWindowType(kFftWindowHanning);
    b->SetWindowType(1);
    a->SetAverages(4);
    b->SetAverages(8);
    CellParamRows rows{CDataCellSelection({a, b})};
    rows.FillRows();
    const QString marker = g_strCommon.PrevValues;
    for (K kind : {K::Lines, K::WindowType}) {
        EXPECT_EQ(Row(rows, kind).text, marker) << int(kind);
        // The marker is also offered as the first choice, so a user can go back to leaving each
        // cell's value alone.
        EXPECT_EQ(Row(rows, kind).choices.front(), marker) << int(kind);
    }
    // Differing averages leave the row out; one cell gives no capture time.
    EXPECT_EQ(rows.FindRow(K::Averages), -1);
    EXPECT_EQ(rows.FindRow(K::CaptureTime), -1);
    // No row was edited, so the marker must be written to neither cell: 800 and 1600 lines both
    // survive. Were one value written to the whole selection, the other cell would lose its own.
    rows.ApplyChanges();
    EXPECT_EQ(a->GetLines(), 800);
    EXPECT_EQ(b->GetLines(), 1600);
    EXPECT_EQ(a->GetWindowType(), kFftWindowHanning);
    EXPECT_EQ(b->GetWindowType(), 1);

    // A length that differs puts the marker last.
    CDataCell* w1 = AddCell(point1D, DCK_Wideband, "w1");
    CDataCell* w2 = AddCell(point1D, DCK_Wideband, "w2");
    w1->SetLength(0.5f);
    w2->SetLength(1.0f);
    CellParamRows lengths{CDataCellSelection({w1, w2})};
    lengths.FillRows();
    EXPECT_EQ(Row(lengths, K::Length).choices.back(), marker);
}

TEST_F(CellParamRowsTest, DataHidesDifferingQuantityAndDetector)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    a->SetUnit(UnitDesc(UR_G, UP_None));
    b->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    a->SetDetectType(1);
    b->SetDetectType(2);
    {
        // While neither cell has data, the differing rows are there and show the marker.
        CellParamRows rows{CDataCellSelection({a, b})};
        rows.FillRows();
        EXPECT_EQ(Row(rows, K::Quantity).text, g_strCommon.PrevValues);
        EXPECT_EQ(Row(rows, K::DetectType).text, g_strCommon.PrevValues);
    }
    // Data in one of the two cells is enough to take both rows away.
    ASSERT_TRUE(a->SetHasDataFlag(true));
    // FillRows decides which rows there are, so the changed flag is seen through a new list.
    CellParamRows rows{CDataCellSelection({a, b})};
    rows.FillRows();
    EXPECT_EQ(rows.FindRow(K::Quantity), -1);
    EXPECT_EQ(rows.FindRow(K::DetectType), -1);
}

TEST_F(CellParamRowsTest, EditChecksClampAndResetTheOtherLimit)
{
    // Each case makes the edits in before, types one text into row and then looks at three things:
    // the text shown there, the other limit, and the number of messages.
    struct Case
    {
        const char* name;
        int kind;
        std::vector<std::pair<K, QString>> before; // edits made first
        K row;
        QString typed;
        QString shown;
        K other;
        QString otherShown; // empty: not checked
        int messages;
    };
    // Out-of-range values are clamped: Fmax 3 becomes 10 and 300000 becomes 200000. When limits
    // cross, the typed one wins and the other goes back to its end: with Fmin 500, typing Fmax 100
    // keeps 100 and sets Fmin to 10. Demodulation clamps first and compares then: 20000 becomes
    // 12800, which fits below 16000, so nothing else moves. Against an Fmax of 10000 the 12800 is
    // too high, so Fmax goes to 25600 and one message tells the user.
    const Case cases[] = {
        {"Fmax too low", DCK_Wideband, {}, K::Fmax, "3", "10", K::Fmax, {}, 0},
        {"Fmax too high", DCK_Wideband, {}, K::Fmax, "300000", "200000", K::Fmax, {}, 0},
        {"Fmax below Fmin", DCK_Wideband, {{K::Fmin, "500"}}, K::Fmax, "100", "100", K::Fmin, "10", 0},
        {"Fmin zero", DCK_Wideband, {}, K::Fmin, "0", g_strCommon.None, K::Fmin, {}, 0},
        {"Fmin negative", DCK_Wideband, {}, K::Fmin, "-5", "0", K::Fmin, {}, 0},
        {"Fmin above Fmax", DCK_Wideband, {{K::Fmax, "1000"}}, K::Fmin, "2000", "2000", K::Fmax, "25600", 0},
        {"Avg one", DCK_Wideband, {}, K::Averages, "1", g_strCommon.Avg_Off, K::Averages, {}, 0},
        {"Avg too many", DCK_Wideband, {}, K::Averages, "1000", "255", K::Averages, {}, 0},
        {"Demod Fmin clamped below Fmax", DCK_EnvSpec, {{K::DemodFmax, "16000"}}, K::DemodFmin, "20000",
         "12800", K::DemodFmax, "16000", 0},
        {"Demod Fmin meets Fmax", DCK_EnvSpec, {{K::DemodFmax, "10000"}}, K::DemodFmin, "12800", "12800",
         K::DemodFmax, "25600", 1},
        {"Demod Fmax below Fmin", DCK_EnvSpec, {{K::DemodFmin, "1000"}}, K::DemodFmax, "300", "300",
         K::DemodFmin, "200", 1},
        {"phase frequency out of range", DCK_PhaseShift, {}, K::Frequency, "600000", g_strDataType.Speed,
         K::Frequency, {}, 0},
    };
    for (const Case& c : cases) {
        CDataCell* cell = AddCell(point1D, c.kind, "x");
        CellParamRows rows{CDataCellSelection({cell})};
        rows.FillRows();
        // Messages from these first edits are dropped; only those of the edit under test are
        // counted.
        for (const auto& [kind, text] : c.before)
            Edit(rows, kind, text);
        const CellParamRows::EditResult result = Edit(rows, c.row, c.typed);
        EXPECT_EQ(rows.RowText(c.row), c.shown) << c.name;
        if (!c.otherShown.isEmpty()) {
            EXPECT_EQ(rows.RowText(c.other), c.otherShown) << c.name;
        }
        EXPECT_EQ(result.messages.size(), c.messages) << c.name << ": " << result.messages.join("|").toStdString();
    }
}

// A text a checking row cannot read is refused by name and changes nothing:
// the row keeps the value it had (Fmin 10 stays 10, not "< None >"), the
// other limit stays, the cells keep their template, and OK writes the old value.
TEST_F(CellParamRowsTest, ARefusedTextKeepsTheOldValue)
{
    // For each row: a value it accepts, a limit beside it that must not move, and a getter for
    // what the cell holds.
    struct Case
    {
        const char* name;
        int kind;
        K row;
        QString before; // typed first, and taken
        K other;
        QString otherBefore;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing.
        float (*stored)(const CDataCell&);
        QStringList refusedToo; // numbers this row refuses besides texts no number is
    };
    const Case cases[] = {
        {"Fmin", DCK_Wideband, K::Fmin, "10", K::Fmax, "1000", [](const CDataCell& c) { return c.GetFmin(); }, {}},
        {"Fmax", DCK_Wideband, K::Fmax, "1000", K::Fmin, "10", [](const CDataCell& c) { return c.GetBandFmax(); }, {}},
        {"Avg", DCK_Wideband, K::Averages, "4", K::Fmax, "1000",
         [](const CDataCell& c) { return float(c.GetAverages()); }, {"-10", "0"}},
        {"Demod Fmin", DCK_EnvSpec, K::DemodFmin, "500", K::DemodFmax, "16000",
         [](const CDataCell& c) { return c.GetDemodFmin(); }, {}},
        {"Demod Fmax", DCK_EnvSpec, K::DemodFmax, "16000", K::DemodFmin, "500",
         [](const CDataCell& c) { return c.GetDemodFmax(); }, {}},
    };
    for (const Case& c : cases) {
        // 1e400 is too large even for a double, and nan is read by many parsers but is no usable
        // value. 2,5 is refused because the pinned locale uses the point as decimal mark.
        for (const QString& text : QStringList{"abc", "", "1e400", "nan", "2,5"} + c.refusedToo) {
            const std::string typed = text.toStdString();
            // A new cell for each text, so nothing taken from one text carries over to the next.
            CDataCell* cell = AddCell(point1D, c.kind, "x");
            CellParamRows rows{CDataCellSelection({cell})};
            rows.FillRows();
            Edit(rows, c.other, c.otherBefore);
            Edit(rows, c.row, c.before);
            const QString shown = rows.RowText(c.row);
            const QString otherShown = rows.RowText(c.other);
            // The accepted value is stored first; taken then holds the exact float that the second
            // ApplyChanges has to leave in place.
            rows.ApplyChanges();
            const float taken = c.stored(*cell);
            // Set only now, because the accepted edits above detach the template and would reset
            // the id to 0. The number just has to be there unchanged after the refusal.
            rows.SetTemplateId(7);
            const CellParamRows::EditResult result = Edit(rows, c.row, text);
            SCOPED_TRACE(std::string(c.name) + " " + typed);
            EXPECT_EQ(result.messages.join(" / ").toStdString(),
                      CellParamText::InvalidValue(text, Row(rows, c.row).title).toStdString());
            EXPECT_EQ(rows.RowText(c.row), shown) << "the old value stays";
            EXPECT_EQ(rows.RowText(c.other), otherShown);
            // A refused text is no edit, so it must not cut the link to the template.
            EXPECT_FALSE(result.detach);
            EXPECT_EQ(rows.GetTemplateId(), 7);
            QString message;
            // The row holds its old text again, so the page check finds nothing wrong with it.
            EXPECT_TRUE(rows.Validate(message)) << message.toStdString();
            rows.ApplyChanges();
            EXPECT_EQ(c.stored(*cell), taken);
        }
    }
    // The refusals the issue names, as a user reads them.
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    // Fmax is typed before Fmin here, and both stay as they do not cross: 10 lies below 1000.
    Edit(rows, K::Fmax, "1000");
    Edit(rows, K::Fmin, "10");
    Edit(rows, K::Averages, "4");
    Edit(rows, K::Fmin, "abc");
    Edit(rows, K::Fmax, "abc");
    Edit(rows, K::Averages, "abc");
    EXPECT_EQ(rows.RowText(K::Fmin), "10");
    EXPECT_EQ(rows.RowText(K::Fmax), "1000");
    EXPECT_EQ(rows.RowText(K::Averages), "4");
}

TEST_F(CellParamRowsTest, CaptureTimeFollowsLinesRangeAveragesAndOverlap)
{
    // With no averaging the time is lines divided by range: 1600 / 1000 = 1.6 s.
    EXPECT_DOUBLE_EQ(CellParamRows::CaptureTime(1600, 1000, 0, 0), 1.6);
    // Four averages with 50% overlap take 3.5 times the single 1.6 s, which is 5.6 s.
    EXPECT_DOUBLE_EQ(CellParamRows::CaptureTime(1600, 1000, 4, 50), 5.6);
    // A range of 0 must not divide by zero; the result is the same as for a range of 1, so 100
    // lines give 100 s.
    EXPECT_DOUBLE_EQ(CellParamRows::CaptureTime(100, 0, 0, 0), 100.0);

    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    // The same numbers again, now typed into the rows: the capture time is never typed but has to
    // follow each edit of the four rows it depends on.
    Edit(rows, K::Lines, "1600");
    Edit(rows, K::Range, "1000");
    Edit(rows, K::Averages, g_strCommon.Avg_Off);
    Edit(rows, K::Overlap, "0%");
    EXPECT_EQ(rows.RowText(K::CaptureTime), QStringLiteral("1.6 s"));
    Edit(rows, K::Averages, "4");
    Edit(rows, K::Overlap, "50%");
    EXPECT_EQ(rows.RowText(K::CaptureTime), QStringLiteral("5.6 s"));
}

TEST_F(CellParamRowsTest, NonNumberIsRefusedByThePageCheck)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    const float range = cell->GetFmax();
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    QString message;
    EXPECT_TRUE(rows.Validate(message));
    // The range row has no check on edit. It keeps the text as typed, and Validate refuses it
    // until a number replaces it.
    Edit(rows, K::Range, "12k");
    EXPECT_FALSE(rows.Validate(message));
    EXPECT_EQ(message, "Not a valid value '12k' in property 'Range[Hz]'.");
    Edit(rows, K::Range, "800");
    EXPECT_TRUE(rows.Validate(message));
    rows.ApplyChanges();
    // Makes sure that the cell did not hold 800 from the start; otherwise the next check would
    // prove nothing.
    EXPECT_NE(cell->GetFmax(), range);
    EXPECT_FLOAT_EQ(cell->GetFmax(), 800.0f);
}

// The typed rows without checks of their own are checked by the page: text,
// an empty row, numbers that are not finite or overflow the cell's float, a
// negative or zero length or rate, and a comma that is no decimal mark here
// are refused with the row's name, and no cell takes them.
TEST_F(CellParamRowsTest, TypedRowsRefuseWhatTheirCellsCannotHold)
{
    // The title is what the message must quote; stored reads the one value of the cell that the
    // row stands for.
    struct Field
    {
        int kind;
        K row;
        const char* title;
        float (*stored)(const CDataCell&);
    };
    const Field fields[] = {
        {DCK_Wideband, K::Length, "Length[s]", [](const CDataCell& c) { return c.GetLength(); }},
        {DCK_Record, K::Length, "Length[s]", [](const CDataCell& c) { return c.GetLength(); }},
        {DCK_Spec, K::Range, "Range[Hz]", [](const CDataCell& c) { return c.GetFmax(); }},
        {DCK_KRYL, K::KRYLFs, "KRYLFs", [](const CDataCell& c) { return c.GetKRYLSampleRate(); }},
    };
    for (const Field& field : fields) {
        // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so a check for
        // finite doubles alone would let it through to the cell.
        for (const char* typed : {"abc", "", "1e400", "inf", "nan", "-1e400", "-10", "0", "2,5", "1e300"}) {
            SCOPED_TRACE(std::string(field.title) + " " + typed);
            CDataCell* cell = AddCell(point1D, field.kind, "x");
            const float before = field.stored(*cell);
            CellParamRows rows{CDataCellSelection({cell})};
            rows.FillRows();
            Edit(rows, field.row, QString::fromLatin1(typed));
            QString message;
            EXPECT_FALSE(rows.Validate(message));
            EXPECT_EQ(message.toStdString(),
                      QStringLiteral("Not a valid value '%1' in property '%2'.").arg(typed, field.title).toStdString());
            // Called although the check failed, to show that the write itself also skips a text it
            // cannot use and does not rely on Validate alone.
            rows.ApplyChanges();
            EXPECT_EQ(field.stored(*cell), before);
        }
    }
    // What the cells hold passes.
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    Edit(rows, K::Length, "2.5");
    QString message;
    EXPECT_TRUE(rows.Validate(message)) << message.toStdString();
    rows.ApplyChanges();
    EXPECT_FLOAT_EQ(cell->GetLength(), 2.5f);
}

// A row that checks its text on edit names itself when the text is no number.
TEST_F(CellParamRowsTest, EditChecksNameTheRow)
{
    // Each row is tried on a fresh cell with no accepted edit before it, so the refusal does not
    // depend on an earlier typed value. The quoted title includes the unit where the row has one.
    const std::vector<std::tuple<int, K, const char*>> rows = {
        {DCK_Wideband, K::Fmax, "Fmax[Hz]"}, {DCK_Wideband, K::Fmin, "Fmin[Hz]"},
        {DCK_EnvSpec, K::DemodFmin, "Demod Fmin[Hz]"}, {DCK_EnvSpec, K::DemodFmax, "Demod Fmax[Hz]"},
        {DCK_Wideband, K::Averages, "Avg"},
    };
    for (const auto& [kind, row, title] : rows) {
        for (const char* typed : {"abc", "", "1e400", "nan", "2,5"}) {
            SCOPED_TRACE(std::string(title) + " " + typed);
            CDataCell* cell = AddCell(point1D, kind, "x");
            CellParamRows params{CDataCellSelection({cell})};
            params.FillRows();
            // The message comes straight from the edit; Validate is not called here.
            const CellParamRows::EditResult result = Edit(params, row, QString::fromLatin1(typed));
            EXPECT_EQ(result.messages.join(" / ").toStdString(),
                      QStringLiteral("Not a valid value '%1' in property '%2'.").arg(typed, title).toStdString());
        }
    }
}

TEST_F(CellParamRowsTest, OpenAndOkLeaveEveryStoredValueBitIdentical)
{
    // Values that no row shows exactly, in a frequency unit that is not Hz.
    UseFrequencyUnit(UnitDesc(UR_CPM, UP_None));
    // Runs over the kind numbers and not over a fixed list, so a kind that the factory makes
    // within this range is covered without a change here.
    for (int kind = 1; kind <= 20; ++kind) {
        // Kinds the factory does not make (the speed processor) have no cells to edit.
        std::unique_ptr<CDataCell> made(CreateDataCell(kind, db.get(), nullptr));
        // The trial cell has no parent and is owned by the pointer, so it is gone at the end of
        // the round. Image cells are left out.
        if (kind == DCK_Img || !made)
            continue;
        CDataCell* a = AddCell(point2D, kind, "a");
        CDataCell* b = AddCell(point2D, kind, "b");
        for (CDataCell* cell : {a, b}) {
            // A template id on both cells, because an edit would reset it to 0: finding 7 at the
            // end shows that filling and confirming did not count as one.
            cell->SubType = 7;
            // Each value is set only on kinds that have it.
            if (cell->HasFmin())
                cell->SetFmin(12.345678f);
            if (cell->HasFmax())
                cell->SetFmax(1234.56789f);
            if (cell->HasBandFmax())
                cell->SetBandFmax(987.654321f);
            if (cell->HasLength())
                cell->SetLength(0.123456f);
            if (cell->HasDemodFmin())
                cell->SetDemodFmin(333.333f);
            if (cell->HasKRYLSampleRate())
                cell->SetKRYLSampleRate(100.0001f);
            if (cell->SupportsPhaseShiftFreq())
                cell->SetPhaseShiftFreq(13.123456789);
        }
        // Where the kind has lines, the second cell gets its own number, so that rows with
        // differing values can go through the round trip too.
        b->SetLines(a->HasLines() ? 3200 : 0);
        // Taken after the last setter. Comparing the bytes of the whole conditions also catches a
        // change in a field that this test does not name.
        const QByteArray beforeA = StoredConditions(a);
        const QByteArray beforeB = StoredConditions(b);
        // Both cells go through one list, so a value copied from the first to the second would
        // show in the second comparison.
        CellParamRows rows{CDataCellSelection({a, b})};
        rows.AdaptNewCellUnits();
        rows.FillRows();
        QString message;
        // Text that the rows made themselves has to pass their own check, also for rows that show
        // the marker.
        EXPECT_TRUE(rows.Validate(message)) << kind << " " << message.toStdString();
        rows.ApplyChanges();
        EXPECT_EQ(StoredConditions(a), beforeA) << "kind " << kind;
        EXPECT_EQ(StoredConditions(b), beforeB) << "kind " << kind;
        EXPECT_EQ(a->SubType, 7) << kind;
    }
}

TEST_F(CellParamRowsTest, RangeInAnotherFrequencyUnitIsStoredInHz)
{
    UseFrequencyUnit(UnitDesc(UR_CPM, UP_None));
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    cell->SetFmax(400.0f);
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    EXPECT_EQ(rows.RowText(K::Range), QStringLiteral("24000")); // 400 Hz in CPM
    EXPECT_TRUE(Row(rows, K::Range).title.contains(GetUnitText(UnitDesc(UR_CPM, UP_None))));
    // One Hz is 60 CPM, so this choice stands for 1536000 / 60 = 25600 Hz, the value the cell has
    // to hold at the end.
    const QString choice = QStringLiteral("1536000");
    ASSERT_TRUE(Row(rows, K::Range).choices.contains(choice));
    Edit(rows, K::Range, choice);
    rows.ApplyChanges();
    EXPECT_FLOAT_EQ(cell->GetFmax(), 25600.0f);
}

TEST_F(CellParamRowsTest, TemplateAttachesAndAnEditDetaches)
{
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    // Starts in mm/s, so finding g at the end proves that the template brought its unit along.
    cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    const SubTypeRec* rec = db->FindSubType(2); // wideband, 5000 to 25600 Hz, g
    ASSERT_NE(rec, nullptr);
    CellMeasDef def;
    // Reads the template's stored bytes, to be sure that this id still is a wideband template
    // before its numbers are relied on.
    def.ReadFrom(rec->Data.data());
    ASSERT_EQ(def.kind, DCK_Wideband);

    struct Case
    {
        const char* name;
        bool editAfter;
        int subType;
    };
    const Case cases[] = {{"attached", false, 2}, {"detached by an edit", true, 0}};
    for (const Case& c : cases) {
        // The first case leaves id 2 in the cell, so the link is cleared before each round.
        cell->SubType = 0;
        CellParamRows rows{CDataCellSelection({cell})};
        rows.FillRows();
        ASSERT_TRUE(rows.ApplyTemplate(rec));
        EXPECT_EQ(rows.GetTemplateId(), 2);
        EXPECT_EQ(rows.RowText(K::Fmin), QStringLiteral("5000")) << c.name;
        // An edit cuts the link but keeps the values: the id drops to 0 while Fmin stays 5000 and
        // Fmax 25600, and that is what gets stored.
        if (c.editAfter) {
            const CellParamRows::EditResult result = Edit(rows, K::Length, "0.5");
            EXPECT_TRUE(result.detach);
            EXPECT_EQ(rows.GetTemplateId(), 0);
        }
        rows.ApplyChanges();
        EXPECT_EQ(cell->SubType, c.subType) << c.name;
        EXPECT_FLOAT_EQ(cell->GetFmin(), 5000.0f) << c.name;
        EXPECT_FLOAT_EQ(cell->GetBandFmax(), 25600.0f) << c.name;
        UnitDesc unit;
        cell->GetUnit(unit, 0);
        EXPECT_EQ(unit.row, UR_G) << c.name;
    }

    CellParamRows none{CDataCellSelection({cell})};
    none.FillRows();
    // No template means that nothing is applied: the call says so and the id stays 0, as the cell
    // was left by the detached case.
    EXPECT_FALSE(none.ApplyTemplate(nullptr));
    EXPECT_EQ(none.GetTemplateId(), 0);
}

TEST_F(CellParamRowsTest, DifferingTemplateIdsStayUnlessChanged)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    a->SubType = 2;
    b->SubType = 3;
    CellParamRows rows{CDataCellSelection({a, b})};
    rows.FillRows();
    // -1 stands for ids that differ. It is never written to a cell, so confirming now leaves 2 and
    // 3 where they are.
    EXPECT_EQ(rows.GetTemplateId(), -1);
    rows.ApplyChanges();
    EXPECT_EQ(a->SubType, 2);
    EXPECT_EQ(b->SubType, 3);
    // The frequency-only rows do not detach; any other edit does.
    Edit(rows, K::Length, "1");
    // The edit turned the id from -1 into 0, and 0 is written to both cells.
    rows.ApplyChanges();
    EXPECT_EQ(a->SubType, 0);
    EXPECT_EQ(b->SubType, 0);
}

TEST_F(CellParamRowsTest, CollectedTemplateHoldsTheRowsAndReportsNonNumbers)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    Edit(rows, K::Lines, "3200");
    Edit(rows, K::Fmin, "10");
    CellMeasDef def;
    QStringList messages;
    // Gathers the rows into def for a template instead of writing them to the cell.
    rows.CollectConditions(def, messages);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(def.kind, DCK_Spec);
    // A loose cell without a parent, owned here, that reads the collected conditions back through
    // its ordinary getters.
    std::unique_ptr<CDataCell> probe(CreateDataCell(DCK_Spec, db.get(), nullptr));
    ASSERT_TRUE(probe->SetMeasConditions(def));
    EXPECT_EQ(probe->GetLines(), 3200);
    EXPECT_FLOAT_EQ(probe->GetFmin(), 10.0f);

    // The unreadable range gives one message, but the conditions are still complete enough to
    // load, with 25600 as the range. A caller therefore has to look at the messages and not only
    // at def.
    Edit(rows, K::Range, "wide");
    rows.CollectConditions(def, messages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), "Not a valid value 'wide' in property 'Range[Hz]'.");
    ASSERT_TRUE(probe->SetMeasConditions(def));
    EXPECT_FLOAT_EQ(probe->GetFmax(), 25600.0f);
    // Collecting changes no edited cell.
    EXPECT_NE(cell->GetLines(), 3200);
}

TEST_F(CellParamRowsTest, NewCellsTakeTheImperialUnitOnlyWhenConfirmed)
{
    UserDisplayUnits units = GetUserDisplayUnits();
    units.UnitsSystem = US_Imperial;
    SetUserDisplayUnits(units);
    // Left unsaved, because only a new cell may have its unit adapted.
    CDataCell* fresh = AddCell(point1D, DCK_Wideband, "new", false);
    fresh->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    CellParamRows rows{CDataCellSelection({fresh})};
    // Must come before FillRows, so that the rows are built with the adapted unit.
    rows.AdaptNewCellUnits();
    rows.FillRows();
    EXPECT_EQ(rows.GetChosenUnit().row, UR_InchPerSec);
    // So far only the rows know the new unit. The cell still holds metres per second, so leaving
    // without confirming would change nothing.
    UnitDesc unit;
    fresh->GetUnit(unit, 0);
    EXPECT_EQ(unit.row, UR_MeterPerSec);
    rows.ApplyChanges();
    fresh->GetUnit(unit, 0);
    EXPECT_EQ(unit.row, UR_InchPerSec);

    // A saved cell keeps its unit.
    CDataCell* saved = AddCell(point1D, DCK_Wideband, "saved");
    saved->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    CellParamRows kept{CDataCellSelection({saved})};
    kept.AdaptNewCellUnits();
    kept.FillRows();
    // The same calls with the same imperial setting, but the cell is saved, so even confirming
    // leaves its unit alone.
    kept.ApplyChanges();
    saved->GetUnit(unit, 0);
    EXPECT_EQ(unit.row, UR_MeterPerSec);
}

TEST_F(CellParamRowsTest, CouplingRowsWriteTheRecordingsFlags)
{
    // The flags are read through the recording's own class, not through the base class that
    // AddCell returns.
    auto* cell = dynamic_cast<CDataCellRecord*>(AddCell(point1D, DCK_Record, "r"));
    ASSERT_NE(cell, nullptr);
    CellParamRows rows{CDataCellSelection({cell})};
    rows.FillRows();
    EXPECT_EQ(rows.RowText(K::Coupling, 0, true), g_strCommon.On);
    // All coupling rows share one kind, so the input number and the bool pick the row; here it is
    // input 2 with false.
    rows.SetText(rows.FindRow(K::Coupling, 2, false), g_strCommon.On);
    rows.ApplyChanges();
    uint8_t flag = 0;
    // The same pair, 2 and false, addresses the flag in the cell, where On is stored as 1.
    ASSERT_TRUE(cell->GetInputFlag(2, false, flag));
    EXPECT_EQ(flag, 1);
    // Input 0 with true was On before the edit and was not touched, so it has to be written back
    // as 1.
    ASSERT_TRUE(cell->GetInputFlag(0, true, flag));
    EXPECT_EQ(flag, 1);
}

} // namespace
