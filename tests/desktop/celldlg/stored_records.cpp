/*
 * Checks the list of stored records, the rules of its value editor and the launch of the replay
 * program, working on their logic without opening a window. StoredRecordsTest gives each test a
 * new database file with a root and one measuring point; Cell hangs cells under that point, and
 * Store fills them with values equal to their second, so a value tells which record it is. The
 * tests load a StoredRecordRows, change its rows in memory, write them with ApplyChanges and read
 * the database back through Stored. ReplayTest adds the reset of the starter function, which
 * outlasts a single test.
 */
#include "support/DbTestSupport.h"

#include "celldlg/EditStaticData.h"
#include "celldlg/StoredRecordRows.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>

namespace {

// Marks a value without a speed: SpeedText shows it as a dash, and the editor writes it when the
// speed check is 0.
constexpr double kNone = std::numeric_limits<double>::max();
// One second in file time ticks of 100 ns.
constexpr int64_t kSecond = 10000000;
// 700 days after the start of 2000, which is 2001-12-01. A single day is 86400 * 10000000 =
// 864000000000 ticks, beyond 32 bits, so the product has to be formed in 64 bits.
const int64_t kBase = int64_t(kFileTimeEpoch2000) + 700LL * 86400 * kSecond;

// Counts the commits of the file's transactions.
class CountingDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    bool CommitTransaction() override
    {
        // Counted before the base class runs, so a commit that fails counts too.
        ++commits;
        return DB_SQLite::CommitTransaction();
    }
    // Has to be set to 0 just before the call to be measured, or commits made while filling the
    // database would be counted with it.
    int commits = 0;
};

class StoredRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("records.wqd"));
        db = std::make_unique<CountingDb>(QStringLiteral("records"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
        point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        point->Name = QStringLiteral("P");
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
    }
    void TearDown() override
    {
        // The tree is freed while the database is still open, and both steps come before the
        // fixture's members are destroyed.
        db->FreeTree();
        db->Close();
    }
    CDataCell* Cell(int kind, const QString& name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), point);
        cell->Name = name;
        point->AddChild(cell);
        // EXPECT, because an ASSERT can't be used in a function that returns a value; the cell is
        // returned even if saving failed.
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // Values at kBase + seconds, value = seconds, speed 10 Hz.
    void Store(CDataCell* cell, std::vector<int> seconds)
    {
        std::vector<StatValue> values;
        for (int s : seconds) {
            StatValue v;
            v.Time = kBase + s * kSecond;
            v.Value = s;
            v.SpeedHz = 10;
            values.push_back(v);
        }
        int count = int(values.size());
        // A failure here leaves Store but not the test that called it, which runs on to its own
        // checks.
        ASSERT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0, 100));
    }
    std::vector<StatValue> Stored(CDataCell* cell)
    {
        // The reader allocates the array and the caller frees it with delete[], so the values are
        // copied out first. With a count of 0 the copy is empty.
        StatValue* values = nullptr;
        int count = 0;
        EXPECT_TRUE(db->ReadAllStatValues(cell, values, count, nullptr, 0, 0));
        std::vector<StatValue> out(values, values + count);
        delete[] values;
        return out;
    }

    // Members are destroyed in reverse order, so the database goes before the sink it reports to
    // and before the folder that holds its file. Keep db below both.
    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<CountingDb> db;
    CBranch* point = nullptr;
};

