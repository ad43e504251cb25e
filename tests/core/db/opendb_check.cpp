#include "support/DbTestSupport.h"

#include "common/DataPaths.h"
#include "db/DbOpen.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

using dbtest::Exec;
using dbtest::Query;

class OpenDb : public dbtest::DbFolderTest
{
protected:
    std::unique_ptr<DB_SQLite> Object(const QString& name = QStringLiteral("Plant"))
    {
        auto db = std::make_unique<DB_SQLite>(name, &sink);
        db->SetDbFilePath(path);
        return db;
    }
    QByteArray FileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file refused as no database, the one message naming it each time: the
    // desktop opening it from the list, the desktop adding it to the list, and
    // a program without prompts (the service, which tries again and again),
    // once in its log. unchanged() checks the file after each.
    void RefusedWithOneMessage(const QString& message, const std::function<void()>& unchanged)
    {
        prompts = dbtest::ScriptedPrompts();
        sink.texts.clear();
        auto db = Object();
        int code = 1;
        EXPECT_FALSE(db->Open(code, false, nullptr));
        EXPECT_EQ(code, kResultNotADatabase);
        EXPECT_FALSE(db->IsOpen());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, message);
        EXPECT_EQ(prompts.messages[0].caption, "Error");
        EXPECT_EQ(prompts.messages[0].icon, IDbOpenPrompts::Icon::Error);
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
        db.reset();
        unchanged();

        // No "Cannot connect" or other word after the message.
        prompts = dbtest::ScriptedPrompts();
        DB_SQLite prototype(QString(), &sink);
        EXPECT_EQ(prototype.OpenDatabaseFile(QStringLiteral("Plant"), path), nullptr);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, message);
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
        EXPECT_TRUE(GetRegisteredDbs().empty());
        unchanged();

        SetDbOpenPrompts(nullptr);
        sink.texts.clear();
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto again = Object();
            code = 1;
            EXPECT_FALSE(again->Open(code, false, nullptr));
            EXPECT_EQ(code, kResultNotADatabase);
        }
        SetDbOpenPrompts(&prompts);
        EXPECT_EQ(sink.texts, QStringList{message});
        unchanged();
    }
};

TEST_F(OpenDb, SavedTreeAndCataloguesLoadOnOpen)
{
    MakeCurrentDb(path);
    {
        auto db = Object();
        int code = 1;
        ASSERT_TRUE(db->Open(code, false, nullptr));
        ASSERT_TRUE(db->TreeRoot);
        auto* machine = new CBranch(db.get(), db->TreeRoot.Get(), kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        db->TreeRoot->AddChild(machine);
        ASSERT_TRUE(machine->SaveToDb());
        for (int kind : {1, 7}) {
            CDataCell* cell = CreateDataCell(kind, db.get(), machine);
            ASSERT_NE(cell, nullptr);
            cell->Name = QStringLiteral("Cell %1").arg(kind);
            machine->AddChild(cell);
            ASSERT_TRUE(cell->SaveToDb());
        }
        db->Close();
    }
    ASSERT_EQ(Exec(path, "INSERT INTO Tbl_Routes(Name, Guid, CellCount, CellList) VALUES('Round', '{r}', 0, NULL)"),
              QString());

    auto db = Object();
    int code = 1;
    ASSERT_TRUE(db->Open(code, false, nullptr));
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(db->TreeRoot);
    EXPECT_EQ(db->TreeRoot->Name, QStringLiteral("Plant"));
    ASSERT_EQ(db->TreeRoot->GetChildren().size(), 1u);
    auto* machine = dynamic_cast<CBranch*>(db->TreeRoot->GetChildren()[0]);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->Name, QStringLiteral("Pump"));
    EXPECT_EQ(machine->Type, kBranchMachine);
    QStringList cells;
    for (I_DB_TreeItem* child : machine->GetChildren()) {
        auto* cell = dynamic_cast<CDataCell*>(child);
        ASSERT_NE(cell, nullptr);
        cells << QStringLiteral("%1:%2").arg(cell->Name).arg(cell->GetKind());
    }
    EXPECT_EQ(cells, (QStringList{"Cell 1:1", "Cell 7:7"}));

    EXPECT_EQ(db->SubTypes.size(), 15u);
    ASSERT_EQ(db->Severities.size(), 4u);
    EXPECT_EQ(db->Severities.back().Name, QStringLiteral("Danger"));
    ASSERT_EQ(db->Routes.size(), 1u);
    EXPECT_EQ(db->Routes[0]->Name, QStringLiteral("Round"));
    EXPECT_EQ(db->Routes[0]->ListIndex, 0);
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_FALSE(QFileInfo::exists(path + ".bkp"));

    // A second check leaves a loaded tree alone.
    CBranch* root = db->TreeRoot.Get();
    code = 1;
    EXPECT_FALSE(db->CheckAndUpgradeTables(code, nullptr));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(db->TreeRoot.Get(), root);
}

