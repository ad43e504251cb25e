// The import of an old database from real Access (JET4) files through Debian's
// real mdbtools ODBC driver: the same plant gives the same new database as its
// SQLite stand-in, and bad files are refused with their reason, leaving nothing.
#include "support/DbTestSupport.h"
#include "support/Jet4Fixture.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/DbAdminTexts.h"
#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/OpenDbDlgModel.h"
#include "db_admin/PvxDb.h"
#include "model/BearingLibrary.h"
#include "model/dbinterface/I_Db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

using olddbtest::MakeFixture;

// The rows of a SQLite stand-in's table in the columns of the layout.
QString CopyTable(const QString& sqlitePath, const QString& name, const std::vector<jet4::Column>& layout,
                  jet4::Table& table)
{
    // The table is replaced as a whole, so rows of an earlier use cannot mix in. On an error
    // return it holds the name and the layout but no rows.
    table = jet4::Table{name, layout, {}, {}};
    sqlite3* db = nullptr;
    // Read-only mode makes a wrong path an error instead of creating an empty database. SQLite
    // hands out a handle even when opening fails, so the failure branch has to close it as well.
    if (sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + sqlitePath;
    }
    QStringList names;
    for (const jet4::Column& c : layout)
        names << c.name;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(names.join(','), name).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("no table ") + name;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int k = 0; k < int(layout.size()); ++k) {
            // A NULL becomes an invalid QVariant, which keeps it apart from a stored 0 or an empty
            // text.
            if (sqlite3_column_type(stmt, k) == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
            // The type in the layout decides the conversion, not the type SQLite has stored, as
            // SQLite columns are loosely typed.
            switch (layout[std::size_t(k)].type) {
            case jet4::Type::Long: row.emplace_back(sqlite3_column_int(stmt, k)); break;
            case jet4::Type::Double: row.emplace_back(sqlite3_column_double(stmt, k)); break;
            case jet4::Type::Text:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, k))));
                break;
            case jet4::Type::DateTime:
                row.emplace_back(QDateTime::fromString(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, k))),
                    QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            default:
                // The length is passed because binary values may contain zero bytes. QByteArray
                // copies the data, which SQLite keeps valid only until the next step of the
                // statement.
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, k)),
                                            sqlite3_column_bytes(stmt, k)));
                break;
            }
        }
        table.rows.push_back(std::move(row));
    }
    // The statement has to go first: sqlite3_close refuses to close a connection that still has an
    // open statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return QString();
}

// The stand-in's tables written into a real JET4 file.
QString WriteAccessCopy(const QString& sqlitePath, const QString& mdbPath,
                        const std::vector<std::pair<QString, std::vector<jet4::Column>>>& tables, int version = 4)
{
    // Every table is read before anything is written, so a failed read returns its text without
    // creating an Access file.
    std::vector<jet4::Table> out;
    for (const auto& [name, layout] : tables) {
        jet4::Table table;
        if (const QString error = CopyTable(sqlitePath, name, layout, table); !error.isEmpty())
            return error;
        out.push_back(std::move(table));
    }
    jet4::FileOptions options;
    options.version = version;
    return jet4::WriteFile(mdbPath, out, options);
}

std::vector<std::pair<QString, std::vector<jet4::Column>>> OldTables()
{
    return {{QStringLiteral("TreeTable"), jet4::layout::TreeTable()},
            {QStringLiteral("TreeBase"), jet4::layout::TreeBase()},
            {QStringLiteral("StaticTable"), jet4::layout::StaticTable()},
            {QStringLiteral("DynamicData"), jet4::layout::DynamicData()},
            {QStringLiteral("BandData"), jet4::layout::BandData()}};
}

// These tables go into a second file, the service database, which the readers take by a path of
// its own.
std::vector<std::pair<QString, std::vector<jet4::Column>>> ServiceTables()
{
    return {{QStringLiteral("BearTable"), jet4::layout::BearTable()},
            {QStringLiteral("MachinesTable"), jet4::layout::MachinesTable()},
            {QStringLiteral("TypeBmpTable"), jet4::layout::TypeBmpTable()}};
}