// Rows of several cells are merged by time, while each row keeps its cell and its index within
// that cell, which is what edits are written back by.
TEST_F(StoredRecordsTest, RowsOfSeveralCellsInTimeOrderWithTheirColumns)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    CDataCell* b = Cell(DCK_Wideband, QStringLiteral("B"));
    CDataCell* spectrum = Cell(DCK_Spec, QStringLiteral("S"));
    Store(a, {1, 3});
    Store(b, {1, 2});
    StoredRecordRows rows({a, b});
    rows.Load();
    ASSERT_EQ(rows.Count(), 4);
    // A has seconds 1 and 3, B has 1 and 2. At second 1 both have a value, and the cell given
    // first comes first; then follow B's second 2 (index 1) and A's second 3 (index 1).
    const std::pair<CDataCell*, int> order[] = {{a, 0}, {b, 0}, {b, 1}, {a, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.Rows()[size_t(i)].cell, order[i].first) << i;
        EXPECT_EQ(rows.Rows()[size_t(i)].index, order[i].second) << i;
    }
    using R = StoredRecordRows;
    // The cell column appears because there is more than one cell. Below, the value column goes
    // once a spectrum is among the cells, and the cell column goes when a single cell is listed.
    EXPECT_EQ(rows.Columns(), (std::vector<int>{R::ColNumber, R::ColTime, R::ColCell, R::ColValue, R::ColSpeed, R::ColInstrument}));
    EXPECT_EQ(rows.Text(1, R::ColCell), QStringLiteral("B"));
    // Row numbers shown to the user start at 1, so row 3 reads 4.
    EXPECT_EQ(rows.Text(3, R::ColNumber), QStringLiteral("4"));
    EXPECT_TRUE(rows.Text(3, R::ColValue).startsWith(QStringLiteral("3 [")));

    StoredRecordRows mixed({a, spectrum});
    EXPECT_EQ(mixed.Columns(), (std::vector<int>{R::ColNumber, R::ColTime, R::ColCell, R::ColSpeed, R::ColInstrument}));
    StoredRecordRows one({a});
    EXPECT_EQ(one.Columns(), (std::vector<int>{R::ColNumber, R::ColTime, R::ColValue, R::ColSpeed, R::ColInstrument}));
}

