#pragma once

// Header-only helpers of the tests that create, open and upgrade databases
// and the tests that store through a new database file; those programs link
// the db library.

#include "db/DbOpen.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/DataPaths.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <utility>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace dbtest {

// The cell at the end of a path of names below item (the first match of each
// name that leads there); null when there is none.
inline CDataCell* FindCellByPath(I_DB_TreeItem* item, const std::vector<QString>& path, size_t depth = 0)
{
    if (!item || depth >= path.size())
        return nullptr;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (child->GetName() != path[depth])
            continue;
        if (depth + 1 == path.size())
            return dynamic_cast<CDataCell*>(child);
        if (CDataCell* found = FindCellByPath(child, path, depth + 1))
            return found;
    }
    return nullptr;
}

class RecordingSink : public IDbError
{
public:
    void ShowError(const QString& text) override { texts << text; }
    void SetLogFile(const QString&) override {}
    bool Saw(const QString& part) const
    {
        for (const QString& t : texts) {
            if (t.contains(part))
                return true;
        }
        return false;
    }
    QStringList texts;
};

// Second connection on the same file, to see what was really stored. Int and
// Real give -12345 and -1.0 when the query brings no row.
class RawFile
{
public:
    explicit RawFile(const QString& path) { sqlite3_open16(path.utf16(), &m_db); }
    ~RawFile() { sqlite3_close(m_db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    long long Int(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        long long value = -12345;
        if (sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    double Real(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        double value = -1.0;
        if (sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_double(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    bool Exec(const QString& sql) const
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    long long Count(const QString& table, const QString& where = QString()) const
    {
        return Int(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : " WHERE " + where));
    }

private:
    sqlite3* m_db = nullptr;
};

// Second connection that reads every value as text; Int and Real convert the
// text, so a missing row gives 0 (Text gives "<none>").
class RawTextFile
{
public:
    explicit RawTextFile(const QString& path) { sqlite3_open16(path.utf16(), &m_db); }
    ~RawTextFile() { sqlite3_close(m_db); }
    RawTextFile(const RawTextFile&) = delete;
    RawTextFile& operator=(const RawTextFile&) = delete;
    QString Text(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        QString value = QStringLiteral("<none>");
        if (sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }
    double Real(const QString& sql) const { return Text(sql).toDouble(); }
    long long Int(const QString& sql) const { return Text(sql).toLongLong(); }
    bool Exec(const QString& sql) const
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};

// Creates a new file with all tables and opens it through the database, as a
// new database is opened after the new-database dialog.
inline testing::AssertionResult CreateAndOpen(DB_SQLite& db, const QString& path)
{
    if (!db.CreateDbFile(path))
        return testing::AssertionFailure() << "CreateDbFile failed: " << path.toStdString();
    db.CSqliteDb::Close();
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return testing::AssertionFailure() << "Open failed with code " << code;
    return testing::AssertionSuccess();
}

// A cell of that class under parent, named and saved.
template <class Cell>
Cell* AddSavedCell(I_Db* db, CBranch* parent, const QString& name)
{
    auto* cell = new Cell(db, parent);
    cell->Name = name;
    parent->AddChild(cell);
    EXPECT_TRUE(cell->SaveToDb()) << name.toStdString();
    return cell;
}

// A cell of that kind under the database's tree root, its row saved; null when
// the kind is unknown or the row was not saved.
inline CDataCell* NewTreeRootCell(I_Db& db, int kind)
{
    CDataCell* made = CreateDataCell(kind, &db, db.TreeRoot.Get());
    if (!made)
        return nullptr;
    db.TreeRoot.Get()->AddChild(made);
    return db.SaveCellRow(made) ? made : nullptr;
}

// A new object on an existing file, as a second program would have; null when
// the file does not open.
inline std::unique_ptr<DB_SQLite> OpenDbFile(const QString& name, const QString& path, IDbError* sink)
{
    auto db = std::make_unique<DB_SQLite>(name, sink);
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr))
        return nullptr;
    return db;
}

// Program and data folders of a test under root ("prog" and "common");
// ClearTestFolders puts the real ones back.
inline testing::AssertionResult UseTestFolders(const QString& root)
{
    const QString program = root + QStringLiteral("/prog");
    const QString common = root + QStringLiteral("/common");
    if (!QDir().mkpath(program) || !QDir().mkpath(common))
        return testing::AssertionFailure() << "folders not made under " << root.toStdString();
    platform::SetProgramFolderOverride(program);
    platform::SetCommonAppDataOverride(common);
    ResetDataFolderForTests();
    if (!QDir().mkpath(GetDataFolder()))
        return testing::AssertionFailure() << "data folder not made";
    return testing::AssertionSuccess();
}

inline void ClearTestFolders()
{
    platform::SetProgramFolderOverride(QString());
    platform::SetCommonAppDataOverride(QString());
    ResetDataFolderForTests();
}

class NullInfoWnd : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double) override {}
    void SetTextAndProgress(const QString&, double) override {}
    void SetCaption(const QString&) override {}
};

class ScriptedPrompts : public IDbOpenPrompts
{
public:
    struct Message
    {
        QString text;
        QString caption;
        Icon icon;
        bool systemModal;
    };
    void ShowMessage(const QString& text, const QString& caption, Icon icon, bool systemModal) override
    {
        messages.push_back({text, caption, icon, systemModal});
    }
    bool AskYesNo(const QString& text, const QString& caption, Icon icon) override
    {
        questions.push_back({text, caption, icon, false});
        return answerYes;
    }
    std::unique_ptr<I_InfoWnd> ShowInfoWindow(const QString& caption, const QString&) override
    {
        windowCaptions << caption;
        return std::make_unique<NullInfoWnd>();
    }
    void BeginWaitCursor() override { ++waitCursors; }
    void EndWaitCursor() override { --waitCursors; }

    bool answerYes = true;
    std::vector<Message> messages;
    std::vector<Message> questions;
    QStringList windowCaptions;
    int waitCursors = 0;
};

// The SQLite new and add dialogs, confirmed once with a name and a path.
class OneAnswerDialogs : public ISqliteDbDialogs
{
public:
    OneAnswerDialogs(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}
    int RunNewDbSQLiteDlg(QString& name, QString& path) override { return Answer(name, path); }
    int RunAddDbSQLiteDlg(QString& name, QString& path) override { return Answer(name, path); }

private:
    int Answer(QString& name, QString& path)
    {
        if (m_used)
            return 2;
        m_used = true;
        name = m_name;
        path = m_path;
        return 1;
    }
    QString m_name;
    QString m_path;
    bool m_used = false;
};

// Rows of the statements (split at ';') on a connection of its own; columns
// joined by '|', NULL as "NULL", blobs as hex when asked by quote() or hex().
inline QStringList Query(const QString& path, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("open failed")};
    }
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare16_v2(db, statement.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
            rows << QStringLiteral("prepare failed: ") + statement;
            continue;
        }
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const void* text = sqlite3_column_text16(stmt, i);
                row << (text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QStringLiteral("NULL"));
            }
            rows << row.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE)
            rows << QStringLiteral("step failed: ") + statement;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// Runs a whole script (statements may hold ';', as trigger bodies do) on a
