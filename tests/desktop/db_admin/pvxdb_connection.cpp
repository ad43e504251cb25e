/*
 * Checks the ODBC connection strings that the readers for old databases build, for Access files
 * and for SQL servers. A table pairs each reader with its exact expected string, and an empty
 * string means that the path was refused. A last part passes such a refused string to Connect and
 * reads the explanation from the sink.
 */
#include "support/DbTestSupport.h"

#include "db_admin/PvxDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OldDbConnection, ConnectionStringsQuoteEveryServerValueAndRefuseUnsafePaths)
{
    // Declared before the readers, which hold its address, and so destroyed after them.
    dbtest::RecordingSink sink;
    struct Case
    {
        const char* name;
        std::unique_ptr<CPVX_DB> reader;
        const char* expected;
    };
    // Server values stand in braces with a closing brace doubled: p;w}d becomes {p;w}}d}, so its
    // semicolon does not end the value. In the trusted case Old;Uid=x likewise stays one database
    // name, and no Uid or Pwd is written from the credentials.
    Case cases[] = {
        // The Access drivers take the path as it stands (access_driver.cpp); one
        // that cannot stand there makes no string.
        {"access file", std::make_unique<CPVX_MDB_DB>("/old/Plant.mdb", "/old/srv.mdb", &sink),
         "Driver={Microsoft Access Driver (*.mdb)};Dbq=/old/Plant.mdb;"},
        {"access file with braces", std::make_unique<CPVX_MDB_DB>("/old/{a} b}.mdb", "", &sink),
         "Driver={Microsoft Access Driver (*.mdb)};Dbq=/old/{a} b}.mdb;"},
        {"access file with ;", std::make_unique<CPVX_MDB_DB>("/old/a;Dbq=b}.mdb", "", &sink), ""},
        {"server with credentials",
         std::make_unique<CPVX_SQL_DB>("SQL Server Native Client 10.0", "srv\\SQL", "Plant 2011", "sa", "p;w}d", 0,
                                       "/srv.mdb", &sink),
         "Driver={SQL Server Native Client 10.0};Server={srv\\SQL};Database={Plant 2011};Uid={sa};Pwd={p;w}}d};"},
        {"trusted server ignores the credentials",
         std::make_unique<CPVX_SQL_DB>("SQL Server Native Client 11.0", "srv", "Old;Uid=x", "sa", "secret", 1, "",
                                       &sink),
         "Driver={SQL Server Native Client 11.0};Server={srv};Database={Old;Uid=x};Trusted_Connection=Yes;"
         "MARS_Connection=Yes;"},
    };
    // Taken by reference because a case owns its reader through a unique_ptr and cannot be copied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reader->GetConnectionString(), QString::fromUtf8(c.expected));
        // Building a string, even a refused one, neither sets an error result nor opens a
        // connection.
        EXPECT_EQ(c.reader->GetResult(), 0);
        EXPECT_FALSE(c.reader->IsConnected());
    }
    // The second path is kept for separate use and does not appear in the connection string.
    EXPECT_EQ(cases[0].reader->GetServicePath(), QStringLiteral("/old/srv.mdb"));

    // Connecting with that path says why it cannot, and asks no driver.
    sink.texts.clear();
    CPVX_MDB_DB refused(QStringLiteral("/old/a;Dbq=b}.mdb"), QString(), &sink);
    // The string passed in is empty for this path, yet the report has to name the file, so the
    // reader takes the path from itself.
    EXPECT_FALSE(refused.Connect(refused.GetConnectionString(), nullptr, 1));
    // Stops the test on a wrong count, because the next check reads the first text.
    ASSERT_EQ(sink.texts.size(), 1) << sink.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral(
        " - The Access file cannot be opened through the ODBC driver: its path holds a ';', where the driver ends the "
        "name. Move or rename it: /old/a;Dbq=b}.mdb")))
        << sink.texts[0].toStdString();
}

} // namespace
