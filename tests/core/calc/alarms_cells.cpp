/*
 * Evaluates alarm levels for a static cell and a spectrum cell in a temporary SQLite database and
 * checks what reaches the values, the records and the cells, partly by reading the tables
 * directly. SetUp stores the default levels, both cells with their limit packs, and measurements
 * that have not been evaluated yet. For spectrum records a stored level of 0 means not evaluated
 * and -1 means evaluated without a level; a record that already has a level is passed over until
 * it is cleared. The evaluator and the evaluation mode are shared by the whole process, so
 * TearDown puts both back.
 */
#include "support/DbTestSupport.h"

#include "calc/CellAlarmEvaluation.h"
#include "calc/LimitThresholds.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellFactory.h"
#include "model/DataCellStatic.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "common/DataPaths.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// Keeps the percentages of both progress calls in one list, in call order, so a test can check the
// first, the last and the steps between. Texts and captions are dropped.
class ProgressSpy : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double percent) override { reported.push_back(percent); }
    void SetTextAndProgress(const QString&, double percent) override { reported.push_back(percent); }
    void SetCaption(const QString&) override {}
    std::vector<double> reported;
};

// Spectrum records of these tests: 21 lines, 10 Hz apart from 0 Hz.
constexpr int kLines = 21;
constexpr double kStepHz = 10.0;

std::unique_ptr<LimitsPack> MakePack(const QString& bandGuid, const UnitDesc& unit, std::vector<double> limits,
                                     std::vector<int> ids, int detector = 0, int ignore = 0)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->bandGuid = bandGuid;
    pack->unit = unit;
    pack->detectTp = detector;
    pack->ignore = ignore;
    for (double limit : limits)
        pack->limits.Add(new SDS_DOUBLE(limit));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

std::unique_ptr<BandXml> MakeBand(const QString& guid, double minHz, double maxHz, int detector)
{
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = QStringLiteral("Band ") + guid;
    band->min = minHz;
    band->max = maxHz;
    band->unit = FAM_Hz;
    band->detectTp = detector;
    return band;
}

// Lines of 0.1 with one raised line.
std::vector<ValueItem> Lines(int raisedLine, float raisedValue)
{
    // A negative raisedLine leaves all lines at 0.1, which both b1 and b2 rate as ok. Otherwise
    // the index must be below kLines.
    std::vector<ValueItem> lines(kLines, ValueItem{0.1f, 0});
    if (raisedLine >= 0)
        lines[size_t(raisedLine)].Value = raisedValue;
    return lines;
}

// A new database with the four default levels, a root, a static cell (a
// wideband level) and a spectrum cell with two bands.
class CellAlarms : public testing::Test
{
protected:
    // A failed ASSERT or FAIL leaves SetUp at once; gtest then skips the test body but still calls
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        const QString path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        DynCompress = false;
        ASSERT_TRUE(db->CreateDefaultSeverities());
        ASSERT_EQ(db->Severities.size(), 4u);
        ok = db->Severities[0].ID;
        warning = db->Severities[1].ID;
        alert = db->Severities[2].ID;
        danger = db->Severities[3].ID;

        // The root has to exist before the first NewCell, which attaches its cell to it. A branch
        // that could not be saved is deleted here; a saved one belongs to db and is reached
        // through TreeRoot.
        auto* rootBranch = new CBranch(db.get(), nullptr, kBranchPlain);
        if (!db->SaveTreeItem(rootBranch)) {
            delete rootBranch;
            FAIL() << "root not saved";
        }
        root = db->TreeRoot.Get();
        // The old mode is read before it is overwritten, so that TearDown can restore it. Mode 1
        // rates a cell by the worst of its levels.
        savedEvalType = GetUserSettings().AlarmEvalType;
        GetUserSettings().AlarmEvalType = 1;
        RegisterCellAlarmEvaluator();

