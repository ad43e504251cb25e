/*
 * Tests the platform INI routines against real files in a temporary folder that is new for each
 * test. Most tests lay down raw bytes or call the write routines, then check the result through
 * the read routines, through the exact bytes on disk, or both. The byte checks pin down the form
 * written: UTF-16LE with a byte-order mark and CRLF line ends, whatever the source file used.
 * Later tests cover file mode, symbolic links, threads, and an in-memory document that must give
 * the same results as the one-call routines but reaches the disk only on Save.
 */
#include "platform/CodePage.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

// Builds the exact bytes a file should hold, low byte first after the mark: U+00B5 becomes B5 00.
// It walks UTF-16 code units rather than characters, so a character beyond U+FFFF goes out as its
// two surrogates, as UTF-16 requires.
QByteArray Utf16LeWithBom(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// GoogleTest constructs a new fixture for every test, so each starts with an empty folder and none
// can see files another left behind.
class ProfileTest : public ::testing::Test
{
protected:
    // Only builds the name and creates nothing. Several tests depend on that, because they begin
    // with a file that does not exist.
    QString Path(const QString& name = QStringLiteral("test.ini")) const { return m_dir.filePath(name); }

    // Replaces the whole file. The QFile closes when the function returns, so the bytes are on
    // disk before the routine under test opens the same path. The function returns void because
    // the ASSERT_ macros need that.
    void WriteRaw(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
    // in the normal way. Absence itself is tested with QFile::exists, since an empty file would
    // look the same here.
    QByteArray ReadRaw(const QString& name = QStringLiteral("test.ini")) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Owns the folder and removes it with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(ProfileTest, ReadSemantics)
{
    // The text holds one trap per line: blanks around a key and its value, paired and unpaired
    // quotes, a second '=', a line without '=', a commented key, a repeated key, and a second
    // General section with other letter case and blanks inside the brackets.
    WriteRaw(Utf16LeWithBom(QStringLiteral(
        "; leading comment\r\n"
        "[General]\r\n"
        "Name=Pump 1\r\n"
        "  Spaced  =   padded value   \r\n"
        "Empty=\r\n"
        "Quoted=\"  in quotes  \"\r\n"
        "Single='x'\r\n"
        "HalfQuote=\"open\r\n"
        "Eq=a=b\r\n"
        "NoEquals\r\n"
        ";Hidden=1\r\n"
        "Name=second\r\n"
        "[ general ]\r\n"
        "Later=1\r\n"
        "[Other]\r\n"
        "Name=other\r\n")));
    struct Case
    {
        const char* section;
        const char* key;
        const char* def;
        // Counts the terminating null of the Windows call, so a buffer of n yields at most n - 1
        // characters. Sizes 1 and 0 both yield an empty string.
        int buffer;
        const char* expected;
    };
    // Quotes go only as a matching pair, so Quoted keeps its inner blanks and HalfQuote keeps its
    // one quote. The key ends at the first '=', which leaves a=b as the value of Eq. The size
    // limit applies to the default as well: "default" with a buffer of 4 comes back as "def".
    const Case cases[] = {
        {"General", "Name", "d", 256, "Pump 1"},
        {"GENERAL", "name", "d", 256, "Pump 1"},       // names ignore case; first match wins
        {"General", "Spaced", "d", 256, "padded value"},
        {"General", "Empty", "d", 256, ""},            // present but empty: not the default
        {"General", "Quoted", "d", 256, "  in quotes  "},
        {"General", "Single", "d", 256, "x"},
        {"General", "HalfQuote", "d", 256, "\"open"},
        {"General", "Eq", "d", 256, "a=b"},
        {"General", "NoEquals", "dflt", 256, "dflt"},
        {"General", "Hidden", "d", 256, "d"},
        {"General", ";Hidden", "d", 256, "d"},         // comments are never keys
        {"General", "Later", "d", 256, "d"},           // only the first section of a name counts
        {"Other", "Name", "d", 256, "other"},
        {"General", "Missing", "default", 256, "default"},
        {"General", "Missing", "def  ", 256, "def"},   // trailing blanks of the default go
        {"Missing", "Name", "default", 256, "default"},
        {"General", "Name", "d", 5, "Pump"},           // cut to buffer - 1
        {"General", "Missing", "default", 4, "def"},
        {"General", "Name", "d", 1, ""},
        {"General", "Name", "d", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " buffer " + std::to_string(c.buffer));
        EXPECT_EQ(platform::ReadProfileString(Path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                              QString::fromUtf8(c.def), c.buffer),
                  QString::fromUtf8(c.expected));
    }
    // The second General section is not listed again, since its name is the same once blanks and
    // letter case are set aside.
    EXPECT_EQ(platform::ProfileSectionNames(Path()),
              QStringList({QStringLiteral("General"), QStringLiteral("Other")}));
    // The key list follows the lines, not the distinct names: Name appears twice, the line without
    // '=' gives an empty entry, and the comment line gives none. Later is absent because it stands
    // in the second section of that name.
    EXPECT_EQ(platform::ProfileSectionKeys(Path(), QStringLiteral("general")),
              QStringList({QStringLiteral("Name"), QStringLiteral("Spaced"), QStringLiteral("Empty"),
                           QStringLiteral("Quoted"), QStringLiteral("Single"), QStringLiteral("HalfQuote"),
                           QStringLiteral("Eq"), QString(), QStringLiteral("Name")}));
}

// With no file, reads fall back to the default or an empty list, and deletions succeed because
// there is nothing left to delete. Neither may create the file as a side effect.
TEST_F(ProfileTest, MissingFileReadsEmpty)
{
    EXPECT_EQ(platform::ReadProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"),
                                          QStringLiteral("def"), 64),
              QStringLiteral("def"));
    EXPECT_TRUE(platform::ProfileSectionNames(Path()).isEmpty());
    EXPECT_TRUE(platform::ProfileSectionKeys(Path(), QStringLiteral("S")).isEmpty());
    EXPECT_TRUE(platform::DeleteProfileSection(Path(), QStringLiteral("S")));
    // A null QString as the value asks for the key to be deleted. An empty but non-null string is
    // a real value, so callers must keep the two apart.
    EXPECT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"), QString()));
    EXPECT_FALSE(QFile::exists(Path()));
}

// Follows one file through its whole life, each step building on the one before, so the order of
// the calls matters. Section and key names change letter case between calls to show that a match
// ignores it.
TEST_F(ProfileTest, WriteCreatesReplacesAndDeletes)
{
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Units"), QStringLiteral("Speed"),
                                             QStringLiteral("rpm")));
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Units"), QStringLiteral("Temp"),
                                             QStringLiteral("°C")));
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Other"), QStringLiteral("A"),
                                             QStringLiteral("1")));
    // Added to the existing section, before the next one; replaced in place with the
    // file's spelling of the key.
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("UNITS"), QStringLiteral("Length"),
                                             QStringLiteral("µm")));
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("units"), QStringLiteral("SPEED"),
                                             QStringLiteral("Hz")));
    // QStringLiteral("") is empty but not null, so this stores the line "Empty=" instead of
    // deleting the key.
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Units"), QStringLiteral("Empty"),
                                             QStringLiteral("")));
    // Comparing all the bytes also proves what must not happen: no second Units section for
    // "UNITS", no second line for "SPEED", and no blank lines added between sections.
    EXPECT_EQ(ReadRaw(), Utf16LeWithBom(QStringLiteral("[Units]\r\nSpeed=Hz\r\nTemp=°C\r\nLength=µm\r\n"
                                                       "Empty=\r\n[Other]\r\nA=1\r\n")));

    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Units"), QStringLiteral("temp"), QString()));
    EXPECT_EQ(platform::ProfileSectionKeys(Path(), QStringLiteral("Units")),
              QStringList({QStringLiteral("Speed"), QStringLiteral("Length"), QStringLiteral("Empty")}));
    // The default "gone" can come back only if the key is really missing. Had the line stayed with
    // an empty value, the result would be an empty string.
    EXPECT_EQ(platform::ReadProfileString(Path(), QStringLiteral("Units"), QStringLiteral("Temp"),
                                          QStringLiteral("gone"), 64),
              QStringLiteral("gone"));

    // Clearing removes the keys but leaves the header, so Units is still listed with no keys.
    // Deleting, further down, takes the header away too and leaves the Other section untouched.
    ASSERT_TRUE(platform::ClearProfileSection(Path(), QStringLiteral("units")));
    EXPECT_EQ(platform::ProfileSectionNames(Path()), QStringList({QStringLiteral("Units"), QStringLiteral("Other")}));
    EXPECT_TRUE(platform::ProfileSectionKeys(Path(), QStringLiteral("Units")).isEmpty());

    ASSERT_TRUE(platform::DeleteProfileSection(Path(), QStringLiteral("UNITS")));
    EXPECT_EQ(platform::ProfileSectionNames(Path()), QStringList({QStringLiteral("Other")}));
    EXPECT_EQ(ReadRaw(), Utf16LeWithBom(QStringLiteral("[Other]\r\nA=1\r\n")));
}

