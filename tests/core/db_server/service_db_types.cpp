/*
 * Checks how bitmaps are decoded from raw bytes and how machine types, pictures and single
 * bearings are read from a service database. Small helpers build bitmaps in memory. The
 * DibPictures tests hand them straight to the decoder, while the fixture stores one as a blob so
 * that it also travels through ODBC. The fixture registers the driver, fills the tables and closes
 * its own handle before a test connects.
 */
#include "support/DbTestSupport.h"

#include "db_server/DibImage.h"
#include "db_server/PvxMdbSrv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace {

// Serves both as the section name in odbcinst.ini and as the driver name in the connection string;
// the two must agree or connecting fails.
constexpr char kDriver[] = "PVX Types SQLite";

class SqliteServiceDb : public CPVX_MDB_SRV
{
public:
    using CPVX_MDB_SRV::CPVX_MDB_SRV;
    QString GetConnectionString(const QString& path) const override
    {
        return QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(kDriver), path);
    }
};

// Stores the value low byte first, as bitmap headers need: 40 becomes 28 00 00 00 in hex. The
// array must already reach at + 3.
void Put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i) & 0xFF);
}
void Put16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A 40-byte-header bitmap: rows bottom-up, each padded to 4 bytes; with the
// 14-byte file header when fileHeader, its bits offset bitsAt (-1: right after
// the colour table).
QByteArray Dib(int width, int height, int bits, const QByteArray& pixels, const QByteArray& palette, int used,
               bool fileHeader, int bitsAt = -1)
{
    // Starting from zeros leaves the compression field at offset 16 as 0, meaning uncompressed.
    // The fields set below are header size, width, height, planes, bits per pixel and colours
    // used.
    QByteArray info(40, '\0');
    Put32(info, 0, 40);
    Put32(info, 4, uint32_t(width));
    Put32(info, 8, uint32_t(height));
    Put16(info, 12, 1);
    Put16(info, 14, uint16_t(bits));
    Put32(info, 32, uint32_t(used));
    const QByteArray body = info + palette + pixels;
    if (!fileHeader)
        return body;
    QByteArray head(14, '\0');
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 2, uint32_t(14 + body.size()));
    // The offset counts from the start of the file header. With the 8-byte palette it is 14 + 40 +
    // 8 = 62, and with 8 pixel bytes the whole picture is 70 bytes. A caller can pass another
    // bitsAt to make it wrong on purpose.
    Put32(head, 10, uint32_t(bitsAt >= 0 ? bitsAt : 14 + 40 + palette.size()));
    return head + body;
}

// 4 x 2, 8 bits, two colours: red (0) and blue (1); bottom row 0 0 1 1, top 1 1 0 0.
QByteArray Palette()
{
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // Each entry takes four bytes: blue, green, red and one unused.
    return QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
}
QByteArray Pixels8()
{
    return QByteArray("\x00\x00\x01\x01\x01\x01\x00\x00", 8);
}

