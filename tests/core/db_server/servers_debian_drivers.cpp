// A stock Debian registers the MariaDB and mdbtools drivers under names of their
// own ("MariaDB Unicode", "MDBTools"): those are taken where the usual names are
// missing, never before them. A program of its own: the driver manager keeps the
// first odbcinst.ini folder it reads for the rest of the process.
#include "support/DbTestSupport.h"
#include "support/OdbcTestSupport.h"

#include "db_server/DbMsSql.h"
#include "db_server/OdbcEnv.h"
#include "db_server/PvxMdbSrv.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerDrivers, UsualNamesFirstThenDebiansNames)
{
    struct Case
    {
        const char* label;
        std::vector<QString> installed;
        QString mysql;
        QString access;
    };
    const Case cases[] = {
        {"Debian's names only", {"SQLite", "MariaDB Unicode", "MDBTools"}, "MariaDB Unicode", "MDBTools"},
        {"both, the usual listed last",
         {"MDBTools", "MariaDB Unicode", "MySQL ODBC 5.3 Unicode Driver", "Microsoft Access Driver (*.mdb)"},
         "MySQL ODBC 5.3 Unicode Driver", "Microsoft Access Driver (*.mdb)"},
        {"letter case aside", {"mariadb unicode", "mdbtools"}, "mariadb unicode", "mdbtools"},
        {"none", {"SQLite3"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PickInstalledDriver(MySqlDriverNames(), c.installed), c.mysql);
        EXPECT_EQ(PickInstalledDriver(AccessDriverNames(), c.installed), c.access);
    }
}

// Through the driver manager itself, with a private odbcinst.ini that holds only
// Debian's names: the MySQL back end is offered and both connect through them.
TEST(ServerDrivers, PrivateOdbcinstWithDebiansNamesOnly)
{
    const dbtest::ScopedOdbcDrivers debian{"MariaDB Unicode", "MDBTools"};
    dbtest::RecordingSink sink;
    DB_MySql my(QStringLiteral("P"), &sink);
    EXPECT_TRUE(my.Exists());
    DB_MsSql_2012 ms(QStringLiteral("P"), &sink);
    EXPECT_FALSE(ms.Exists());
    my.Server = QStringLiteral("db.example");
    my.User = QStringLiteral("u");
    my.Password = QStringLiteral("p");
    // The driver's library is missing, so the connection fails, but after the
    // driver was found under its Debian name.
    EXPECT_FALSE(my.ConnectToServer(nullptr));
    EXPECT_EQ(my.BuildConnectionString(), QStringLiteral("Driver={MariaDB Unicode};Server=db.example;Uid=u;Pwd=p;Option=2;"));
    EXPECT_TRUE(sink.Saw(QStringLiteral("/nonexistent/"))) << sink.texts.join('\n').toStdString();

    CPVX_MDB_SRV reader(&sink);
    EXPECT_FALSE(reader.ConnectFile(QStringLiteral("/old/srv.mdb")));
    // The key as that driver spells it (access_driver.cpp connects through it).
    EXPECT_EQ(reader.GetConnectionString(QStringLiteral("/old/srv.mdb")),
              QStringLiteral("Driver={MDBTools};DBQ=/old/srv.mdb;"));
}

} // namespace
