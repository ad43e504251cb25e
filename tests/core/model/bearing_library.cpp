/*
 * Tests the bearing factor formulas, the text form of bearing values, and the library file that
 * stores bearings. Factors are computed into a BearingRec, which BearingToRecord turns into a
 * record of 128 bytes; saving scrambles and compresses the records behind a small header, and
 * loading goes back the same way, with an error code for a file it cannot use. Several file tests
 * start from Sample, which makes a repeatable bearing from an index, while WriteRaw builds files
 * with chosen faults. Each file test works in its own temporary folder.
 */
#include "model/BearingLibrary.h"

#include "common/NumberText.h"
#include "model/dbinterface/MeasBlob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

BearingRec Geometry(double nb, double bd, double pd, double ca, int fixed = 0, int ver = 0)
{
    BearingRec b;
    b.NB = nb;
    b.BD = bd;
    b.PD = pd;
    b.CA = ca;
    b.Fixed = fixed;
    b.Ver = ver;
    return b;
}

void CalcAll(BearingRec& b)
{
    CalcFTF(b);
    CalcBSF(b);
    CalcBPFO(b);
    CalcBPFI(b);
}

// With r = BD / PD * cos(CA), the first row has r = 7.94 / 39.04 = 0.20338. FTF is then (1 - r) /
// 2 = 0.39831 with Fixed 1 and (1 + r) / 2 = 0.60169 with Fixed 0. BPFO is 9 / 2 * (1 - r) =
// 3.58478, and BPFI uses 1 + r instead. Between the first two rows Fixed changes only FTF.
TEST(BearingFactors, FormulasTable)
{
    struct Row {
        BearingRec in;
        double ftf, bsf, bpfo, bpfi;
    };
    const Row rows[] = {
        {Geometry(9, 7.94, 39.04, 0, 1), 0.39831, 2.35675, 3.58478, 5.41522},
        {Geometry(9, 7.94, 39.04, 0, 0), 0.60169, 2.35675, 3.58478, 5.41522},
        // 60 degrees halves r.
        {Geometry(10, 10, 50, 60, 0), 0.55, 2.475, 4.5, 5.5},
    };
    for (const Row& row : rows) {
        BearingRec b = row.in;
        CalcAll(b);
        EXPECT_NEAR(b.FTF, row.ftf, 1e-5);
        EXPECT_NEAR(b.BSF, row.bsf, 1e-5);
        EXPECT_NEAR(b.BPFO, row.bpfo, 1e-5);
        EXPECT_NEAR(b.BPFI, row.bpfi, 1e-5);
    }
}

// The given factors differ from what the geometry would yield (0.4 against 0.39831), so an
// overwrite would show. In the second half a single zero diameter or missing value turns all four
// factors into kBearingNoValue, even though the other inputs are present.
TEST(BearingFactors, GivenDirectlyAndMissingGeometry)
{
    BearingRec given = Geometry(9, 7.94, 39.04, 0, 1, 1);
    given.FTF = 0.4;
    given.BSF = 2.0;
    given.BPFO = 3.0;
    given.BPFI = 5.0;
    CalcAll(given);
    EXPECT_EQ(given.FTF, 0.4);
    EXPECT_EQ(given.BSF, 2.0);
    EXPECT_EQ(given.BPFO, 3.0);
    EXPECT_EQ(given.BPFI, 5.0);

    // No infinite factor from a zero diameter, nor from a missing value.
    const BearingRec none[] = {Geometry(9, 0, 39, 0), Geometry(9, 7.9, 0, 0), Geometry(9, kBearingNoValue, 39, 0),
                               Geometry(9, 7.9, 39, kBearingNoValue)};
    for (BearingRec b : none) {
        CalcAll(b);
        EXPECT_EQ(b.FTF, kBearingNoValue);
        EXPECT_EQ(b.BSF, kBearingNoValue);
        EXPECT_EQ(b.BPFO, kBearingNoValue);
        EXPECT_EQ(b.BPFI, kBearingNoValue);
        EXPECT_EQ(FormatBearingValue(b.BSF), QStringLiteral("< None >"));
    }
}