        level = static_cast<CDataCellStatic*>(NewCell(DCK_Wideband));
        ASSERT_NE(level, nullptr);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakePack(QString(), Unit(level), {1.0, 2.0}, {ok, warning, danger}));
        // Would put every value into danger if an ignored pack counted.
        packs.push_back(MakePack(QString(), Unit(level), {0.01}, {danger, danger}, 0, 1));
        level->SetLimitPacks(std::move(packs));
        // Times run from 1000 to 4000. Against the limits 1.0 and 2.0 the magnitudes 0.5, 1.5, |3
        // + 4i| = 5 and 0.2 give ok, warning, danger, ok, so the worst and the newest level
        // differ.
        std::vector<StatValue> values(4);
        const double magnitudes[][2] = {{0.5, 0.0}, {1.5, 0.0}, {3.0, 4.0}, {0.2, 0.0}};
        for (size_t i = 0; i < values.size(); ++i) {
            values[i].SetTimeValue(1000.0 * double(i + 1));
            values[i].Value = magnitudes[i][0];
            values[i].Value2 = magnitudes[i][1];
        }
        ASSERT_TRUE(StoreValues(level, values));

        spectrum = static_cast<CDataCellSpecType*>(NewCell(DCK_Spec));
        ASSERT_NE(spectrum, nullptr);
        // Packs are tied to a band by its guid, so the guids here must match those in
        // SetSpectrumPacks.
        BandList bands;
        bands.push_back(MakeBand(QStringLiteral("b1"), 0.0, 90.0, 1));
        // Reaches past the last line (200 Hz): evaluated up to it.
        bands.push_back(MakeBand(QStringLiteral("b2"), 110.0, 500.0, 7));
        spectrum->SetBands(bands);
        SetSpectrumPacks(true);
        // Levels: ok, danger (line 15 in b2), alert (line 3 in b1).
        ASSERT_TRUE(StoreRecord(spectrum, 1000.0, Lines(-1, 0.0f)));
        ASSERT_TRUE(StoreRecord(spectrum, 2000.0, Lines(15, 5.0f)));
        ASSERT_TRUE(StoreRecord(spectrum, 3000.0, Lines(3, 3.0f)));
    }

    void TearDown() override
    {
        GetUserSettings().AlarmEvalType = savedEvalType;
        // One test removes the evaluator; without this line the tests after it would run without
        // one.
        RegisterCellAlarmEvaluator();
        // Closes the database before the temporary folder with its file is removed along with tmp.
        db.reset();
        dbtest::ClearTestFolders();
    }

    static UnitDesc Unit(const CDataCell* cell)
    {
        UnitDesc unit;
        return cell->GetUnit(unit, 0);
    }

    // b1: RMS band value over 1.0 is alert; b2: highest line from 2.0 is danger
    // (left out without withB2); an ignored pack on b1 that would give danger.
    void SetSpectrumPacks(bool withB2)
    {
        const UnitDesc unit = Unit(spectrum);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakePack(QStringLiteral("b1"), unit, {1.0}, {ok, alert}, 1));
        packs.push_back(MakePack(QStringLiteral("b1"), unit, {}, {danger}, 1, 1));
        if (withB2)
            packs.push_back(MakePack(QStringLiteral("b2"), unit, {2.0}, {ok, danger}, 1));
        // This changes the packs only. Levels already stored stay as they are until
        // ClearAlarmStates or RecomputeAlarms resets them.
        spectrum->SetLimitPacks(std::move(packs));
    }

    // Null covers both a kind that cannot be made and a failed save. After a failed save the cell
    // is not deleted here, because it already hangs under root.
    CDataCell* NewCell(int kind)
    {
        CDataCell* made = CreateDataCell(kind, db.get(), root);
        if (!made)
            return nullptr;
        root->AddChild(made);
        return made->SaveToDb() ? made : nullptr;
    }

    bool StoreValues(CDataCell* cell, std::vector<StatValue>& values)
    {
        int n = int(values.size());
        const bool stored = db->SaveStatValues(cell, values.data(), n, nullptr, 0.0, 100.0);
        // The vector follows n, in case the save changed the count.
        values.resize(size_t(n));
        return stored;
    }

    // Reads the levels back through the database instead of looking at the values the test passed
    // in. A failed read gives an empty list, which no test expects. The array is freed here, and
    // delete[] does nothing if the pointer is still null.
    std::vector<int> StoredAlarmIds(CDataCell* cell)
    {
        StatValue* raw = nullptr;
        int count = 0;
        std::vector<int> ids;
        if (db->ReadAllStatValues(cell, raw, count, nullptr, 0.0, 100.0)) {
            for (int i = 0; i < count; ++i)
                ids.push_back(raw[i].AlarmId);
        }
        delete[] raw;
        return ids;
    }

    bool StoreRecord(CDataCell* cell, double timeMs, const std::vector<ValueItem>& lines)
    {
        DynRecordHeader header;
        // DataLength must equal the number of lines in the array; together with the step it places
        // them, here 21 lines from 0 to 200 Hz.
        header.DataLength = int(lines.size());
        header.DataStep = kStepHz;
        header.FirstLineFreq = 0.0f;
        int id = 0;
        return db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(timeMs), header, lines.data());
    }

    // MaxSeverityId of the cell's records in id order, from the file.
    std::vector<int> StoredRecordLevels(CDataCell* cell)
    {
        std::vector<int> levels;
        int count = 0;
        db->SelectOne(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId = %1").arg(cell->ID), {count});
        for (int i = 0; i < count; ++i) {
            // No test expects -12345, so a query that leaves it untouched fails the comparison and
            // cannot pass for 0 or -1.
            int value = -12345;
            // Fetches one row per query, the i-th by id. SetUp stores its records in time order,
            // and the expected lists are written in that order.
            db->SelectOne(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell_Dyns WHERE CellId = %1 "
                                         "ORDER BY ID LIMIT 1 OFFSET %2")
                              .arg(cell->ID)
                              .arg(i),
                          {value});
            levels.push_back(value);
        }
        return levels;
    }

    // Reads the state from the file, which tells a level that was saved from one that was only set
    // on the object in memory.
    int StoredCellState(CDataCell* cell)
    {
        int value = -12345;
        db->SelectOne(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1").arg(cell->ID), {value});
        return value;
    }

    // The trigger aborts every UPDATE on the table while reads and inserts still work, so an
    // evaluation runs until it writes its result. Both %1 are filled with the table name, which
    // gives each table its own trigger and lets one test block two tables. The effect ends with
    // the test's database.
    void RefuseUpdates(const char* table)
    {
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                    .arg(QLatin1String(table))));
    }

    // Members are destroyed in reverse order: db goes before sink, whose address it was given, and
    // tmp goes last.
    QTemporaryDir tmp;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    I_DB_TreeItem* root = nullptr; // owned by db
    CDataCellStatic* level = nullptr;
    CDataCellSpecType* spectrum = nullptr;
    int ok = 0, warning = 0, alert = 0, danger = 0;
    int savedEvalType = 1;
};

