// The JET4 fixture writer (tools/jet4write, through support/Jet4Fixture.h) against
// the real mdbtools: what it writes, mdb-export, mdb-schema, mdb-count and the
// mdbtools ODBC driver read back exactly, and the faults it writes on purpose are
// faults to them too. No one here wrote these readers, so they are the oracle.
#include "support/Jet4Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <tuple>

namespace {

// The result of one program run. exitCode stays -1 when the program could not start, crashed or
// took longer than two minutes, so a check for 0 or for 1 fails in those cases too, and err then
// holds the reason.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs a program to its end and collects both output streams. The arguments go to it as a list
// with no shell between, so a table name such as Fruit Salad or a tab as separator needs no
// quoting.
ToolRun Tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What mdb-export gives, one list of fields a line, header first: tab-separated, no
// quotes, NULL for a null, binary as upper-case hex, dates to the second.
std::vector<QStringList> Export(const QString& file, const QString& table, QString* err = nullptr)
{
    // With -Q there are no quotes around a field, so the splitting below relies on values without
    // tabs or line breaks, and a text NULL could not be told from a null.
    const ToolRun run = Tool(QStringLiteral("mdb-export"),
                         {QStringLiteral("-d"), QStringLiteral("\t"), QStringLiteral("-Q"), QStringLiteral("-0"),
                          QStringLiteral("NULL"), QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-D"),
                          QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                          file, table});
    // Handed over before the exit code is looked at, because mdb-export can complain on its error
    // output and still exit with 0; the test with the file cut among its data pages reads exactly
    // that.
    if (err)
        *err = run.err;
    std::vector<QStringList> lines;
    if (run.exitCode != 0)
        return lines;
    // The output ends in a line break, which would add an empty last entry without SkipEmptyParts.
    // The first entry is the header, so n rows give n + 1 entries.
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.split(QLatin1Char('\t')));
    return lines;
}

// Deterministic bytes of every value (xorshift), so a shifted or repeated page shows.
QByteArray Bytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    // Spreads neighbouring seeds apart. The + 1 matters for seed 0, used for the first row of the
    // large tables: a state of 0 would stay 0 through the shifts and give nothing but zero bytes.
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x >> 24);
    }
    return out;
}

// Upper case, as mdb-export prints binary, since the tests compare the texts directly; two digits
// a byte, so 42 bytes give 84 characters.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The mdbtools ODBC driver, registered as Debian registers it, in a private
// odbcinst.ini: "SELECT * FROM <table>", every cell as the driver gives it (text
// as UTF-8, long binary as bytes, null as std::nullopt).
class MdbOdbc
{
public:
    using Cell = std::optional<QByteArray>;

    // The fixture calls this once per test suite, so it runs several times in a process. The
    // static folder is created the first time and outlives the suites; later calls rewrite the
    // same file at the same path, so the folder the driver manager remembers stays valid.
    static void Register()
    {
        // Before the process's first ODBC environment: the driver manager keeps the
        // folder it read first.
        static QTemporaryDir folder;
        QFile ini(folder.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[MDBTools]\nDescription=MDBTools Driver\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                  "FileUsage=1\n");
        ini.close();
        qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
    }

    // The rows, or an error text in *error.
    static std::vector<std::vector<Cell>> SelectAll(const QString& file, const QString& table, QString* error)
    {
        // Rows gathered so far come back after an error as well, and *error is written only on
        // failure, so a caller passes in an empty string and checks it before looking at the rows.
        std::vector<std::vector<Cell>> rows;
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // Both texts are kept in std::string variables because the ODBC calls take non-const
        // character pointers. The table name goes into the SQL unquoted, so it must be a plain
        // identifier, as T, StaticTable and Fruit are.
        std::string connect = "DRIVER={MDBTools};DBQ=" + file.toStdString() + ";";
        std::string sql = "SELECT * FROM " + table.toStdString();
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, nullptr, 0,
                                            nullptr, SQL_DRIVER_NOPROMPT))) {
            *error = QStringLiteral("no connection to ") + file;
        } else {
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
                *error = QStringLiteral("the driver refused ") + QString::fromStdString(sql);
            } else {
                SQLSMALLINT columns = 0;
                SQLNumResultCols(stmt, &columns);
                while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                    std::vector<Cell> row;
                    // Column numbers start at 1 in ODBC, 0 being the bookmark, and the cells are
                    // read in ascending column order, which drivers may require of SQLGetData.
                    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c)
                        row.push_back(ReadCell(stmt, c, error));
                    rows.push_back(row);
                }
            }
            // Handles go in the reverse order of their making: the statement, then the connection,
            // which has to be disconnected before it can be freed, then the environment. A refused
            // connection made no statement and skips the first two steps.
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            SQLDisconnect(dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return rows;
    }

