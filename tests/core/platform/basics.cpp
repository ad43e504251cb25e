/*
 * Checks the small platform services: clock, locale, GUID text, computer name, folders, and the
 * creation and modes of files. Results are held against fixed values or against a second source
 * such as Qt, the standard steady clock or stat. The overrides for clock, locale and folders
 * outlast the call that sets them, so the tests end them with an empty function, a null pointer or
 * an empty string. The umask and the TZ variable belong to the whole process and are put back
 * after use too.
 */
#include "platform/Clock.h"
#include "platform/FileCreate.h"
#include "platform/Guid.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <utility>
#include <vector>

namespace {

TEST(Clock, CalendarFieldsOfFixedTimes)
{
    struct Case
    {
        QDateTime local;
        // The last field is the day of the week, counted from Sunday as 0 to Saturday as 6:
        // 2024-02-29, a Thursday, has 4.
        platform::LocalDateTime fields;
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    };
    const std::vector<Case> cases = {
        {at(2000, 1, 1, 0, 0, 0, 0), {2000, 1, 1, 0, 0, 0, 0, 6}},          // a Saturday
        {at(2014, 3, 9, 23, 59, 58, 999), {2014, 3, 9, 23, 59, 58, 999, 0}}, // a Sunday, just before midnight
        {at(2024, 2, 29, 12, 34, 56, 789), {2024, 2, 29, 12, 34, 56, 789, 4}},
        {at(1999, 12, 31, 1, 2, 3, 4), {1999, 12, 31, 1, 2, 3, 4, 5}},
        {QDateTime(), {2000, 1, 1, 0, 0, 0, 0, 6}}, // invalid: the zero of our time values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.toString(Qt::ISODateWithMs).toStdString());
        const platform::LocalDateTime got = platform::ToLocalDateTime(c.local);
        EXPECT_EQ(got.year, c.fields.year);
        EXPECT_EQ(got.month, c.fields.month);
        EXPECT_EQ(got.day, c.fields.day);
        EXPECT_EQ(got.hour, c.fields.hour);
        EXPECT_EQ(got.minute, c.fields.minute);
        EXPECT_EQ(got.second, c.fields.second);
        EXPECT_EQ(got.millisecond, c.fields.millisecond);
        EXPECT_EQ(got.dayOfWeek, c.fields.dayOfWeek);
    }
}

// The live reading only for plausibility: one reading, consistent in itself,
// so that no second clock read can race midnight.
TEST(Clock, OverrideReplacesAndRestoresTheLiveClock)
{
    const platform::LocalDateTime fixed{2014, 3, 9, 23, 59, 58, 999, 0};
    platform::SetClockOverride([fixed] { return fixed; });
    const platform::LocalDateTime got = platform::CurrentLocalTime();
    EXPECT_EQ(got.year, 2014);
    EXPECT_EQ(got.day, 9);
    EXPECT_EQ(got.millisecond, 999);
    // An empty function ends the override, so the reading below comes from the live clock.
    platform::SetClockOverride({});

    const platform::LocalDateTime now = platform::CurrentLocalTime();
    const QDate date(now.year, now.month, now.day);
    // Checked with ASSERT because the weekday of an invalid QDate is 0, which would pass for a
    // Sunday below.
    ASSERT_TRUE(date.isValid()) << now.year << "-" << now.month << "-" << now.day;
    EXPECT_GE(now.year, 2024);
    // Qt counts Monday as 1 to Sunday as 7; modulo 7 turns Sunday into 0 and leaves the other days
    // as they are.
    EXPECT_EQ(now.dayOfWeek, date.dayOfWeek() % 7);
    EXPECT_TRUE(QTime::isValid(now.hour, now.minute, now.second, now.millisecond));
}

// The live reading is the zone's wall clock: taken as UTC fields it lies the
// zone's offset after two readings of the UTC clock around it, many readings a
// millisecond, and a zone named anew counts at once.
TEST(Clock, LiveReadingIsTheWallClockOfTheZone)
{
    const QByteArray before = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset and for an empty variable, so this is
    // remembered apart. The end of the test then knows whether to write the old value back or to
    // remove the variable.
    const bool had = qEnvironmentVariableIsSet("TZ");
    struct Case { const char* zone; qint64 offsetMs; };
    // In a POSIX TZ text the sign counts westwards, so it is the reverse of the offset: XST-5:30
    // is 5.5 hours ahead of UTC, 5.5 * 3600000 = 19800000 ms, and YST+3 is 3 hours behind,
    // -10800000 ms.
    const Case cases[] = {{"XST-5:30", 19800000}, {"YST+3", -10800000}, {"UTC0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        for (int i = 0; i < 500; ++i) {
            const qint64 from = QDateTime::currentMSecsSinceEpoch();
            const platform::LocalDateTime now = platform::CurrentLocalTime();
            const qint64 to = QDateTime::currentMSecsSinceEpoch();
            // The local fields are labelled as UTC so that Qt applies no zone of its own. At 00:00
            // UTC in XST-5:30 the fields say 05:30, and taking off 19800000 ms leads back to
            // 00:00, which must lie between the two readings.
            const QDateTime fields(QDate(now.year, now.month, now.day),
                                   QTime(now.hour, now.minute, now.second, now.millisecond), Qt::UTC);
            ASSERT_TRUE(fields.isValid());
            ASSERT_GE(fields.toMSecsSinceEpoch() - c.offsetMs, from) << i;
            ASSERT_LE(fields.toMSecsSinceEpoch() - c.offsetMs, to) << i;
        }
    }
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
}

// The steady clock in milliseconds: its reading lies between two readings of
// the standard steady clock taken around it.
TEST(Clock, SteadyMillisecondsIsTheSteadyClockInMilliseconds)
{
    using namespace std::chrono;
    const auto ms = [] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); };
    // The outer readings are cut to whole milliseconds and all three can fall into the same one,
    // so the comparisons below allow equality.
    const std::int64_t before = ms();
    const std::int64_t reading = platform::SteadyMilliseconds();
    const std::int64_t after = ms();
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, after);
}

