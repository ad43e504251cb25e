/*
 * Checks how CBuffer_Time and its CTimeRecLine objects turn stored waveforms into shown lines,
 * legends, cursor readings and labels. The fixture writes three records to a temporary plant
 * database, and each test builds a buffer on the shared params and cancel flag. The buffer gets
 * params by address, so tests change the view type, unit or label switch in place and expect the
 * next call to follow. Labels make a full round trip: added on a line, read back from the
 * database, converted for display and stored again.
 */
#include "PlantTestKit.h"
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/TimeRec.h"
#include "common/NumberText.h"
#include "db/DbSqlite.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "graph/MovableLabel.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The answer CheckRight gives whatever right is asked for. It is a global because CheckRight is a
// free function and cannot reach the fixture's members.
bool g_grant = true;
bool CheckRight(RightRequest) { return g_grant; }

// A time cell in mm/s under a measuring point whose machine runs at 25 Hz, with
// three stored waveforms of 8 samples, 1 ms apart.
class TimeRecords : public testing::Test
{
protected:
    // The order matters: the plant is opened before the point is added, the cell hangs under the
    // point before it is saved, and the records are written against the saved cell.
    // ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside a helper returns from that
    // helper alone, and SetUp would otherwise run on.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        CBranch* root = nullptr;
        ASSERT_NO_FATAL_FAILURE(plantkit::OpenPlant(tmp.path(), path, &sink, db, root));
        ASSERT_NO_FATAL_FAILURE(plantkit::AddPoint(*db, root, kBranchMeasPoint1D, QStringLiteral("P1"), 25.0, point));
        cell = new CDataCellTime(db.get(), point);
        cell->Name = QStringLiteral("Wave");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        // Record r alternates between plus and minus 25.4 * (r + 1) mm/s, so the amplitudes are
        // 25.4, 50.8 and 76.2 mm/s, or 1, 2 and 3 in/s. The RMS of such a wave equals its
        // amplitude, which keeps the expected legend values simple.
        for (int r = 0; r < 3; ++r) {
            std::vector<ValueItem> samples(8);
            for (int i = 0; i < 8; ++i)
                samples[size_t(i)].Value = float(25.4 * (i % 2 == 0 ? 1.0 : -1.0) * (r + 1));
            DynRecordHeader header;
            header.DataLength = 8;
            header.DataStep = 1.0;
            // The two older records carry 10 Hz (600 RPM). The newest gets the no-value marker, so
            // its speed has to come from the machine.
            header.Speed_Hz = r == 2 ? 1.7976931348623157e308 : 10.0;
            int id = 0;
            // The times rise with r, which makes the 76.2 mm/s record the newest and so the
            // current one in a new buffer.
            ASSERT_TRUE(db->SaveTimeRecord(cell, id, TimeValueToFileTime(1000.0 * (r + 1)), header, samples.data()));
        }
        params.Cells.AddNew()->DataCellId = cell->ID;
        // These settings are shared by the whole process and some tests change them, so they are
        // written again before each test.
        cUserGlobalSettings& settings = GetUserSettings();
        settings.TimeViewType = 1;
        settings.DispTimeIntType = 0;
        settings.DispTimeIntSize = -1;
        settings.StackedGraphCnt = 8;
        settings.Speed = UnitDesc(UR_RPM, UP_None);
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
        // The lambda captures this, so TearDown has to unregister it before the fixture object is
        // gone.
        SetRightWarningFunction([this](const QString& text, const QString&) { warnings << text; });
    }
    void TearDown() override
    {
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction(nullptr);
    }

    // Members are destroyed in reverse order: db goes before the sink it was opened with and
    // before tmp, which removes the directory holding the database file.
    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    CDataCellTime* cell = nullptr;
    GraphParams params;
    QStringList warnings;
    // Handed to each buffer by address. It stays 0 except in the stacked test, which sets it to 1
    // to stop a reload.
    std::atomic<int32_t> cancel{0};
};