private:
    // A long binary column comes as SQL_C_BINARY in chunks; everything else as text.
    static Cell ReadCell(SQLHSTMT stmt, SQLUSMALLINT column, QString* error)
    {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // The column's SQL type decides the transfer: by the ODBC rules a binary column fetched as
        // SQL_C_CHAR would give hex digits instead of its bytes.
        SQLDescribeCol(stmt, column, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        const bool binary = type == SQL_LONGVARBINARY || type == SQL_VARBINARY || type == SQL_BINARY;
        QByteArray value;
        char chunk[1000];
        for (;;) {
            SQLLEN indicator = 0;
            // Each call for the same column continues where the last one stopped.
            // SQL_SUCCESS_WITH_INFO means the value was cut to the buffer and more follows,
            // SQL_SUCCESS that this was the last piece.
            const SQLRETURN rc = SQLGetData(stmt, column, binary ? SQL_C_BINARY : SQL_C_CHAR, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                *error = QStringLiteral("SQLGetData failed on column %1").arg(column);
                break;
            }
            // A null differs from an empty value, which has indicator 0 and gives an empty array
            // instead of std::nullopt.
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            // For text the driver ends a chunk with a zero byte, so at most 999 of the 1000 bytes
            // carry data. Appending 1000 would put that zero byte into the value.
            const qsizetype room = binary ? qsizetype(sizeof chunk) : qsizetype(sizeof chunk) - 1;
            // The indicator tells how many bytes were left before this call, or SQL_NO_TOTAL, not
            // how many were copied. For a 2500-byte binary value it reads 2500, 1500 and 500, and
            // the pieces taken are 1000, 1000 and 500.
            const qsizetype got = (indicator == SQL_NO_TOTAL || indicator > room) ? room : qsizetype(indicator);
            value.append(chunk, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return value;
    }
};

// Registers the driver for each suite and gives each test its own temporary folder, since
// googletest builds a new fixture object for each test. Files of the same name in different tests
// therefore do not meet, and they vanish with the object.
class Jet4Oracle : public testing::Test
{
protected:
    static void SetUpTestSuite() { MdbOdbc::Register(); }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

using jet4::Column;
using jet4::Type;

// One column a case, one row of values and one row of nulls: what mdb-export prints
// for each; the ODBC driver gives the same text, and a long binary value's bytes.
struct TypeCase
{
    Column column;
    QVariant value;
    // The text expected from mdb-export. For an Ole column it is the hex form, which the ODBC test
    // leaves aside in favour of the bytes in value.
    QString exported;
    bool unicode = false;   // not in code page 1252: JET4 only
};

// Builds the cases for one file version: 27 for JET4, 24 for JET3, where the three marked unicode
// are dropped. Their order becomes the column order of the table, so index i means the same in the
// cases, the header and the rows.
std::vector<TypeCase> TypeCases(int version)
{
    const QByteArray page = Bytes(3000, 1);          // one long-value row (JET3: two pages)
    const QByteArray pages = Bytes(100000, 2);       // a chain of 25 pages (JET3: 50)
    const QString latinMemo = QString(1500, QLatin1Char('m')) + QStringLiteral("Ünd");   // past the compression limit
    const QString cyrillicMemo = QString(3000, QChar(0x0416)) + QStringLiteral("конец");  // 6 010 bytes: a chain
    const QString latinChain = QString(9000, QLatin1Char('c')) + QStringLiteral("Ende ß");   // JET3: 5 pages
    // Several numbers sit on the limits of their types. LongMin is written as a subtraction
    // because 2147483648 does not fit an int; Money is a text because its 19 digits exceed the
    // precision of a double. Pound stays in for JET3: the euro sign and the dash are outside
    // Latin-1 but inside code page 1252.
    std::vector<TypeCase> cases{
        {{QStringLiteral("LongMax"), Type::Long}, 2147483647, QStringLiteral("2147483647")},
        {{QStringLiteral("LongMin"), Type::Long}, -2147483647 - 1, QStringLiteral("-2147483648")},
        {{QStringLiteral("Int"), Type::Integer}, -32768, QStringLiteral("-32768")},
        {{QStringLiteral("Byte"), Type::Byte}, 255, QStringLiteral("255")},
        {{QStringLiteral("Yes"), Type::Boolean}, true, QStringLiteral("1")},
        {{QStringLiteral("Rpm"), Type::Double}, 1500.25, QStringLiteral("1500.25")},
        {{QStringLiteral("Bd"), Type::Double}, 7.94, QStringLiteral("7.94")},
        {{QStringLiteral("Huge"), Type::Double}, -1e300, QStringLiteral("-1e+300")},
        {{QStringLiteral("Third"), Type::Double}, 1.0 / 3.0, QStringLiteral("0.3333333333333333")},
        {{QStringLiteral("Gain"), Type::Single}, -2.5, QStringLiteral("-2.5")},
        {{QStringLiteral("Money"), Type::Currency}, QStringLiteral("-922337203685477.5807"),
         QStringLiteral("-922337203685477.5807")},
        {{QStringLiteral("DataTime"), Type::DateTime}, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)),
         QStringLiteral("2021-03-04 05:06:07")},
        {{QStringLiteral("Leap"), Type::DateTime}, QDateTime(QDate(2000, 2, 29), QTime(23, 59, 58)),
         QStringLiteral("2000-02-29 23:59:58")},
        {{QStringLiteral("Name"), Type::Text, 50}, QStringLiteral("6205 2RS"), QStringLiteral("6205 2RS")},
        {{QStringLiteral("Latin"), Type::Text}, QStringLiteral("Lüfter Öl ß ÿ"), QStringLiteral("Lüfter Öl ß ÿ")},
        {{QStringLiteral("Plain"), Type::Text, 20, false}, QStringLiteral("not compressed"),
         QStringLiteral("not compressed")},
        {{QStringLiteral("Cyrillic"), Type::Text}, QStringLiteral("Подшипник – ДЕ"), QStringLiteral("Подшипник – ДЕ"), true},
        {{QStringLiteral("Cjk"), Type::Text}, QStringLiteral("軸受 3"), QStringLiteral("軸受 3"), true},
        {{QStringLiteral("Pound"), Type::Text}, QStringLiteral("€ 5 – £"), QStringLiteral("€ 5 – £")},
        {{QStringLiteral("Full"), Type::Text, 255}, QString(255, QLatin1Char('x')), QString(255, QLatin1Char('x'))},
        {{QStringLiteral("Note"), Type::Memo}, QStringLiteral("inline memo"), QStringLiteral("inline memo")},
        {{QStringLiteral("LongNote"), Type::Memo}, latinMemo, latinMemo},
        {{QStringLiteral("ChainNote"), Type::Memo}, cyrillicMemo, cyrillicMemo, true},
        {{QStringLiteral("LatinChain"), Type::Memo}, latinChain, latinChain},
        {{QStringLiteral("Sensor"), Type::Ole}, Bytes(42, 3), Hex(Bytes(42, 3))},
        {{QStringLiteral("Header"), Type::Ole}, page, Hex(page)},
        {{QStringLiteral("Data"), Type::Ole}, pages, Hex(pages)},
    };
    if (version == 3)
        std::erase_if(cases, [](const TypeCase& c) { return c.unicode; });
    return cases;
}

// Lays the cases out sideways: case i becomes column i, its value goes into row 0 and an invalid
// QVariant, which stands for null, into row 1. The 27 cases of JET4 so give 27 columns and two
// rows.
jet4::Table TypeTable(const std::vector<TypeCase>& cases)
{
    jet4::Table table{QStringLiteral("T"), {}, {{}, {}}, {}};
    for (const TypeCase& c : cases) {
        table.columns.push_back(c.column);
        table.rows[0].push_back(c.value);
        table.rows[1].push_back(QVariant());
    }
    return table;
}

// Each test of a file format runs on JET4 and on JET3.
class Jet4OracleVersions : public Jet4Oracle, public testing::WithParamInterface<int>
{
protected:
    jet4::FileOptions Options() const
    {
        jet4::FileOptions options;
        options.version = GetParam();
        return options;
    }
};

TEST_P(Jet4OracleVersions, EveryColumnTypeReadsBackThroughMdbExport)
{
    const std::vector<TypeCase> cases = TypeCases(GetParam());
    ASSERT_EQ(jet4::WriteFile(Path("types.mdb"), {TypeTable(cases)}, Options()), QString());
    const ToolRun version = Tool(QStringLiteral("mdb-ver"), {Path("types.mdb")});
    EXPECT_EQ(version.out.trimmed(), GetParam() == 3 ? QByteArray("JET3") : QByteArray("JET4"));

    QString err;
    const std::vector<QStringList> lines = Export(Path("types.mdb"), QStringLiteral("T"), &err);
    ASSERT_EQ(lines.size(), 3u) << err.toStdString();
    ASSERT_EQ(lines[0].size(), qsizetype(cases.size()));
    ASSERT_EQ(lines[1].size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].column.name.toStdString());
        EXPECT_EQ(lines[0][qsizetype(i)], cases[i].column.name);
        const QString& got = lines[1][qsizetype(i)];
        // The length is compared on its own and the text through EXPECT_TRUE with its first 80
        // characters, since the Data case alone is 200 000 hex digits and EXPECT_EQ would put them
        // into the failure message.
        EXPECT_EQ(got.size(), cases[i].exported.size());
        EXPECT_TRUE(got == cases[i].exported) << got.left(80).toStdString();
        // A Boolean has no null: its bit says false.
        EXPECT_EQ(lines[2][qsizetype(i)],
                  cases[i].column.type == Type::Boolean ? QStringLiteral("0") : QStringLiteral("NULL"));
    }
    // An exit code of 0 is not enough here, because mdb-export can report damage on its error
    // output alone.
    EXPECT_EQ(err, QString());
}