TEST(Locale, OverrideIsCopiedAndRestored)
{
    platform::LocaleInfo info;
    info.decimalSeparator = QStringLiteral(",");
    info.thousandSeparator = QStringLiteral(" ");
    info.shortDatePattern = QStringLiteral("yyyy-MM-dd");
    platform::SetLocaleOverride(&info);
    // This change must not show through: the override has to keep its own copy, since a kept
    // pointer would also dangle once the caller's object is gone.
    info.decimalSeparator = QStringLiteral("x");
    EXPECT_EQ(platform::CurrentLocale().decimalSeparator, QStringLiteral(","));
    EXPECT_EQ(platform::CurrentLocale().shortDatePattern, QStringLiteral("yyyy-MM-dd"));
    platform::SetLocaleOverride(nullptr);
    // After null the separator is again the one that Qt reports for the system.
    EXPECT_EQ(platform::CurrentLocale().decimalSeparator, QLocale::system().decimalPoint());
    EXPECT_FALSE(platform::CurrentLocale().timePattern.isEmpty());
}

TEST(Locale, QtFormatsBecomeWindowsPictures)
{
    struct Case
    {
        const char* qt;
        const char* windows;
    };
    // The AM/PM marker, AP or ap, becomes tt and also decides what h means. It stands after the h,
    // so the whole format has to be known before the h is converted: "h:mm ap" keeps its h,
    // "h:mm:ss" gets H. Quoted text passes unchanged, so the d in 'de' is not taken for a day.
    const Case cases[] = {
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"M/d/yy", "M/d/yy"},
        {"h:mm:ss AP", "h:mm:ss tt"},
        {"h:mm ap", "h:mm tt"},
        {"HH:mm:ss", "HH:mm:ss"},
        {"h:mm:ss", "H:mm:ss"},          // Qt's h is 24-hour without an AM/PM marker
        {"HH:mm:ss.zzz t", "HH:mm:ss"},  // no milliseconds or time zone in Windows pictures
        {"d 'de' MMMM 'de' yyyy", "d 'de' MMMM 'de' yyyy"},
        {"dddd, MMMM d, yyyy", "dddd, MMMM d, yyyy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::QtFormatToWindowsPicture(QString::fromUtf8(c.qt)), QString::fromUtf8(c.windows))
            << c.qt;
}

TEST(Guid, LowerCaseHyphenatedWithoutBraces)
{
    // The anchors refuse braces around the 36 characters, and the classes refuse upper-case
    // digits.
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString a = platform::NewGuidText();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // A second call must give a new value, not a remembered one.
    EXPECT_NE(a, platform::NewGuidText());
}

TEST(SystemInfo, ComputerNameIsNotEmpty)
{
    EXPECT_FALSE(platform::ComputerName().isEmpty());
}

TEST(Paths, OverridesAndRealFolders)
{
    // These checks need the real folders, so they come before the overrides are set.
    EXPECT_EQ(platform::ProgramFolder(), QFileInfo(platform::ProgramFilePath()).absolutePath());
    EXPECT_TRUE(QFileInfo(platform::ProgramFilePath()).isExecutable());
    EXPECT_TRUE(platform::CommonAppDataFolder().endsWith(QStringLiteral("/PVX2014")));

    platform::SetProgramFolderOverride(QStringLiteral("/opt/x/"));
    platform::SetCommonAppDataOverride(QStringLiteral("/data/y"));
    platform::SetDocumentsOverride(QStringLiteral("/docs"));
    // The slash at the end of the override is dropped, so a caller can append "/name" without
    // doubling it.
    EXPECT_EQ(platform::ProgramFolder(), QStringLiteral("/opt/x"));
    EXPECT_EQ(platform::CommonAppDataFolder(), QStringLiteral("/data/y"));
    EXPECT_EQ(platform::DocumentsFolder(), QStringLiteral("/docs"));
    // An empty string ends an override; it is not taken as a folder.
    platform::SetProgramFolderOverride(QString());
    platform::SetCommonAppDataOverride(QString());
    platform::SetDocumentsOverride(QString());
    EXPECT_NE(platform::ProgramFolder(), QStringLiteral("/opt/x"));
    EXPECT_FALSE(platform::DocumentsFolder().endsWith(QLatin1Char('/')));
}

TEST(Paths, PrivateTempFolderIsOneOwnerOnlyFolder)
{
    const QString temp = platform::PrivateTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    // Later calls return the folder of the first one and do not make another.
    EXPECT_EQ(temp, platform::PrivateTempFolder());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 077 covers the rights of group and others: 0700 leaves 0, while 0755 would leave
    // 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(FileCreate, FoldersAndFilesAreNeverWorldWritable)
{
    QTemporaryDir dir;
    // With a umask of 0 the system removes nothing, so the modes on disk are those the functions
    // asked for. A umask of 022 would hide a request for 0777 by turning it into 0755.
    const mode_t old = ::umask(0);
    const QString folder = dir.filePath(QStringLiteral("a/b/c"));
    // The results are only stored here and asserted once the umask is back, because a failing
    // ASSERT leaves the test at once and the changed umask would stay for the tests that follow.
    const bool madeFolder = platform::CreateFolderPath(folder);
    const QString file = folder + QStringLiteral("/f.txt");
    const bool madeFile = platform::CreateFileIfMissing(file);
    ::umask(old);
    ASSERT_TRUE(madeFolder);
    ASSERT_TRUE(madeFile);
    // The folder "a" is looked at too, since it was made on the way to a/b/c and must follow the
    // same rule.
    for (const QString& path : {dir.filePath(QStringLiteral("a")), folder, file}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << path.toStdString();
    }
    // What is already there in the right kind counts as success, so both calls can be repeated.
    EXPECT_TRUE(platform::CreateFolderPath(folder));
    EXPECT_TRUE(platform::CreateFileIfMissing(file));
    EXPECT_FALSE(platform::CreateFolderPath(file));              // a file is in the way
    EXPECT_FALSE(platform::CreateFileIfMissing(folder));         // a folder is in the way
    // The parent folder does not exist, and creating a file does not create it.
    EXPECT_FALSE(platform::CreateFileIfMissing(dir.filePath(QStringLiteral("missing/x.txt"))));
}

// The program's own files get the installed-program modes whatever the umask;
// what is no plain file or folder is refused.
TEST(FileCreate, ProgramFilesAreReadableByEveryAccount)
{
    QTemporaryDir dir;
    // Under 077 a new folder gets at most 0700 and a new file at most 0600, so the wider modes
    // found at the end must come from SetProgramFileMode.
    const mode_t old = ::umask(077);
    const QString folder = dir.filePath(QStringLiteral("program/lng"));
    const bool madeFolder = QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/eng.lng");
    const bool madeFile = platform::CreateFileIfMissing(file);
    ::umask(old);
    ASSERT_TRUE(madeFolder);
    ASSERT_TRUE(madeFile);
    const QString link = folder + QStringLiteral("/link.lng");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(platform::SetProgramFileMode(folder));
    EXPECT_TRUE(platform::SetProgramFileMode(file));
    // The link leads to the file accepted just above, so the refusal shows that the link itself is
    // judged and not its target.
    EXPECT_FALSE(platform::SetProgramFileMode(link));
    EXPECT_FALSE(platform::SetProgramFileMode(folder + QStringLiteral("/missing.lng")));
    // Folders need the execute bits so that other accounts can enter them; a plain file gets none.
    for (const auto& [path, mode] : {std::pair{folder, 0755u}, std::pair{file, 0644u}}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 07777 drops the file type but keeps setuid, setgid and sticky, so a stray
        // special bit fails the comparison as well.
        EXPECT_EQ(st.st_mode & 07777, mode) << path.toStdString();
    }
}

} // namespace