// Each column takes the wider of content and heading, except that a last heading too wide for its
// column is made up for by all columns. In the third case the last heading needs 80 and its
// content 50; the missing 30 is split into 10 for each of the three columns, giving 40, 130 and
// 60.
TEST(StoredRecordColumns, WiderOfContentAndHeadingWithTheLastHeadingShared)
{
    struct Case
    {
        std::vector<int> content, heading, widths;
    } cases[] = {
        {{30, 120, 50}, {10, 80, 40}, {30, 120, 50}},
        {{30, 120, 50}, {40, 80, 40}, {40, 120, 50}},
        {{30, 120, 50}, {10, 80, 80}, {40, 130, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredRecordRows::ColumnWidths(c.content, c.heading), c.widths);
}

TEST_F(StoredRecordsTest, ValueTextsOfPlainPhaseAndNoSpeed)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    UnitDesc unit;
    a->GetUnit(unit);
    UnitDesc shown;
    GetCellDisplayUnit(a, shown);
    const QString symbol = GetUnitText(shown);
    double f = 1, o = 0;
    ASSERT_TRUE(GetUnitConversion(unit, shown, f, o));
    StatValue phasor;
    // Dividing by the factor makes the parts 3 and 4 in the display unit, whatever unit is set.
    // The text then shows the magnitude sqrt(9 + 16) = 5 and the angle atan2(4, 3) = 53.1 degrees.
    phasor.Value = 3 / f;
    phasor.Value2 = 4 / f;
    phasor.Flags = StatValue::kFlagPhasor;
    EXPECT_EQ(StoredRecordRows::ValueText(a, phasor), QStringLiteral("5/53.1° [") + symbol + QLatin1Char(']'));
    StatValue plain;
    plain.Value = 2 / f;
    EXPECT_EQ(StoredRecordRows::ValueText(a, plain), QStringLiteral("2 [") + symbol + QLatin1Char(']'));
    plain.SpeedHz = kNone;
    EXPECT_EQ(StoredRecordRows::SpeedText(plain), QStringLiteral("-"));
}

// After a delete the selection stays at the deleted position, or moves to the last row left if
// that position is gone. Five rows lose row 1 and row 1 is selected; four lose rows 1 to 3 and row
// 0 is all that is left; the last one goes and -1 means no selection.
TEST_F(StoredRecordsTest, DeleteSelectsTheRowAtTheLastPositionAndButtonsFollow)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    Store(a, {1, 2, 3, 4, 5});
    StoredRecordRows rows({a});
    rows.Load();
    struct Case
    {
        std::vector<int> selected;
        int select;
        int left;
    } cases[] = {{{1}, 1, 4}, {{1, 2, 3}, 0, 1}, {{0}, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(rows.Delete(c.selected), c.select);
        EXPECT_EQ(rows.Count(), c.left);
    }
    // Deleted rows add up over the calls, 1 + 3 + 1, since nothing has been written to the
    // database yet.
    EXPECT_EQ(rows.Deleted().size(), 5u);
    const StoredRecordRows::Buttons none = rows.ButtonStates({});
    EXPECT_FALSE(none.remove);
    EXPECT_FALSE(none.edit);
    EXPECT_FALSE(none.analyze);
    EXPECT_TRUE(none.add);
}

TEST_F(StoredRecordsTest, SeveralRowsChangeOnlyTheirSpeedAndThirdStateKeepsIt)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    Store(a, {1, 2, 3});
    StoredRecordRows rows({a});
    rows.Load();
    StatValue edited = rows.Rows()[0].value;
    // The last argument says that several rows are edited. The speed check then starts in its
    // third state, 2, which means leave the speeds alone, and value and time can't be edited.
    EditStaticDataState shown = EditStaticDataRules::Init(a, edited, true);
    EXPECT_EQ(shown.speedCheck, 2);
    EXPECT_FALSE(shown.showValue);
    EXPECT_FALSE(shown.pickersEnabled);
    QString message;
    // The user sets the check to 1 and types 1200 RPM, which is 1200 / 60 = 20 Hz. The time is
    // moved by 99 s on purpose, to show below that it doesn't reach the rows.
    ASSERT_TRUE(EditStaticDataRules::Apply(a, shown, QString(), 1, QStringLiteral("1200"), edited.Time + 99 * kSecond,
                                           edited, message));
    rows.ApplyEdit({0, 1, 2}, edited, 1, false);
    for (const StoredRecordRow& r : rows.Rows()) {
        EXPECT_NEAR(r.value.SpeedHz, 20.0, 1e-9) << "1200 RPM";
        EXPECT_EQ(r.value.Value, double(r.index + 1)) << "values stay";
        EXPECT_EQ(r.value.Time, kBase + (r.index + 1) * kSecond) << "times stay";
        EXPECT_TRUE(r.modified);
    }
    // With the check back at 2 the new speed of 99 must be ignored, so the 20 Hz from the first
    // edit stays.
    edited.SpeedHz = 99;
    rows.ApplyEdit({0, 1, 2}, edited, 2, false);
    EXPECT_NEAR(rows.Rows()[0].value.SpeedHz, 20.0, 1e-9);
}