TEST(DibPictures, ColourTableSizes)
{
    struct Case
    {
        const char* name;
        int headerSize;
        int bits;
        int used;
        int expected;
    };
    // A used count of 0 means the full table, 2 to the power of bits, so 4 bits give 16. With 24
    // bits the colour is in the pixel itself and no table is expected. For the 124-byte header the
    // test expects 256 although 5 is given.
    const Case cases[] = {
        {"8 bits, none used given", 40, 8, 0, 256}, {"8 bits, 2 used", 40, 8, 2, 2},  {"4 bits", 40, 4, 0, 16},
        {"1 bit", 40, 1, 0, 2},                     {"24 bits", 40, 24, 0, 0},       {"core 8 bits", 12, 8, 0, 256},
        {"core 24 bits", 12, 24, 0, 0},             {"v5 header, used ignored", 124, 8, 5, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray header(c.headerSize, '\0');
        Put32(header, 0, uint32_t(c.headerSize));
        // The 12-byte core header keeps its bit count at offset 10 and has no colours-used field;
        // offset 32 would lie outside the array.
        if (c.headerSize == 12) {
            Put16(header, 10, uint16_t(c.bits));
        } else {
            Put16(header, 14, uint16_t(c.bits));
            Put32(header, 32, uint32_t(c.used));
        }
        EXPECT_EQ(DibColorTableSize(reinterpret_cast<const unsigned char*>(header.constData()), int(header.size())),
                  c.expected);
    }
    // The first byte announces a 40-byte header but only 8 bytes are passed, so the result is -1
    // and not a count.
    const unsigned char cut[8] = {40};
    EXPECT_EQ(DibColorTableSize(cut, 8), -1);
}

TEST(DibPictures, WithAndWithoutFileHeaderAndBadData)
{
    const QByteArray plain = Dib(4, 2, 8, Pixels8(), Palette(), 2, false);
    const QByteArray withHeader = Dib(4, 2, 8, Pixels8(), Palette(), 2, true);
    auto read = [](const QByteArray& b) {
        return CreateBitmapFromDib(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size()));
    };
    const auto a = read(plain);
    const auto b = read(withHeader);
    ASSERT_TRUE(a && b);
    // QImage compares size and pixels, so this shows that the 14-byte file header makes no
    // difference to the picture.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->size(), QSize(4, 2));
    // QImage counts rows from the top while the data starts with the bottom row. The first pixel
    // byte, index 0, is therefore red at (0, 1), and the fifth, index 1, is blue at (0, 0).
    EXPECT_EQ(a->pixelColor(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(a->pixelColor(3, 1), QColor(0, 0, 255));
    EXPECT_EQ(a->pixelColor(0, 0), QColor(0, 0, 255));

    // 24 bits without colour table: blue, green, red order, rows padded.
    const auto rgb = read(Dib(1, 1, 24, QByteArray("\x10\x20\x30\x00", 4), QByteArray(), 0, false));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixelColor(0, 0), QColor(0x30, 0x20, 0x10));

    // An index past a short colour table is black, never a read past the table.
    const auto shortTable = read(Dib(4, 2, 8, QByteArray("\x05\x00\x01\x01\x01\x01\x00\x00", 8), Palette(), 2, false));
    ASSERT_TRUE(shortTable);
    EXPECT_EQ(shortTable->pixelColor(0, 1), QColor(0, 0, 0));

    struct Bad
    {
        const char* name;
        QByteArray bytes;
    };
    // Each copy shares its bytes with plain until the first write detaches it, so plain stays
    // valid for the next case.
    QByteArray hugeSize = plain;
    Put32(hugeSize, 4, 1u << 30);
    QByteArray negativeWidth = plain;
    Put32(negativeWidth, 4, uint32_t(-4));
    QByteArray compressed = plain;
    // Compression 1 is run-length coding for 8-bit pixels, which is expected to be refused.
    Put32(compressed, 16, 1);
    QByteArray manyColours = plain;
    Put32(manyColours, 32, 100000);
    // Each entry breaks one thing in a picture that otherwise decodes. Offset 65 of 70 leaves 5
    // bytes where two rows of 4 need 8. Cutting at 40 + 4 keeps one of the two colours, and 100000
    // colours would need 400000 bytes where plain has 56.
    const Bad bad[] = {
        {"bits offset past the end", Dib(4, 2, 8, Pixels8(), Palette(), 2, true, 10000)},
        {"bits offset inside the pixels so the rows run out", Dib(4, 2, 8, Pixels8(), Palette(), 2, true, 65)},
        {"cut pixels", plain.left(plain.size() - 1)},
        {"cut colour table", plain.left(40 + 4)},
        {"cut info header", plain.left(20)},
        {"file header only", withHeader.left(14)},
        {"width beyond any picture", hugeSize},
        {"negative width", negativeWidth},
        {"compressed", compressed},
        {"colour table larger than the data", manyColours},
        {"empty", QByteArray()},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.bytes), nullptr);
    }
}

// Gives each test its own directory, driver registration and filled database, so tests can't see
// each other's rows.
class ServiceTypes : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QFile ini(tmp.path() + QStringLiteral("/odbcinst.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[") + kDriver + "]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        ini.close();
        qputenv("ODBCSYSINI", tmp.path().toLocal8Bit());
        path = tmp.path() + QStringLiteral("/service.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE BearTable(Name TEXT, Nb REAL, Bd REAL, Pd REAL, Fi REAL, FTF REAL, BSF REAL, BPFO REAL, "
            "BPFI REAL, Flags INTEGER);"
            "INSERT INTO BearTable VALUES('6205', 9, 7.94, 39.04, 0, 0, 0, 0, 0, 0);"
            "INSERT INTO BearTable VALUES('O''Brien', 8, 6, 30, 0, 0.4, 2.1, 3.3, 5.7, 1);"
            "CREATE TABLE MachinesTable(Ident INTEGER, MachDataType INTEGER, Name TEXT, MachineData BLOB);"
            "CREATE TABLE TypeBmpTable(Ident INTEGER, Name TEXT, DataSize INTEGER, BinData BLOB);";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Binds by position: ident, name, number, blob. Both statements must therefore list their
        // columns in that order, whatever the order in the table. The lambda returns nothing
        // because the ASSERT macros need a void function.
        auto insert = [&](const char* statement, int ident, int number, const char* name, const QByteArray& blob) {
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr), SQLITE_OK);
            sqlite3_bind_int(stmt, 1, ident);
            sqlite3_bind_text(stmt, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 3, number);
            sqlite3_bind_blob(stmt, 4, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        };
        const char* machine = "INSERT INTO MachinesTable(Ident, Name, MachDataType, MachineData) VALUES(?,?,?,?)";
        // The blob has the full 72 bytes, with two 16-bit values at offsets 10 and 12 that the
        // test finds again at the same places.
        QByteArray gearbox(72, '\0');
        Put16(gearbox, 10, 20);
        Put16(gearbox, 12, 40);
        insert(machine, 1, 1, "Gearbox 2", gearbox);
        // Ten bytes of 0x7f make the end of the stored data visible: byte 9 is 0x7f and byte 10
        // must come back as zero.
        insert(machine, 2, 4, "Short", QByteArray(10, '\x7f'));
        const char* picture = "INSERT INTO TypeBmpTable(Ident, Name, DataSize, BinData) VALUES(?,?,?,?)";
        const QByteArray pump = Dib(4, 2, 8, Pixels8(), Palette(), 2, true);
        insert(picture, 5, int(pump.size()), "Pump", pump);
        // The blob has 70 bytes while DataSize claims 1070.
        insert(picture, 6, int(pump.size()) + 1000, "Says more than it has", pump);
        // 104857601 is 100 * 1024 * 1024 + 1. The blob itself is a good picture, so the refusal
        // can come from DataSize alone.
        insert(picture, 7, 104857601, "Too large", pump);
        insert(picture, 8, int(pump.size()), "Not a picture", QByteArray(pump.size(), 'x'));
        sqlite3_close(db);
    }

    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
};