TEST_F(CellAlarms, StaticValuesGetTheirLevelsAndTheCellTheWorst)
{
    ProgressSpy progress;
    // The cell is given the part from 10 to 50 of a larger range, and its reports must start and
    // end exactly there.
    ASSERT_TRUE(level->EvaluateAlarms(&progress, 10.0, 50.0));
    // 3.0 + 4.0i counts as 5.0; the ignored pack plays no part.
    EXPECT_EQ(StoredAlarmIds(level), (std::vector<int>{ok, warning, danger, ok}));
    EXPECT_EQ(level->SeverityId, danger);
    EXPECT_EQ(StoredCellState(level), danger);
    ASSERT_FALSE(progress.reported.empty());
    EXPECT_DOUBLE_EQ(progress.reported.front(), 10.0);
    EXPECT_DOUBLE_EQ(progress.reported.back(), 50.0);
}

TEST_F(CellAlarms, StaticCellWithoutPacksLosesItsLevelsButKeepsUnevaluatedValues)
{
    CDataCell* manual = NewCell(DCK_Manual);
    ASSERT_NE(manual, nullptr);
    std::vector<StatValue> values(2);
    values[0].SetTimeValue(1000.0);
    values[0].AlarmId = alert;
    values[1].SetTimeValue(2000.0);
    values[1].AlarmId = 0;
    ASSERT_TRUE(StoreValues(manual, values));

    // With no packs there is nothing to rate by: the value that held alert drops to -1, while the
    // one at 0 stays 0.
    ASSERT_TRUE(manual->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(StoredAlarmIds(manual), (std::vector<int>{-1, 0}));
    EXPECT_EQ(manual->SeverityId, -1);
}

TEST_F(CellAlarms, SpectrumRecordsGetTheWorstLevelOverTheBands)
{
    int alarmId = -1;
    QString bandGuid;
    ProgressSpy progress;
    ASSERT_TRUE(EvaluateDynamicCellAlarms(spectrum, alarmId, bandGuid, &progress, 0.0, 100.0));
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{ok, danger, alert}));
    EXPECT_EQ(alarmId, danger);
    EXPECT_EQ(bandGuid, QStringLiteral("b2"));
    // The records run in the upper half of the range.
    ASSERT_FALSE(progress.reported.empty());
    EXPECT_DOUBLE_EQ(progress.reported.front(), 50.0);
    EXPECT_DOUBLE_EQ(progress.reported.back(), 100.0);

    // Evaluated records are passed over: the in-going level stays.
    alarmId = warning;
    ASSERT_TRUE(EvaluateDynamicCellAlarms(spectrum, alarmId, bandGuid, nullptr, 0.0, 100.0));
    EXPECT_EQ(alarmId, warning);
    EXPECT_TRUE(bandGuid.isEmpty());
}