TEST(BearingValues, ParseFormatAndOrderTables)
{
    ReloadNumberSeparators();
    // The decimal separator depends on the locale, so it is taken from a formatted 1.5, where it
    // is the second character.
    const QString decimal = FormatNumber(1.5, 4).mid(1, 1);
    // A plain "0" is a real zero, but "0.0" and "0,0" mean no value, as an empty text does.
    const struct {
        QString text;
        double value;
    } parses[] = {
        {QStringLiteral("0"), 0.0},
        {QStringLiteral("0.0"), kBearingNoValue},
        {QStringLiteral("0,0"), kBearingNoValue},
        {QString(), kBearingNoValue},
        {QStringLiteral("7") + decimal + QStringLiteral("94"), 7.94},
        {QStringLiteral("12"), 12.0},
    };
    for (const auto& row : parses)
        EXPECT_EQ(ParseBearingValue(row.text), row.value) << row.text.toStdString();

    EXPECT_EQ(FormatBearingValue(kBearingNoValue), QStringLiteral("< None >"));
    EXPECT_EQ(FormatBearingValue(0.398312), QStringLiteral("0") + decimal + QStringLiteral("3983"));
    EXPECT_EQ(FormatBearingValue(9.0), QStringLiteral("9"));

    // The order must be strict, as sorting needs: equal names give false. A name that is the start
    // of another comes first, and names that differ only in case still have a fixed order, upper
    // case first.
    const struct {
        const char* a;
        const char* b;
        bool before;
    } orders[] = {
        {"6205", "6206", true}, {"6206", "6205", false}, {"620", "6205", true}, {"6205", "620", false},
        {"NU220", "nu220", true}, {"nu220", "NU220", false}, {"6205", "6205", false}, {"", "A", true},
    };
    for (const auto& row : orders) {
        BearingRec a, b;
        a.Name = QString::fromLatin1(row.a);
        b.Name = QString::fromLatin1(row.b);
        EXPECT_EQ(CompareBearingNames(a, b), row.before) << row.a << " < " << row.b;
    }
}

// The index sets the mix: odd ones get Fixed 1, multiples of three get given factors, and the name
// holds a character outside ASCII. Sample(7), for example, has NB 10, CA 7, Fixed 1 and calculated
// factors.
BearingRec Sample(int i)
{
    BearingRec b = Geometry(8 + i % 5, 5.5 + i * 0.001, 30.25 + i * 0.01, i % 40);
    b.Name = QStringLiteral("B%1-ø").arg(i);
    b.Fixed = i % 2;
    b.Ver = i % 3 == 0;
    CalcAll(b);
    if (b.Ver) {
        b.FTF = 0.4 + i * 1e-6;
        b.BSF = 2.1;
        b.BPFO = 3.3;
        b.BPFI = 5.7;
    }
    return b;
}

class BearingFileTest : public testing::Test
{
protected:
    QString Path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // A file as the writer lays it out, from raw unpacked bytes.
    bool WriteRaw(const QString& path, std::vector<std::uint8_t> raw, int32_t version, std::uint32_t crcFlip = 0,
                  std::uint32_t announced = 0)
    {
        // The checksum covers the unpacked bytes, so a crcFlip spoils only the check and leaves
        // the compressed stream readable.
        const std::uint32_t crc = ComputeCrc32(raw.data(), std::uint32_t(raw.size())) ^ crcFlip;
        std::vector<std::uint8_t> block;
        if (!PackBlob(raw.data(), std::uint32_t(raw.size()), block))
            return false;
        // The packed block starts with its unpacked length, at offset 8 of the file. Writing over
        // it announces a false size, while 0 leaves the true one.
        if (announced)
            qToLittleEndian(announced, block.data());
        std::uint8_t head[8];
        qToLittleEndian(version, head);
        qToLittleEndian(crc, head + 4);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(head), 8) == 8
            && f.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) == qint64(block.size());
    }

    QTemporaryDir dir;
};

TEST_F(BearingFileTest, SavesAndReadsBackEmptyOneAndMany)
{
    for (int count : {0, 1, 2500}) {
        std::vector<BearingRec> bearings;
        for (int i = 0; i < count; ++i)
            bearings.push_back(Sample(i));
        std::vector<BearingLibraryRecord> records;
        EXPECT_EQ(BearingsToRecords(records, bearings), count);
        const QString path = Path("lib.lbr");
        ASSERT_EQ(SaveBearingLibrary(records, path), BLC_Ok);

        std::vector<BearingLibraryRecord> read(3);
        ASSERT_EQ(LoadBearingLibrary(read, path), BLC_Ok) << count;
        std::vector<BearingRec> back;
        RecordsToBearings(back, read);
        ASSERT_EQ(back.size(), bearings.size());
        for (int i = 0; i < count; ++i) {
            const BearingRec& a = bearings[i];
            const BearingRec& b = back[i];
            EXPECT_EQ(b.Name, a.Name);
            EXPECT_EQ(std::memcmp(&a.NB, &b.NB, 8), 0);
            EXPECT_EQ(b.BD, a.BD);
            EXPECT_EQ(b.PD, a.PD);
            EXPECT_EQ(b.CA, a.CA);
            EXPECT_EQ(b.FTF, a.FTF);
            EXPECT_EQ(b.BSF, a.BSF);
            EXPECT_EQ(b.BPFO, a.BPFO);
            EXPECT_EQ(b.BPFI, a.BPFI);
            EXPECT_EQ(b.Ver, a.Ver);
            EXPECT_EQ(b.ID, 0);
            EXPECT_EQ(b.TreeId, 0);
            // An outer-ring bearing comes back inner, its stored FTF as it was.
            EXPECT_EQ(b.Fixed, 0);
        }
        if (count == 0) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // An empty library is still a whole file: the CRC-32 of no bytes is 0, and so is the
            // length behind it.
            const QByteArray head = f.read(12);
            EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData()), 1);
            EXPECT_EQ(qFromLittleEndian<std::uint32_t>(head.constData() + 4), 0u);
            EXPECT_EQ(qFromLittleEndian<std::uint32_t>(head.constData() + 8), 0u);
        }
    }
}

