/*
 * Tests the logic behind the database list (rows, selection, keys and commands) without showing a
 * window. Each test registers databases in a temporary folder, builds an OpenDbDlgModel on FakeUi,
 * calls Fill, sets a selection and runs a command. The effects are then read from the fakes, which
 * record calls and give prepared answers, and from the registry, db.ini and the files on disk. The
 * registry, the window host, the prompts and the SQLite dialogs are set globally, so they have to
 * be installed before a command runs, and those pointing to local objects are taken out again
 * afterwards.
 */
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/OpenDbDlg.h"
#include "db_admin/OpenDbDlgModel.h"
#include "model/dbinterface/I_Db.h"
#include "common/DataPaths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <deque>

namespace {

using dbtest::Exec;
using Command = OpenDbDlgModel::Command;

// Stands in for the user's side of the dialog: each answer comes from a field that the test sets
// beforehand, and calls are noted in lists that the test reads afterwards.
class FakeUi : public IOpenDbDlgUi
{
public:
    int ChooseBackend(const std::vector<I_Db*>& backends) override
    {
        menus << int(backends.size());
        return chosenId;
    }
    bool ExploreFolder(const QString& folder) override
    {
        explored << folder;
        return true;
    }
    void DatabaseListChanged() override { ++listChanges; }
    bool RunImportSource(bool sql) override
    {
        sources << (sql ? "sql" : "mdb");
        return sourceChosen;
    }
    bool RunConversion(bool, I_Db* target) override
    {
        // Nothing is converted. Returning true reports that the target still exists, so the model
        // keeps the new database.
        converted << target->GetName();
        return true;
    }
    bool HasDbReadRight() override { return readRight; }
    bool HasDbWriteRight() override { return writeRight; }

    // As they stand, the defaults describe a user with both rights who cancels the source dialog.
    // A test that wants an import to go on must set sourceChosen.
    int chosenId = 0;
    bool sourceChosen = false;
    bool readRight = true;
    bool writeRight = true;
    QList<int> menus;
    QStringList explored;
    QStringList sources;
    QStringList converted;
    int listChanges = 0;
};

// Keeps the open database windows as a plain list. Activating succeeds only for a database already
// in the list, which is how a test tells a new window from one that was merely brought to the
// front.
class FakeHost : public IDbWindowHost
{
public:
    bool ActivateDbWindow(I_Db* db) override { return windows.contains(db); }
    bool CreateDbWindow(I_Db* db, bool) override
    {
        windows << db;
        return true;
    }
    int GetMdiChildCount() override { return int(windows.size()); }
    I_Db* GetActiveDb() override { return active; }
    void CloseDbWindow(I_Db* db) override
    {
        // removeAll returns how many entries it took out, so closed names only databases that
        // really had a window. The name is read from db, which must still exist when its window is
        // closed.
        if (windows.removeAll(db))
            closed << db->GetName();
    }
    void FocusDbTree(I_Db* db) override { focused = db; }