// A stored type of 2 or 3 wins over the setting, while 0 and 4 give way to it: stored 2 with
// setting 1 gives type 2, stored 4 with setting 1 gives type 1.
TEST_F(TimeRecords, ViewTypeFallsBackToTheUserDefault)
{
    struct Case
    {
        int stored;
        int setting;
        int type;
        // Type 1 gives the time line of the current record, type 2 adds a spectrum line after it,
        // and type 3 gives one line per record, three here.
        size_t lines;
        bool spectrum;
    };
    const Case cases[] = {
        {0, 1, 1, 1, false}, {4, 1, 1, 1, false}, {0, 2, 2, 2, true}, {2, 1, 2, 2, true}, {3, 1, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " setting " << c.setting);
        GetUserSettings().TimeViewType = c.setting;
        params.ViewParams.ViewType = c.stored;
        CBuffer_Time buffer(db.get(), &params, &cancel);
        EXPECT_EQ(buffer.GetViewType(), c.type);
        EXPECT_EQ(buffer.IsStackedView(), c.type == 3);
        std::vector<IProviderLine*> lines;
        ASSERT_TRUE(buffer.GetProviderLines(lines));
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0]->GetKind(), kLineKindTime);
        if (c.spectrum) {
            EXPECT_EQ(lines[1]->GetKind(), kLineKindSpectrum);
        }
        EXPECT_EQ(lines[0]->GetLabelKind(), 1);
        QString stack;
        lines[0]->GetStackText(stack);
        // The stack text tells stacked lines apart, so it has to come back empty in the other
        // views.
        EXPECT_EQ(stack.isEmpty(), c.type != 3);
    }
}