TEST_F(ProfileTest, RewriteKeepsOtherLinesAsTheyWere)
{
    // The input has bare line feeds and no byte-order mark, so the rewrite also has to convert the
    // line ends and the encoding.
    WriteRaw(QByteArray("; settings\n[A]\n  key = old \n; note\n\n[B]\nx=1\n"));
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("a"), QStringLiteral("KEY"),
                                             QStringLiteral("new")));
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("A"), QStringLiteral("added"),
                                             QStringLiteral("2")));
    // Comments and blank lines keep their text and place, while the replaced line loses the blanks
    // around its key and value. The new key goes after the last non-blank line of section A, so
    // the blank line still separates A from B.
    EXPECT_EQ(ReadRaw(), Utf16LeWithBom(QStringLiteral("; settings\r\n[A]\r\nkey=new\r\n; note\r\nadded=2\r\n"
                                                       "\r\n[B]\r\nx=1\r\n")));
}

TEST_F(ProfileTest, RefusesWritesThatWouldBreakLines)
{
    struct Case
    {
        QString section;
        QString key;
        QString value;
    };
    // Each row would read back as something else if it were written. A line feed in the section
    // name would start a second header [T], and the key "K=1" with value "v" would come back as
    // key K with value "1=v". A blank section or key name could not be addressed again.
    const Case cases[] = {
        {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("two\nlines")},
        {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("cr\rhere")},
        {QStringLiteral("S\n[T]"), QStringLiteral("K"), QStringLiteral("v")},
        {QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("v")},
        {QStringLiteral("S"), QStringLiteral("  "), QStringLiteral("v")},
        {QStringLiteral(""), QStringLiteral("K"), QStringLiteral("v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.toStdString() + "/" + c.key.toStdString());
        EXPECT_FALSE(platform::WriteProfileString(Path(), c.section, c.key, c.value));
    }
    // No row may leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(Path()));
    // A missing folder makes the write fail. The routine does not create folders on the way.
    EXPECT_FALSE(platform::WriteProfileString(m_dir.filePath(QStringLiteral("no/such/folder.ini")),
                                              QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
}

// A refused or failed write tells its caller why, as GetLastError does after
// WritePrivateProfileString; a write that works clears the reason.
TEST_F(ProfileTest, AFailedWriteGivesItsReason)
{
    // Each row has exactly one thing wrong, so the reason it expects does not depend on the order
    // in which the routine makes its checks.
    struct Case
    {
        // Shown by SCOPED_TRACE to tell which row failed.
        const char* what;
        QString file;
        QString section;
        QString key;
        QString value;
        // Compared as a whole, so rewording a message in the library means changing it here too.
        // The text after the colon in the folder row is the system's own wording for a missing
        // path.
        QString reason;
    };
    const Case cases[] = {
        {"a blank section", Path(), QStringLiteral("   "), QStringLiteral("Type"), QStringLiteral("SQLite"),
         QStringLiteral("the section name is empty or blank")},
        {"a blank key", Path(), QStringLiteral("S"), QStringLiteral(" \t"), QStringLiteral("v"),
         QStringLiteral("the key name is empty or blank")},
        {"a line break", Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("two\nlines"),
         QStringLiteral("a line break in the section name, the key or the value")},
        {"'=' in the key", Path(), QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("v"),
         QStringLiteral("the key name holds '=' or starts with '[' or ';'")},
        {"no folder", m_dir.filePath(QStringLiteral("no/such/folder.ini")), QStringLiteral("S"), QStringLiteral("K"),
         QStringLiteral("v"), QStringLiteral("cannot create a file in the folder: No such file or directory")},
        {"no file name", QString(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
         QStringLiteral("no file name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::WriteProfileString(c.file, c.section, c.key, c.value));
        EXPECT_EQ(platform::GetLastProfileError(), c.reason);
        // A good write between the rows must clear the reason. It also keeps a row from passing on
        // the text left by the row before it.
        ASSERT_TRUE(
            platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        EXPECT_EQ(platform::GetLastProfileError(), QString());
    }
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.ini"))));
    // The path exists but is a directory, so the write must be refused with a reason that names
    // the path.
    EXPECT_FALSE(platform::WriteProfileString(Path(QStringLiteral("folder.ini")), QStringLiteral("S"),
                                              QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(platform::GetLastProfileError(),
              Path(QStringLiteral("folder.ini")) + QStringLiteral(" is no plain file"));
}

TEST_F(ProfileTest, NonAsciiRoundTripThroughUtf16File)
{
    // The values go from Latin-1 signs through Cyrillic and Japanese to an emoji, which takes two
    // UTF-16 code units and would show any code that splits or drops surrogates.
    const QString values[] = {QStringLiteral("µm"), QStringLiteral("°C"), QStringLiteral("Привет мир"),
                              QStringLiteral("日本語"), QStringLiteral("\U0001F600")};
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("Текст"), QStringLiteral("K%1").arg(i),
                                                 values[i]));
    const QByteArray raw = ReadRaw();
    // Must stop the test here, because the next lines index the first two bytes.
    ASSERT_GE(raw.size(), 2);
    EXPECT_EQ(uchar(raw[0]), 0xFF);
    EXPECT_EQ(uchar(raw[1]), 0xFE);
    EXPECT_TRUE(raw.contains(QByteArray("\x1F\x04\x40\x04", 4))); // "Пр" as UTF-16LE
    // Reads with the section and key names in lower case, so ignoring letter case has to work for
    // Cyrillic as well as for ASCII.
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(platform::ReadProfileString(Path(), QStringLiteral("текст"), QStringLiteral("k%1").arg(i),
                                              QString(), 64),
                  values[i]);
}

TEST_F(ProfileTest, ReadsOtherEncodings)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // Built by hand with the high byte first, the reverse of Utf16LeWithBom: U+0416 becomes 04 16.
    QByteArray be("\xFE\xFF", 2);
    for (QChar c : QStringLiteral("[S]\r\nK=µm °C Ж\r\n")) {
        be.append(char(c.unicode() >> 8));
        be.append(char(c.unicode() & 0xFF));
    }
    // The rows also vary the line ends: CRLF, bare line feeds, and a last line with no end at all,
    // whose value must still be read in full.
    const Case cases[] = {
        {"utf-16be", be},
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF[S]\nK=") + QStringLiteral("µm °C Ж").toUtf8() + "\n"},
        {"utf-16le", Utf16LeWithBom(QStringLiteral("[S]\nK=µm °C Ж"))},
    };
    // Every row overwrites the same path, so a reader that held on to the text of an earlier row
    // would be caught where the bytes differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.bytes);
        EXPECT_EQ(platform::ReadProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"), QString(), 64),
                  QStringLiteral("µm °C Ж"));
    }

    // Without a byte-order mark the bytes are in the ANSI code page (windows-1252).
    WriteRaw(QByteArray("[S]\r\nK=\xB5m \xB0" "C \x80\r\n"));
    // Byte 80 is the telling one: it is the euro sign in windows-1252 but a control character in
    // Latin-1. The literal above is split before the C because C is a hex digit and would
    // otherwise join the \xB0 escape.
    EXPECT_EQ(platform::ReadProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"), QString(), 64),
              QStringLiteral("µm °C €"));
    // Rewriting such a file turns it into UTF-16LE without losing the text.
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("1")));
    EXPECT_EQ(ReadRaw(), Utf16LeWithBom(QStringLiteral("[S]\r\nK=µm °C €\r\nNew=1\r\n")));
}

TEST_F(ProfileTest, RewriteKeepsModeAndLeavesNoTemporaryFile)
{
    // With the mask cleared, the mode of the new file shows what the routine itself asks for. The
    // mask belongs to the whole process, so it is put back before the first ASSERT, which could
    // leave the test early.
    const mode_t oldMask = ::umask(0);
    const bool created = platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"),
                                                      QStringLiteral("1"));
    ::umask(oldMask);
    ASSERT_TRUE(created);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    // Even with nothing masked, a new file must not be writable by everyone.
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u);

    // Mode 0640 is set by hand so that the second write has something to preserve. A rewrite that
    // put a fresh file in place without copying the mode would be likely to lose it.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0640), 0);
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2")));
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    // 07777 drops the file type bits from st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Hidden files are listed too, so a leftover whose name starts with a dot also fails the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("test.ini")}));
}

TEST_F(ProfileTest, WritesThroughSymbolicLink)
{
    ASSERT_TRUE(platform::WriteProfileString(Path(QStringLiteral("real.ini")), QStringLiteral("S"),
                                             QStringLiteral("K"), QStringLiteral("1")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("real.ini")), Path(QStringLiteral("link.ini"))));
    ASSERT_TRUE(platform::WriteProfileString(Path(QStringLiteral("link.ini")), QStringLiteral("S"),
                                             QStringLiteral("K"), QStringLiteral("2")));
    // Both checks are needed. A write that replaced the link with a plain file would fail this one
    // and leave the old value 1 in real.ini, which the next one reads.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.ini"))).isSymLink());
    EXPECT_EQ(platform::ReadProfileString(Path(QStringLiteral("real.ini")), QStringLiteral("S"),
                                          QStringLiteral("K"), QString(), 8),
              QStringLiteral("2"));
}

// Two threads rewrite the file while a third keeps reading it. Each write adds one key to what is
// already there, so a reader must never see a half-written file and neither writer may undo a key
// the other has added.
TEST_F(ProfileTest, ReadersSeeWholeFilesAndWritersLoseNothing)
{
    // Must be written before the reader starts. Otherwise an early read would return the empty
    // default and be counted as torn.
    ASSERT_TRUE(platform::WriteProfileString(Path(), QStringLiteral("S"), QStringLiteral("Anchor"),
                                             QStringLiteral("here")));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // The key never changes, so any result other than "here" means the file was read while missing
    // or incomplete. The thread only counts, and the check is made on the main thread after the
    // joins.
    std::thread reader([&] {
        while (!done.load()) {
            if (platform::ReadProfileString(Path(), QStringLiteral("S"), QStringLiteral("Anchor"), QString(), 16)
                != QStringLiteral("here"))
                ++torn;
        }
    });
    // Each call stores a different key with 200 characters, so the file grows with every write.
    // The return values are not looked at, since a write that failed or was lost shows up in the
    // key count at the end.
    auto writer = [this](const QString& prefix) {
        for (int i = 0; i < 40; ++i)
            platform::WriteProfileString(Path(), QStringLiteral("S"), prefix + QString::number(i),
                                         QString(200, QLatin1Char('x')));
    };
    std::thread a(writer, QStringLiteral("A"));
    std::thread b(writer, QStringLiteral("B"));
    a.join();
    b.join();
    // Set only after both writers have been joined, so the reader keeps going as long as anything
    // is written. Joining the reader before this would wait forever.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // One anchor and 2 * 40 written keys make 81. A smaller number means one writer overwrote the
    // work of the other.
    EXPECT_EQ(platform::ProfileSectionKeys(Path(), QStringLiteral("S")).size(), 81);
}

} // namespace