TEST_F(OpenDb, NewerFormatIsRefusedWithItsTextAndLeftUnchanged)
{
    MakeCurrentDb(path);
    ASSERT_EQ(Exec(path, "UPDATE Tbl_Info SET Version = 11, PVX_Version = 20601"), QString());
    const QByteArray before = FileBytes();
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_FALSE(before.isEmpty());

    DB_SQLite prototype(QString(), &sink);
    EXPECT_EQ(prototype.OpenDatabaseFile(QStringLiteral("Plant"), path), nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("Can't open database created in higher version PVX! Try open this file in PVX 2.6.1 or higher."));
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.messages[0].icon, IDbOpenPrompts::Icon::Error);
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(GetRegisteredDbs().empty());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(path + ".bkp"));
}

TEST_F(OpenDb, OldDatabaseThatIsNotUpgradedIsLeftAsItWas)
{
    struct Case
    {
        const char* what;
        int version;
        bool locked;
        bool answerYes;
        int code;
        QString message;  // shown with caption "Error", or empty
        QString question; // asked with caption "Warning", or empty
    };
    const std::vector<Case> cases = {
        {"declined", 4, false, false, 8, QString(),
         "Database Plant is in version 1.x, will be convert to version 2.0. Do you want convert database? This "
         "action can not be undone."},
        {"collection running", 9, true, true, 9,
         "Data collection is running (database is locked), therefore you can open this database only in PVX 2014 "
         "v2.5.13.",
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        prompts = dbtest::ScriptedPrompts();
        prompts.answerYes = c.answerYes;
        MakeCurrentDb(path);
        if (c.locked) {
            auto db = Object();
            int code = 1;
            ASSERT_TRUE(db->Open(code, false, nullptr));
            ASSERT_TRUE(db->SetOnlineDb(1));
            ASSERT_TRUE(db->SetOnlineLock(QStringLiteral("HOST")));
            db->Close();
        }
        ASSERT_EQ(Exec(path, QStringLiteral("UPDATE Tbl_Info SET Version = %1, PVX_Version = 20513").arg(c.version)),
                  QString());
        const QStringList before = dbtest::DumpTables(path);

        auto db = Object();
        int code = 1;
        EXPECT_FALSE(db->Open(code, false, nullptr));
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(db->IsOpen());
        EXPECT_FALSE(db->TreeRoot);
        ASSERT_EQ(prompts.messages.size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompts.messages[0].text, c.message);
            EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Error"));
        }
        ASSERT_EQ(prompts.questions.size(), c.question.isEmpty() ? 0u : 1u);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(prompts.questions[0].text, c.question);
            EXPECT_EQ(prompts.questions[0].caption, QStringLiteral("Warning"));
            EXPECT_EQ(prompts.questions[0].icon, IDbOpenPrompts::Icon::Exclamation);
        }
        EXPECT_EQ(dbtest::DumpTables(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + ".bkp"));
    }
}