TEST_F(TimeRecords, UnitChangeReloadsTheSamplesInTheNewUnit)
{
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CRecTime* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CTimeRecLine* line = record->GetLine();
    std::vector<float> values;
    ASSERT_TRUE(line->GetValues(values));
    ASSERT_EQ(values.size(), 8u);
    EXPECT_FLOAT_EQ(values[0], float(25.4 * 3)); // the newest record is current
    EXPECT_TRUE(record->GetCurrentUnit().IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    // Nothing notifies the line of this change. GetValues has to notice that the view unit differs
    // from that of the loaded samples and deliver 76.2 / 25.4 = 3 in/s.
    params.ViewParams.ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    ASSERT_TRUE(line->GetValues(values));
    ASSERT_EQ(values.size(), 8u);
    EXPECT_NEAR(values[0], 3.0, 1e-5);
    EXPECT_NEAR(values[1], -3.0, 1e-5);
    EXPECT_TRUE(record->GetCurrentUnit().IsEqual(UnitDesc(UR_InchPerSec, UP_None)));
    QString unit;
    line->GetUnitTextY(unit);
    EXPECT_EQ(unit, GetUnitText(UnitDesc(UR_InchPerSec, UP_None)));
    // A dropped block comes back in the same unit.
    ASSERT_TRUE(line->FreeMemory());
    ASSERT_TRUE(line->GetValues(values));
    EXPECT_NEAR(values[0], 3.0, 1e-5);
    // A unit of another quantity cannot be shown.
    params.ViewParams.ViewUnit = UnitDesc(UR_Celsius, UP_None);
    EXPECT_FALSE(line->GetValues(values));
    CScale y;
    // The range fails together with the samples, so no range in the former unit is handed out.
    EXPECT_FALSE(line->GetRangeY(y));
}

TEST_F(TimeRecords, ValuesAtFractionalPositionsAndCursors)
{
    // With a step of 1, values between samples are interpolated: 1.25 gives 10 + 0.25 * (20 - 10)
    // = 12.5. Very near a sample the position snaps to it: 0.04 gives 0, not 0.4, and 0.96 gives
    // 10, not 9.6. Before the first or after the last sample the result is 0.
    const float samples[] = {0.0f, 10.0f, 20.0f, -10.0f};
    const struct
    {
        double x;
        double value;
    } cases[] = {
        {0.0, 0.0},    {0.04, 0.0},  {0.5, 5.0},  {0.96, 10.0}, {1.25, 12.5}, {2.5, 5.0},
        {3.0, -10.0},  {3.5, 0.0},   {4.0, 0.0},  {-0.5, 0.0},  {-1.5, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GetSampleAtX(samples, 4, 1.0, c.x), c.value, 1e-6) << c.x;
    }
    // A step of 0 has to give 0 rather than a division by zero.
    EXPECT_EQ(GetSampleAtX(samples, 4, 0.0, 1.0), 0.0);
    struct Span
    {
        double x1;
        double x2;
        bool found;
        int first;
        int last;
    };
    // Both ends snap like the positions above, then the span takes the samples between them: 0.06
    // to 1.9 holds sample 1 alone, while 0.04 to 1.96 reaches from 0 to 2. Swapped ends are put in
    // order, ends outside the record are cut to samples 0 to 3, and a span wholly past the end is
    // not found.
    const Span spans[] = {
        {0.0, 3.0, true, 0, 3}, {3.0, 0.0, true, 0, 3}, {0.06, 1.9, true, 1, 1},
        {0.04, 1.96, true, 0, 2}, {-5.0, 1.0, true, 0, 1}, {2.0, 40.0, true, 2, 3}, {5.0, 9.0, false, 0, 0},
    };
    for (const Span& s : spans) {
        int first = -1;
        int last = -1;
        EXPECT_EQ(GetSampleSpan(s.x1, s.x2, 1.0, 4, first, last), s.found) << s.x1 << ".." << s.x2;
        if (s.found) {
            EXPECT_EQ(first, s.first) << s.x1 << ".." << s.x2;
            EXPECT_EQ(last, s.last) << s.x1 << ".." << s.x2;
        }
    }

    // On a stored line: samples ±76.2 mm/s alternating.
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CTimeRecLine* line = buffer.GetCurrentRecord()->GetLine();
    CCursorDynamic cursor;
    cursor.m_x = 1.0;
    cursor.m_span = 3.0;
    // Position 1.0 falls on an odd sample, hence -76.2 for type 1. Type 9 reads the distance
    // between its two marks, 76.2 - (-76.2) = 152.4. Types 0, 2 and 6 give 0 on this line.
    const struct
    {
        int type;
        double value;
    } readings[] = {{0, 0.0}, {1, -76.2}, {7, -76.2}, {4, 76.2}, {8, 76.2}, {9, 152.4}, {2, 0.0}, {6, 0.0}};
    for (const auto& r : readings) {
        cursor.m_type = r.type;
        EXPECT_NEAR(line->GetValueAtCursor(&cursor), r.value, 1e-4) << "cursor type " << r.type;
    }
    cursor.m_type = 9;
    std::vector<QPointF> marks;
    ASSERT_TRUE(line->GetCursorMarks(&cursor, marks));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].y(), -76.2, 1e-4);
    EXPECT_NEAR(marks[1].y(), 76.2, 1e-4);
    cursor.m_type = 4;
    marks.clear();
    // Having a value does not imply having marks: type 4 read 76.2 above, yet it yields none here.
    EXPECT_FALSE(line->GetCursorMarks(&cursor, marks));
    EXPECT_EQ(line->GetValueAtCursor(nullptr), 0.0);
}