    QList<I_Db*> windows;
    QStringList closed;
    // Set by the tests alone: creating or closing a window does not change it.
    I_Db* active = nullptr;
    I_Db* focused = nullptr;
};

// Questions answered in turn; Yes once the answers run out.
class QueuedPrompts : public dbtest::ScriptedPrompts
{
public:
    bool AskYesNo(const QString& text, const QString& caption, Icon icon) override
    {
        // The base class is called for its record of the question. Its own answer is ignored in
        // favour of the queue.
        ScriptedPrompts::AskYesNo(text, caption, icon);
        if (answers.empty())
            return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::deque<bool> answers;
};

// Builds on the temporary folder of the base fixture and adds the prompts, the window host and
// helpers to register databases.
class OpenDbDialog : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        InitDbRegistry();
        GetDbBackendList();
        // Installed after the base set-up, so that the queued prompts are the ones in effect
        // during the test.
        SetDbOpenPrompts(&queued);
        COpenDbDlg::SetWindowHost(&host);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the static pointer must not outlive it.
        COpenDbDlg::SetWindowHost(nullptr);
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }
    // A current database file registered under its name, with its db.ini section.
    DB_SQLite* AddDb(const QString& name)
    {
        // The running number keeps files apart when a test adds the same name again: the first two
        // calls with Keep and Target give 1Keep.wqd and 2Target.wqd, the next round 3Keep.wqd and
        // 4Target.wqd.
        const QString file = QStringLiteral("%1/%2%3.wqd").arg(tmp.path()).arg(++files).arg(name);
        MakeCurrentDb(file, name);
        return Register(name, file);
    }
    // Registers a database without looking at its file, which may therefore be absent or hold
    // rubbish. Tests of failures rely on that.
    DB_SQLite* Register(const QString& name, const QString& file)
    {
        // The object is handed over to the registry and not deleted here, so the returned pointer
        // is good only as long as the database stays registered.
        auto* db = new DB_SQLite(name, GetDbErrorSink());
        db->SetDbFilePath(file);
        db->WriteIniString(QStringLiteral("Type"), QStringLiteral("SQLite"));
        db->WriteIniString(QStringLiteral("Path"), file);
        RegisterDb(db);
        return db;
    }
    QString IniType(const QString& name)
    {
        // A section that is gone gives the empty default, which the tests take as proof that the
        // database was forgotten in db.ini too.
        return platform::ReadProfileString(GetDbIniPath(), name, QStringLiteral("Type"), QString(), 256);
    }
    QStringList Names(const OpenDbDlgModel& model)
    {
        QStringList names;
        // The names come in row order, so comparing the list also checks the sorting, and its
        // indexes are those that SetSelection takes.
        for (const auto& row : model.GetRows())
            names << row.name;
        return names;
    }

    int files = 0;
    QueuedPrompts queued;
    FakeHost host;
    FakeUi ui;
};

TEST_F(OpenDbDialog, RowsShowMarkDriverAndSize)
{
    AddDb("Alpha");
    DB_SQLite* beta = AddDb("Beta");
    {
        // 300 KiB still shows as one MiB.
        QFile file(beta->GetDbFilePath());
        // The inner block closes the file, and so writes out its buffer, before Fill looks at the
        // size.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(300 * 1024, '\0'));
    }
    Register("Gone", tmp.path() + "/missing.wqd");
    // The default must be set before Fill, which chooses the first selection from it.
    SetDefaultDb(beta);

    OpenDbDlgModel model(ui);
    model.Fill();
    ASSERT_EQ(model.GetRows().size(), 3u);
    const auto& rows = model.GetRows();
    EXPECT_EQ(Names(model), (QStringList{"Alpha", "Beta", "Gone"}));
    EXPECT_EQ(rows[0].mark, QString());
    EXPECT_EQ(rows[1].mark, QStringLiteral("*"));
    EXPECT_TRUE(rows[1].isDefault);
    EXPECT_EQ(rows[0].driver, QStringLiteral("SQLite"));
    EXPECT_EQ(rows[0].size, QStringLiteral("1"));
    EXPECT_EQ(rows[1].size, QStringLiteral("1"));
    // A database whose file does not exist stays in the list and shows dashes instead of a size.
    EXPECT_EQ(rows[2].size, QStringLiteral("---"));
    // The default's row is selected; its path is the status text.
    EXPECT_EQ(model.GetSelection(), std::vector<int>{1});
    EXPECT_EQ(model.GetStatusText(), beta->GetDbFilePath());
    EXPECT_TRUE(model.IsSetAsDefaultEnabled());
    EXPECT_TRUE(model.IsShrinkEnabled());

    // Both commands work on a single database, so two selected rows switch them off, and no single
    // path is left for the status text.
    model.SetSelection({0, 2});
    EXPECT_FALSE(model.IsSetAsDefaultEnabled());
    EXPECT_FALSE(model.IsShrinkEnabled());
    EXPECT_EQ(model.GetStatusText(), QString());
}