TEST_P(Jet4OracleVersions, EveryColumnTypeReadsBackThroughTheOdbcDriver)
{
    const std::vector<TypeCase> cases = TypeCases(GetParam());
    ASSERT_EQ(jet4::WriteFile(Path("types.mdb"), {TypeTable(cases)}, Options()), QString());

    QString error;
    const auto rows = MdbOdbc::SelectAll(Path("types.mdb"), QStringLiteral("T"), &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const TypeCase& c = cases[i];
        SCOPED_TRACE(c.column.name.toStdString());
        ASSERT_TRUE(rows[0][i].has_value());
        // The driver hands long binary over as bytes, so it is checked against the written value;
        // the hex text in exported applies to mdb-export.
        if (c.column.type == Type::Ole) {
            const QByteArray written = c.value.toByteArray();
            EXPECT_EQ(rows[0][i]->size(), written.size());
            EXPECT_TRUE(*rows[0][i] == written);
        } else {
            const QString& want = c.exported;
            const QString got = QString::fromUtf8(*rows[0][i]);
            EXPECT_TRUE(got == want) << got.left(80).toStdString() << " / " << want.left(80).toStdString();
        }
        if (c.column.type != Type::Boolean) {
            EXPECT_FALSE(rows[1][i].has_value());
        }
    }
}