TEST_F(TimeRecords, LegendHoldsTheZoomedValueOnlyWhenZoomed)
{
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CRecTime* current = buffer.GetCurrentRecord();
    ASSERT_NE(current, nullptr);
    CTimeRecLine* line = current->GetLine();
    CScale full;
    ASSERT_TRUE(line->GetRangeX(full));
    EXPECT_EQ(full.min, 0.0);
    EXPECT_EQ(full.max, 8.0);
    // The samples are stored as float, so the expected text is formatted from the value rounded to
    // float.
    const QString rms = FormatNumber(double(float(76.2)), 4) + QStringLiteral("mm/s");
    const QString speed = QStringLiteral("Speed ") + FormatNumber(1500.0, 4) + QStringLiteral("RPM");
    QString text;
    line->GetLegendText(text, &full);
    // The newest record has no measured speed: the machine's 25 Hz (1500 RPM).
    EXPECT_EQ(text, "TOT " + rms + "; " + speed);
    // Both TOT figures are the same because the RMS of the alternating samples does not depend on
    // how many of them are in view.
    CScale zoomed(0.0, 3.0);
    line->GetLegendText(text, &zoomed);
    EXPECT_EQ(text, "ZOOM TOT " + rms + "; TOT " + rms + "; " + speed);
    // Without a speed anywhere up the tree the speed is left out.
    point->Speed_Hz = 1.7976931348623157e308;
    // A null range counts as not zoomed. The machine's speed is looked up at the call, so changing
    // the point in memory is enough.
    line->GetLegendText(text, nullptr);
    EXPECT_EQ(text, "TOT " + rms);
}

// The speed part of the legend: a measured speed (always), a record without
// one (0, shown only when the machine has a speed) and the no-value marker
// (the machine's speed), on a machine with and without a speed.
TEST_F(TimeRecords, LegendSpeedPartFollowsTheMachine)
{
    constexpr double kNone = 1.7976931348623157e308;
    struct Case
    {
        double recordHz;
        double machineHz;
        const char* speed; // the legend's speed part, empty for none
    };
    const Case cases[] = {
        {10.0, 25.0, "Speed 600RPM"}, {0.0, 25.0, "Speed 0RPM"}, {kNone, 15.0, "Speed 900RPM"},
        {10.0, kNone, "Speed 600RPM"}, {0.0, kNone, ""},         {kNone, kNone, ""},
    };
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CRecTime* current = buffer.GetCurrentRecord();
    ASSERT_NE(current, nullptr);
    CTimeRecLine* line = current->GetLine();
    const QString rms = QStringLiteral("TOT 76.2mm/s");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + std::to_string(c.recordHz));
        // Both speeds are changed in memory only. One buffer serves all cases because the legend
        // is put together anew at each call; 10 Hz reads as 10 * 60 = 600 RPM.
        current->Header.Header.Speed_Hz = c.recordHz;
        point->Speed_Hz = c.machineHz;
        QString text;
        line->GetLegendText(text, nullptr);
        EXPECT_EQ(text, *c.speed ? rms + "; " + QLatin1String(c.speed) : rms);
    }
}

TEST_F(TimeRecords, StackedViewShowsTheRecordsOfTheWindow)
{
    params.ViewParams.ViewType = 3;
    CBuffer_Time buffer(db.get(), &params, &cancel);
    std::vector<IProviderLine*> lines;
    ASSERT_TRUE(buffer.GetProviderLines(lines));
    ASSERT_EQ(lines.size(), 3u);
    auto* second = static_cast<CTimeRecLine*>(lines[1]);
    // At most one of these two lines may be the current record.
    EXPECT_FALSE(second->IsCurrentRecord() && static_cast<CTimeRecLine*>(lines[2])->IsCurrentRecord());
    ASSERT_TRUE(second->MakeCurrent());
    EXPECT_TRUE(second->IsCurrentRecord());
    // Making a line current also moves the active cell in the shared params.
    EXPECT_EQ(params.ActiveCell, cell->ID);
    double z = 0.0;
    ASSERT_TRUE(second->GetZValue(z));
    EXPECT_EQ(z, GetRecordZValue(second->GetRecord()));
    // Of three records in time order the second is the middle one whichever end comes first, so
    // its measured 10 Hz applies.
    EXPECT_EQ(second->GetSpeed(UnitDesc(UR_RPM, UP_None)), 600.0);
    // Cancelled: stops after the first record.
    cancel = 1;
    EXPECT_FALSE(buffer.ReloadShown());
    EXPECT_EQ(buffer.GetShownRecords().size(), 1u);
}

