/*
 * Saves three two-channel records in a temporary plant database and reads them back through a KRYL
 * buffer, its records and their lines. The tests check unit conversion, values by position and by
 * cursor, view types, legend text and labels. The buffer works from the fixture's parameters and
 * from global user settings, so a test sets both before it builds the buffer or asks the line
 * again. Set-up also installs a global check for the write right that answers with a flag, which
 * the label test switches. Tear-down removes that check, as it would otherwise outlast the
 * fixture.
 */
#include "PlantTestKit.h"
#include "support/PinnedLocale.h"
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/KRYLRec.h"
#include "common/NumberText.h"
#include "db/DbSqlite.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "platform/Locale.h"
#include "settings/StrDataType.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The answer to every question about rights. It stands outside the fixture because the check is a
// free function without access to the fixture's members.
bool g_grant = true;
bool CheckRight(RightRequest) { return g_grant; }

// A KRYL cell in mm/s under a measuring point, with three stored records of 6
// sample pairs, 2 ms apart: first channel 10 r + i, second -(20 r + i).
class KRYLRecords : public testing::Test
{
protected:
    // Set-up resets the global settings and the flag each time, because tests change them: one
    // leaves the view type at 7.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        CBranch* root = nullptr;
        // A fatal assertion inside a helper leaves just that helper. This wrapper also ends the
        // set-up, which would otherwise go on with a null database or point.
        ASSERT_NO_FATAL_FAILURE(
            plantkit::OpenPlant(tmp.path(), tmp.path() + QStringLiteral("/Plant.wqd"), &sink, db, root));
        ASSERT_NO_FATAL_FAILURE(plantkit::AddPoint(*db, root, kBranchMeasPoint1D, QStringLiteral("P1"), 25.0, point));
        cell = new CDataCellKRYL(db.get(), point);
        cell->Name = QStringLiteral("Kryl");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        for (int r = 0; r < 3; ++r) {
            std::vector<PairItem> items(6);
            for (int i = 0; i < 6; ++i) {
                // The values name their origin: the tens give the record and the ones the sample.
                // Record 2 holds 20 to 25 in the first channel and -40 to -45 in the second.
                items[size_t(i)].Value1 = float(10 * r + i);
                items[size_t(i)].Value2 = float(-(20 * r + i));
            }
            DynRecordHeader header;
            header.DataLength = 6;
            header.DataStep = 2.0;
            header.Min1 = -50.0f;
            header.Max1 = 30.0f;
            // The newest record carries DBL_MAX, which stands for no measured speed. The two older
            // ones have 10 Hz, and the legend test needs both kinds.
            header.Speed_Hz = r == 2 ? DBL_MAX : 10.0;
            int id = 0;
            ASSERT_TRUE(db->SaveKRYLRecord(cell, id, TimeValueToFileTime(1000.0 * (r + 1)), header, items.data()));
        }
        params.Cells.AddNew()->DataCellId = cell->ID;
        cUserGlobalSettings& settings = GetUserSettings();
        settings.KRYLViewType = 1;
        settings.DispTimeIntType = 0;
        settings.DispTimeIntSize = -1;
        settings.StackedGraphCnt = 8;
        settings.Speed = UnitDesc(UR_RPM, UP_None);
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
        // Swallows the warnings raised when a write is refused, so the label test can provoke
        // refusals quietly.
        SetRightWarningFunction([](const QString&, const QString&) {});
    }
    void TearDown() override
    {
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction(nullptr);
    }

    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    // Declared after the folder and the sink, so it is destroyed before both.
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    CDataCellKRYL* cell = nullptr;
    GraphParams params;
    std::atomic<int32_t> cancel{0};
};