TEST_F(ServiceTypes, MachineTypesAndPictures)
{
    SqliteServiceDb reader(&sink);
    int32_t type = -1;
    QString name;
    QByteArray data;
    QString pictureName;
    std::unique_ptr<QImage> picture;
    // Nothing without a connection.
    EXPECT_FALSE(reader.ReadMachineType(1, type, name, data));
    EXPECT_FALSE(reader.ReadTypeBitmap(5, pictureName, picture));
    ASSERT_TRUE(reader.ConnectFile(path));

    ASSERT_TRUE(reader.ReadMachineType(1, type, name, data));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(name, QStringLiteral("Gearbox 2"));
    ASSERT_EQ(data.size(), 72);
    EXPECT_EQ(data[10], char(20));
    EXPECT_EQ(data[12], char(40));
    // A short blob leaves the rest of the 72 bytes zero.
    ASSERT_TRUE(reader.ReadMachineType(2, type, name, data));
    EXPECT_EQ(data.size(), 72);
    EXPECT_EQ(data[9], char(0x7f));
    EXPECT_EQ(data[10], char(0));
    EXPECT_FALSE(reader.ReadMachineType(3, type, name, data));

    // The two results are separate: read says whether the row was found and accepted, picture
    // whether its bytes could be decoded. Row 8 gives true with a null picture.
    struct Case
    {
        const char* name;
        int ident;
        bool read;
        bool picture;
    };
    const Case cases[] = {
        {"a picture", 5, true, true},
        // Only the bytes the row holds are used, whatever DataSize says.
        {"DataSize above the blob", 6, true, true},
        {"DataSize above the limit", 7, false, false},
        {"bytes that are no picture", 8, true, false},
        {"no such row", 9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the picture of the case before, so that it can't pass for a result of this one.
        picture.reset();
        EXPECT_EQ(reader.ReadTypeBitmap(c.ident, pictureName, picture), c.read);
        EXPECT_EQ(picture != nullptr, c.picture);
    }
    ASSERT_TRUE(reader.ReadTypeBitmap(5, pictureName, picture));
    EXPECT_EQ(pictureName, QStringLiteral("Pump"));
    EXPECT_EQ(picture->size(), QSize(4, 2));
}

// The two rows cover both kinds of bearing: 6205 has Flags 0 and zero factors, which are computed
// from its geometry, while O'Brien has Flags 1 and keeps its stored factors.
TEST_F(ServiceTypes, BearingByName)
{
    SqliteServiceDb reader(&sink);
    ASSERT_TRUE(reader.ConnectFile(path));
    BearingRec bearing;
    // Mode 0: the outer race is fixed, FTF = (1 - r) / 2 with r = Bd / Pd cos(Fi).
    ASSERT_TRUE(reader.ReadBearing(QStringLiteral("6205"), bearing, 0));
    EXPECT_EQ(bearing.Name, QStringLiteral("6205"));
    EXPECT_EQ(bearing.Fixed, 1);
    // Fi is 0, so the cosine is 1 and r = 7.94 / 39.04, about 0.2034, which gives an FTF of about
    // 0.3983.
    EXPECT_DOUBLE_EQ(bearing.FTF, (1.0 - 7.94 / 39.04) / 2.0);
    // Mode 1 reverses the choice for the same row: Fixed goes from 1 to 0.
    ASSERT_TRUE(reader.ReadBearing(QStringLiteral("6205"), bearing, 1));
    EXPECT_EQ(bearing.Fixed, 0);
    // A name with an apostrophe is a bound parameter; factors given directly stay.
    ASSERT_TRUE(reader.ReadBearing(QStringLiteral("O'Brien"), bearing, 0));
    EXPECT_EQ(bearing.Ver, 1);
    EXPECT_DOUBLE_EQ(bearing.FTF, 0.4);
    EXPECT_DOUBLE_EQ(bearing.BPFI, 5.7);
    // An unknown name and an empty one both give false.
    EXPECT_FALSE(reader.ReadBearing(QStringLiteral("6206"), bearing, 0));
    EXPECT_FALSE(reader.ReadBearing(QString(), bearing, 0));
}

} // namespace