TEST_F(CellAlarms, ClearedSpectrumRecordsAreEvaluatedAgain)
{
    ASSERT_TRUE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(spectrum->SeverityId, danger);
    EXPECT_EQ(StoredCellState(spectrum), danger);

    // Under the new packs the second record would be ok, since its raised line lies in b2 only. It
    // still keeps danger, because its stored level is not 0.
    SetSpectrumPacks(false);
    ASSERT_TRUE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{ok, danger, alert})); // not re-read

    ASSERT_TRUE(spectrum->ClearAlarmStates(nullptr, 0.0, 100.0));
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{ok, ok, alert}));
    EXPECT_EQ(spectrum->SeverityId, alert);
}

TEST_F(CellAlarms, SpectrumCellsWithoutUsableBandsMarkTheirRecordsEvaluated)
{
    struct Case
    {
        const char* name;
        bool band;
        int packIgnore; // -1: no pack
        bool evaluated; // result of EvaluateDynamicCellAlarms
    };
    const Case cases[] = {
        {"no band", false, -1, false},
        {"band without packs", true, -1, true},
        {"band whose packs are all ignored", true, 1, true},
    };
    // Each case gets its own cell, so the bands, packs and records of one case cannot affect the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cell = static_cast<CDataCellSpecType*>(NewCell(DCK_Spec));
        ASSERT_NE(cell, nullptr);
        if (c.band) {
            BandList bands;
            bands.push_back(MakeBand(QStringLiteral("x"), 0.0, 200.0, 1));
            cell->SetBands(bands);
        }
        if (c.packIgnore >= 0) {
            std::vector<std::unique_ptr<LimitsPack>> packs;
            packs.push_back(MakePack(QStringLiteral("x"), Unit(cell), {}, {danger}, 1, c.packIgnore));
            cell->SetLimitPacks(std::move(packs));
        }
        ASSERT_TRUE(StoreRecord(cell, 1000.0, Lines(3, 9.0f)));
        ASSERT_TRUE(StoreRecord(cell, 2000.0, Lines(-1, 0.0f)));

        int alarmId = -1;
        // The guid and the failed flag start with wrong values, so the checks below show that the
        // call itself wrote them. A false result with failed at false means there was no band to
        // evaluate, not an error.
        QString bandGuid = QStringLiteral("stale");
        bool failed = true;
        EXPECT_EQ(EvaluateDynamicCellAlarms(cell, alarmId, bandGuid, nullptr, 0.0, 100.0, &failed), c.evaluated);
        EXPECT_FALSE(failed);
        EXPECT_EQ(alarmId, -1);
        EXPECT_TRUE(bandGuid.isEmpty());
        EXPECT_EQ(StoredRecordLevels(cell), (std::vector<int>{-1, -1}));

        // Sets the records back to 0, so that the cell's own EvaluateAlarms has something to
        // evaluate.
        ASSERT_TRUE(cell->ClearAlarmStates(nullptr, 0.0, 100.0));
        EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0.0, 100.0)); // no band is no failure
        EXPECT_EQ(cell->SeverityId, -1);
    }
}