// The editor shows rounded texts, so it must compare them with what it showed at first and parse
// just those that were changed; otherwise opening and confirming would alter the stored numbers.
TEST_F(StoredRecordsTest, EditorKeepsPhaseAndUntouchedTexts)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    StatValue v;
    v.Value = 0.3;
    v.Value2 = 0.4;
    v.Flags = StatValue::kFlagPhasor;
    // More digits than a display text is likely to carry, so a speed parsed back from its text
    // would show up as a difference.
    v.SpeedHz = 12.3456789012345;
    const EditStaticDataState shown = EditStaticDataRules::Init(a, v, false);
    QString message;
    StatValue same = v;
    ASSERT_TRUE(EditStaticDataRules::Apply(a, shown, shown.valueText, 1, shown.speedText, v.Time, same, message));
    EXPECT_EQ(same.Value, v.Value) << "an untouched text writes nothing";
    EXPECT_EQ(same.SpeedHz, v.SpeedHz);

    UnitDesc unit, display;
    a->GetUnit(unit);
    GetCellDisplayUnit(a, display);
    double f = 1, o = 0;
    GetUnitConversion(unit, display, f, o);
    StatValue changed = v;
    // The typed number is a magnitude of 1.0 in the cell's own unit, converted to the display
    // unit. The phasor 0.3/0.4 has magnitude 0.5, so both parts double to 0.6 and 0.8 and the
    // angle stays.
    ASSERT_TRUE(EditStaticDataRules::Apply(a, shown, FormatNumber(1.0 * f + o, 10), 1, shown.speedText, v.Time,
                                           changed, message));
    EXPECT_NEAR(std::hypot(changed.Value, changed.Value2), 1.0, 1e-9);
    EXPECT_NEAR(std::atan2(changed.Value2, changed.Value), std::atan2(0.4, 0.3), 1e-12);
    EXPECT_FALSE(EditStaticDataRules::Apply(a, shown, QStringLiteral("abc"), 1, shown.speedText, v.Time, changed, message));
    EXPECT_FALSE(message.isEmpty());
    // Check 0 removes the speed, even though its text is still filled in.
    ASSERT_TRUE(EditStaticDataRules::Apply(a, shown, shown.valueText, 0, shown.speedText, v.Time, changed, message));
    EXPECT_EQ(changed.SpeedHz, kNone);
}

// Follows an insert, a delete and an edit through a single ApplyChanges. A new row has index -1,
// as it has no place among the stored values yet.
TEST_F(StoredRecordsTest, NewValueWithoutSelectionAndApplyMerge)
{
    CDataCell* a = Cell(DCK_Wideband, QStringLiteral("A"));
    Store(a, {1, 2, 3, 4});
    StoredRecordRows rows({a});
    rows.Load();
    const StoredRecordRow fresh = rows.NewTemplate({}, kBase + 10 * kSecond);
    EXPECT_EQ(fresh.index, -1);
    EXPECT_EQ(fresh.value.Value, 0);
    EXPECT_EQ(fresh.value.SpeedHz, 0);
    EXPECT_EQ(fresh.value.Time, kBase + 10 * kSecond);
    StoredRecordRow added = fresh;
    added.value.Value = 42;
    // The new row at second 10 sorts behind the four loaded ones, so its position is 4.
    EXPECT_EQ(rows.AddNew(added), 4);

    rows.Delete({1});
    StatValue edited = rows.Rows()[2].value; // the value of second 4
    edited.Value = 40;
    rows.ApplyEdit({2}, edited, 1, false);
    bool changed = false;
    ASSERT_TRUE(rows.ApplyChanges(0, 100, nullptr, changed));
    EXPECT_TRUE(changed);
    const std::vector<StatValue> stored = Stored(a);
    ASSERT_EQ(stored.size(), 4u);
    // Second 2 was deleted, second 4 changed to 40 and the new value 42 added at the end; second 1
    // and second 3 are untouched.
    const double expected[] = {1, 3, 40, 42};
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].Value, expected[i]) << i;

    // Nothing pending: nothing written, no change reported.
    StoredRecordRows again({a});
    again.Load();
    // changed is still true from the first call, so the check below also shows that ApplyChanges
    // sets it to false itself.
    ASSERT_TRUE(again.ApplyChanges(0, 100, nullptr, changed));
    EXPECT_FALSE(changed);
}

TEST_F(StoredRecordsTest, ApplyCommitsEveryTenCells)
{
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 25; ++i) {
        cells.push_back(Cell(DCK_Wideband, QStringLiteral("C%1").arg(i)));
        Store(cells.back(), {1, 2});
    }
    StoredRecordRows rows(cells);
    rows.Load();
    // The positions are collected before anything is deleted, because a delete shifts the rows
    // behind it.
    std::vector<int> firsts;
    for (int i = 0; i < rows.Count(); ++i) {
        if (rows.Rows()[size_t(i)].index == 0)
            firsts.push_back(i);
    }
    rows.Delete(firsts);
    db->commits = 0;
    bool changed = false;
    ASSERT_TRUE(rows.ApplyChanges(0, 100, nullptr, changed));
    // 25 cells give commits after cell 10, after cell 20 and for the remaining 5.
    EXPECT_EQ(db->commits, 3) << "after 10 and 20 cells and at the end";
    for (CDataCell* cell : cells) {
        const std::vector<StatValue> stored = Stored(cell);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].Value, 2);
    }
}

