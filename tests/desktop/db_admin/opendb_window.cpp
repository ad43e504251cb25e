/*
 * Checks how COpenDbDlg::OpenDatabase turns a registered database into a window of the main frame.
 * The call first asks the host to activate an existing window, opens the database if there is
 * none, and then has the host create one. FakeHost logs these requests in order, so the tests can
 * tell from the log how far a call got. The host is set statically on the dialog class, in SetUp,
 * before the first call.
 */
#include "support/DbTestSupport.h"

#include "db_admin/OpenDbDlg.h"
#include "model/dbinterface/I_Db.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

using dbtest::Exec;

// The main frame's side, recorded.
class FakeHost : public IDbWindowHost
{
public:
    // Succeeds just for names that CreateDbWindow has stored. The first open of a database
    // therefore goes on to creation, and a repeated one ends here.
    bool ActivateDbWindow(I_Db* db) override
    {
        calls << "activate " + db->GetName();
        return windows.contains(db->GetName());
    }
    bool CreateDbWindow(I_Db* db, bool maximized) override
    {
        calls << QStringLiteral("create %1 %2").arg(db->GetName(), maximized ? "maximized" : "normal");
        windows << db->GetName();
        return true;
    }
    // Zero until the first window is created, which is the state in which the next window is asked
    // for maximized.
    int GetMdiChildCount() override { return int(windows.size()); }

    QStringList windows;
    QStringList calls;
};

class OpenIntoWindow : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        COpenDbDlg::SetWindowHost(&host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the static pointer to it must be cleared before
        // the fixture goes away.
        COpenDbDlg::SetWindowHost(nullptr);
        dbtest::DbFolderTest::TearDown();
    }
    // Registers an object for the file without opening it; the file may be unreadable as a
    // database, which the failure cases rely on.
    DB_SQLite* Register(const QString& name, const QString& file)
    {
        auto* db = new DB_SQLite(name, &sink);
        db->SetDbFilePath(file);
        RegisterDb(db);
        return db;
    }
    FakeHost host;
};

TEST_F(OpenIntoWindow, OpensOnceThenActivates)
{
    MakeCurrentDb(path);
    const QString second = tmp.path() + "/Second.wqd";
    MakeCurrentDb(second, QStringLiteral("Second"));
    DB_SQLite* plant = Register(QStringLiteral("Plant"), path);
    DB_SQLite* other = Register(QStringLiteral("Second"), second);

    // The result is 1 both when a window is created and when an existing one is activated.
    EXPECT_EQ(COpenDbDlg::OpenDatabase(plant, nullptr), 1);
    EXPECT_TRUE(plant->IsOpen());
    EXPECT_TRUE(plant->TreeRoot);
    EXPECT_EQ(COpenDbDlg::OpenDatabase(plant, nullptr), 1);
    EXPECT_EQ(COpenDbDlg::OpenDatabase(other, nullptr), 1);
    // The first window fills the frame; later ones open beside it.
    EXPECT_EQ(host.calls, (QStringList{"activate Plant", "create Plant maximized", "activate Plant", "activate Second",
                                       "create Second normal"}));
    // Three calls give two captions: the second call for Plant stops at activation and does not
    // open the file again.
    EXPECT_EQ(prompts.windowCaptions, (QStringList{"Opening", "Opening"}));
    EXPECT_EQ(prompts.waitCursors, 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(OpenIntoWindow, FailuresAreReportedByTheirCause)
{
    struct Case
    {
        const char* name;
        // Stored as a function so that the file is made when its case runs, not when the table is
        // built. The lambdas capture the fixture for its temporary folder.
        std::function<QString()> make; // the file
        bool message;
        QString text;
    };
    const Case cases[] = {
        {"no database",
         [this]() {
             const QString file = tmp.path() + "/garbage.wqd";
             QFile f(file);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' lack the header that starts an SQLite file, so the content cannot
             // pass as a database.
             f.write(QByteArray(4096, 'x'));
             return file;
         },
         // Named, with no "Connecting failed..." after it.
         true, "Database no database: the file " + QDir::toNativeSeparators(tmp.path() + "/garbage.wqd") +
                   " is not a SQLite database. It is not opened and is left as it is."},
        {"written by a newer program",
         [this]() {
             const QString file = tmp.path() + "/newer.wqd";
             MakeCurrentDb(file, QStringLiteral("Newer"));
             // The stored 30102 must come out as 3.1.2 in the message: 3 * 10000 + 1 * 100 + 2.
             // Exec gives an empty string when the statement worked.
             EXPECT_EQ(Exec(file, "UPDATE Tbl_Info SET Version = 11, PVX_Version = 30102"), QString());
             return file;
         },
         true, "Can't open database created in higher version PVX! Try open this file in PVX 3.1.2 or higher."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders belong to the fixture and live across the loop, so each case starts them
        // empty.
        prompts.messages.clear();
        host.calls.clear();
        // The case name doubles as the database name, which is why it turns up in the expected
        // message and in the host's log.
        DB_SQLite* db = Register(QString::fromUtf8(c.name), c.make());
        EXPECT_EQ(COpenDbDlg::OpenDatabase(db, nullptr), 0);
        EXPECT_FALSE(db->IsOpen());
        ASSERT_EQ(prompts.messages.size(), c.message ? 1u : 0u);
        EXPECT_EQ(prompts.messages[0].text.toStdString(), c.text.toStdString());
        EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Error"));
        // The log ends at the activation attempt: a database that fails to open never reaches
        // CreateDbWindow.
        EXPECT_EQ(host.calls, QStringList{"activate " + QString::fromUtf8(c.name)});
        EXPECT_EQ(prompts.waitCursors, 0);
    }
}

TEST_F(OpenIntoWindow, NothingWithoutAHostOrDatabase)
{
    MakeCurrentDb(path);
    DB_SQLite* plant = Register(QStringLiteral("Plant"), path);
    // The null database is tried while a host is set, and the missing host with a valid database,
    // so each condition is tested by itself.
    EXPECT_EQ(COpenDbDlg::OpenDatabase(nullptr, nullptr), 0);
    COpenDbDlg::SetWindowHost(nullptr);
    EXPECT_EQ(COpenDbDlg::OpenDatabase(plant, nullptr), 0);
    // The missing host is noticed before the file is opened, so no open database is left without a
    // window.
    EXPECT_FALSE(plant->IsOpen());
}

} // namespace