TEST_F(CellAlarms, CellStateFollowsTheEvaluationModeAndTheConfirmation)
{
    // Values and records are rated once here. The cases then change only the mode and the
    // confirmation time and let RecalcSeverity work out the cell's state.
    ASSERT_TRUE(level->EvaluateAlarms(nullptr, 0.0, 100.0));   // ok, warning, danger, ok
    ASSERT_TRUE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0)); // ok, danger, alert
    struct Case
    {
        bool spectrumCell;
        int mode;
        double confirmed; // 0: never
        int rank; // Severity of the expected level, 1 ok ... 4 danger
    };
    // The static levels at 1000 to 4000 are ok, warning, danger, ok: after 3500 only ok is left,
    // after 2500 danger still counts. The spectrum levels at 1000 to 3000 are ok, danger, alert:
    // alert is the newest, and after 2500 it is the only one left.
    const Case cases[] = {
        {false, 1, 0.0, 4},    // worst of all
        {false, 2, 0.0, 1},    // newest
        {false, 1, 3500.0, 1}, // worst after the confirmation
        {false, 1, 2500.0, 4},
        {false, 3, 5000.0, 1}, // all confirmed: newest, whatever the mode
        {true, 1, 0.0, 4},
        {true, 2, 0.0, 3},
        {true, 1, 2500.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spectrum " << c.spectrumCell << " mode " << c.mode << " confirmed "
                                        << c.confirmed);
        CDataCell* cell = c.spectrumCell ? static_cast<CDataCell*>(spectrum) : level;
        GetUserSettings().AlarmEvalType = c.mode;
        cell->Params->ConfirmDtTm = c.confirmed;
        EXPECT_TRUE(cell->RecalcSeverity(nullptr, 0.0, 100.0));
        // Severities runs from ok to danger, so rank 4 is index 3.
        EXPECT_EQ(cell->SeverityId, db->Severities[size_t(c.rank - 1)].ID);
    }
    // In mode 3 a cell that was never confirmed gets no level, although its values still include
    // danger.
    GetUserSettings().AlarmEvalType = 3;
    level->Params->ConfirmDtTm = 0.0;
    EXPECT_TRUE(level->RecalcSeverity(nullptr, 0.0, 100.0));
    EXPECT_EQ(level->SeverityId, -1);
}

TEST_F(CellAlarms, RecomputeOverABranchSplitsTheRangeAndReevaluatesEveryCell)
{
    ASSERT_TRUE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));
    // Two more cells bring the root to four, so each cell's share of 0 to 100 is 25.
    ASSERT_NE(NewCell(DCK_Time), nullptr);
    ASSERT_NE(NewCell(DCK_Manual), nullptr);
    // The second record holds danger from the evaluation above. Finding ok after the recompute
    // shows that stored levels are reset first and not passed over.
    SetSpectrumPacks(false);

    ProgressSpy progress;
    RecomputeAlarms(root, &progress, 0.0, 100.0);
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{ok, ok, alert}));
    EXPECT_EQ(spectrum->SeverityId, alert);
    EXPECT_EQ(level->SeverityId, danger);
    // Each cell's share ends at its quarter.
    auto at = progress.reported.begin();
    // Each search goes on from the last hit, so the ends must appear in rising order. The exact
    // comparison works because these four numbers have no rounding as doubles.
    for (double end : {25.0, 50.0, 75.0, 100.0}) {
        at = std::find(at, progress.reported.end(), end);
        ASSERT_NE(at, progress.reported.end()) << end;
    }
    EXPECT_DOUBLE_EQ(progress.reported.back(), 100.0);
}

