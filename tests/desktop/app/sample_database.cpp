#include "AppTestFolders.h"
#include "support/FullDisc.h"

#include "app/SampleDatabase.h"
#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "model/BearingLibrary.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "common/TimeValue.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/DynRecordHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace {

int Mode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Frees the database registry at the end of a test's scope.
struct RegistryScope
{
    ~RegistryScope() { FreeDbRegistry(); }
};

// The registry loaded from db.ini as the program's start loads it, holding
// one database (the restored sample).
testing::AssertionResult LoadRegistryOfOne()
{
    InitDbRegistry();
    GetDbBackendList();
    if (const int loaded = LoadDbRegistry(); loaded != 1)
        return testing::AssertionFailure() << "LoadDbRegistry() gave " << loaded;
    return testing::AssertionSuccess();
}

// The sample's database from the registry, opened.
testing::AssertionResult OpenSample(I_Db*& db)
{
    db = FindRegisteredDb(QStringLiteral("PVX_2014"));
    if (!db)
        return testing::AssertionFailure() << "PVX_2014 is not registered";
    int code = 1;
    if (!db->Open(code, false, nullptr))
        return testing::AssertionFailure() << "Open failed with code " << code;
    return testing::AssertionSuccess();
}

QString QueryText(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("<none>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

TEST(SampleDatabase, RestoredOnlyWhereMissing)
{
    struct Case
    {
        const char* name;
        bool sampleThere, backupShipped, iniThere;
        bool result;
        bool sampleAfter, iniFromBackup;
    };
    const Case cases[] = {
        {"first start: both restored", false, true, false, true, true, true},
        {"sample present: kept, list restored", true, true, false, true, true, true},
        {"sample present, list present: nothing copied", true, true, true, true, true, false},
        {"nothing shipped: nothing happens", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TestFolders folders;
        ASSERT_TRUE(folders.Make(c.backupShipped));
        const QString sample = GetDbFolder() + "/PVX_2014.wqd";
        if (c.sampleThere) {
            ASSERT_TRUE(EnsureOwnerFolder(GetDbFolder()));
            QFile f(sample);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        if (c.iniThere) {
            QFile f(GetDbIniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        std::uint64_t size = 99;
        EXPECT_EQ(RestoreSampleDatabase(size), c.result);
        EXPECT_EQ(QFileInfo::exists(sample), c.sampleAfter);
        if (c.sampleThere) {
            EXPECT_EQ(size, 4u);
        } else if (c.sampleAfter) {
            EXPECT_EQ(size, std::uint64_t(QFileInfo(folders.program + "/data/demoDbBckp.wqd").size()));
            // The user's copy and the folders made for it are the user's alone.
            EXPECT_EQ(Mode(sample), 0600);
            EXPECT_EQ(Mode(GetDbFolder()), 0700);
            EXPECT_EQ(Mode(GetDataFolder()), 0700);
        } else {
            EXPECT_EQ(size, 0u);
        }
        const bool iniIsBackup = QFileInfo(GetDbIniPath()).size() == QFileInfo(folders.program + "/data/dbIniBckp.ini").size();
        EXPECT_EQ(iniIsBackup && QFileInfo::exists(GetDbIniPath()), c.iniFromBackup);
        EXPECT_FALSE(QFileInfo::exists(sample + ".part"));
    }
}

// A copy that fails (a full disc here: root, who runs the tests, is stopped
// by no permission bits) leaves nothing behind, and says why, naming the file.
TEST(SampleDatabase, ACopyThatFailsSaysWhyAndLeavesNothing)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    ASSERT_TRUE(EnsureOwnerFolder(GetDataFolder()));
    testsupport::FullDisc full;
    ASSERT_TRUE(full.Make(GetDbFolder()));
    const QString sample = GetDbFolder() + "/PVX_2014.wqd";
    std::uint64_t size = 99;
    QString error;
    EXPECT_FALSE(RestoreSampleDatabase(size, &error));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(error, QStringLiteral("Cannot copy %1 to %2: No space left on device")
                         .arg(folders.program + "/data/demoDbBckp.wqd", sample));
    EXPECT_EQ(QDir(GetDbFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

// What the build writes beside the program is the program's, readable by every
// account that runs it, as an installed program's files are: the language file,
// the sample database, its list and the bearing library.
TEST(SampleDatabase, TheProgramsOwnFilesAreReadableByEveryAccount)
{
    const QString built = apptest::BuiltProgramFolder();
    const QStringList files = {built + "/lng/eng.lng", built + "/data/demoDbBckp.wqd",
                               built + "/data/dbIniBckp.ini", built + "/data/UserBearings.lbr"};
    for (const QString& folder : {built + "/lng", built + "/data"})
        EXPECT_EQ(Mode(folder), 0755) << folder.toStdString();
    for (const QString& file : files)
        EXPECT_EQ(Mode(file), 0644) << file.toStdString();
}

// A new data folder gets the shipped bearing library; a user's own library
// stays as it is.
TEST(SampleDatabase, BearingLibraryRestoredOnlyWhereMissing)
{
    for (bool userHasOne : {false, true}) {
        SCOPED_TRACE(userHasOne ? "user's own library" : "no library yet");
        apptest::TestFolders folders;
        ASSERT_TRUE(folders.Make());
        ASSERT_TRUE(EnsureOwnerFolder(GetDataFolder()));
        if (userHasOne) {
            BearingRec own;
            own.Name = QStringLiteral("Mine");
            std::vector<BearingLibraryRecord> records;
            BearingsToRecords(records, {own});
            ASSERT_EQ(SaveBearingLibrary(records, GetBearingLibraryPath()), BLC_Ok);
        }
        EXPECT_TRUE(RestoreBearingLibraryFromBackup());
        std::vector<BearingLibraryRecord> records;
        ASSERT_EQ(LoadBearingLibrary(records, GetBearingLibraryPath()), BLC_Ok);
        std::vector<BearingRec> bearings;
        RecordsToBearings(bearings, records);
        if (userHasOne) {
            ASSERT_EQ(bearings.size(), 1u);
            EXPECT_EQ(bearings[0].Name, QStringLiteral("Mine"));
            continue;
        }
        EXPECT_EQ(Mode(GetBearingLibraryPath()), 0600);
        EXPECT_GE(bearings.size(), 6u);
        auto it = std::find_if(bearings.begin(), bearings.end(),
                               [](const BearingRec& b) { return b.Name == QStringLiteral("6205"); });
        ASSERT_NE(it, bearings.end());
        // 9 balls of 7.94 mm on a 39.04 mm pitch circle.
        EXPECT_NEAR(it->BPFO, 3.58478, 1e-4);
        EXPECT_NEAR(it->BPFI, 5.41522, 1e-4);
        for (const BearingRec& b : bearings)
            EXPECT_GT(b.NB * b.BD * b.PD, 0.0) << b.Name.toStdString() << " carries its geometry";
    }
}

TEST(SampleDatabase, GeneratedSampleIsSoundAndOpensThroughTheRegistry)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    const QString shipped = folders.program + "/data/demoDbBckp.wqd";
    EXPECT_EQ(QueryText(shipped, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // A few MB, with a year of values and the stored records.
    const qint64 bytes = QFileInfo(shipped).size();
    EXPECT_GT(bytes, 1 << 20);
    EXPECT_LT(bytes, 16 << 20);
    EXPECT_EQ(QueryText(shipped, "SELECT count(*) FROM Tbl_Sensors"), QStringLiteral("3"));
    EXPECT_GE(QueryText(shipped, "SELECT count(*) FROM Tbl_Cell_Dyns").toInt(), 60);
    EXPECT_EQ(QueryText(shipped, "SELECT count(*) FROM Tbl_TreeNotes"), QStringLiteral("3"));

    std::uint64_t size = 0;
    ASSERT_TRUE(RestoreSampleDatabase(size));
    RegistryScope registry;
    ASSERT_TRUE(LoadRegistryOfOne());
    EXPECT_EQ(GetDefaultDbName(), QStringLiteral("PVX_2014"));
    I_Db* db = nullptr;
    ASSERT_TRUE(OpenSample(db));
    ASSERT_TRUE(db->TreeRoot);
    CBranch* root = db->TreeRoot.Get();
    std::vector<QString> plants;
    for (I_DB_TreeItem* child : root->GetChildren())
        plants.push_back(child->GetName());
    EXPECT_EQ(plants, (std::vector<QString>{"North Plant", "South Plant"}));
    // The pump motor's bearing defect drives its velocity trend into danger
    // (the highest of the four levels), the healthy outboard stays ok.
    auto find = [&](const QStringList& path) -> I_DB_TreeItem* {
        I_DB_TreeItem* item = root;
        for (const QString& name : path) {
            I_DB_TreeItem* next = nullptr;
            for (I_DB_TreeItem* child : item->GetChildren()) {
                if (child->GetName() == name)
                    next = child;
            }
            if (!next)
                return nullptr;
            item = next;
        }
        return item;
    };
    I_DB_TreeItem* worn = find({"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"});
    I_DB_TreeItem* healthy = find({"South Plant", "Compressor C-301", "Outboard", "Velocity RMS"});
    ASSERT_NE(worn, nullptr);
    ASSERT_NE(healthy, nullptr);
    // Every measuring point carries its bearing, from the database's catalogue.
    EXPECT_GE(QueryText(shipped, "SELECT count(*) FROM Tbl_Bearings").toInt(), 6);
    EXPECT_EQ(QueryText(shipped, "SELECT count(DISTINCT TreeId) FROM Tbl_Tree_Bearings"), QStringLiteral("7"));
    auto* motorDe = dynamic_cast<CBranch*>(find({"North Plant", "Pump P-101", "Motor DE"}));
    ASSERT_NE(motorDe, nullptr);
    std::vector<BearingRec> bearings;
    ASSERT_TRUE(motorDe->GetInheritedBearings(bearings));
    ASSERT_EQ(bearings.size(), 1u);
    EXPECT_EQ(bearings[0].Name, QStringLiteral("6205"));
    int wornLevel = 0;
    int healthyLevel = 0;
    ASSERT_TRUE(db->GetSeverityLevel(worn->GetSeverityId(), wornLevel));
    ASSERT_TRUE(db->GetSeverityLevel(healthy->GetSeverityId(), healthyLevel));
    EXPECT_EQ(wornLevel, 4);
    EXPECT_EQ(healthyLevel, 1);
    StatValue* values = nullptr;
    int count = 0;
    ASSERT_TRUE(db->ReadAllStatValues(static_cast<CDataCell*>(worn), values, count, nullptr, 0.0, 100.0));
    EXPECT_EQ(count, 365);
    // The trend's first month stays below the first limit, its last month
    // reaches above the last.
    ASSERT_EQ(count, 365);
    double firstMonth = 0.0;
    double lastMonth = 0.0;
    for (int i = 0; i < 30; ++i) {
        firstMonth = std::max(firstMonth, values[i].Value);
        lastMonth = std::max(lastMonth, values[364 - i].Value);
    }
    EXPECT_LT(firstMonth, 2.8);
    EXPECT_GT(lastMonth, 7.1);
    delete[] values;
}

// The sample tells one story: each velocity spectrum's total (the root of its
// summed squares over the Hanning window's noise bandwidth of 1.5 lines) is
// its point's overall velocity of that day, so the defect that drives Motor
// DE's overall into danger is the same energy its spectra show.
TEST(SampleDatabase, EachVelocitySpectrumCarriesItsPointsOverallVelocity)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    std::uint64_t size = 0;
    ASSERT_TRUE(RestoreSampleDatabase(size));
    RegistryScope registry;
    ASSERT_TRUE(LoadRegistryOfOne());
    I_Db* db = nullptr;
    ASSERT_TRUE(OpenSample(db));
    std::vector<CDataCell*> cells;
    db->TreeRoot->CollectCells(cells);
    int compared = 0;
    double motorDeHighest = 0.0;
    for (CDataCell* spectrum : cells) {
        if (spectrum->Name != QStringLiteral("Velocity spectrum"))
            continue;
        CDataCell* overall = nullptr;
        for (CDataCell* c : cells)
            if (c->Name == QStringLiteral("Velocity RMS") && c->GetParent() == spectrum->GetParent())
                overall = c;
        if (!overall)
            continue;
        const QString point = spectrum->GetParent()->GetName();
        SCOPED_TRACE(point.toStdString());
        StatValue* values = nullptr;
        int count = 0;
        ASSERT_TRUE(db->ReadAllStatValues(overall, values, count, nullptr, 0.0, 100.0));
        std::unique_ptr<StatValue[]> own(values);
        DynRecordEntry* entries = nullptr;
        int records = 0;
        ASSERT_TRUE(db->ListDynRecords(spectrum, entries, records, nullptr, 0.0, 100.0));
        std::unique_ptr<DynRecordEntry[]> listed(entries);
        ASSERT_GT(records, 10);
        for (int r = 0; r < records; ++r) {
            FILETIME time{};
            DynRecordHeader header;
            ValueItem* lines = nullptr;
            ASSERT_TRUE(db->ReadSpectrumRecord(spectrum, entries[r].Id, time, header, lines));
            std::unique_ptr<ValueItem[]> ownLines(lines);
            double sum = 0.0;
            for (int k = 0; k < int(header.DataLength); ++k)
                sum += double(lines[k].Value) * double(lines[k].Value);
            const double total = std::sqrt(sum / 1.5);
            // The overall value of the same day (taken a minute before).
            const double at = FileTimeToTimeValue(time);
            const StatValue* day = std::min_element(values, values + count, [&](const StatValue& a, const StatValue& b) {
                return std::fabs(a.GetTimeValue() - at) < std::fabs(b.GetTimeValue() - at);
            });
            ASSERT_LT(std::fabs(day->GetTimeValue() - at), 3600000.0);
            EXPECT_NEAR(total, day->Value, 0.02 * day->Value) << "record " << r;
            if (point == QStringLiteral("Motor DE"))
                motorDeHighest = std::max(motorDeHighest, total);
            ++compared;
        }
    }
    EXPECT_GE(compared, 4 * 20) << "the spectra of four points";
    EXPECT_GT(motorDeHighest, 7.1) << "Motor DE's spectra reach the overall's danger level";
}

} // namespace
