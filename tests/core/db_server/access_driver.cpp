// Access files through Debian's real mdbtools ODBC driver, registered as the
// package registers it ("MDBTools"), in a private odbcinst.ini: the program's
// connection string reaches the file it names, whatever the path holds, the
// user is told what is wrong with the file, and a path that cannot be given to
// the driver is refused with its reason.
#include "support/DbTestSupport.h"
#include "support/Jet4Fixture.h"

#include "db_server/OdbcEnv.h"
#include "db_server/PvxMdbSrv.h"
#include "db_server/DibImage.h"
#include "db_server/ServerBind.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

using dbtest::RecordingSink;

// What the process writes to its error output while it lives (the mdbtools
// driver says there, and only there, what it made of the file).
class ErrorOutput
{
public:
    ErrorOutput()
    {
        std::fflush(stderr);
        m_file.open();
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~ErrorOutput() { Restore(); }
    QString Text()
    {
        Restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

class AccessDriver : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before the process's first ODBC environment: the driver manager keeps the
        // folder it read first.
        static QTemporaryDir odbc;
        QFile ini(odbc.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[MDBTools]\nDescription=MDBTools Driver\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                  "FileUsage=1\n");
        ini.close();
        qputenv("ODBCSYSINI", QFile::encodeName(odbc.path()));
    }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Folder(const QString& name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // A connection to path that fails, and what the driver wrote meanwhile.
    static QString RefusedConnectWords(CPVX_MDB_SRV& reader, const QString& path)
    {
        ErrorOutput output;
        EXPECT_FALSE(reader.ConnectFile(path));
        return output.Text();
    }

    QTemporaryDir dir;
    RecordingSink sink;
};

TEST_F(AccessDriver, TheProgramsStringReachesTheNamedFile)
{
    // Blanks, braces and letters beyond ASCII stay part of the name (through the
    // wide entry point the name lost one byte at its end for each such letter).
    const QString folder = Folder(QStringLiteral("Old plant {2011} Grün Müller Öl"));
    const QString notAccess = folder + QStringLiteral("/text.mdb");
    QFile text(notAccess);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are no Jet pages.\n");
    text.close();
    const QString missing = folder + QStringLiteral("/missing}.mdb");
    const struct Case
    {
        const char* what;
        QString path;
        bool exists;
        // The program's own word on the file, as the driver gives none.
        QString problem;
    } cases[] = {
        {"a file that is no Access database", notAccess, true, QStringLiteral("The file is no Access database: ") + notAccess},
        {"a file that does not exist", missing, false, QStringLiteral("The Access file does not exist: ") + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        CPVX_MDB_SRV reader(&sink);
        const QString driverSaid = RefusedConnectWords(reader, c.path);
        EXPECT_EQ(reader.GetConnectionString(c.path), QStringLiteral("Driver={MDBTools};DBQ=%1;").arg(c.path));
        const QString texts = sink.texts.join(QLatin1Char('\n'));
        // The driver looked for that very file: nothing about keys or braces.
        EXPECT_TRUE(driverSaid.contains(QStringLiteral("Unable to locate database %1").arg(c.path)))
            << driverSaid.toStdString();
        EXPECT_EQ(driverSaid.contains(QStringLiteral("File not found")), !c.exists) << driverSaid.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("DSN nor DBQ"))) << texts.toStdString();
        EXPECT_FALSE(driverSaid.contains(QLatin1Char('{') + c.path)) << driverSaid.toStdString();
        ASSERT_EQ(sink.texts.size(), 3) << texts.toStdString();
        EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral("DBase : cannot estabilish the connection"))) << texts.toStdString();
        EXPECT_TRUE(sink.texts[1].endsWith(QStringLiteral(" - ") + c.problem)) << texts.toStdString();
        EXPECT_TRUE(sink.texts[2].endsWith(QStringLiteral("Cannot connect service database"))) << texts.toStdString();
        EXPECT_FALSE(reader.IsConnected());
    }
}