// The old plant tables and the service tables as the migration reads them: every
// table listed, every column with its Access type, the rows counted.
TEST_P(Jet4OracleVersions, OldAndServiceTablesKeepTheirColumnsAndTypes)
{
    // Each blob has its own seed, so a value that lands in the wrong column or table shows up as
    // wrong bytes.
    const QByteArray sensor = Bytes(42, 4), header = Bytes(278, 5), conditions = Bytes(72, 6);
    const QByteArray values = Bytes(32 * 100, 7), record = Bytes(130, 8), samples = Bytes(16000, 9);
    const QByteArray bands = Bytes(166 * 2, 10), machine = Bytes(72, 11), picture = Bytes(5000, 12);
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    // A row lists its values in the order of the layout's columns. In TreeBase the 13 values run
    // from Ident, 1, to Data, and StaticDataSize is the size of values, 32 * 100 = 3200.
    const std::vector<jet4::Table> tables{
        {QStringLiteral("TreeTable"), jet4::layout::TreeTable(),
         {{1, 0, 10, QStringLiteral("Plant A"), 0, 0, 5, 0, 0.0, sensor, QStringLiteral("6205"), QVariant(), QVariant(),
           QVariant(), QVariant()},
          {2, 1, 20, QStringLiteral("Pump"), 0x90, 0, 5, 1, 1500.0, sensor, QVariant(), QVariant(), QVariant(),
           QVariant(), QStringLiteral("NU 206")}},
         {}},
        {QStringLiteral("TreeBase"), jet4::layout::TreeBase(),
         {{1, 2, 1, 10, 0, QStringLiteral("Values"), 0x20000, 8100, 0, header, conditions, int(values.size()), values}},
         {}},
        {QStringLiteral("StaticTable"), jet4::layout::StaticTable(), {{1, 1, 32, Bytes(32, 13)}}, {}},
        {QStringLiteral("DynamicData"), jet4::layout::DynamicData(), {{1, 1, when, 250, record, samples}}, {}},
        {QStringLiteral("BandData"), jet4::layout::BandData(), {{1, record, QStringLiteral("bands"), bands}}, {}},
        {QStringLiteral("BearTable"), jet4::layout::BearTable(),
         {{QStringLiteral("6205"), 9.0, 7.94, 39.04, 0.0, 0.0, 0.0, 0.0, 0.0, 0},
          {QStringLiteral("O'Brien"), 8.0, 6.0, 30.0, 0.0, 0.4, 2.1, 3.3, 5.7, 1}},
         {}},
        {QStringLiteral("MachinesTable"), jet4::layout::MachinesTable(), {{1, 1, QStringLiteral("Gearbox 2"), machine}}, {}},
        {QStringLiteral("TypeBmpTable"), jet4::layout::TypeBmpTable(),
         {{5, QStringLiteral("Pump pic"), int(picture.size()), picture}}, {}},
    };
    ASSERT_EQ(jet4::WriteFile(Path("plant.mdb"), tables, Options()), QString());

    const ToolRun list = Tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), Path("plant.mdb")});
    EXPECT_EQ(QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"TreeTable", "TreeBase", "StaticTable", "DynamicData", "BandData", "BearTable",
                           "MachinesTable", "TypeBmpTable"}));

    const ToolRun schema = Tool(QStringLiteral("mdb-schema"), {Path("plant.mdb"), QStringLiteral("access")});
    ASSERT_EQ(schema.exitCode, 0) << schema.err.toStdString();
    const QString text = QString::fromUtf8(schema.out);
    // The exact text mdb-schema prints for the access dialect, spaces and tabs included: 13
    // columns in order with their types. OLE (255) is the tool's wording and no limit on the blob,
    // as Data holds 3200 bytes here.
    const char* const treeBase = "CREATE TABLE [TreeBase]\n"
                                 " (\n"
                                 "\t[Ident]\t\t\tLong Integer, \n"
                                 "\t[TreeId]\t\t\tLong Integer, \n"
                                 "\t[DataType]\t\t\tLong Integer, \n"
                                 "\t[SortId]\t\t\tLong Integer, \n"
                                 "\t[RefDataId]\t\t\tLong Integer, \n"
                                 "\t[Name]\t\t\tText (255), \n"
                                 "\t[Status]\t\t\tLong Integer, \n"
                                 "\t[InstrumentType]\t\t\tLong Integer, \n"
                                 "\t[SelectType]\t\t\tLong Integer, \n"
                                 "\t[Header]\t\t\tOLE (255), \n"
                                 "\t[MeasureConditions]\t\t\tOLE (255), \n"
                                 "\t[StaticDataSize]\t\t\tLong Integer, \n"
                                 "\t[Data]\t\t\tOLE (255)\n"
                                 ");";
    EXPECT_TRUE(text.contains(QString::fromLatin1(treeBase))) << text.toStdString();
    // Fragments are enough for two other tables: mSec following DataTime belongs to DynamicData,
    // and Flags without a comma after it shows that it closes BearTable.
    EXPECT_TRUE(text.contains(QStringLiteral("\t[DataTime]\t\t\tDateTime, \n\t[mSec]\t\t\tLong Integer, \n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t[BPFI]\t\t\tDouble, \n\t[Flags]\t\t\tLong Integer\n")));

    for (const jet4::Table& table : tables) {
        const ToolRun count = Tool(QStringLiteral("mdb-count"), {Path("plant.mdb"), table.name});
        EXPECT_EQ(count.out.trimmed(), QByteArray::number(qsizetype(table.rows.size()))) << table.name.toStdString();
    }
    const std::vector<QStringList> dynamic = Export(Path("plant.mdb"), QStringLiteral("DynamicData"));
    ASSERT_EQ(dynamic.size(), 2u);
    // DateTime is exported to the second, so the milliseconds have their own column and come out
    // as 250.
    EXPECT_EQ(dynamic[1], (QStringList{"1", "1", "2021-03-04 05:06:07", "250", Hex(record), Hex(samples)}));
    const std::vector<QStringList> bearings = Export(Path("plant.mdb"), QStringLiteral("BearTable"));
    ASSERT_EQ(bearings.size(), 3u);
    // Index 0 is the header, so index 2 is the second bearing. Its apostrophe must pass unchanged,
    // and whole doubles such as 8.0 print as 8.
    EXPECT_EQ(bearings[2], (QStringList{"O'Brien", "8", "6", "30", "0", "0.4", "2.1", "3.3", "5.7", "1"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Jet4OracleVersions, testing::Values(4, 3),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 3 ? "Jet3" : "Jet4"; });

// Thousands of rows over many data pages, each with its own long value: every row
// comes back once, in order, with its own bytes, through both readers, with the
// usage maps of a small and of a large file.
class Jet4OracleMaps : public Jet4Oracle, public testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P(Jet4OracleMaps, ManyRowsOverManyPagesComeBackWhole)
{
    // Row i holds i + 1, i / 100, a size and that many bytes. The size runs from 32 to 71 and
    // repeats after 40 rows: the last row, i = 4999, is 5000, 49, 71 and 71 bytes from seed 4999.
    const int count = 5000;
    jet4::Table table{QStringLiteral("StaticTable"), jet4::layout::StaticTable(), {}, {}};
    for (int i = 0; i < count; ++i)
        table.rows.push_back({i + 1, i / 100, 32 + i % 40, Bytes(32 + i % 40, quint32(i))});
    jet4::FileOptions options;
    options.version = std::get<0>(GetParam());
    options.indirectMaps = std::get<1>(GetParam());
    ASSERT_EQ(jet4::WriteFile(Path("many.mdb"), {table}, options), QString());
    // Shows that the rows do spread over many pages: the blobs alone come to 5000 * 51.5 = 257 500
    // bytes, above the bound of 245 760.
    EXPECT_GT(QFileInfo(Path("many.mdb")).size(), 60 * 4096);

    const ToolRun counted = Tool(QStringLiteral("mdb-count"), {Path("many.mdb"), QStringLiteral("StaticTable")});
    EXPECT_EQ(counted.out.trimmed(), QByteArray::number(count));
    const std::vector<QStringList> lines = Export(Path("many.mdb"), QStringLiteral("StaticTable"));
    ASSERT_EQ(lines.size(), size_t(count) + 1);
    QString error;
    const auto rows = MdbOdbc::SelectAll(Path("many.mdb"), QStringLiteral("StaticTable"), &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(rows.size(), size_t(count));
    // Counts the bad rows and reports them once, so a shift near the start gives a single failure
    // and not thousands.
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray data = Bytes(32 + i % 40, quint32(i));
        const QStringList want{QString::number(i + 1), QString::number(i / 100), QString::number(32 + i % 40), Hex(data)};
        // The export has its header at index 0 and the driver's rows have none, hence i + 1
        // against i. A null cell compares unequal to a byte array and so counts as wrong.
        if (lines[size_t(i) + 1] != want || rows[size_t(i)][0] != QByteArray::number(i + 1) || rows[size_t(i)][3] != data)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// Combine gives four runs: both versions, each with inline and with indirect maps.
INSTANTIATE_TEST_SUITE_P(FormatsAndUsageMaps, Jet4OracleMaps, testing::Combine(testing::Values(4, 3), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(std::get<0>(info.param) == 3 ? "Jet3" : "Jet4") +
                                    (std::get<1>(info.param) ? "IndirectMaps" : "InlineMaps");
                         });

// The bad files the failure paths of the readers need are bad to mdbtools too.
TEST_F(Jet4Oracle, DeliberateFaultsAreFaultsToMdbtools)
{
    // At 4076 bytes a page, 10 000 bytes fill two pages and leave 1848 for the third.
    const QByteArray value = Bytes(10000, 20);   // three chained pages
    jet4::Table table{QStringLiteral("StaticTable"), jet4::layout::StaticTable(), {{1, 1, 10000, value}}, {}};
    ASSERT_EQ(jet4::WriteFile(Path("whole.mdb"), {table}), QString());
    // The sound file is read first: it shows that mdb-export follows the whole chain, so the
    // shorter values below come from the written fault. Entry 1 is the row after the header, field
    // 3 its blob.
    ASSERT_EQ(Export(Path("whole.mdb"), QStringLiteral("StaticTable")).at(1).at(3), Hex(value));

    // The chain ends after its first page (4 076 bytes of data on it).
    table.layouts = {{0, 3, jet4::Storage::Chain, jet4::Fault::ChainCut}};
    ASSERT_EQ(jet4::WriteFile(Path("cut.mdb"), {table}), QString());
    // What is left is the share of the first page, 4076 bytes or 8152 hex digits; the other 5924
    // bytes are gone.
    EXPECT_EQ(Export(Path("cut.mdb"), QStringLiteral("StaticTable")).at(1).at(3), Hex(value.left(4076)));

    // The chain points past the end of the file.
    table.layouts = {{0, 3, jet4::Storage::Chain, jet4::Fault::ChainDangling}};
    ASSERT_EQ(jet4::WriteFile(Path("dangling.mdb"), {table}), QString());
    QString err;
    EXPECT_EQ(Export(Path("dangling.mdb"), QStringLiteral("StaticTable"), &err).at(1).at(3), Hex(value.left(4076)));
    // The value is the same prefix as for the cut chain, so this complaint is what tells the two
    // faults apart.
    EXPECT_TRUE(err.contains(QStringLiteral("beyond EOF"))) << err.toStdString();

    // A table without a column: the column is not there for any reader.
    jet4::Table missing{QStringLiteral("TreeBase"), jet4::layout::Without(jet4::layout::TreeBase(), QStringLiteral("Header")),
                        {{1, 2, 1, 10, 0, QStringLiteral("Values"), 0, 8100, 0, Bytes(72, 1), 32, Bytes(32, 2)}},
                        {}};
    ASSERT_EQ(jet4::WriteFile(Path("missing.mdb"), {missing}), QString());
    const std::vector<QStringList> lines = Export(Path("missing.mdb"), QStringLiteral("TreeBase"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Header")));
    // TreeBase has 13 columns; without Header 12 are left, and the row above has 12 values to
    // match.
    EXPECT_EQ(lines[0].size(), 12);

    // A file cut after its header page is no database to mdbtools.
    ASSERT_EQ(jet4::WriteFile(Path("short.mdb"), {table}, {4096 + 100}), QString());
    // The number in braces is the length the writer cuts the file to: 4096 + 100 = 4196, the
    // header page and 100 bytes of the next.
    EXPECT_EQ(QFileInfo(Path("short.mdb")).size(), 4196);
    const ToolRun shortTables = Tool(QStringLiteral("mdb-tables"), {Path("short.mdb")});
    EXPECT_EQ(shortTables.exitCode, 1);
    EXPECT_TRUE(shortTables.err.contains(QStringLiteral("File does not appear to be an Access database")))
        << shortTables.err.toStdString();

    // A file cut among its data pages still lists the table and its row count, and
    // mdb-export ends early with success: only its error output tells.
    jet4::Table many{QStringLiteral("StaticTable"), jet4::layout::StaticTable(), {}, {}};
    for (int i = 0; i < 2000; ++i)
        many.rows.push_back({i + 1, i, 32, Bytes(32, quint32(i))});
    ASSERT_EQ(jet4::WriteFile(Path("cutdata.mdb"), {many}, {20 * 4096}), QString());
    const ToolRun cutCount = Tool(QStringLiteral("mdb-count"), {Path("cutdata.mdb"), QStringLiteral("StaticTable")});
    // The count comes out whole although rows are gone, so it cannot serve as a check that a file
    // is complete.
    EXPECT_EQ(cutCount.out.trimmed(), QByteArray("2000"));
    const std::vector<QStringList> cutRows = Export(Path("cutdata.mdb"), QStringLiteral("StaticTable"), &err);
    // More than the header and fewer than the full 2001 lines: the cut at 20 * 4096 = 81 920 bytes
    // fell among the rows.
    EXPECT_GT(cutRows.size(), 1u);
    EXPECT_LT(cutRows.size(), 2001u);
    EXPECT_TRUE(err.contains(QStringLiteral("beyond EOF"))) << err.toStdString();
}

// The file Access itself wrote holds what its README says, for both readers.
TEST_F(Jet4Oracle, TheSampleAccessWroteHoldsWhatItsReadmeSays)
{
    // Here the readers are measured on a file the writer had no hand in, so a failure points at
    // the tools or the driver and not at the fixture writer.
    const QString file = jet4::SampleFile(QStringLiteral("fruit.mdb"));
    const ToolRun version = Tool(QStringLiteral("mdb-ver"), {file});
    EXPECT_EQ(version.out.trimmed(), QByteArray("JET4"));
    const ToolRun list = Tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    EXPECT_EQ(QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"Fruit", "Fruit Salad", "Veggie Salad", "Muffin/Bread", "Dried"}));
    const std::vector<std::pair<const char*, int>> counts{
        {"Fruit", 37}, {"Fruit Salad", 18}, {"Veggie Salad", 4}, {"Muffin/Bread", 13}, {"Dried", 12}};
    for (const auto& [table, rows] : counts) {
        const ToolRun count = Tool(QStringLiteral("mdb-count"), {file, QString::fromLatin1(table)});
        EXPECT_EQ(count.out.trimmed(), QByteArray::number(rows)) << table;
    }
    const std::vector<QStringList> fruit = Export(file, QStringLiteral("Fruit"));
    ASSERT_EQ(fruit.size(), 38u);
    EXPECT_EQ(fruit[1], (QStringList{"Apple", "2", "0", "0", "12", "2", "15", "0", "0", "0", "0"}));

    QString error;
    const auto rows = MdbOdbc::SelectAll(file, QStringLiteral("Fruit"), &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(rows.size(), 37u);
    for (size_t i = 0; i < rows.size(); ++i) {
        QStringList cells;
        // Nulls become the word NULL, as mdb-export is told to print them, so a driver row can be
        // compared with an exported line as a whole; line i + 1 belongs to row i.
        for (const MdbOdbc::Cell& cell : rows[i])
            cells << (cell ? QString::fromUtf8(*cell) : QStringLiteral("NULL"));
        EXPECT_EQ(cells, fruit[i + 1]);
    }
}

// The rows of a SQLite table as the sqlite3 shell prints them: tab-separated, NULL
// for a null, a blob as upper-case hex (as mdb-export -b hex gives it).
QStringList SqliteRows(const QString& file, const QString& table, const QStringList& columns, QString* err)
{
    QStringList cells;
    // typeof is asked for each value, as SQLite keeps the type with the value and not with the
    // column. For Data the expression is CASE WHEN typeof("Data") = 'blob' THEN hex("Data") ELSE
    // "Data" END; a null takes the ELSE branch and prints as NULL.
    for (const QString& column : columns)
        cells << QStringLiteral("CASE WHEN typeof(\"%1\") = 'blob' THEN hex(\"%1\") ELSE \"%1\" END").arg(column);
    // Without ORDER BY the order of the rows is not guaranteed, and the caller compares them row
    // by row.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cells.join(QLatin1Char(',')), table);
    const ToolRun stored = Tool(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), QStringLiteral("-separator"),
                                                             QStringLiteral("\t"), QStringLiteral("-nullvalue"),
                                                             QStringLiteral("NULL"), file, sql});
    *err = stored.exitCode == 0 ? QString() : stored.err;
    return QString::fromUtf8(stored.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The SQLite stand-ins of an old plant and its service database, written as real
// Access files of both formats: every table holds the same rows in the same order, long binary
// values byte for byte, as mdb-export reads them against the sqlite3 shell.
TEST_F(Jet4Oracle, StandInPlantBecomesTheSameAccessFile)
{
    // One run of the script writes both databases into the test's folder, and both Access versions
    // are then made from them. The two macros must expand to string literals, which QStringLiteral
    // demands.
    const ToolRun made = Tool(QStringLiteral(PVX_PYTHON3), {QStringLiteral(PVX_OLD_DB_FIXTURE), QStringLiteral("plant"),
                                                             Path("old.db"), Path("service.db")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const int version : {4, 3}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(jet4::WriteFileFromSqlite(Path("old.db"), Path("old.mdb"), version), QString());
        ASSERT_EQ(jet4::WriteFileFromSqlite(Path("service.db"), Path("service.mdb"), version), QString());
        EXPECT_EQ(Tool(QStringLiteral("mdb-ver"), {Path("old.mdb")}).out.trimmed(),
                  version == 3 ? QByteArray("JET3") : QByteArray("JET4"));

        // The first name is the base name of the database, shared by its .db and .mdb files.
        const std::vector<std::pair<const char*, const char*>> tables{
            {"old", "TreeTable"},     {"old", "TreeBase"},          {"old", "StaticTable"},
            {"old", "DynamicData"},   {"old", "BandData"},          {"service", "BearTable"},
            {"service", "MachinesTable"}, {"service", "TypeBmpTable"}};
        for (const auto& [file, table] : tables) {
            SCOPED_TRACE(table);
            const QString mdb = Path(file) + QStringLiteral(".mdb");
            const std::vector<QStringList> exported = Export(mdb, QString::fromLatin1(table));
            ASSERT_FALSE(exported.empty());
            QString err;
            // The header of the export names the columns to select, so both sides have the same
            // columns in the same order.
            const QStringList lines = SqliteRows(Path(file) + QStringLiteral(".db"), QString::fromLatin1(table),
                                                 exported[0], &err);
            ASSERT_EQ(err, QString());
            ASSERT_GT(lines.size(), 0);
            ASSERT_EQ(exported.size(), size_t(lines.size()) + 1);
            for (qsizetype row = 0; row < lines.size(); ++row) {
                const QStringList want = lines[row].split(QLatin1Char('\t'));
                const QStringList& got = exported[size_t(row) + 1];
                ASSERT_EQ(got.size(), want.size());
                for (qsizetype c = 0; c < want.size(); ++c) {
                    // A REAL prints as 9.0 in the shell and as 9 in mdb-export: the same double.
                    bool numbers = false, other = false;
                    const bool same = got[c] == want[c] ||
                                      (got[c].toDouble(&numbers) == want[c].toDouble(&other) && numbers && other);
                    EXPECT_TRUE(same) << "row " << row << " " << exported[0][c].toStdString() << ": "
                                      << got[c].left(60).toStdString() << " / " << want[c].left(60).toStdString();
                }
            }
        }
    }
}

// A description the writer cannot write is refused with its reason, no file left.
TEST_F(Jet4Oracle, WriterRefusesWhatDoesNotFitWithItsReason)
{
    struct Case
    {
        jet4::Table table;
        const char* reason;
        int version = 4;
    };
    // Each case breaks one rule: "too long" has 8 characters for 5, A and a count as the same
    // column name, a row has two values for one column, 70000 exceeds a 16-bit Integer with its
    // top at 32767, five bytes make no chain to cut, and Cyrillic letters have no place in code
    // page 1252.
    const std::vector<Case> cases{
        {{QStringLiteral("T"), {{QStringLiteral("Name"), Type::Text, 5}}, {{QStringLiteral("too long")}}, {}},
         "8 characters for a column of 5"},
        {{QStringLiteral("T"), {{QStringLiteral("A"), Type::Long}, {QStringLiteral("a"), Type::Long}}, {}, {}},
         "a column name twice"},
        {{QStringLiteral("T"), {{QStringLiteral("A"), Type::Long}}, {{1, 2}}, {}}, "2 values for 1 columns"},
        {{QStringLiteral("T"), {{QStringLiteral("A"), Type::Integer}}, {{70000}}, {}}, "column A"},
        {{QStringLiteral("T"), {{QStringLiteral("O"), Type::Ole}}, {{QByteArray("short")}},
          {{0, 0, jet4::Storage::Auto, jet4::Fault::ChainCut}}},
         "a chain_cut needs a chain of two pages or more"},
        {{QStringLiteral("T"), {{QStringLiteral("Name"), Type::Text}}, {{QStringLiteral("Подшипник")}}, {}},
         "in code page 1252", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const QString path = Path("refused.mdb");
        jet4::FileOptions options;
        options.version = c.version;
        const QString error = jet4::WriteFile(path, {c.table}, options);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        // The cases share one path, so a file left behind by one could also fail this check in the
        // cases after it.
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