class ReplayTest : public StoredRecordsTest
{
protected:
    void TearDown() override
    {
        // The starter may be a lambda that holds references to a test's local variables, so it
        // must not outlive the test. An empty one also brings back the real start, which the stub
        // test relies on.
        ReplayLaunch::SetStarter({});
        StoredRecordsTest::TearDown();
    }
};

// A cell name is free text, but its folder name has to stay a single path component. Slash,
// backslash and colon become underscores, and a name of just two dots becomes one; dots inside a
// longer name can stay, as they no longer form a component of their own.
TEST_F(ReplayTest, FolderNamesAreOnePlainComponent)
{
    // 1234567 ms are 20 minutes and 34.567 seconds; one millisecond is 10000 ticks.
    const int64_t t = int64_t(kFileTimeEpoch2000) + 1234567LL * 10000; // 2000-01-01 00:20:34.567
    struct Case
    {
        QString cell, folder;
    } cases[] = {
        {QStringLiteral("Rec"), QStringLiteral("Rec__2000_01_01__00_20_34_567")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("a_b_c_d__2000_01_01__00_20_34_567")},
        {QStringLiteral(".."), QStringLiteral("___2000_01_01__00_20_34_567")},
        {QStringLiteral("../../etc"), QStringLiteral(".._.._etc__2000_01_01__00_20_34_567")},
    };
    QTemporaryDir replay;
    for (const Case& c : cases) {
        const QString name = ReplayLaunch::FolderName(c.cell, t);
        EXPECT_EQ(name, c.folder);
        QString folder;
        ASSERT_TRUE(ReplayLaunch::PrepareFolder(replay.path(), name, folder));
        // Compared as canonical paths, which resolve links and dots, so a folder that ended up
        // elsewhere would be noticed.
        EXPECT_EQ(QFileInfo(folder).dir().canonicalPath(), QDir(replay.filePath(QStringLiteral("data/ZR8recorder"))).canonicalPath());
    }
}

TEST_F(ReplayTest, OldFolderIsEmptiedWithoutFollowingLinks)
{
    QTemporaryDir replay;
    QTemporaryDir outside;
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("x");
    keep.close();
    const QString name = QStringLiteral("Rec__2001_01_01__00_00_00_000");
    const QString old = replay.filePath(QStringLiteral("data/ZR8recorder/") + name);
    ASSERT_TRUE(QDir().mkpath(old));
    // One link lies inside the old folder, the other stands in the place of a folder. Emptying
    // must remove the links themselves, or keep.txt behind them would be deleted.
    ASSERT_TRUE(QFile::link(outside.path(), old + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside.path(), replay.filePath(QStringLiteral("data/ZR8recorder/Linked"))));
    QString folder;
    ASSERT_TRUE(ReplayLaunch::PrepareFolder(replay.path(), name, folder));
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(QFile::exists(keep.fileName())) << "the link's target stays";
    // A folder name that is a link is replaced by a real folder under the base.
    ASSERT_TRUE(ReplayLaunch::PrepareFolder(replay.path(), QStringLiteral("Linked"), folder));
    EXPECT_FALSE(QFileInfo(replay.filePath(QStringLiteral("data/ZR8recorder/Linked"))).isSymLink());
    EXPECT_TRUE(QFile::exists(keep.fileName()));
    // PrepareFolder checks the name itself and doesn't count on it coming from FolderName.
    EXPECT_FALSE(ReplayLaunch::PrepareFolder(replay.path(), QStringLiteral(".."), folder));
}