TEST_F(AccessDriver, WhatIsWrongWithTheFileIsNamed)
{
    const QString folder = Folder(QStringLiteral("files"));
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\0');
    // The version byte at 20: 0 for Jet 3, 1 for Jet 4, 2 and more for ACE.
    const QByteArray jet4 = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21) + QByteArray(4075, '\0');
    const QByteArray ace = QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21) + QByteArray(4075, '\0');
    const struct Case
    {
        const char* what;
        QString path;
        QString problem; // empty: nothing seen from outside
    } cases[] = {
        {"missing", folder + QStringLiteral("/none.mdb"), QStringLiteral("The Access file does not exist: %1")},
        {"a folder", folder, QStringLiteral("The Access file cannot be read: %1 (it is a folder)")},
        {"empty", write("empty.mdb", QByteArray()), QStringLiteral("The file is no Access database: %1")},
        {"cut in its name", write("cut.mdb", jet.left(12)), QStringLiteral("The file is no Access database: %1")},
        {"a SQLite file", write("tree.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0')),
         QStringLiteral("The file is no Access database: %1")},
        // Whole pages (2 KiB for Jet 3, 4 KiB after), at least the catalogue's page 2.
        {"a Jet file", write("jet.mdb", jet + QByteArray(2 * 2048, '\0')), QString()},
        {"a Jet 4 file", write("jet4.mdb", jet4 + QByteArray(2 * 4096, '\0')), QString()},
        {"an ACE file", write("ace.accdb", ace + QByteArray(2 * 4096, '\0')), QString()},
        {"a Jet file of one page", write("one.mdb", jet),
         QStringLiteral("The Access file is cut short: %1 (2048 bytes, not whole pages of 2048)")},
        {"a Jet 4 file cut within a page", write("cut4.mdb", jet4 + QByteArray(2 * 4096 - 100, '\0')),
         QStringLiteral("The Access file is cut short: %1 (12188 bytes, not whole pages of 4096)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessFileProblem(c.path), c.problem.isEmpty() ? QString() : c.problem.arg(c.path)) << c.what;
}

TEST_F(AccessDriver, PathsTheDriverCannotTakeAreRefusedWithTheirReason)
{
    const QString folder = Folder(QStringLiteral("refused"));
    const struct Case
    {
        const char* what;
        QString path;
        const char* reason;
    } cases[] = {
        {"a ';' would end the name", folder + QStringLiteral("/a;DBQ=/etc/passwd.mdb"), "holds a ';'"},
        {"\"DSN\" and '=' make a data source", folder + QStringLiteral("/DSN=old/plant.mdb"), "holds \"DSN\" and then a '='"},
        {"a leading blank is dropped", QStringLiteral(" ") + folder + QStringLiteral("/plant.mdb"), "starts with a blank"},
        {"a leading brace would quote", QStringLiteral("{plant}.mdb"), "starts with a blank or a '{'"},
        {"a line break", folder + QStringLiteral("/a\nb.mdb"), "holds a control character"},
        {"longer than the driver's buffer", folder + QLatin1Char('/') + QString(300, QLatin1Char('x')) + ".mdb",
         "is longer than the driver's 255 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        CPVX_MDB_SRV reader(&sink);
        const QString driverSaid = RefusedConnectWords(reader, c.path);
        EXPECT_TRUE(reader.GetConnectionString(c.path).isEmpty());
        // Not passed on: the driver was not asked.
        EXPECT_FALSE(driverSaid.contains(QStringLiteral("Unable to locate"))) << driverSaid.toStdString();
        ASSERT_EQ(sink.texts.size(), 2) << sink.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(sink.texts[0].contains(
            QStringLiteral(" - The Access file cannot be opened through the ODBC driver: its path %1")
                .arg(QString::fromLatin1(c.reason))))
            << sink.texts[0].toStdString();
        EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral(". Move or rename it: ") + c.path)) << sink.texts[0].toStdString();
        EXPECT_TRUE(sink.texts[1].endsWith(QStringLiteral("Cannot connect service database")));
    }
    // The last byte the driver takes, and the usual driver's own spelling of the key.
    const QString longest = folder + QLatin1Char('/') + QString(255 - folder.toUtf8().size() - 5, QLatin1Char('y')) + ".mdb";
    ASSERT_EQ(longest.toUtf8().size(), 255);
    EXPECT_EQ(AccessFileConnectionString(QStringLiteral("MDBTools"), longest),
              QStringLiteral("Driver={MDBTools};DBQ=%1;").arg(longest));
    EXPECT_EQ(AccessFileConnectionString(QStringLiteral("Microsoft Access Driver (*.mdb)"), QStringLiteral("/old/a}b.mdb")),
              QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=/old/a}b.mdb;"));
    EXPECT_TRUE(AccessPathRefusal(QStringLiteral("/old/DSN/plant.mdb")).isEmpty());
}

// A BMP of width x height, 24 bits, with its file header.
QByteArray Bitmap(int width, int height)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    QByteArray bmp(14 + 40 + stride * height, '\0');
    auto put32 = [&](int at, int32_t v) { std::memcpy(bmp.data() + at, &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, int32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int i = 54; i < bmp.size(); ++i)
        bmp[i] = char(i * 7);
    return bmp;
}

// The service tables of a real Access file, each column type as Access stores
// it: text beyond ASCII, doubles, long integers, a 72-byte long binary value
// and pictures over one page (a chain of long-value pages).
TEST_F(AccessDriver, ServiceTablesOfARealFileReadWhole)
{
    jet4::Table bears{QStringLiteral("BearTable"), jet4::layout::BearTable(), {}, {}};
    bears.rows.push_back({QStringLiteral("6205"), 9.0, 7.94, 39.04, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
    bears.rows.push_back({QStringLiteral("O'Brien Gehäuse"), 8.0, 6.0, 30.0, 15.5, 0.4, 2.1, 3.3, 5.7, 1});
    bears.rows.push_back({QStringLiteral("6205"), 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
    QByteArray machine(72, '\0');
    for (int i = 0; i < machine.size(); ++i)
        machine[i] = char(200 - i);
    jet4::Table machines{QStringLiteral("MachinesTable"), jet4::layout::MachinesTable(), {}, {}};
    machines.rows.push_back({3, 1, QStringLiteral("Getriebe zweistufig"), machine});
    const QByteArray small = Bitmap(4, 2), large = Bitmap(80, 60);
    ASSERT_GT(large.size(), 3 * 4096);
    jet4::Table pictures{QStringLiteral("TypeBmpTable"), jet4::layout::TypeBmpTable(), {}, {}};
    pictures.rows.push_back({5, QStringLiteral("Pumpe"), int(small.size()), small});
    pictures.rows.push_back({6, QStringLiteral("Großer Motor"), int(large.size()), large});
    pictures.layouts.push_back({1, 3, jet4::Storage::Chain, jet4::Fault::None});
    const QString path = Folder(QStringLiteral("real")) + QStringLiteral("/service Grün.mdb");
    ASSERT_EQ(jet4::WriteFile(path, {bears, machines, pictures}), QString());

    CPVX_MDB_SRV reader(&sink);
    ASSERT_TRUE(reader.ConnectFile(path)) << sink.texts.join('\n').toStdString();
    std::vector<BearingRec> read;
    ASSERT_TRUE(reader.ReadBearings(read)) << sink.texts.join('\n').toStdString();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].Name, QStringLiteral("O'Brien Gehäuse"));
    EXPECT_EQ(read[1].NB, 8.0);
    EXPECT_EQ(read[1].CA, 15.5);
    EXPECT_EQ(read[1].BPFI, 5.7);
    EXPECT_EQ(read[1].Ver, 1);
    BearingRec one;
    // The first row of a name, as the driver gives the rows.
    ASSERT_TRUE(reader.ReadBearing(QStringLiteral("6205"), one, 0));
    EXPECT_EQ(one.NB, 9.0);
    ASSERT_TRUE(reader.ReadBearing(QStringLiteral("O'Brien Gehäuse"), one, 0));
    EXPECT_DOUBLE_EQ(one.FTF, 0.4);
    EXPECT_FALSE(reader.ReadBearing(QStringLiteral("6206"), one, 0));

    int32_t type = 0;
    QString name;
    QByteArray data;
    ASSERT_TRUE(reader.ReadMachineType(3, type, name, data));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(name, QStringLiteral("Getriebe zweistufig"));
    EXPECT_EQ(data, machine);
    EXPECT_FALSE(reader.ReadMachineType(4, type, name, data));

    std::unique_ptr<QImage> picture;
    ASSERT_TRUE(reader.ReadTypeBitmap(6, name, picture));
    EXPECT_EQ(name, QStringLiteral("Großer Motor"));
    ASSERT_TRUE(picture);
    // The picture of the whole chain, pixel for pixel.
    const std::unique_ptr<QImage> expected =
        CreateBitmapFromDib(reinterpret_cast<const unsigned char*>(large.constData()), int(large.size()));
    ASSERT_TRUE(expected);
    EXPECT_EQ(*picture, *expected);
    ASSERT_TRUE(reader.ReadTypeBitmap(5, name, picture));
    EXPECT_EQ(picture->size(), QSize(4, 2));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

// A file that Access itself wrote (tests/data/access/fruit.mdb): the program's
// reader gives the rows of its Fruit table as mdb-export gives them.
TEST_F(AccessDriver, AFileAccessWroteReadsAsMdbExportGivesIt)
{
    const QString path = jet4::SampleFile(QStringLiteral("fruit.mdb"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QProcess exporter;
    exporter.start(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-d"), QStringLiteral("|"),
                                                  QStringLiteral("-q"), QString(), path, QStringLiteral("Fruit")});
    ASSERT_TRUE(exporter.waitForFinished(60000));
    ASSERT_EQ(exporter.exitCode(), 0);
    QStringList expected;
    for (const QString& line : QString::fromUtf8(exporter.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        expected << line.section(QLatin1Char('|'), 0, 4);
    ASSERT_EQ(expected.size(), 37);

    CPVX_MDB_SRV reader(&sink);
    ASSERT_TRUE(reader.ConnectFile(path)) << sink.texts.join('\n').toStdString();
    QString fruit;
    int32_t fiber = 0, fat = 0, protein = 0, sugar = 0;
    QStringList read;
    ASSERT_TRUE(reader.SelectEachRow(QStringLiteral("Fruit"),
                                     {QStringLiteral("Fruit"), QStringLiteral("Fiber"), QStringLiteral("Fat"),
                                      QStringLiteral("Protien"), QStringLiteral("Sugar")},
                                     {srv::TextCol(fruit), srv::IntCol(fiber), srv::IntCol(fat), srv::IntCol(protein),
                                      srv::IntCol(sugar)},
                                     [&] {
                                         read << QStringLiteral("%1|%2|%3|%4|%5")
                                                     .arg(fruit)
                                                     .arg(fiber)
                                                     .arg(fat)
                                                     .arg(protein)
                                                     .arg(sugar);
                                         return true;
                                     }))
        << sink.texts.join('\n').toStdString();
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.value(0), QStringLiteral("Apple|2|0|0|12"));
}

} // namespace