namespace {

// The in-memory document must answer and write exactly as the one-call routines:
// the same writes through both give the same bytes, the same reads the same texts.
TEST_F(ProfileTest, DocumentMatchesTheOneCallRoutines)
{
    // Both files start with a key shadowed by letter case, a line without '=', a quoted value and
    // a second section named a, the places where two implementations would most easily drift
    // apart.
    const QByteArray start = Utf16LeWithBom(QStringLiteral(
        "; head\r\n[A]\r\nx=1\r\nX=shadowed\r\nNoEquals\r\n\r\n[B]\r\ny= \"q\" \r\n[a]\r\nlater=2\r\n"));
    WriteRaw(start, QStringLiteral("calls.ini"));
    WriteRaw(start, QStringLiteral("doc.ini"));
    struct Write
    {
        const char* section;
        const char* key;
        const char* value; // nullptr deletes
        bool accepted;
    };
    // The rows run in order and build on each other: w goes into the section C made one row
    // earlier, and "new" is added and later deleted. The last three rows must be refused by both
    // sides and change nothing in either.
    const Write writes[] = {
        {"a", "X", "replaced", true},       // first section, first key of that name
        {"A", "new", "in the middle", true}, // before the blank line, before [B]
        {"B", "y", "", true},
        {"C", "z", "appended", true},
        {"c", "w", "appended too", true},
        {"C", "Größe", "1", true},
        {"c", "GRÖßE", "2", true},         // the same key, letter case aside
        {"B", "gone", nullptr, true},
        {"A", "new", nullptr, true},
        {"A", "bad=key", "v", false},
        {"A", "k", "line\nbreak", false},
        {"", "k", "v", false},
    };
    // Loaded before any write, so from here on the document works on its own copy while calls.ini
    // is rewritten on disk by each call.
    platform::ProfileDocument doc(Path(QStringLiteral("doc.ini")));
    ASSERT_TRUE(doc.Exists());
    for (const Write& w : writes) {
        // Keeps nullptr apart from "": the first becomes a null QString and deletes, the second
        // stays a non-null empty string and is stored.
        const QString value = w.value ? QString::fromUtf8(w.value) : QString();
        EXPECT_EQ(platform::WriteProfileString(Path(QStringLiteral("calls.ini")), QString::fromUtf8(w.section),
                                               QString::fromUtf8(w.key), value),
                  w.accepted) << w.key;
        EXPECT_EQ(doc.WriteString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), value), w.accepted)
            << w.key;
    }
    struct Read
    {
        const char* section;
        const char* key;
        int buffer;
    };
    // Covers a cut value, where "appended too" with a buffer of 5 gives "appe", a key only present
    // in the second section a, a deleted key, a missing section and a zero buffer. The default has
    // trailing blanks, so both sides must also trim it alike.
    const Read reads[] = {{"A", "x", 64}, {"a", "NoEquals", 64}, {"B", "y", 64}, {"C", "w", 5}, {"c", "größe", 64},
                          {"A", "later", 64}, {"A", "new", 64}, {"Z", "z", 64}, {"A", "x", 0}};
    for (const Read& r : reads) {
        EXPECT_EQ(doc.ReadString(QString::fromUtf8(r.section), QString::fromUtf8(r.key), QStringLiteral("def  "),
                                 r.buffer),
                  platform::ReadProfileString(Path(QStringLiteral("calls.ini")), QString::fromUtf8(r.section),
                                              QString::fromUtf8(r.key), QStringLiteral("def  "), r.buffer))
            << r.key;
    }
    // The document touches the disk only here, so the comparison below checks its whole output at
    // once.
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadRaw(QStringLiteral("doc.ini")), ReadRaw(QStringLiteral("calls.ini")));
}