// A database's rows with what differs between any two imports (new GUIDs, the
// moment of the import, the name of the new database) made equal.
QStringList Contents(const QString& path, const QString& name)
{
    static const QRegularExpression guid(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    // Stamps of the moment of the import: milliseconds since 2000 of today.
    static const QRegularExpression stamp(QStringLiteral("\\b8[0-9]{11}\\b"));
    // The name is replaced only as a complete quoted value: with the name Access4, 'Access4'
    // becomes 'NAME', while a longer text that merely contains it stays and would show up as a
    // difference.
    QStringList rows = dbtest::DumpTables(path);
    for (QString& row : rows)
        row.replace(guid, QStringLiteral("GUID"))
            .replace(stamp, QStringLiteral("NOW"))
            .replace(QLatin1Char('\'') + name + QLatin1Char('\''), QStringLiteral("'NAME'"));
    return rows;
}

// A file that cannot be opened gives the same empty result as an empty file. Comparing the bytes
// before and after an import therefore also notices a file that was created or removed.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// The import command with the real Access reader of the chosen files.
class AccessImportUi : public IOpenDbDlgUi
{
public:
    int ChooseBackend(const std::vector<I_Db*>&) override { return 0; }
    bool ExploreFolder(const QString&) override { return true; }
    void DatabaseListChanged() override {}
    bool RunImportSource(bool) override { return true; }
    bool HasDbWriteRight() override { return true; }
    // The result says whether the target still exists, not whether the conversion succeeded. A
    // failed import that removed its target returns false, and the outcome of Convert itself is
    // kept in converted for the test.
    bool RunConversion(bool, I_Db* target) override
    {
        OldDbSource source;
        source.databasePath = oldPath;
        source.servicePath = servicePath;
        std::unique_ptr<CPVX_DB> reader = CreateOldDbReader(source, GetDbErrorSink());
        converted = reader->Convert(target);
        return !reader->IsTargetDeleted();
    }

    // Both paths have to be set before the model runs the import, since RunConversion builds its
    // reader from them.
    QString oldPath;
    QString servicePath;
    bool converted = false;
};

class OldDbRealFiles : public dbtest::DbFolderTest
{
protected:
    // The base fixture comes first, as the rest builds on it. If the drivers cannot be registered,
    // the fatal assertion ends the set-up and the test body does not run.
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        ASSERT_TRUE(olddbtest::RegisterDriversOnce());
        InitDbRegistry();
        GetDbBackendList();
        // Instead of opening a viewer, each path is recorded in shown. The lambda holds this, so
        // TearDown has to take it out before the fixture is destroyed.
        SetConversionLogViewer([this](const QString& path) { shown << path; });
    }
    void TearDown() override
    {
        SetConversionLogViewer({});
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }

    // Creates and sets up a new SQLite database through the same back end calls as the program,
    // with name and file as the scripted dialog answer. Returns null when there is no SQLite back
    // end or one of the two steps gives no database.
    I_Db* NewTarget(const QString& name, const QString& file)
    {
        dbtest::OneAnswerDialogs dialogs(name, file);
        DB_SQLite::SetDialogs(&dialogs);
        I_Db* sqlite = FindDbBackendByType("SQLite");
        I_Db* made = sqlite ? sqlite->CreateNewDatabase(nullptr) : nullptr;
        I_Db* db = made ? sqlite->SetUpNewDatabase(made) : nullptr;
        // The dialogs object lives on this stack frame, so the static pointer to it must be
        // cleared before returning.
        DB_SQLite::SetDialogs(nullptr);
        return db;
    }

    // Converts with reader into a new database file; its conversion log.
    QStringList Convert(CPVX_DB& reader, const QString& name, const QString& file)
    {
        I_Db* db = NewTarget(name, file);
        EXPECT_NE(db, nullptr);
        if (!db)
            return {};
        EXPECT_TRUE(reader.Convert(db)) << reader.GetFailureText().toStdString();
        // The connection is closed here because the tests afterwards read the file through
        // connections of their own.
        db->Close();
        db->FreeTree();
        // The log is returned by value, so a caller can hold it across the next conversion and
        // compare the two.
        return GetConversionLog();
    }

    // The plant of the stand-in as a real file, tables changed by change.
    QString WritePlant(const QString& mdb, const std::function<void(std::vector<jet4::Table>&)>& change,
                       const jet4::FileOptions& options = {})
    {
        const QString oldDb = tmp.path() + "/plant.db", serviceDb = tmp.path() + "/plantservice.db";
        if (!QFileInfo::exists(oldDb)) {
            if (const QString error = MakeFixture({"plant", oldDb, serviceDb}); !error.isEmpty())
                return error;
        }
        std::vector<jet4::Table> tables;
        for (const auto& [name, layout] : OldTables()) {
            jet4::Table table;
            if (const QString error = CopyTable(oldDb, name, layout, table); !error.isEmpty())
                return error;
            tables.push_back(std::move(table));
        }
        // The change runs when all five tables are loaded and nothing is written yet, so it may
        // alter columns, rows and storage layouts together.
        change(tables);
        return jet4::WriteFile(mdb, tables, options);
    }

    // The plant through its stand-in and through a real file of that JET version.
    void ConvertBoth(int version);

    dbtest::RecordingSink sink;
    QStringList shown;
};

