#include "analyser/NoticesReader.h"

#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/dbinterface/NoteRec.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The stored time (milliseconds since 2000) as yyyy-MM-dd hh:mm:ss.mmm dropped to the seconds.
QString StoredTimeText(const QString& stored)
{
    const SYSTEMTIME t = TimeValueToSystemTime(stored.toDouble());
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond) +
           (t.wMilliseconds ? QStringLiteral(".ms") : QString());
}

QString FixturePath(const QString& name, const QString& folder) { return folder + QLatin1Char('/') + name; }

// The notices files of the fixtures script and a saved branch in a new database.
class Notices : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QProcess make;
        make.start(QStringLiteral("python3"), {QStringLiteral(PVX_ANALYSER_FIXTURES "/buffer_fixtures.py"),
                                               QStringLiteral("make"), s_dir->path()});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("notices.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("notices"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        branch = std::make_unique<CBranch>(db.get(), nullptr, kBranchMachine);
        branch->ID = 7;
    }
    void TearDown() override
    {
        db->FreeTree();
        db->Close();
    }
    QString File(const char* name) const
    {
        return FixturePath(QStringLiteral("notices_%1.txt").arg(QLatin1String(name)), s_dir->path());
    }
    // Text, time, type and confirmation of the stored notes in time order, read by a second connection.
    QString Stored() const
    {
        dbtest::RawTextFile raw(path);
        const QString all = raw.Text(QStringLiteral(
            "SELECT group_concat(Text || '@' || Time || '@' || Type || Confirm, '|') FROM "
            "(SELECT * FROM Tbl_TreeNotes WHERE TreeId = 7 ORDER BY Time, Id)"));
        return all == QStringLiteral("<none>") ? QString() : all;
    }

    static QTemporaryDir* s_dir;
    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<CBranch> branch;
};
QTemporaryDir* Notices::s_dir = nullptr;

TEST_F(Notices, FilesBecomeNotesOnceEach)
{
    const struct {
        const char* file;
        QStringList notes; // text@time
    } rows[] = {
        // Without a byte-order mark; the text lines are joined without separator.
        {"plain", {"bearing noisecheck oil@2014-03-12 10:15:00"}},
        // The three forms of a time.
        {"forms", {"pm form@2014-03-12 22:15:00", "ymd form@2014-03-12 22:15:01", "dmy form@2014-03-12 22:15:02"}},
        // 12 p.m. is noon, 12 a.m. midnight.
        {"noon", {"midnight@2014-03-12 00:30:00", "noon@2014-03-12 12:30:00"}},
        // A stray line first is dropped; of five lines the first three count.
        {"five", {"onetwothree@2014-03-12 10:15:00"}},
        // A time directly followed by another gives nothing.
        {"twotimes", {"second@2014-03-12 11:15:00", "last@2014-03-12 12:15:00"}},
        // A time without seconds is a text line.
        {"badtime", {"good@2014-03-12 10:15:00"}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(db->Execute(QStringLiteral("DELETE FROM Tbl_TreeNotes;")));
        ReadNotices(branch.get(), File(row.file));
        const QStringList stored = Stored().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        ASSERT_EQ(stored.size(), row.notes.size()) << row.file << ": " << Stored().toStdString();
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const QStringList parts = stored[i].split(QLatin1Char('@'));
            ASSERT_EQ(parts.size(), 3) << stored[i].toStdString();
            EXPECT_EQ(parts[0] + QLatin1Char('@') + StoredTimeText(parts[1]), row.notes[i]) << row.file;
            EXPECT_EQ(parts[2], QStringLiteral("11")) << row.file; // type 1, confirmed
        }
        // Reading the same file again adds nothing, also the notice closed by the end of the file.
        ReadNotices(branch.get(), File(row.file));
        EXPECT_EQ(Stored().split(QLatin1Char('|'), Qt::SkipEmptyParts).size(), row.notes.size()) << row.file;
    }
}

TEST_F(Notices, NothingWithoutBranchOrFile)
{
    ReadNotices(nullptr, File("plain"));
    ReadNotices(branch.get(), File("missing"));
    EXPECT_EQ(Stored(), QString());
    QStringList lines;
    EXPECT_FALSE(ReadTextLines(File("missing"), lines));
    ASSERT_TRUE(ReadTextLines(File("twotimes"), lines));
    // The empty line is gone, the byte-order mark too.
    EXPECT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.first(), QStringLiteral("12.03.2014 10:15:00"));
}

TEST(NoticeTime, Forms)
{
    const struct {
        const char* line;
        bool ok;
        int year, month, day, hour, minute, second;
    } rows[] = {
        {"12.03.2014 10:15:00", true, 2014, 3, 12, 10, 15, 0},
        {"03/12/2014 10:15:00 p.m.", true, 2014, 3, 12, 22, 15, 0},
        {"03/12/2014 10:15:00 a.m.", true, 2014, 3, 12, 10, 15, 0},
        {"03/12/2014 12:30:00 p.m.", true, 2014, 3, 12, 12, 30, 0},
        {"03/12/2014 12:30:00 a.m.", true, 2014, 3, 12, 0, 30, 0},
        {"2014/03/12 22:15:00", true, 2014, 3, 12, 22, 15, 0},
        {"12.03.2014 10:15:00 extra text", true, 2014, 3, 12, 10, 15, 0},
        {"12.03.2014 10:15", false, 0, 0, 0, 0, 0, 0},           // one ':'
        {"12.03.2014 10:15:00:01", false, 0, 0, 0, 0, 0, 0},     // three ':'
        {"12-03-2014 10:15:00", false, 0, 0, 0, 0, 0, 0},        // neither two '/' nor two '.'
        {"12.03.2014  10:15:00", true, 2014, 3, 12, 10, 15, 0}, // blanks before a number are skipped
        {"31.02.2014 10:15:00", false, 0, 0, 0, 0, 0, 0},        // no such day
        {"12.03.2014 25:15:00", false, 0, 0, 0, 0, 0, 0},
        {"bearing noise", false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SYSTEMTIME t;
        t.wYear = 1;
        const bool ok = ParseNoticeTime(QString::fromLatin1(row.line), t);
        ASSERT_EQ(ok, row.ok) << row.line;
        if (!ok) {
            EXPECT_EQ(t.wYear, 1) << row.line;
            continue;
        }
        EXPECT_EQ(t.wYear, row.year) << row.line;
        EXPECT_EQ(t.wMonth, row.month) << row.line;
        EXPECT_EQ(t.wDay, row.day) << row.line;
        EXPECT_EQ(t.wHour, row.hour) << row.line;
        EXPECT_EQ(t.wMinute, row.minute) << row.line;
        EXPECT_EQ(t.wSecond, row.second) << row.line;
        EXPECT_EQ(t.wMilliseconds, 0) << row.line;
    }
}

} // namespace