TEST_F(OpenDbDialog, FirstSelectionFollowsActiveWindowThenDefault)
{
    I_Db* dbs[] = {AddDb("A"), AddDb("B"), AddDb("C")};
    struct Case
    {
        int active;      // -1 none
        int defaultRow;  // -1 none
        int selected;
    };
    // Each case is active row, default row, expected row. With B active and C the default, {1, 2,
    // 1} selects B. An active window on row 0 does not win over a default: {0, 2, 2} selects C,
    // and only without a default does row 0 remain.
    const Case cases[] = {
        {-1, -1, 0}, {-1, 2, 2}, {1, 2, 1}, {0, 2, 2}, {0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.defaultRow);
        host.active = c.active < 0 ? nullptr : dbs[c.active];
        SetDefaultDb(c.defaultRow < 0 ? nullptr : dbs[c.defaultRow]);
        // A new model for each case, because the preselection under test belongs to the first
        // Fill.
        OpenDbDlgModel model(ui);
        model.Fill();
        EXPECT_EQ(model.GetSelection(), std::vector<int>{c.selected});
        EXPECT_EQ(model.GetFocusRow(), c.selected);
    }
}

TEST_F(OpenDbDialog, KeysMapToCommands)
{
    struct Case
    {
        int key;
        bool shift;
        bool ctrl;
        Command command;
    };
    const Case cases[] = {
        {Qt::Key_O, false, true, Command::Open},         {Qt::Key_O, false, false, Command::None},
        {Qt::Key_Insert, false, false, Command::Add},    {Qt::Key_Delete, false, false, Command::Remove},
        {Qt::Key_Delete, true, false, Command::Delete},  {Qt::Key_Space, false, false, Command::SetAsDefault},
        {Qt::Key_S, false, false, Command::Shrink},      {Qt::Key_S, true, false, Command::Shrink},
        {Qt::Key_I, false, true, Command::ImportMdb},    {Qt::Key_I, true, true, Command::ImportSql},
        {Qt::Key_I, false, false, Command::None},        {Qt::Key_Escape, false, false, Command::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(OpenDbDlgModel::CommandForKey(c.key, c.shift, c.ctrl), c.command);
    }
}

TEST_F(OpenDbDialog, OpenStopsAtTheFirstFailure)
{
    DB_SQLite* a = AddDb("A");
    DB_SQLite* broken = Register("Broken", tmp.path() + "/broken.wqd");
    {
        QFile file(broken->GetDbFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A page full of x has no SQLite header, so the file exists but is refused when opened.
        file.write(QByteArray(4096, 'x'));
    }
    DB_SQLite* c = AddDb("C");
    OpenDbDlgModel model(ui);
    model.Fill();

    // The rows are A, Broken, C and are opened in that order. A succeeds and keeps its window and
    // the focus, Broken ends the run, and C is never tried.
    model.SetSelection({0, 1, 2});
    EXPECT_FALSE(model.Open(true));
    EXPECT_EQ(host.windows, QList<I_Db*>{a});
    EXPECT_FALSE(c->IsOpen());
    EXPECT_EQ(host.focused, a);
    ASSERT_EQ(queued.messages.size(), 1u);
    // The file is named, and no second "Connecting failed..." follows.
    EXPECT_EQ(queued.messages[0].text, "Database Broken: the file " +
                                           QDir::toNativeSeparators(broken->GetDbFilePath()) +
                                           " is not a SQLite database. It is not opened and is left as it is.");

    // The open one is only activated.
    model.SetSelection({0, 2});
    EXPECT_TRUE(model.Open(true));
    // A is still in the list once, so no second window was made for it, and the focus goes to the
    // last database opened.
    EXPECT_EQ(host.windows, (QList<I_Db*>{a, c}));
    EXPECT_EQ(host.focused, c);
}

TEST_F(OpenDbDialog, OpenRefusalsAndDoubleClick)
{
    DB_SQLite* a = AddDb("A");
    OpenDbDlgModel model(ui);
    model.Fill();

    model.SetSelection({});
    EXPECT_FALSE(model.Open(true));
    // Messages add up within a test, so the expected counts rise with every refusal: 1 here, 2
    // after the next one.
    ASSERT_EQ(queued.messages.size(), 1u);
    EXPECT_EQ(queued.messages[0].text, QStringLiteral("Select database!"));

    model.SetSelection({0});
    // The argument true makes Open check the read right, so the same selection is now refused with
    // a warning and no window appears.
    ui.readRight = false;
    EXPECT_FALSE(model.Open(true));
    ASSERT_EQ(queued.messages.size(), 2u);
    EXPECT_EQ(queued.messages[1].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(host.windows.isEmpty());
    // A double-click opens without asking for the right.
    EXPECT_TRUE(model.Open(false));
    EXPECT_EQ(host.windows, QList<I_Db*>{a});
}

TEST_F(OpenDbDialog, RemoveAndDeleteAsked)
{
    struct Case
    {
        const char* name;
        Command command;
        std::deque<bool> answers;
        bool writeRight;
        bool fileStays;
        bool listed;
        int questions;
    };
    // Removing leaves the file on disk and deleting erases it; both drop the registration. A
    // declined question changes nothing, and without the write right the deletion ends before any
    // question, hence the 0.
    const Case cases[] = {
        {"remove", Command::Remove, {true}, true, true, false, 1},
        {"remove declined", Command::Remove, {false}, true, true, true, 1},
        {"delete", Command::Delete, {true}, true, false, false, 1},
        {"delete declined", Command::Delete, {false}, true, true, true, 1},
        {"delete without right", Command::Delete, {}, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The databases of the previous case are dropped so that Keep and Target can be registered
        // anew and always take rows 0 and 1.
        DeleteRegisteredDbs();
        queued.questions.clear();
        queued.answers = c.answers;
        ui.writeRight = c.writeRight;
        DB_SQLite* keep = AddDb("Keep");
        DB_SQLite* target = AddDb("Target");
        const QString file = target->GetDbFilePath();
        int code = 1;
        // The target is open and has a window, so the command has to close both before the entry
        // or the file can go.
        ASSERT_TRUE(target->Open(code, false, nullptr));
        host.windows = {target};
        OpenDbDlgModel model(ui);
        model.Fill();
        model.SetSelection({1});
        if (c.command == Command::Remove)
            model.Remove();
        else
            model.Delete();
        EXPECT_EQ(int(queued.questions.size()), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(queued.questions[0].text,
                      QString(c.command == Command::Remove ? "Do you really want to remove following tree(s)?"
                                                           : "Do you really want to delete following tree(s)?") +
                          "\n\nTarget\n");
        }
        EXPECT_EQ(QFileInfo::exists(file), c.fileStays);
        EXPECT_EQ(FindRegisteredDb("Target") != nullptr, c.listed);
        EXPECT_EQ(IniType("Target"), c.listed ? QStringLiteral("SQLite") : QString());
        // The list must be current right after the command, without another Fill from the test.
        EXPECT_EQ(Names(model), c.listed ? (QStringList{"Keep", "Target"}) : QStringList{"Keep"});
        EXPECT_EQ(host.windows.isEmpty(), !c.listed);
        // The database that was not selected keeps its file in every case.
        EXPECT_TRUE(QFileInfo::exists(keep->GetDbFilePath()));
        // The list holds plain pointers to databases that the next round deletes, so it must not
        // carry them over.
        host.windows.clear();
    }
}

TEST_F(OpenDbDialog, FailedDeleteAsksToForget)
{
    for (bool forget : {true, false}) {
        SCOPED_TRACE(forget);
        DeleteRegisteredDbs();
        queued.messages.clear();
        queued.questions.clear();
        // The first answer agrees to the deletion, the second decides whether the entry is dropped
        // although the deletion failed.
        queued.answers = {true, forget};
        // No file is created under this path, which is what makes the deletion fail.
        Register("Lost", tmp.path() + "/lost.wqd");
        OpenDbDlgModel model(ui);
        model.Fill();
        model.SetSelection({0});
        model.Delete();
        ASSERT_EQ(queued.questions.size(), 2u);
        EXPECT_EQ(queued.questions[1].text, QStringLiteral("Delete database failed. Delete from list anyway?"));
        EXPECT_EQ(FindRegisteredDb("Lost") == nullptr, forget);
        // Dropping the entry settles the matter without a further message. Keeping it leaves the
        // database registered and reports it by name.
        if (forget) {
            EXPECT_TRUE(queued.messages.empty());
        } else {
            ASSERT_EQ(queued.messages.size(), 1u);
            EXPECT_EQ(queued.messages[0].text, QStringLiteral("Failed to delete tree(s):\nLost\n"));
        }
    }
}

TEST_F(OpenDbDialog, SetAsDefaultWritesTheIniAndMarks)
{
    AddDb("A");
    AddDb("B");
    OpenDbDlgModel model(ui);
    model.Fill();
    model.SetSelection({1});
    model.SetAsDefault();
    // The new default has to arrive in three places: the running program, db.ini for the next
    // start, and the marks of the rows already shown.
    EXPECT_EQ(GetDefaultDbName(), QStringLiteral("B"));
    EXPECT_EQ(platform::ReadProfileString(GetDbIniPath(), "General", "DefaultDB", QString(), 256), QStringLiteral("B"));
    EXPECT_EQ(model.GetRows()[0].mark, QString());
    EXPECT_EQ(model.GetRows()[1].mark, QStringLiteral("*"));
    EXPECT_TRUE(model.GetRows()[1].isDefault);
}

TEST_F(OpenDbDialog, ShrinkReportsOldAndNewSize)
{
    DB_SQLite* db = AddDb("Big");
    // Fill and free a few MiB so that a vacuum has something to give back.
    ASSERT_EQ(Exec(db->GetDbFilePath(), "CREATE TABLE Filler(x BLOB); "
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                        "INSERT INTO Filler SELECT zeroblob(8192) FROM n; DELETE FROM Filler;"),
              QString());
    OpenDbDlgModel model(ui);
    model.Fill();
    model.SetSelection({0});
    // The answer queue is empty, so the question before shrinking is answered with Yes.
    model.Shrink();
    ASSERT_EQ(queued.messages.size(), 1u);
    EXPECT_TRUE(queued.messages[0].text.startsWith("Database shrinked from ")) << queued.messages[0].text.toStdString();
    EXPECT_EQ(queued.messages[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(queued.windowCaptions.back(), QStringLiteral("Compress"));
    // The database was not open before. Shrinking opens it and leaves it open.
    EXPECT_TRUE(db->IsOpen());

    // The free pages are gone after the first run, so the second one finds nothing to gain and
    // says so instead of naming sizes.
    model.Shrink();
    ASSERT_EQ(queued.messages.size(), 2u);
    EXPECT_EQ(queued.messages[1].text, QStringLiteral("No compress is needed.; Datab\u00e1zi SQLite ji\u017e nelze zkomprimovat."));

    // With No as the answer the command ends silently, so the message count stays at 2.
    queued.answers = {false};
    model.Shrink();
    EXPECT_EQ(queued.messages.size(), 2u);
}

TEST_F(OpenDbDialog, OpenFolderGivesTheFileFolder)
{
    AddDb("A");
    OpenDbDlgModel model(ui);
    model.Fill();
    EXPECT_TRUE(model.CanOpenFolder(0));
    // There is only row 0, so index 1 lies past the end and must be refused rather than read.
    EXPECT_FALSE(model.CanOpenFolder(1));
    EXPECT_TRUE(model.OpenFolder(0));
    EXPECT_EQ(ui.explored, QStringList{tmp.path() + "/"});
}

TEST_F(OpenDbDialog, AddRunsTheBackendsAddDialog)
{
    const QString file = tmp.path() + "/Existing.wqd";
    MakeCurrentDb(file, "Existing");
    // The scripted dialog names a file that exists but is not registered yet, which is the
    // situation Add is meant for.
    dbtest::OneAnswerDialogs dialogs("Existing", file);
    DB_SQLite::SetDialogs(&dialogs);
    ui.chosenId = 32792; // SQLite, when the menu is shown
    OpenDbDlgModel model(ui);
    model.Fill();
    model.AddToList();
    DB_SQLite::SetDialogs(nullptr);
    // One back end on this computer without server drivers: no menu.
    if (GetDbBackends().size() == 1) {
        EXPECT_TRUE(ui.menus.isEmpty());
    } else {
        EXPECT_EQ(ui.menus, QList<int>{int(GetDbBackends().size())});
    }
    EXPECT_EQ(Names(model), QStringList{"Existing"});
    EXPECT_EQ(ui.listChanges, 1);
    EXPECT_EQ(IniType("Existing"), QStringLiteral("SQLite"));
}

TEST_F(OpenDbDialog, ImportCancelledOrRefused)
{
    AddDb("A");
    OpenDbDlgModel model(ui);
    model.Fill();

    ui.writeRight = false;
    // Without the write right the import stops before the source dialog, which is why no source is
    // recorded.
    model.Import(false);
    EXPECT_TRUE(ui.sources.isEmpty());
    ASSERT_EQ(queued.messages.size(), 1u);
    EXPECT_EQ(queued.messages[0].caption, QStringLiteral("Warning"));

    // Cancelling the source dialog still refreshes the lists.
    ui.writeRight = true;
    model.Import(true);
    EXPECT_EQ(ui.sources, QStringList{"sql"});
    ASSERT_EQ(queued.messages.size(), 2u);
    EXPECT_TRUE(queued.messages[1].systemModal);
    EXPECT_TRUE(queued.messages[1].text.startsWith("PVX2014 and PVX2011 are not fully compatible.\n"));
    EXPECT_EQ(ui.listChanges, 1);

    // Cancelling the new database ends at once: no conversion, no refresh.
    ui.sourceChosen = true;
    dbtest::OneAnswerDialogs none("", "");
    QString n, p;
    // This call uses up the single answer, so the dialog finds none left when the model asks and
    // counts as cancelled. The values written to n and p are not needed.
    none.RunNewDbSQLiteDlg(n, p);
    DB_SQLite::SetDialogs(&none);
    model.Import(false);
    DB_SQLite::SetDialogs(nullptr);
    EXPECT_TRUE(ui.converted.isEmpty());
    // The count is still the 1 from the cancelled source dialog above, which shows that this way
    // out does not refresh the lists.
    EXPECT_EQ(ui.listChanges, 1);
    EXPECT_EQ(GetRegisteredDbs().size(), 1u);
}

TEST_F(OpenDbDialog, ImportIntoANewDatabase)
{
    const QString file = tmp.path() + "/Imported.wqd";
    dbtest::OneAnswerDialogs dialogs("Imported", file);
    DB_SQLite::SetDialogs(&dialogs);
    // With the source accepted and one dialog answer ready, the import runs through: the new
    // database is created, handed to RunConversion and entered in the list.
    ui.sourceChosen = true;
    OpenDbDlgModel model(ui);
    model.Fill();
    model.Import(false);
    DB_SQLite::SetDialogs(nullptr);
    EXPECT_EQ(ui.converted, QStringList{"Imported"});
    EXPECT_EQ(Names(model), QStringList{"Imported"});
    ASSERT_NE(FindRegisteredDb("Imported"), nullptr);
    // The import closes its target when it is done, so the new database is listed but not left
    // open.
    EXPECT_FALSE(FindRegisteredDb("Imported")->IsOpen());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(ui.listChanges, 1);
}

} // namespace
