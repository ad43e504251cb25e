/*
 * Tests the sinks that take database error messages: the common formatting and time stamp, the
 * message box sink, the file logger, and the table of database texts. ReportError formats a text,
 * puts the stamp in front and hands it on; ShowError takes a finished text. The logger tests work
 * on real files in a temporary folder and compare raw bytes, so the byte order mark, UTF-16 and CR
 * LF are all checked. They also cover batches, moving a full log aside, failing writes and several
 * threads. Stamps can be compared exactly because the fixtures fix the clock.
 */
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StrDb.h"

#include "platform/Clock.h"
#include "support/FullDisc.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {

// Keeps the finished texts instead of showing them.
class RecordingSink : public IDbError
{
public:
    // ReportError of the base class ends up here with the stamped text, which is how the tests
    // below get to see it.
    void ShowError(const QString& text) override { texts.append(text); }
    void SetLogFile(const QString&) override {}
    QStringList texts;
};

// The values are not checked, so the stamp tests can also pass a month of -3 or 1000 milliseconds.
platform::LocalDateTime At(int y, int mo, int d, int h, int mi, int s, int ms)
{
    platform::LocalDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

// Holds the clock at one moment, so each stamp reads "2015/03/07-09.05.09(042) - ", 27 characters.
// The override is global to the process: without the reset in TearDown, later tests would see the
// fixed time too.
class FixedClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClockOverride([] { return At(2015, 3, 7, 9, 5, 9, 42); });
    }
    void TearDown() override { platform::SetClockOverride({}); }
};

// A file that is missing or cannot be opened reads as empty. Comparisons that expect at least the
// mark therefore fail for it as well.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the expected bytes by hand, low byte first on any machine: "a" becomes 61 00. A character
// outside the basic plane goes through as its two surrogates.
QByteArray Utf16Le(const QString& text)
{
    QByteArray b;
    for (QChar c : text) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

const QByteArray kBom("\xFF\xFE", 2);

} // namespace

// Passes the time in directly, so it needs no fixed clock.
TEST(DbErrorStamp, FormatsEveryFieldZeroPadded)
{
    struct Case { platform::LocalDateTime time; const char* expected; };
    const std::vector<Case> cases = {
        {At(2015, 3, 7, 9, 5, 9, 42), "2015/03/07-09.05.09(042) - "},
        {At(2000, 1, 1, 0, 0, 0, 0), "2000/01/01-00.00.00(000) - "},
        {At(2099, 12, 31, 23, 59, 59, 999), "2099/12/31-23.59.59(999) - "},
        {At(987, 10, 10, 10, 10, 10, 100), "0987/10/10-10.10.10(100) - "},
        // Wider than the field: every digit stays; negative: as printf writes it.
        {At(12345, 1, 2, 3, 4, 5, 1000), "12345/01/02-03.04.05(1000) - "},
        {At(2015, -3, 7, 9, 5, 9, 42), "2015/-3/07-09.05.09(042) - "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogStamp(c.time), QString::fromLatin1(c.expected));
}

TEST_F(FixedClock, ReportErrorStampsAndFormats)
{
    struct Case { QString format; QList<PrintfArg> values; QString expected; };
    const std::vector<Case> cases = {
        {"Err %d", {5}, "Err 5"},
        {"File does not exist", {}, "File does not exist"},
        // A finished text goes in through "%s": its '%' stays as it is.
        {"%s", {QString("UPDATE t SET a='%d%s%n' WHERE 1")}, "UPDATE t SET a='%d%s%n' WHERE 1"},
        {"ErrCode : %d\n\n%s\n\n%s", {19, QString("INSERT"), QString("constraint failed")},
         "ErrCode : 19\n\nINSERT\n\nconstraint failed"},
        {"Error -> %s - unknown ColType : %d", {"sqlite", 7}, "Error -> sqlite - unknown ColType : 7"},
        // Too few values: the surplus directives show nothing.
        {"%s and %d", {QString("only")}, "only and "},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so that exactly one text may be in it.
        RecordingSink sink;
        sink.ReportError(c.format, c.values);
        // Has to stop the test here, since front() on an empty list is undefined.
        ASSERT_EQ(sink.texts.size(), 1) << c.format.toStdString();
        EXPECT_EQ(sink.texts.front(), "2015/03/07-09.05.09(042) - " + c.expected);
    }
}

TEST_F(FixedClock, ReportErrorCutsTextAtBufferLimit)
{
    RecordingSink sink;
    // The limit covers the stamp as well: with 27 characters of stamp in front, the last 27 of the
    // x's are cut off.
    sink.ReportError("%s", {QString(kDbErrorTextMax, u'x')});
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts.front().size(), kDbErrorTextMax);
    EXPECT_TRUE(sink.texts.front().startsWith("2015/03/07-09.05.09(042) - xxx"));
}