TEST_F(TimeRecords, LabelsAreStoredWithTheRecordInTheirOwnUnit)
{
    params.ViewParams.ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    params.ViewParams.DisplayUserLabel = 1;
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CRecTime* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CTimeRecLine* line = record->GetLine();
    // The first number after the position picks the style: 1 is stored as framed, 0 as box only.
    ASSERT_TRUE(line->AddLabel(QStringLiteral("peak"), 2.0, 3.0, 1, 0, 0));
    ASSERT_TRUE(line->AddLabel(QStringLiteral("second"), 4.0, 1.0, 0, 0, 0));
    Labels stored;
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 2);
    const Label* peak = stored.vLabels.GetAt(0);
    EXPECT_EQ(peak->text, QStringLiteral("peak"));
    EXPECT_EQ(peak->displayPart, CMovableLabel::kStyleFramed);
    EXPECT_EQ(stored.vLabels.GetAt(1)->displayPart, CMovableLabel::kStyleBoxOnly);
    EXPECT_EQ(peak->graphType, 1);
    EXPECT_EQ(peak->axeXUnit, 1);
    EXPECT_EQ(peak->recordId, record->Header.Id);
    EXPECT_EQ(peak->link_posX, 2.0);
    EXPECT_NEAR(peak->link_posY, 3.0, 1e-12); // a new label keeps the view unit
    EXPECT_EQ(peak->unitY.row, UR_InchPerSec);

    // Shown in mm/s: loaded converted; a moved label is stored back in its unit.
    params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
    // Loading builds the overlay labels in the view unit, so the overlay pointer is fetched after
    // this call.
    ASSERT_TRUE(line->LoadLabels());
    ASSERT_EQ(line->GetLabelList()->size(), 2u);
    auto* overlay = dynamic_cast<CMovableLabelDyn*>(line->GetLabelList()->front());
    ASSERT_NE(overlay, nullptr);
    EXPECT_NEAR(overlay->m_anchorY, 3.0 * 25.4, 1e-9);
    // Moves the label to 50.8 mm/s on screen, which has to be stored as 2 in/s.
    overlay->m_anchorY = 2.0 * 25.4;
    ASSERT_TRUE(line->SaveLabels());
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    EXPECT_NEAR(stored.vLabels.GetAt(0)->link_posY, 2.0, 1e-9);
    EXPECT_EQ(stored.vLabels.GetAt(0)->unitY.row, UR_InchPerSec);
    // The selected label is stored last, so that it is drawn on top.
    overlay->Select();
    ASSERT_TRUE(line->SaveLabels());
    overlay->Deselect(0);
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 2);
    EXPECT_EQ(stored.vLabels.GetAt(0)->text, QStringLiteral("second"));
    EXPECT_EQ(stored.vLabels.GetAt(1)->text, QStringLiteral("peak"));

    // A label that is not in the line's list: false, nothing written.
    CMovableLabelDyn stranger(line);
    // The label is built for this line but never added to it.
    stranger.Set(QStringLiteral("{none}"), QStringLiteral("x"), 1, 1, 1, 0, 0, 0, 0);
    EXPECT_FALSE(line->DeleteLabel(&stranger));
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    // The same Labels object is read into again and again, so a count of 2 also shows that a read
    // replaces what it held.
    EXPECT_EQ(stored.vLabels.GetCount(), 2);
    // Refused: the label stays on screen and in the record.
    g_grant = false;
    EXPECT_FALSE(line->DeleteLabel(overlay));
    EXPECT_EQ(line->GetLabelList()->size(), 2u);
    g_grant = true;
    // The overlay pointer is not used after this, since the line has dropped the label.
    ASSERT_TRUE(line->DeleteLabel(overlay));
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 1);
    EXPECT_EQ(stored.vLabels.GetAt(0)->text, QStringLiteral("second"));
    // Labels switched off: none loaded.
    params.ViewParams.DisplayUserLabel = 0;
    // The label still in the database must also leave the on-screen list, so the load has to clear
    // the list even though it returns false.
    EXPECT_FALSE(line->LoadLabels());
    EXPECT_TRUE(line->GetLabelList()->empty());
}

} // namespace