TEST_F(KRYLRecords, ChannelsAndEnvelopeInTheViewUnit)
{
    params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_None);
    CBuffer_KRYL buffer(db.get(), &params, &cancel);
    CRecKRYL* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CKRYLRecLine* line = record->GetLine();
    EXPECT_EQ(line->GetKind(), kLineKindKRYL);
    std::vector<float> first;
    std::vector<float> second;
    ASSERT_TRUE(line->GetChannels(first, second));
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u);
    // The newest record (r = 2), converted from mm/s.
    EXPECT_NEAR(first[1], 0.021, 1e-7);
    EXPECT_NEAR(second[1], -0.041, 1e-7);
    std::vector<float> envelope;
    ASSERT_TRUE(line->GetEnvelope(envelope));
    ASSERT_EQ(envelope.size(), 6u);
    // With this data the envelope is the magnitude of the second channel in the view unit.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(envelope[i], std::fabs(second[i]), 1e-9) << i;

    // The common value slots keep the interface defaults.
    std::vector<float> values;
    EXPECT_FALSE(line->GetValues(values));
    EXPECT_EQ(line->GetValueAtX(2.0), 0.0);

    // A unit change reloads both channels.
    params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
    // The same line object is asked again without a new buffer, so the changed unit has to reach
    // it through the shared parameters. Sample 5 now reads 25 and -45, the stored numbers.
    ASSERT_TRUE(line->GetChannels(first, second));
    EXPECT_NEAR(first[5], 25.0, 1e-5);
    EXPECT_NEAR(second[5], -45.0, 1e-5);
    CScale x;
    ASSERT_TRUE(line->GetRangeX(x));
    // Six samples of 2 ms span 12 ms. The range ends one step after the last sample, which starts
    // at 10 ms.
    EXPECT_EQ(x.max, 12.0);
}

TEST_F(KRYLRecords, ValuesAtXAndAtCursors)
{
    CBuffer_KRYL buffer(db.get(), &params, &cancel);
    CKRYLRecLine* line = buffer.GetCurrentRecord()->GetLine();
    // One position with the values expected there. For example 3.9 / 2 = 1.95 gives index 1, and
    // -0.5 gives index 0 because truncation goes toward zero, while -2.0 gives -1 and is refused.
    // The 1e300 row gives a quotient that fits no integer index.
    struct Case
    {
        double x;
        bool found;
        double first;
        double second;
    };
    // Index = x / 2 truncated toward zero; the last valid index is 5, so the
    // right end of the range (x = 12) reads nothing.
    const Case cases[] = {
        {0.0, true, 20.0, -40.0}, {3.9, true, 21.0, -41.0}, {10.0, true, 25.0, -45.0}, {11.99, true, 25.0, -45.0},
        {12.0, false, 0.0, 0.0},  {-0.5, true, 20.0, -40.0}, {-2.0, false, 0.0, 0.0}, {1e300, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Both start at -1 so that the expected zeros prove that a refused read clears its outputs
        // instead of leaving them alone.
        double a = -1.0;
        double b = -1.0;
        EXPECT_EQ(line->GetValuesAtX(c.x, a, b), c.found);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
    CCursorKRYL cursor;
    cursor.m_x = 4.0;
    const int types[] = {kCursorSingle, kCursorPeriodic, kCursorHarmonic, kCursorDeltaRms};
    for (int type : types) {
        SCOPED_TRACE(type);
        cursor.m_type = type;
        double a = -1.0;
        double b = -1.0;
        // Single and periodic cursors read the samples at their position, here 4 / 2 = index 2
        // with 22 and -42. The harmonic and delta RMS types return false and zeros.
        const bool point = type == kCursorSingle || type == kCursorPeriodic;
        EXPECT_EQ(line->GetValuesAtCursor(&cursor, a, b), point);
        EXPECT_EQ(a, point ? 22.0 : 0.0);
        EXPECT_EQ(b, point ? -42.0 : 0.0);
    }
}

TEST_F(KRYLRecords, ViewTypesStackAndAddTheEnvelopeSpectrum)
{
    // A stored view type in range wins over the user's setting, as in the row with stored 3 and
    // setting 1. Stored 0 or the out-of-range 5 falls back to the setting. The stacked view has
    // one line for each of the three records, and the spectrum view has the record's line plus the
    // spectrum.
    struct Case
    {
        int stored;
        int setting;
        int type;
        size_t lines;
        bool spectrum;
    };
    // 2 is the stacked view and 3 the spectrum, the other way round than time.
    const Case cases[] = {
        {0, 1, 1, 1, false}, {5, 3, 3, 2, true}, {3, 1, 3, 2, true}, {2, 1, 2, 3, false}, {0, 2, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " setting " << c.setting);
        GetUserSettings().KRYLViewType = c.setting;
        params.ViewParams.ViewType = c.stored;
        // Built anew in each round, after the setting and the stored type are in place.
        CBuffer_KRYL buffer(db.get(), &params, &cancel);
        EXPECT_EQ(buffer.GetViewType(), c.type);
        EXPECT_EQ(buffer.IsStackedView(), c.type == 2);
        std::vector<IProviderLine*> lines;
        ASSERT_TRUE(buffer.GetProviderLines(lines));
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0]->GetKind(), kLineKindKRYL);
        EXPECT_EQ(lines[0]->GetLabelKind(), 1);
        if (c.spectrum) {
            EXPECT_EQ(lines[1]->GetKind(), kLineKindSpectrum);
            CScale range;
            EXPECT_TRUE(lines[1]->GetRangeX(range));
        }
        QString stack;
        lines[0]->GetStackText(stack);
        EXPECT_EQ(stack.isEmpty(), c.type != 2);
    }
    // A user default out of range gives no lines.
    GetUserSettings().KRYLViewType = 7;
    params.ViewParams.ViewType = 0;
    // Stored 0 defers to the setting, and 7 names no view. There is no second fallback, so the
    // line list is refused.
    CBuffer_KRYL buffer(db.get(), &params, &cancel);
    std::vector<IProviderLine*> lines;
    EXPECT_FALSE(buffer.GetProviderLines(lines));
}