// connection of its own; the error text, empty on success.
inline QString Exec(const QString& path, const QString& script)
{
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("open failed");
    }
    char* error = nullptr;
    QString result;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        result = QString::fromUtf8(error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return result;
}

// Every row of every table, in name and row order, each value quoted.
inline QStringList DumpTables(const QString& path)
{
    QStringList dump;
    const QStringList tables =
        Query(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (const QString& table : tables) {
        const QStringList columns = Query(path, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
        QStringList quoted;
        for (const QString& c : columns)
            quoted << QStringLiteral("quote(%1)").arg(c);
        dump << table;
        dump << Query(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(','), table));
    }
    return dump;
}

inline bool WritePng(const QString& path, const QColor& color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(path, "PNG");
}

// Program folder, data folder and program version of a test, all in a
// temporary folder; the registry and the prompts are reset afterwards.
class DbFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        program = tmp.path() + QStringLiteral("/prog");
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/icons")));
        ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/common")));
        platform::SetProgramFolderOverride(program);
        platform::SetCommonAppDataOverride(tmp.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.6.1"));
        SetDbOpenPrompts(&prompts);
        path = tmp.path() + QStringLiteral("/Plant.wqd");
    }
    void TearDown() override
    {
        DeleteRegisteredDbs();
        SetDbOpenPrompts(nullptr);
        DB_SQLite::SetDialogs(nullptr);
        QCoreApplication::setApplicationVersion(QString());
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }

    // A new file with the current tables, version 10 of program 2.6.1 and the
    // default content, closed again.
    void MakeCurrentDb(const QString& file, const QString& name = QStringLiteral("Plant"))
    {
        DB_SQLite db(name, &sink);
        ASSERT_TRUE(db.CreateDbFile(file));
        db.CSqliteDb::Close();
        db.SetDbFilePath(file);
        db.Version = 10;
        db.PVX_Version = 20601;
        int code = 1;
        ASSERT_TRUE(db.Open(code, false, nullptr));
        ASSERT_TRUE(db.CreateDefaultContent());
        ASSERT_TRUE(db.WriteVersion(10, 20601));
        db.Close();
    }

    QTemporaryDir tmp;
    QString program;
    QString path;
    RecordingSink sink;
    ScriptedPrompts prompts;
};

} // namespace dbtest