TEST_F(FixedClock, MessageBoxSinkForwardsTextWithErrorCaption)
{
    QStringList shown;
    CDbErrorMB sink([&](const QString& text, const QString& caption) {
        shown.append(caption + "|" + text);
    });
    QTemporaryDir dir;
    const QString log = dir.filePath("ignored.log");
    // This sink accepts a log file name but must not create the file, as the check at the end
    // shows.
    sink.SetLogFile(log);
    sink.ReportError("Err %d", {5});
    sink.ShowError("plain");
    EXPECT_EQ(shown, QStringList({"Error|2015/03/07-09.05.09(042) - Err 5", "Error|plain"}));
    EXPECT_FALSE(QFile::exists(log));

    // Without a callback a report must simply pass, not call an empty function.
    CDbErrorMB silent;
    silent.ReportError("nobody listens %s", {"here"});
}

// gtest builds a new fixture for each test, so each one starts with its own empty folder, which
// QTemporaryDir removes afterwards. The log itself does not exist until a test or the logger
// creates it.
class LoggerTest : public FixedClock
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("JX.log"); }
};

TEST_F(LoggerTest, NewFileGetsMarkAndLinesWithoutExtraStamp)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    logger.ShowError("raw line");
    logger.ReportError("QOX %s", {"Start"});
    // An empty text is still a line and leaves a bare CR LF in the file.
    logger.ShowError("");
    EXPECT_EQ(ReadAll(path()),
              kBom + Utf16Le("raw line\r\n2015/03/07-09.05.09(042) - QOX Start\r\n\r\n"));
}

TEST_F(LoggerTest, ReopeningAppendsWithoutSecondMark)
{
    {
        CDbErrorLogger first;
        first.SetLogFile(path());
        first.ShowError("one");
    }
    CDbErrorLogger second;
    second.SetLogFile(path());
    second.ShowError("two");
    // Reopening in the middle must neither cut the file short nor write a second mark; "three" has
    // to follow "two" directly.
    second.Reopen();
    second.ShowError("three");
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("one\r\ntwo\r\nthree\r\n"));
}

TEST_F(LoggerTest, LinesWithoutFileAreDropped)
{
    CDbErrorLogger logger;
    logger.ShowError("before any file");
    logger.ReportError("Err %d", {1});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The logger does not create missing folders. The failed path must not spoil it for the next
    // SetLogFile either.
    const QString unreachable = dir.filePath("no/such/folder/JX.log");
    logger.SetLogFile(unreachable);
    logger.ShowError("dropped");
    EXPECT_FALSE(QFile::exists(unreachable));

    // A later good path works again.
    logger.SetLogFile(path());
    logger.ShowError("kept");
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("kept\r\n"));
}