// The name field takes 60 bytes, 30 UTF-16 units including the NUL, so 35 letters are cut to 29:
// the last x is at byte 56 and the NUL at 58. The doubles follow from byte 60, which puts BD at 68
// and Ver at 124.
TEST_F(BearingFileTest, RecordLayoutAndLongNames)
{
    BearingRec b = Sample(7);
    b.Name = QString(35, QLatin1Char('x'));
    const BearingLibraryRecord rec = BearingToRecord(b);
    std::uint8_t bytes[BearingLibraryRecord::kSize];
    // The fill value shows whether WriteTo writes the NUL itself; a zeroed buffer would hide a
    // gap.
    std::memset(bytes, 0xEE, sizeof bytes);
    rec.WriteTo(bytes);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bytes + 56), u'x');
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bytes + 58), 0u);
    double bd;
    const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(bytes + 68);
    std::memcpy(&bd, &bits, 8);
    EXPECT_EQ(bd, b.BD);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes + 124), b.Ver);
    EXPECT_EQ(BearingFromRecord(rec).Name, QString(29, QLatin1Char('x')));

    // Code units after the NUL mean nothing.
    BearingLibraryRecord junk = rec;
    junk.Name[3] = 0;
    EXPECT_EQ(BearingFromRecord(junk).Name, QStringLiteral("xxx"));
}