TEST_F(KRYLRecords, LegendIsTheSpeedOnly)
{
    // Separators pinned: the legend's number format is what is checked.
    PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    // The stacked view puts the older records in the list too, so the middle one, with its
    // measured 10 Hz, can be asked for its legend.
    params.ViewParams.ViewType = kKRYLViewStacked;
    CBuffer_KRYL buffer(db.get(), &params, &cancel);
    std::vector<IProviderLine*> lines;
    ASSERT_TRUE(buffer.GetProviderLines(lines));
    ASSERT_EQ(lines.size(), 3u);
    const QString speed = g_strUnits.SpeedShort + QLatin1Char(' ');
    QString text;
    // A measured 10 Hz.
    lines[1]->GetLegendText(text);
    EXPECT_EQ(text, speed + QStringLiteral("600RPM"));
    // The newest record has no speed of its own: the machine's 25 Hz.
    CKRYLRecLine* newest = buffer.GetCurrentRecord()->GetLine();
    newest->GetLegendText(text);
    // 25 Hz x 60 = 1500 RPM, and the comma is the pinned group separator. The speed is taken from
    // the measuring point above the cell.
    EXPECT_EQ(text, speed + QStringLiteral("1,500RPM"));
    // Neither the record nor the machine: empty.
    point->Speed_Hz = DBL_MAX;
    // The text is built at each call, so the change to the point shows without a new buffer.
    newest->GetLegendText(text);
    EXPECT_TRUE(text.isEmpty());
    // A record without a measured speed on a machine without one: no "Speed 0".
    CRecKRYL* measured = buffer.GetCurrentRecord();
    measured->Header.Header.Speed_Hz = 0.0;
    newest->GetLegendText(text);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    point->Speed_Hz = 20.0;
    newest->GetLegendText(text);
    // A stored 0 Hz counts as measured once the machine has a speed: the text says 0 and not the
    // machine's 20 x 60 = 1200.
    EXPECT_EQ(text, speed + QStringLiteral("0RPM"));
}

TEST_F(KRYLRecords, LabelsNeedTheDataWriteRight)
{
    // Turns on the display of user labels, so that loading them below puts the saved one in the
    // line's list.
    params.ViewParams.DisplayUserLabel = 1;
    CBuffer_KRYL buffer(db.get(), &params, &cancel);
    CRecKRYL* record = buffer.GetCurrentRecord();
    CKRYLRecLine* line = record->GetLine();
    ASSERT_TRUE(line->AddLabel(QStringLiteral("peak"), 4.0, 22.0, 1, 0, 0));
    Labels stored;
    // Reads the database directly, past the line, to prove that the label was saved and not merely
    // held in memory.
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 1);
    EXPECT_EQ(stored.vLabels.GetAt(0)->text, QStringLiteral("peak"));
    ASSERT_TRUE(line->LoadLabels());
    EXPECT_EQ(line->GetLabelList()->size(), 1u);

    // Without the right, adding, deleting and saving all fail, and neither the line's list nor the
    // stored labels may change. Checking both catches a call that alters memory before it asks for
    // the right.
    g_grant = false;
    EXPECT_FALSE(line->AddLabel(QStringLiteral("refused"), 2.0, 1.0, 1, 0, 0));
    EXPECT_FALSE(line->DeleteAllLabels());
    EXPECT_FALSE(line->SaveLabels());
    EXPECT_EQ(line->GetLabelList()->size(), 1u);
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 1);
    g_grant = true;
    // The same call that was refused now succeeds and also empties the stored labels.
    ASSERT_TRUE(line->DeleteAllLabels());
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 0);
}

} // namespace