TEST_F(CellAlarms, WithoutAnEvaluatorNothingIsEvaluated)
{
    SetCellAlarmEvaluator(nullptr);
    // An evaluation would replace this by danger, so finding warning afterwards shows that the
    // cell was left alone.
    level->SeverityId = warning;
    EXPECT_FALSE(level->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(level->SeverityId, warning);
    EXPECT_EQ(StoredAlarmIds(level), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));
    EXPECT_EQ(StoredRecordLevels(spectrum), (std::vector<int>{0, 0, 0}));
    LimitThresholds thresholds;
    EXPECT_FALSE(GetAlarmThresholds(level, thresholds));
}

TEST_F(CellAlarms, AFailedWriteMakesTheEvaluationFail)
{
    RefuseUpdates("Tbl_Cell_Dyns");
    int alarmId = -1;
    QString bandGuid;
    // Starts as the opposite of the expected result. This flag is what separates a refused write
    // from a cell without bands, since the function returns false for both.
    bool failed = false;
    EXPECT_FALSE(EvaluateDynamicCellAlarms(spectrum, alarmId, bandGuid, nullptr, 0.0, 100.0, &failed));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(spectrum->EvaluateAlarms(nullptr, 0.0, 100.0));

    // The static cell's state is kept in Tbl_Cell, so that table is blocked for the second half.
    RefuseUpdates("Tbl_Cell");
    EXPECT_FALSE(level->EvaluateAlarms(nullptr, 0.0, 100.0));
}

TEST_F(CellAlarms, OnlineSpectraAreEvaluatedOverTheBandsWithPacks)
{
    // Bands and packs are set as whole lists, so the present bands and a copy of the packs are
    // fetched first and then extended by b3.
    BandList own;
    spectrum->GetBands(own, true);
    own.push_back(MakeBand(QStringLiteral("b3"), 0.0, 200.0, 1));
    spectrum->SetBands(own);
    std::unique_ptr<LimPackVect> packs = CloneLimPackVect(spectrum);
    packs->limVect.Add(MakePack(QStringLiteral("b3"), Unit(spectrum), {}, {danger}, 1, 1).release());
    SetLimPackVect(spectrum, *packs);

    // The two lists run in parallel: packLists[i] holds the packs for bands[i]. Of the two packs
    // on b1 the ignored one is dropped, which leaves one.
    BandList bands;
    std::vector<std::vector<LimitsPack*>> packLists;
    ASSERT_TRUE(CollectAlarmBands(spectrum, bands, packLists));
    ASSERT_EQ(bands.size(), 2u); // b3 has only an ignored pack
    EXPECT_EQ(bands[0]->guid, QStringLiteral("b1"));
    EXPECT_EQ(bands[1]->guid, QStringLiteral("b2"));
    ASSERT_EQ(packLists.size(), 2u);
    EXPECT_EQ(packLists[0].size(), 1u);
    EXPECT_EQ(packLists[1].size(), 1u);

    DynRecordHeader header;
    header.DataLength = kLines;
    header.DataStep = kStepHz;
    SeverityRec worst;
    // These lines are rated straight from memory, without a stored record. b1 sees only 0.1 and is
    // ok, b2 sees 5.0 over its limit of 2.0, so danger with rank 4 is the worst.
    const std::vector<ValueItem> lines = Lines(15, 5.0f);
    ASSERT_TRUE(EvaluateBandsAmplitude(spectrum, bands, packLists, header, lines.data(), worst));
    EXPECT_EQ(worst.ID, danger);
    EXPECT_EQ(worst.Severity, 4);
}

} // namespace