TEST_F(OldDbRealFiles, RealFilesGiveTheDatabaseTheStandInGives)
{
    // Access 2000 (JET4, text in Unicode) and Access 97 (JET3, text in the file's
    // code page, 1252) files alike.
    for (const int version : {4, 3}) {
        SCOPED_TRACE(version);
        // A fatal assertion inside ConvertBoth ends only that call, so version 3 is still tried
        // when version 4 fails.
        ConvertBoth(version);
    }
}

void OldDbRealFiles::ConvertBoth(int version)
{
    // Each version works in a folder of its own, v4 or v3, because the file names below are the
    // same for both.
    const QString at = tmp.path() + QStringLiteral("/v%1").arg(version);
    ASSERT_TRUE(QDir().mkpath(at));
    const QString oldDb = at + "/old.db", serviceDb = at + "/service.db";
    // The blanks and the umlaut in the path are part of the test: the file has to be found under
    // such a name as well.
    const QString oldMdb = at + "/Old plant Grün.mdb", serviceMdb = at + "/service.mdb";
    ASSERT_EQ(MakeFixture({"plant", oldDb, serviceDb}), QString());
    // Letters beyond ASCII in names (compressed and not), a name of the longest text.
    ASSERT_EQ(dbtest::Exec(oldDb, "UPDATE TreeTable SET Name = 'Gebläse Süd – Öl' WHERE Ident = 9;"
                                  "UPDATE TreeBase SET Name = 'Zelle ' || printf('%.249c', 'ß') WHERE Ident = 3;"),
              QString());
    ASSERT_EQ(WriteAccessCopy(oldDb, oldMdb, OldTables(), version), QString());
    ASSERT_EQ(WriteAccessCopy(serviceDb, serviceMdb, ServiceTables(), version), QString());

    const QString fromStandIn = at + "/StandIn.wqd", fromAccess = at + "/Access.wqd";
    olddbtest::OldDb standIn(oldDb, serviceDb, &sink);
    const QStringList standInLog = Convert(standIn, QStringLiteral("StandIn%1").arg(version), fromStandIn);
    // The first import's library is kept in memory and deleted on disk. The bytes compared below
    // can then only come from the second import.
    const QByteArray library = FileBytes(GetBearingLibraryPath());
    QFile::remove(GetBearingLibraryPath());
    CPVX_MDB_DB access(oldMdb, serviceMdb, &sink);
    const QStringList accessLog = Convert(access, QStringLiteral("Access%1").arg(version), fromAccess);
    EXPECT_EQ(accessLog, standInLog) << accessLog.join('\n').toStdString();
    EXPECT_EQ(FileBytes(GetBearingLibraryPath()), library);

    // Each database is normalised with its own name, so the two names do not count as a
    // difference.
    const QStringList a = Contents(fromStandIn, QStringLiteral("StandIn%1").arg(version)),
                      b = Contents(fromAccess, QStringLiteral("Access%1").arg(version));
    // Not two empty imports: the plant's branches, cells, pictures, bearings,
    // machine parameters, values and records are there.
    for (const auto& [table, least] : std::vector<std::pair<const char*, int>>{
             {"Tbl_Tree", 12}, {"Tbl_Cell", 38}, {"Tbl_Cell_Dyns", 7}, {"Tbl_Cell_Stats", 6}, {"Tbl_Images", 2},
             {"Tbl_TreeMarks", 7}, {"Tbl_Tree_Bearings", 1}}) {
        // The counts are lower limits that only prove the import was not empty. Exact equality is
        // left to the comparison row by row below.
        EXPECT_GE(dbtest::Query(fromAccess, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(),
                  least)
            << table;
    }
    EXPECT_EQ(dbtest::Query(fromAccess, "SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Gebläse Süd – Öl'"),
              QStringList{"1"});
    // The 6 characters of 'Zelle ' and 249 times ß make 255. SQLite's length counts characters,
    // not bytes, and the single expected entry also means that exactly one cell has such a name.
    EXPECT_EQ(dbtest::Query(fromAccess, "SELECT length(Name) FROM Tbl_Cell WHERE Name LIKE 'Zelle %'"),
              QStringList{"255"});
    // The sizes must agree before the loop, which uses an index of a on b.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "row " << i;
}

// Each bad file: its reason on screen and in the log, the program going on,
// and nothing of the import left (no file, no registration, no db.ini
// section, the bearing library as it was).
TEST_F(OldDbRealFiles, BadFilesSayWhyAndLeaveNothing)
{
    const QString serviceDb = tmp.path() + "/service.db", serviceMdb = tmp.path() + "/service.mdb";
    ASSERT_EQ(MakeFixture({"plant", tmp.path() + "/unused.db", serviceDb}), QString());
    // The service file is good in all cases, so a refusal can only come from the plant file.
    ASSERT_EQ(WriteAccessCopy(serviceDb, serviceMdb, ServiceTables()), QString());
    // A library of the user's own that the import would add the plant's bearing to.
    BearingRec own;
    own.Name = QStringLiteral("User 6310");
    ASSERT_EQ(SaveBearingLibrary({BearingToRecord(own)}, GetBearingLibraryPath()), BLC_Ok);
    const QByteArray library = FileBytes(GetBearingLibraryPath());

    // The name must belong to one of the tables passed in, as the result of the search is
    // dereferenced at once. The reference stays valid only while the vector is not resized.
    const auto tableNamed = [](std::vector<jet4::Table>& tables, const char* name) -> jet4::Table& {
        return *std::find_if(tables.begin(), tables.end(),
                             [&](const jet4::Table& t) { return t.name == QLatin1String(name); });
    };
    struct Case
    {
        const char* what;
        // Writes the bad file to the given path and returns an empty string, or the reason why the
        // file could not be made.
        std::function<QString(const QString& path)> write;
        QString text;   // the first line on screen and the log's last line
        QString reason; // on screen below it (%1: the file)
    };
    const Case cases[] = {
        {"no Access file",
         [](const QString& path) {
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 return QStringLiteral("cannot write");
             file.write("Plant export of 2011, as text.\n");
             return QString();
         },
         QStringLiteral("Cannot connect database file"), QStringLiteral("The file is no Access database: %1")},
        {"a cut Access file",
         [&](const QString& path) {
             jet4::FileOptions cut;
             // Three whole pages and a part of the fourth: 3 * 4096 + 1000 = 13288, the size named
             // in the expected message.
             cut.truncateTo = 3 * 4096 + 1000;
             return WritePlant(path, [](std::vector<jet4::Table>&) {}, cut);
         },
         QStringLiteral("Cannot connect database file"),
         QStringLiteral("The Access file is cut short: %1 (13288 bytes, not whole pages of 4096)")},
        {"no old tables",
         [&](const QString& path) {
             // This is a sound Access file with a foreign table, so connecting works and the
             // import stops at the first table it looks for.
             jet4::Table other{QStringLiteral("Addresses"), {{QStringLiteral("Name"), jet4::Type::Text}}, {}, {}};
             other.rows.push_back({QStringLiteral("Works 2")});
             return jet4::WriteFile(path, {other});
         },
         QStringLiteral("Cannot read tree.. Not a PVX database?"), QStringLiteral("TreeTable")},
        {"a table without a column",
         [&](const QString& path) {
             return WritePlant(path, [&](std::vector<jet4::Table>& tables) {
                 jet4::Table& cells = tableNamed(tables, "TreeBase");
                 const int header = 9;
                 // Rows match columns by position, so the value at index 9 has to leave every row
                 // together with its column. Otherwise all later values would move to the wrong
                 // column.
                 cells.columns.erase(cells.columns.begin() + header);
                 for (auto& row : cells.rows)
                     row.erase(row.begin() + header);
             });
         },
         QStringLiteral("Cannot read Data Cells.. "), QStringLiteral("Header")},
        {"a long binary value cut short",
         [&](const QString& path) {
             return WritePlant(path, [&](std::vector<jet4::Table>& tables) {
                 jet4::Table& records = tableNamed(tables, "DynamicData");
                 // Record 6 (APS) with 5000 items of 14 bytes, over several pages, its chain cut.
                 for (std::size_t r = 0; r < records.rows.size(); ++r) {
                     if (records.rows[r][0].toInt() != 6)
                         continue;
                     QByteArray header = records.rows[r][4].toByteArray();
                     const int32_t items = 5000;
                     // The item count is patched into the header at byte 28 to agree with the new
                     // data: 5000 items of 14 bytes are 70000 bytes, more than 17 pages of 4096.
                     // The cut chain is then the only thing wrong with the record.
                     std::memcpy(header.data() + 28, &items, 4);
                     records.rows[r][4] = header;
                     records.rows[r][5] = QByteArray(items * 14, '\0');
                     // The entry addresses the value by its position in the table, row index r and
                     // column index 5, and not by the record number 6.
                     records.layouts.push_back({int(r), 5, jet4::Storage::Chain, jet4::Fault::ChainCut});
                 }
             });
         },
         QStringLiteral("DynamicData: the long binary value of row 6 is cut short"), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registry and db.ini live on through the whole loop, so each case gets its own name, Bad1
        // to Bad5. A leftover of one case cannot be taken for one of the next.
        const QString name = QStringLiteral("Bad%1").arg(++n);
        const QString file = tmp.path() + "/" + name + ".wqd";
        AccessImportUi ui;
        ui.oldPath = tmp.path() + QStringLiteral("/old %1.mdb").arg(n);
        ui.servicePath = serviceMdb;
        ASSERT_EQ(c.write(ui.oldPath), QString());
        dbtest::OneAnswerDialogs dialogs(name, file);
        DB_SQLite::SetDialogs(&dialogs);
        // Messages and shown logs add up over the cases, so both are emptied for the counts below
        // to hold for one import.
        prompts.messages.clear();
        shown.clear();
        OpenDbDlgModel model(ui);
        model.Fill();
        model.Import(false);
        DB_SQLite::SetDialogs(nullptr);

        EXPECT_FALSE(ui.converted);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(FindRegisteredDb(name), nullptr);
        // A fresh object with the same name reads the same db.ini section. Getting the default
        // "none" back shows that no Type entry is left.
        DB_SQLite probe(name, nullptr);
        QString type;
        probe.ReadIniString("Type", "none", type);
        EXPECT_EQ(type, QStringLiteral("none"));
        EXPECT_EQ(FileBytes(GetBearingLibraryPath()), library);
        // The failure text is the second message of an import. The count is asserted first because
        // the next line takes index 1.
        ASSERT_EQ(prompts.messages.size(), 2u);
        const QString text = prompts.messages[1].text;
        EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
        // Only reasons with a place marker get the path put in. The others are searched for as
        // they stand.
        EXPECT_TRUE(text.contains(c.reason.contains(QStringLiteral("%1")) ? c.reason.arg(ui.oldPath) : c.reason))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(g_strOpenDbDlg.ImportTargetDeleted)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("parse SQL"))) << text.toStdString();
        // back() needs at least one line, so an empty log has to end the test here.
        ASSERT_FALSE(GetConversionLog().isEmpty());
        EXPECT_TRUE(GetConversionLog().back().startsWith(c.text)) << GetConversionLog().join('\n').toStdString();
        EXPECT_EQ(shown.size(), 1);
    }
}

} // namespace