TEST_F(ProfileTest, DocumentOfMissingFileIsCreatedOnSave)
{
    platform::ProfileDocument doc(Path());
    EXPECT_FALSE(doc.Exists());
    EXPECT_EQ(doc.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), 64), QStringLiteral("d"));
    // The new value can be read back from the document at once, with letter case ignored, while
    // the file is still absent. Only Save creates it, and Exists then turns true.
    ASSERT_TRUE(doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(doc.ReadString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d"), 64), QStringLiteral("v"));
    EXPECT_FALSE(QFile::exists(Path()));
    ASSERT_TRUE(doc.Save());
    EXPECT_TRUE(doc.Exists());
    EXPECT_EQ(ReadRaw(), Utf16LeWithBom(QStringLiteral("[S]\r\nK=v\r\n")));
}

// A write that leaves a line's text as the file had it does not count as a
// change; Save of the settings leaves such a file alone.
TEST_F(ProfileTest, DocumentTellsWhetherAWriteChangedIt)
{
    WriteRaw(Utf16LeWithBom(QStringLiteral("[A]\r\nx=1\r\nSpaced = 2\r\n[B]\r\ny=\r\n")));
    struct Write
    {
        const char* section;
        const char* key;
        const char* value; // nullptr deletes
        bool changed;
    };
    // What counts is the text of the line, not its value: writing 2 to "Spaced = 2" makes the line
    // "Spaced=2" and is a change, while writing 1 to x is not. Deleting a missing key and a
    // refused write change nothing.
    const Write writes[] = {
        {"A", "x", "1", false},
        {"a", "X", "1", false},    // the file's spelling of the names is kept
        {"B", "y", "", false},
        {"A", "x", "2", true},
        {"A", "Spaced", "2", true}, // written without the blanks
        {"B", "new", "v", true},
        {"C", "k", "v", true},
        {"A", "x", nullptr, true},
        {"A", "missing", nullptr, false},
        {"A", "bad=key", "v", false}, // refused
    };
    for (const Write& w : writes) {
        // A new document for each row, never saved, so the file stays as first written and no row
        // sees the changes of another.
        platform::ProfileDocument doc(Path());
        ASSERT_TRUE(doc.Exists());
        doc.WriteString(QString::fromUtf8(w.section), QString::fromUtf8(w.key),
                        w.value ? QString::fromUtf8(w.value) : QString());
        EXPECT_EQ(doc.Changed(), w.changed) << w.section << "/" << w.key;
    }
    // A value changed and changed back still differs from what was read.
    platform::ProfileDocument doc(Path());
    // Each write alters the line it finds, from 1 to 5 and from 5 to 1, so Changed stays true
    // although the value is again the one in the file.
    ASSERT_TRUE(doc.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("5")));
    ASSERT_TRUE(doc.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_TRUE(doc.Changed());
}

} // namespace