// A log that cannot be written (its folder cannot exist, a plain file stands
// in its place; or the device is full): the problem handler is told once,
// naming the file and the reason, however many lines are dropped; once the log
// worked again, a new failure is told again.
TEST_F(LoggerTest, UnwritableLogIsToldOnceWithItsFileAndReason)
{
    {
        // A plain file named "log" makes the path "log/JX.log" impossible to open, even for a user
        // with full rights.
        QFile plain(dir.filePath("log"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char* label;
        QString path;
        const char* reason;
    };
    // The two cases fail at different points: the first path cannot be opened, while /dev/full
    // opens and refuses the data when it is written.
    const Case cases[] = {
        {"a file in place of the folder", dir.filePath("log/JX.log"), "Not a directory"},
        {"a full device", "/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDbErrorLogger logger;
        QStringList told;
        // Set before the file, so that a failure met as early as SetLogFile would be told too.
        logger.SetProblemHandler([&told](const QString& text) { told << text; });
        logger.SetLogFile(c.path);
        logger.ShowError("dropped");
        logger.ReportError("Err %d", {1});
        {
            // Lines in a batch are written later and by another route, but their failure counts as
            // the same trouble and brings no second message.
            const DbErrorLineBatch batch(&logger);
            logger.ShowError("also dropped");
        }
        const QString said = "the log " + c.path + " cannot be written: " + c.reason;
        EXPECT_EQ(told, QStringList{said});
        // The second case uses the same good file; without this, "kept" from the first case would
        // still be in it and the comparison below would fail.
        QFile::remove(path());
        logger.SetLogFile(path());
        logger.ShowError("kept");
        logger.SetLogFile(c.path);
        logger.ShowError("dropped again");
        EXPECT_EQ(told, (QStringList{said, said}));
        EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("kept\r\n"));
    }
}

// Asked to, the logger stamps the lines shown to it directly as well (the
// service's database log, where the database layer's messages meant for a box
// land); reported lines keep their one stamp.
TEST_F(LoggerTest, ShownLinesAreStampedWhenAsked)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    // Off by default: in NewFileGetsMarkAndLinesWithoutExtraStamp the shown line goes in without a
    // stamp.
    logger.SetStampShownLines(true);
    logger.ShowError("Database Plant: the file is empty.");
    logger.ReportError("QOX %s", {"Start"});
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("2015/03/07-09.05.09(042) - Database Plant: the file is empty.\r\n"
                                              "2015/03/07-09.05.09(042) - QOX Start\r\n"));
}

TEST_F(LoggerTest, FullLogIsMovedAsideAndANewOneBegun)
{
    {
        // An older file already has the name the full log will be moved to, so the move must
        // replace it rather than fail.
        QFile f(path() + ".1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two bytes short of the limit. "a" with CR LF takes 6 bytes in UTF-16, which brings the
        // file to kReopenSize + 4. The file is not empty, so no mark is added to it.
        ASSERT_TRUE(f.resize(CDbErrorLogger::kReopenSize - 2)); // sparse, quick
    }
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    logger.ShowError("a"); // reaches the size: moved aside after this line
    logger.ShowError("b");
    QFile old(path() + ".1");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.size(), CDbErrorLogger::kReopenSize + 4); // the one older file was replaced
    // Skips the zero bytes made by resize, leaving just what the logger added.
    ASSERT_TRUE(old.seek(CDbErrorLogger::kReopenSize - 2));
    EXPECT_EQ(old.readAll(), Utf16Le("a\r\n"));
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("b\r\n"));
}

// Batches nest: while one is open, lines are gathered in the logger, and only the end of the
// outermost one writes them, in the order shown.
TEST_F(LoggerTest, BatchWritesItsLinesWhenTheOutermostEnds)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    logger.ShowError("before");
    {
        const DbErrorLineBatch outer(&logger);
        logger.ShowError("one");
        {
            const DbErrorLineBatch inner(&logger);
            logger.ShowError("two");
        }
        // The inner end writes nothing yet: the outer batch is still open.
        EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("before\r\n"));
        logger.ShowError("three");
    }
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("before\r\none\r\ntwo\r\nthree\r\n"));
    // With the batch closed, a line goes to the file at once again.
    logger.ShowError("after");
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("before\r\none\r\ntwo\r\nthree\r\nafter\r\n"));
    // A sink without a file and a null sink take batches too.
    CDbErrorLogger none;
    { const DbErrorLineBatch batch(&none); none.ShowError("dropped"); }
    { const DbErrorLineBatch batch(nullptr); }
}

