/*
 * Writes BearTable with the sqlite3 library and reads it back through the ODBC service reader,
 * checking rows, failure results and connection strings. The fixture registers a private SQLite
 * driver, MakeTable fills the file, and a subclass that changes nothing but the connection string
 * opens it. Registration has to come before ConnectFile, and the table before ReadBearings. The
 * last test builds strings and needs no database.
 */
#include "support/DbTestSupport.h"

#include "db_server/PvxMdbSrv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

constexpr char kDriver[] = "PVX Test SQLite";

// The Access driver cannot be fed a file made here, so the same table lives in
// a SQLite file read through the SQLite ODBC driver.
class SqliteServiceDb : public CPVX_MDB_SRV
{
public:
    using CPVX_MDB_SRV::CPVX_MDB_SRV;
    // The name in braces must match the section written to odbcinst.ini, so both are taken from
    // kDriver.
    QString GetConnectionString(const QString& path) const override
    {
        return QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(kDriver), path);
    }
};

class ServiceDbTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QFile ini(tmp.path() + QStringLiteral("/odbcinst.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[") + kDriver + "]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        ini.close();
        // unixODBC looks for odbcinst.ini in this directory, so the variable must be set before
        // the first connection.
        qputenv("ODBCSYSINI", tmp.path().toLocal8Bit());
        path = tmp.path() + QStringLiteral("/service.db");
    }

    bool MakeTable(const char* rows)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
            return false;
        // The rows are plain SQL run after the CREATE, so "" leaves an empty table. A second call
        // in one test returns false, because the table already exists.
        const std::string sql = std::string("CREATE TABLE BearTable(Name TEXT, Nb REAL, Bd REAL, Pd REAL, Fi REAL, "
                                            "FTF REAL, BSF REAL, BPFO REAL, BPFI REAL, Flags INTEGER, Other TEXT);")
            + rows;
        const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
};

TEST_F(ServiceDbTest, ReadsEveryRowAsStored)
{
    ASSERT_TRUE(MakeTable("INSERT INTO BearTable VALUES('6205', 9, 7.94, 39.04, 0, 0.39, 2.35, 3.58, 5.41, 0, 'x');"
                          "INSERT INTO BearTable VALUES('O''Brien 22', 0, 0, 0, 0, 0.4, 2.1, 3.3, 5.7, 1, NULL);"));
    SqliteServiceDb reader(&sink);
    ASSERT_TRUE(reader.ConnectFile(path)) << sink.texts.join(QLatin1Char('\n')).toStdString();
    // One record is put in beforehand to show that ReadBearings appends: 1 kept + 2 read = 3.
    std::vector<BearingRec> bearings(1);
    bearings[0].Name = QStringLiteral("kept");
    ASSERT_TRUE(reader.ReadBearings(bearings));
    ASSERT_EQ(bearings.size(), 3u);
    EXPECT_EQ(bearings[0].Name, QStringLiteral("kept"));
    const BearingRec& a = bearings[1];
    EXPECT_EQ(a.Name, QStringLiteral("6205"));
    EXPECT_EQ(a.NB, 9.0);
    EXPECT_EQ(a.BD, 7.94);
    EXPECT_EQ(a.PD, 39.04);
    EXPECT_EQ(a.CA, 0.0);
    // Factors as stored, nothing computed.
    EXPECT_EQ(a.FTF, 0.39);
    EXPECT_EQ(a.BSF, 2.35);
    EXPECT_EQ(a.BPFO, 3.58);
    EXPECT_EQ(a.BPFI, 5.41);
    EXPECT_EQ(a.Ver, 0);
    EXPECT_EQ(a.Fixed, 0);
    EXPECT_EQ(bearings[2].Name, QStringLiteral("O'Brien 22"));
    EXPECT_EQ(bearings[2].Ver, 1);
    EXPECT_EQ(bearings[2].BPFI, 5.7);
}

TEST_F(ServiceDbTest, EmptyTableMissingTableAndNoConnection)
{
    SqliteServiceDb unconnected(&sink);
    std::vector<BearingRec> bearings;
    EXPECT_FALSE(unconnected.ReadBearings(bearings));
    EXPECT_FALSE(unconnected.ConnectFile(QString()));

    ASSERT_TRUE(MakeTable(""));
    SqliteServiceDb reader(&sink);
    ASSERT_TRUE(reader.ConnectFile(path));
    // An empty table gives false just as a missing one does, so the result alone does not tell
    // them apart.
    EXPECT_FALSE(reader.ReadBearings(bearings));
    EXPECT_TRUE(bearings.empty());
    // The table is dropped over the reader's own connection, which stays open for the next read.
    ASSERT_TRUE(reader.Execute(QStringLiteral("DROP TABLE BearTable;")));
    EXPECT_FALSE(reader.ReadBearings(bearings));
    EXPECT_TRUE(bearings.empty());
}

TEST_F(ServiceDbTest, FailedConnectionIsTold)
{
    CPVX_MDB_SRV reader(&sink);
    // No driver of that name is registered in the private odbcinst.ini.
    EXPECT_FALSE(reader.ConnectFile(path));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Cannot connect service database")));
}

TEST(ServiceDbConnection, PathStandsAsItIsOrIsRefused)
{
    dbtest::RecordingSink sink;
    CPVX_MDB_SRV reader(&sink);
    // Braces and spaces pass unchanged, but a semicolon ends an attribute in an ODBC connection
    // string, so a path holding one yields an empty string.
    const struct {
        const char* path;
        const char* text; // empty: refused
    } rows[] = {
        {"/data/old.mdb", "Driver={Microsoft Access Driver (*.mdb)};Dbq=/data/old.mdb;"},
        {"/x/{old} }.mdb", "Driver={Microsoft Access Driver (*.mdb)};Dbq=/x/{old} }.mdb;"},
        {"/x/a;Driver={evil}.mdb", ""},
        {"/x/a;b.mdb", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(reader.GetConnectionString(QString::fromLatin1(row.path)), QString::fromLatin1(row.text)) << row.path;
}

} // namespace