TEST_F(OpenDb, AddingAnEmptyDatabaseWritesTheDefaultContent)
{
    {
        DB_SQLite empty(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(empty.CreateDbFile(path));
        empty.Close();
    }
    dbtest::OneAnswerDialogs dialogs(QStringLiteral("Works"), path);
    DB_SQLite::SetDialogs(&dialogs);
    DB_SQLite prototype(QString(), &sink);

    I_Db* db = prototype.AddDatabaseViaDialog();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(FindRegisteredDb(QStringLiteral("Works")), db);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(prompts.waitCursors, 0);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(Query(path, "SELECT Name, Type FROM Tbl_Tree"), QStringList{"Works|1"});
    EXPECT_EQ(Query(path, "SELECT (SELECT count(*) FROM Tbl_SubTypes), (SELECT count(*) FROM Tbl_Severity), "
                          "(SELECT count(*) FROM Tbl_Tree_Sensors)"),
              QStringList{"15|4|6"});
    // A file without a version reads as an old one: asked, backed up and
    // upgraded once the default content gave it a tree.
    EXPECT_EQ(Query(path, "SELECT Version, PVX_Version FROM Tbl_Info"), QStringList{"10|20601"});
    EXPECT_FALSE(prompts.questions.empty());
    EXPECT_TRUE(QFileInfo::exists(path + ".bkp"));
}

// A registered file that is empty or is no SQLite file: one message naming
// it, in the desktop's message box as in the log of a program without one, and
// neither the file nor an earlier backup beside it is touched.
TEST_F(OpenDb, AnEmptyOrForeignFileIsReportedOnceAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        QByteArray content;
        QString message;
    };
    const QString name = QDir::toNativeSeparators(path);
    const std::vector<Case> cases = {
        {"empty", QByteArray(),
         "Database Plant: the file " + name + " is empty. It is not opened and is left as it is."},
        {"text", "Plant notes\nnot a database at all\n",
         "Database Plant: the file " + name + " is not a SQLite database. It is not opened and is left as it is."},
    };
    const QByteArray backup = "the backup of an earlier upgrade";
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write(path, c.content));
        ASSERT_TRUE(write(path + ".bkp", backup));
        const auto unchanged = [&] {
            EXPECT_EQ(FileBytes(), c.content);
            QFile kept(path + ".bkp");
            EXPECT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), backup);
            EXPECT_EQ(QDir(tmp.path()).entryList({"Plant.wqd*"}, QDir::Files | QDir::Hidden),
                      (QStringList{"Plant.wqd", "Plant.wqd.bkp"}));
        };

        ASSERT_NO_FATAL_FAILURE(RefusedWithOneMessage(c.message, unchanged));
    }
}

// A file cut short (the first half of a plant, its first 100 bytes): the
// library finds it damaged at the first statement. One message naming the
// file says so, in the desktop's box as in the log of a program without one;
// it is not taken for an old file (no conversion asked, no backup made) and
// stays as it is.
TEST_F(OpenDb, ADamagedFileIsRefusedOnceWithoutAConversionQuestion)
{
    MakeCurrentDb(path);
    // Pages enough that half the file lies beyond the cut.
    ASSERT_EQ(Exec(path, "CREATE TABLE Filler(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 64) INSERT INTO Filler SELECT randomblob(4000) FROM n;"),
              QString());
    const QByteArray whole = FileBytes();
    ASSERT_GT(whole.size(), 300000);
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    const QString message = "Database Plant: the file " + QDir::toNativeSeparators(path) +
                            " is damaged (database disk image is malformed). It is not opened and is left as it is.";
    const struct
    {
        const char* what;
        qsizetype bytes;
    } cases[] = {{"the first half", whole.size() / 2}, {"the first 100 bytes", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray cut = whole.left(c.bytes);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(cut), cut.size());
        }
        const auto unchanged = [&] {
            EXPECT_EQ(FileBytes(), cut);
            EXPECT_EQ(QDir(tmp.path()).entryList({"Plant.wqd*"}, QDir::Files | QDir::Hidden),
                      QStringList{"Plant.wqd"});
        };

        ASSERT_NO_FATAL_FAILURE(RefusedWithOneMessage(message, unchanged));
    }
}

// A database whose db.ini section cannot be written would be gone after the
// next start: a name of blanks only (db.ini trims section names) is refused
// with the reason, and nothing of it is listed.
TEST_F(OpenDb, ADatabaseThatCannotBeListedIsSaidAndLeftOut)
{
    const QString blank = QStringLiteral("   ");
    const QString message = "Database " + blank + " cannot be written to the list of databases " +
                            QDir::toNativeSeparators(GetDbIniPath()) + ": the section name is empty or blank";
    // An existing file opened directly: refused, the file kept.
    MakeCurrentDb(path);
    const QStringList before = dbtest::DumpTables(path);
    DB_SQLite prototype(QString(), &sink);
    EXPECT_EQ(prototype.OpenDatabaseFile(blank, path), nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, message);
    EXPECT_EQ(prompts.messages[0].icon, IDbOpenPrompts::Icon::Error);
    EXPECT_TRUE(GetRegisteredDbs().empty());
    EXPECT_EQ(dbtest::DumpTables(path), before);

    // A new database: refused, its new file gone with it.
    prompts = dbtest::ScriptedPrompts();
    const QString made = tmp.path() + QStringLiteral("/blank.wqd");
    auto* db = new DB_SQLite(blank, &sink);
    ASSERT_TRUE(db->CreateDbFile(made));
    db->CSqliteDb::Close();
    db->SetDbFilePath(made);
    EXPECT_EQ(prototype.SetUpNewDatabase(db), nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, message);
    EXPECT_TRUE(GetRegisteredDbs().empty());
    EXPECT_EQ(QDir(tmp.path()).entryList({"blank.wqd*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

} // namespace