TEST_F(LoggerTest, LongBatchIsWrittenInWholeLinesAsItGrows)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    // 999 characters and CR LF are 1,001 units of two bytes each.
    const QString line = QString(999, QChar(u'x')); // 2,002 bytes with CR LF
    constexpr int kLines = 100;
    qint64 seenDuring = 0;
    {
        const DbErrorLineBatch batch(&logger);
        for (int i = 0; i < kLines; ++i)
            logger.ShowError(line);
        // Read while the batch is still open, less the two bytes of the mark. Had nothing been
        // written, this would be -2 and the check for more than 0 would fail.
        seenDuring = ReadAll(path()).size() - 2;
    }
    // Some went out before the end (the gathered lines are bounded), only whole lines.
    EXPECT_GT(seenDuring, 0);
    EXPECT_LT(seenDuring, kLines * 2002);
    // A remainder would mean that a line had been split between two writes.
    EXPECT_EQ(seenDuring % 2002, 0);
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le(QString(line + "\r\n").repeated(kLines)));
}

TEST_F(LoggerTest, GatheredLinesGoToTheFileTheyWereShownFor)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    const QString second = dir.filePath("second.log");
    {
        const DbErrorLineBatch batch(&logger);
        logger.ShowError("first file");
        // Changing the file inside a batch must first write the gathered lines to the old file.
        // The batch stays open and goes on gathering for the new one.
        logger.SetLogFile(second);
        logger.ShowError("second file");
    }
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("first file\r\n"));
    EXPECT_EQ(ReadAll(second), kBom + Utf16Le("second file\r\n"));
}

TEST_F(LoggerTest, LinesOfAnUnendedBatchAreWrittenWhenTheLoggerGoes)
{
    {
        CDbErrorLogger logger;
        logger.SetLogFile(path());
        // Called directly instead of through DbErrorLineBatch, so nothing ends the batch. The
        // logger's destructor has to write what is left.
        logger.BeginLineBatch();
        logger.ShowError("kept");
    }
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("kept\r\n"));
}

TEST_F(LoggerTest, FullLogIsMovedAsideAfterTheBatchThatFilledIt)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CDbErrorLogger::kReopenSize - 2));
    }
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    {
        // The first line alone passes the limit, yet both go to the old file: a batch is not split
        // by the move. "c" then begins the new log.
        const DbErrorLineBatch batch(&logger);
        logger.ShowError("a");
        logger.ShowError("b");
    }
    logger.ShowError("c");
    QFile old(path() + ".1");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    ASSERT_TRUE(old.seek(CDbErrorLogger::kReopenSize - 2));
    EXPECT_EQ(old.readAll(), Utf16Le("a\r\nb\r\n"));
    EXPECT_EQ(ReadAll(path()), kBom + Utf16Le("c\r\n"));
}

TEST_F(LoggerTest, FileIsTheOwnersAndALinkIsNotFollowed)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    logger.ShowError("x");
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask drops the file type bits; what remains is read and write for the owner and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString target = dir.filePath("elsewhere.txt");
    const QString link = dir.filePath("link.log");
    // The link points to a file that does not exist. Opening through the link for writing would
    // create it, so its absence shows that the link was not followed.
    ASSERT_TRUE(QFile::link(target, link));
    logger.SetLogFile(link);
    logger.ShowError("must not land anywhere");
    EXPECT_FALSE(QFile::exists(target));
}