TEST_F(BearingFileTest, BadFilesGiveTheirCodes)
{
    std::vector<std::uint8_t> good(2 * BearingLibraryRecord::kSize, 0x11);
    struct Row {
        const char* name;
        int code;
    };
    ASSERT_TRUE(WriteRaw(Path("crc.lbr"), good, 1, 0x00000100u));
    // 200 is not a multiple of the record size of 128, while the CRC is right, so the length alone
    // makes the file count as corrupted.
    ASSERT_TRUE(WriteRaw(Path("len200.lbr"), std::vector<std::uint8_t>(200, 0x22), 1));
    ASSERT_TRUE(WriteRaw(Path("v2.lbr"), good, 2));
    // 1 GB announced for a few compressed bytes.
    ASSERT_TRUE(WriteRaw(Path("huge.lbr"), good, 1, 0, 1000000000u));
    // More than a thousand times the compressed size, but under the absolute cap.
    ASSERT_TRUE(WriteRaw(Path("ratio.lbr"), good, 1, 0, 100000u));
    // Announces fewer bytes than the stream holds.
    ASSERT_TRUE(WriteRaw(Path("short_len.lbr"), good, 1, 0, 128u));
    {
        QFile f(Path("tiny.lbr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x00\x00", 3);
    }
    {
        QFile f(Path("noblock.lbr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Header and block prefix are complete here, but no compressed stream follows. The first
        // byte makes the version 1, so that the load gets past the version check.
        QByteArray bytes(8 + 68, '\0');
        bytes[0] = 1;
        f.write(bytes);
    }
    QFile::copy(Path("crc.lbr"), Path("cut.lbr"));
    // The cut file also has the wrong CRC of its source, yet ZipError is expected: unpacking fails
    // before the checksum is compared.
    QFile::resize(Path("cut.lbr"), QFileInfo(Path("cut.lbr")).size() - 5);

    const Row rows[] = {
        {"missing.lbr", BLC_FileNotFound}, {"crc.lbr", BLC_Corrupted},   {"len200.lbr", BLC_Corrupted},
        {"v2.lbr", BLC_VersionError},      {"huge.lbr", BLC_ZipError},   {"ratio.lbr", BLC_ZipError},
        {"short_len.lbr", BLC_ZipError},   {"tiny.lbr", BLC_CannotRead}, {"noblock.lbr", BLC_ZipError},
        {"cut.lbr", BLC_ZipError},
    };
    for (const Row& row : rows) {
        std::vector<BearingLibraryRecord> read(2);
        EXPECT_EQ(LoadBearingLibrary(read, Path(row.name)), row.code) << row.name;
        EXPECT_TRUE(read.empty()) << row.name;
    }
    EXPECT_EQ(BearingLibraryErrorText(BLC_Corrupted), QStringLiteral("File corrupted"));
    EXPECT_EQ(BearingLibraryErrorText(BLC_ZipError), QStringLiteral("Zip Error"));
    EXPECT_EQ(BearingLibraryErrorText(42), QStringLiteral("Unknown Error"));
}

TEST_F(BearingFileTest, NewFileHasTheUmaskMode)
{
    // The umask can be read only by setting it, so the old value is put back at once. A mask of
    // 022 makes the expected mode 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    std::vector<BearingLibraryRecord> records{BearingToRecord(Sample(1))};
    ASSERT_EQ(SaveBearingLibrary(records, Path("mode.lbr")), BLC_Ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("mode.lbr")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    EXPECT_EQ(SaveBearingLibrary(records, Path("no/such/folder/x.lbr")), BLC_CannotWrite);
}

TEST_F(BearingFileTest, FailedWriteKeepsTheOldLibrary)
{
    const QString path = Path("keep.lbr");
    std::vector<BearingLibraryRecord> old{BearingToRecord(Sample(1))};
    ASSERT_EQ(SaveBearingLibrary(old, path), BLC_Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Names that differ a lot keep the stream from compressing below the limit.
    std::vector<BearingLibraryRecord> big;
    std::uint32_t seed = 1;
    for (int i = 0; i < 4000; ++i) {
        BearingRec b = Sample(i);
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            b.Name += QChar(char16_t(0x4E00 + (seed >> 16) % 2000));
        }
        big.push_back(BearingToRecord(b));
    }
    // The file size limit makes writes fail with EFBIG, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring the signal matters because its default action ends the process, and the write would
    // not get to return its error.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 4000
    // records take 512000 bytes unpacked, far above the 16384 allowed.
    small.rlim_cur = 16384;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = SaveBearingLibrary(big, path);
    // The limit is restored before the result is checked, so that neither the reads below nor
    // later tests run under it.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(code, BLC_CannotWrite);

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    std::vector<BearingLibraryRecord> read;
    EXPECT_EQ(LoadBearingLibrary(read, path), BLC_Ok);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// An independent reader of the format, so that writer and reader here cannot
// share one mistake.
constexpr char kPythonReader[] = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
key = int(sys.argv[2])
version, crc = struct.unpack_from('<iI', data, 0)
length = struct.unpack_from('<I', data, 8)[0]
raw = zlib.decompress(data[76:])
assert version == 1 and len(raw) == length and length % 128 == 0
plain = bytes(b ^ key for b in raw)
for i in range(0, length, 128):
    rec = plain[i:i + 128]
    name = rec[0:60].decode('utf-16-le').split('\0')[0]
    values = struct.unpack_from('<8d', rec, 60)
    ver = struct.unpack_from('<i', rec, 124)[0]
    print(name + '|' + '|'.join(repr(v) for v in values) + '|' + str(ver))
)PY";

// The key goes to the script as an argument, and the script undoes the scramble with XOR. Python's
// repr prints enough digits to read back the same double, so the values are compared exactly. Each
// line has ten parts: the name, eight doubles and Ver. The test needs python3 on the path.
TEST_F(BearingFileTest, PythonReaderReadsOurFile)
{
    std::vector<BearingRec> bearings{Sample(0), Sample(1), Sample(2)};
    std::vector<BearingLibraryRecord> records;
    BearingsToRecords(records, bearings);
    ASSERT_EQ(SaveBearingLibrary(records, Path("py.lbr")), BLC_Ok);
    QFile script(Path("read.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kPythonReader);
    script.close();

    QProcess py;
    py.start(QStringLiteral("python3"), {Path("read.py"), Path("py.lbr"), QString::number(kBearingScramble)});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 10);
        const BearingRec& b = bearings[i];
        EXPECT_EQ(parts[0], b.Name);
        const double values[] = {b.NB, b.BD, b.PD, b.CA, b.FTF, b.BSF, b.BPFO, b.BPFI};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(parts[1 + k].toDouble(), values[k]) << i << " " << k;
        EXPECT_EQ(parts[9].toInt(), b.Ver);
    }
}

} // namespace