TEST_F(ReplayTest, StartsTheProgramWithTheFolderNameOnly)
{
    CDataCell* rec = Cell(DCK_Record, QStringLiteral("Run/1"));
    QTemporaryDir parts;
    // Each part file holds its own name, so none is empty.
    for (const char* name : {"data", "header", "preview", "tail"}) {
        QFile part(parts.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(name);
    }
    RecordRow row;
    row.Time = FileTimeToTimestamp(TicksToFileTime(uint64_t(kBase)));
    if (!db->SaveRecord(rec, row, parts.path()))
        FAIL() << "the record could not be stored";
    StoredRecordRows rows({rec});
    rows.Load();
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_TRUE(rows.ButtonStates({0}).analyzeShown);
    QString program;
    QStringList arguments;
    // Takes the place of the process start: it notes what would be run and reports success. It
    // writes to locals of this test, which TearDown's reset allows for.
    ReplayLaunch::SetStarter([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    QTemporaryDir replay;
    EXPECT_FALSE(ReplayLaunch::Run(rows.Rows()[0], QString())) << "no folder setting: nothing starts";
    EXPECT_TRUE(program.isEmpty());
    ASSERT_TRUE(ReplayLaunch::Run(rows.Rows()[0], replay.path()));
    const QString name = ReplayLaunch::FolderName(QStringLiteral("Run/1"), kBase);
    EXPECT_EQ(program, replay.filePath(QStringLiteral("bin/K6210_Simulo.exe")));
    // The program gets the bare folder name, not a path, with the slash of the cell name already
    // replaced. The folder must have been filled with the record by then.
    EXPECT_EQ(arguments, QStringList{QStringLiteral("-record:") + name});
    EXPECT_FALSE(QDir(replay.filePath(QStringLiteral("data/ZR8recorder/") + name)).isEmpty());
}

// The real start: a stub program in place of the replay program writes its
// arguments into a pipe, which the test reads as soon as they arrive.
TEST_F(ReplayTest, TheStubProgramReceivesOneArgument)
{
    // The blank in the name is the point of this test: if the command line were split at blanks,
    // the stub would count two arguments.
    CDataCell* rec = Cell(DCK_Record, QStringLiteral("Run ../x"));
    QTemporaryDir parts;
    for (const char* name : {"data", "header", "preview", "tail"}) {
        QFile part(parts.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(name);
    }
    RecordRow row;
    row.Time = FileTimeToTimestamp(TicksToFileTime(uint64_t(kBase)));
    ASSERT_TRUE(db->SaveRecord(rec, row, parts.path()));
    StoredRecordRows rows({rec});
    rows.Load();
    ASSERT_EQ(rows.Count(), 1);

    QTemporaryDir replay;
    const QString fifo = replay.filePath(QStringLiteral("argv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(replay.filePath(QStringLiteral("bin"))));
    const QString stub = ReplayLaunch::ProgramPath(replay.path());
    {
        QFile script(stub);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The stub prints the argument count and then each argument, each followed by a bar. The
        // file is closed at the end of this block, so the script is complete before it is run.
        script.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(fifo) + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Opened for reading before the stub starts. Without O_NONBLOCK this call would wait for a
    // writer that doesn't exist yet; with the reader in place, the shell's own open of the pipe
    // doesn't block.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ReplayLaunch::Run(rows.Rows()[0], replay.path()));
    // Waits up to 20 seconds, so a program that never starts fails the test instead of hanging it.
    pollfd wait{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 20000), 1) << "the stub did not write";
    char buffer[512] = {};
    const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    ASSERT_GT(n, 0);
    const QString name = ReplayLaunch::FolderName(QStringLiteral("Run ../x"), kBase);
    EXPECT_EQ(QString::fromUtf8(buffer, int(n)), QStringLiteral("1|-record:") + name + QLatin1Char('|'));
    EXPECT_EQ(name.left(8), QStringLiteral("Run .._x"));
}

} // namespace