// A log on a disc that fills up (a real full file system): the device takes a
// part of a line, then nothing; now and then a little room comes free and a
// line or two go through before it is full again. The trouble is told once,
// with the system's reason, and the file holds whole lines only.
TEST_F(LoggerTest, AFullDiscIsToldOnceWithItsReasonAndLeavesNoLineCut)
{
    const QString folder = dir.filePath("disc");
    testsupport::FullDisc disc;
    ASSERT_TRUE(disc.Make(folder));
    // Room for the log's first lines and for one page that comes free later.
    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    const QString log = folder + "/Plant.log";
    CDbErrorLogger logger;
    QStringList told;
    logger.SetProblemHandler([&told](const QString& text) { told << text; });
    logger.SetLogFile(log);
    int shown = 0;
    // Numbers the lines on across calls. Each has 58 characters and CR LF, 120 bytes in UTF-16. As
    // 4,096 is no multiple of that, the end of a page falls inside a line and the device takes
    // only a part of it.
    const auto show = [&](int n) {
        for (int i = 0; i < n; ++i, ++shown)
            logger.ShowError(QString("line %1 of the database log, long enough to cross a page").arg(shown, 4, 10,
                                                                                                   QChar('0')));
    };
    show(3);
    {
        // Holds one page of the disc, so that deleting this file later frees a known amount of
        // room.
        QFile room(folder + "/room");
        ASSERT_TRUE(room.open(QIODevice::WriteOnly));
        ASSERT_EQ(room.write(QByteArray(4096, 'r')), 4096);
    }
    ASSERT_TRUE(disc.Fill());
    // 80 lines are 9,600 bytes, more than the rest of the log's current page can hold, so the disc
    // is sure to run full within this call.
    show(80);
    {
        const DbErrorLineBatch batch(&logger);
        show(5);
    }
    ASSERT_TRUE(QFile::remove(folder + "/room"));
    // Again more than the 4,096 bytes just freed: some lines go through, then the disc is full
    // once more.
    show(80);
    // Still one message, although lines got through in between. In
    // UnwritableLogIsToldOnceWithItsFileAndReason the second message comes only after a switch to
    // another file and back. Joining the list shows any surplus message in the failure text.
    EXPECT_EQ(told.join(" | ").toStdString(),
              ("the log " + log + " cannot be written: No space left on device").toStdString());

    const QByteArray bytes = ReadAll(log);
    ASSERT_TRUE(bytes.startsWith(kBom));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(bytes.size() % 2, 0);
    EXPECT_TRUE(text.endsWith("\r\n")) << text.right(80).toStdString();
    // The text ends in CR LF, so the last piece is empty and the number of lines is size() - 1.
    // The loop below leaves that piece out for the same reason.
    const QStringList lines = text.split("\r\n");
    ASSERT_GE(lines.size(), 4);
    // The first three went in before the disc was full, and more when room came free.
    EXPECT_GT(lines.size() - 1, 3 + 1);
    const QRegularExpression whole("^line \\d{4} of the database log, long enough to cross a page$");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(whole.match(lines[i]).hasMatch()) << i << ": " << lines[i].toStdString();
}

// Each line is one piece of text repeated three times. If two threads mixed within a line, its
// thirds would no longer be equal. The order of the lines is left open, as the threads run freely.
TEST_F(LoggerTest, LinesFromSeveralThreadsStayWhole)
{
    CDbErrorLogger logger;
    logger.SetLogFile(path());
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads are already
        // running.
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.ShowError(QString("thread %1 line %2 ").arg(t).arg(i).repeated(3));
        });
    }
    for (std::thread& t : threads)
        t.join();
    const QByteArray bytes = ReadAll(path());
    ASSERT_TRUE(bytes.startsWith(kBom));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    QStringList lines = text.split("\r\n");
    // Takes off the empty piece after the last CR LF, so that exactly 800 lines remain.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), kThreads * kLines);
    for (const QString& line : lines) {
        const QString first = line.left(line.size() / 3);
        EXPECT_EQ(line, first.repeated(3));
    }
}

TEST(StrDbSection, RegistersFiftyEnglishTexts)
{
    EXPECT_EQ(g_strDb.GetName(), "Database");
    // Adding or removing a text in the section means changing this number too.
    EXPECT_EQ(g_strDb.GetTextCount(), 50);
    // Refers to the members of the global table instead of copying them. The "%s" in some texts is
    // still unfilled here; it is part of the stored text.
    struct Case { const QString& member; const char* english; };
    const std::vector<Case> cases = {
        {g_strDb.DatabaseName, "Database name"},
        {g_strDb.FileDoesNotExists, "Database file does not exist!"},
        {g_strDb.BackUpDbInfo, "Backs up original database (it may take a few minutes).."},
        {g_strDb.TryOpenInPVXVer, "Try open this file in PVX %s or higher."},
        {g_strDb.Subtype_OVERALL_SPEC, "OVERALL SPEC"},
        {g_strDb.Alert_def_Danger, "Danger"},
        {g_strDb.Msg_OpnRunOnlnOldPVX,
         "Data collection is running (database is locked), therefore you can open this database only in PVX 2014 v%s."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.member, QString::fromUtf8(c.english));
}
