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
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <sqlite3.h>

namespace {

using olddbtest::MakeFixture;

// The rows of a SQLite stand-in's table in the columns of the layout.
QString CopyTable(const QString& sqlitePath, const QString& name, const std::vector<jet4::Column>& layout,
                  jet4::Table& table)
{
    table = jet4::Table{name, layout, {}, {}};
    sqlite3* db = nullptr;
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
            if (sqlite3_column_type(stmt, k) == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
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
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, k)),
                                            sqlite3_column_bytes(stmt, k)));
                break;
            }
        }
        table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return QString();
}

// The stand-in's tables written into a real JET4 file.
QString WriteAccessCopy(const QString& sqlitePath, const QString& mdbPath,
                        const std::vector<std::pair<QString, std::vector<jet4::Column>>>& tables)
{
    std::vector<jet4::Table> out;
    for (const auto& [name, layout] : tables) {
        jet4::Table table;
        if (const QString error = CopyTable(sqlitePath, name, layout, table); !error.isEmpty())
            return error;
        out.push_back(std::move(table));
    }
    return jet4::WriteFile(mdbPath, out);
}

std::vector<std::pair<QString, std::vector<jet4::Column>>> OldTables()
{
    return {{QStringLiteral("TreeTable"), jet4::layout::TreeTable()},
            {QStringLiteral("TreeBase"), jet4::layout::TreeBase()},
            {QStringLiteral("StaticTable"), jet4::layout::StaticTable()},
            {QStringLiteral("DynamicData"), jet4::layout::DynamicData()},
            {QStringLiteral("BandData"), jet4::layout::BandData()}};
}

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
    QStringList rows = dbtest::DumpTables(path);
    for (QString& row : rows)
        row.replace(guid, QStringLiteral("GUID"))
            .replace(stamp, QStringLiteral("NOW"))
            .replace(QLatin1Char('\'') + name + QLatin1Char('\''), QStringLiteral("'NAME'"));
    return rows;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OldDbRealFiles : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        ASSERT_TRUE(olddbtest::RegisterDriver(tmp.path()));
        InitDbRegistry();
        GetDbBackendList();
        SetConversionLogViewer([this](const QString& path) { shown << path; });
    }
    void TearDown() override
    {
        SetConversionLogViewer({});
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }

    I_Db* NewTarget(const QString& name, const QString& file)
    {
        dbtest::OneAnswerDialogs dialogs(name, file);
        DB_SQLite::SetDialogs(&dialogs);
        I_Db* sqlite = FindDbBackendByType("SQLite");
        I_Db* made = sqlite ? sqlite->CreateNewDatabase(nullptr) : nullptr;
        I_Db* db = made ? sqlite->SetUpNewDatabase(made) : nullptr;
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
        db->Close();
        db->FreeTree();
        return GetConversionLog();
    }

    dbtest::RecordingSink sink;
    QStringList shown;
};

TEST_F(OldDbRealFiles, RealFilesGiveTheDatabaseTheStandInGives)
{
    const QString oldDb = tmp.path() + "/old.db", serviceDb = tmp.path() + "/service.db";
    const QString oldMdb = tmp.path() + "/Old plant Grün.mdb", serviceMdb = tmp.path() + "/service.mdb";
    ASSERT_EQ(MakeFixture({"plant", oldDb, serviceDb}), QString());
    // Letters beyond ASCII in names (compressed and not), a name of the longest text.
    ASSERT_EQ(dbtest::Exec(oldDb, "UPDATE TreeTable SET Name = 'Gebläse Süd – Öl' WHERE Ident = 9;"
                                  "UPDATE TreeBase SET Name = 'Zelle ' || printf('%.249c', 'ß') WHERE Ident = 3;"),
              QString());
    ASSERT_EQ(WriteAccessCopy(oldDb, oldMdb, OldTables()), QString());
    ASSERT_EQ(WriteAccessCopy(serviceDb, serviceMdb, ServiceTables()), QString());

    const QString fromStandIn = tmp.path() + "/StandIn.wqd", fromAccess = tmp.path() + "/Access.wqd";
    olddbtest::OldDb standIn(oldDb, serviceDb, &sink);
    const QStringList standInLog = Convert(standIn, "StandIn", fromStandIn);
    const QByteArray library = FileBytes(GetBearingLibraryPath());
    QFile::remove(GetBearingLibraryPath());
    CPVX_MDB_DB access(oldMdb, serviceMdb, &sink);
    const QStringList accessLog = Convert(access, "Access", fromAccess);
    EXPECT_EQ(accessLog, standInLog) << accessLog.join('\n').toStdString();
    EXPECT_EQ(FileBytes(GetBearingLibraryPath()), library);

    const QStringList a = Contents(fromStandIn, "StandIn"), b = Contents(fromAccess, "Access");
    // Not two empty imports: the plant's branches, cells, pictures, bearings,
    // machine parameters, values and records are there.
    for (const auto& [table, least] : std::vector<std::pair<const char*, int>>{
             {"Tbl_Tree", 12}, {"Tbl_Cell", 38}, {"Tbl_Cell_Dyns", 7}, {"Tbl_Cell_Stats", 6}, {"Tbl_Images", 2},
             {"Tbl_TreeMarks", 7}, {"Tbl_Tree_Bearings", 1}}) {
        EXPECT_GE(dbtest::Query(fromAccess, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(),
                  least)
            << table;
    }
    EXPECT_EQ(dbtest::Query(fromAccess, "SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Gebläse Süd – Öl'"),
              QStringList{"1"});
    EXPECT_EQ(dbtest::Query(fromAccess, "SELECT length(Name) FROM Tbl_Cell WHERE Name LIKE 'Zelle %'"),
              QStringList{"255"});
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "row " << i;
}

} // namespace
