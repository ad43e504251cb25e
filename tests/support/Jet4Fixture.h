#pragma once

// Real Access 2000 (JET4) and Access 97 (JET3, FileOptions::version = 3) files for
// tests, written by tools/jet4write/jet4write.py (Jet4Fixture.cpp alone knows the
// source paths). The real mdbtools and its ODBC driver read these files; see
// tests/tools/jet4write_oracle.cpp for what they read back.
//
// Use:
//   jet4::Table bears{QStringLiteral("BearTable"), jet4::layout::BearTable(), {}};
//   bears.rows.push_back({QStringLiteral("6205"), 9.0, 7.94, 39.04, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
//   jet4::Table pictures{QStringLiteral("TypeBmpTable"), jet4::layout::TypeBmpTable(), {}};
//   pictures.rows.push_back({5, QStringLiteral("Pump pic"), int(bmp.size()), bmp});   // QByteArray → OLE
//   ASSERT_EQ(jet4::WriteFile(dir.filePath("service.mdb"), {bears, pictures}), QString());
//
// Values by column type: QVariant() is NULL; bool for Boolean; int or qlonglong for
// Byte, Integer, Long; double for Single and Double; double or a decimal QString
// ("-922337203685477.5807") for Currency; QDateTime (local wall clock, to the
// millisecond) for DateTime; QString for Text and Memo; QByteArray for Binary and
// Ole. mdbtools 1.0 gives no bytes of a Binary value that holds a zero byte, so raw
// blocks belong in Ole columns, as the layouts below have them; mdb-export prints a
// zero-length text as a null. A JET3 file holds text in FileOptions::codePage.
//
// Bad files for the failure paths:
//   - a table without a column: leave the column out of the layout you pass
//     (jet4::layout::Without(jet4::layout::TreeBase(), "Header"));
//   - a long value cut short: Table::layouts {row, column, Storage::Chain, Fault::ChainCut};
//   - a cut file: FileOptions::truncateTo (bytes kept). Cut after the first page, no
//     tool opens it; cut among the data pages, mdb-tables and mdb-count still answer
//     and mdb-export ends early with exit code 0, saying "beyond EOF" on stderr only;
//   - a file that is no Access file at all needs no writer.
//
// A file that Access itself wrote: jet4::SampleFile(QStringLiteral("fruit.mdb"))
// (tests/data/access/README.md says where it comes from and what it holds).

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace jet4 {

enum class Type { Boolean, Byte, Integer, Long, Currency, Single, Double, DateTime, Binary, Text, Memo, Ole };

struct Column
{
    QString name;
    Type type = Type::Long;
    int size = 0;            // Text: characters (0: 255); Binary: bytes (0: 255)
    bool compressed = true;  // Text and Memo in Access's "Unicode compression" where the value allows
};

// Where a Memo or Ole value goes: inline in its row, one long-value row, or a chain
// of long-value pages. Auto: inline up to 64 bytes, then one row up to one page.
enum class Storage { Auto, Inline, Single, Chain };

// What mdbtools 1.0 makes of them: mdb-export and the ODBC driver give the bytes of
// the first page of a cut or dangling chain (4 076 in JET4) without a word, beside
// "beyond EOF" on stderr for the dangling one; a length over the stored bytes is
// noticed only on a chained memo ("Warning: incorrect memo length").
enum class Fault {
    None,
    ChainCut,       // the chain ends after its first page; the length names the whole value
    ChainDangling,  // the first page of the chain points past the end of the file
    LengthOver,     // the stored length is 1000 bytes more than the value
};

struct LongValueLayout
{
    int row = 0;
    int column = 0;
    Storage storage = Storage::Auto;
    Fault fault = Fault::None;
};

struct Table
{
    QString name;
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    std::vector<LongValueLayout> layouts;
};

struct FileOptions
{
    qint64 truncateTo = -1;  // >= 0: the file is cut after this many bytes
    int version = 4;            // 4: JET4 (Access 2000); 3: JET3 (Access 97), text in the code page
    int codePage = 1252;
    bool indirectMaps = false;  // usage maps on map pages, as Access keeps them for large tables
};

// The writer script (tools/jet4write/jet4write.py).
QString WriterScript();

// A file of tests/data/access, written by Access itself.
QString SampleFile(const QString& name);

// Writes the tables into a new JET4 file at path. Returns an empty string, or what
// went wrong (the writer's own message; then no file is written).
QString WriteFile(const QString& path, const std::vector<Table>& tables, const FileOptions& options = {});

// Writes every table of a SQLite file (the SQLite stand-ins of the old databases,
// tests/desktop/db_admin/fixtures/old_pvx_db.py) into a new JET4 file with the same
// rows in the same order: INTEGER as Long Integer, REAL as Double, TEXT as Text,
// BLOB as OLE, TIMESTAMP as Date/Time. Returns an empty string or what went wrong.
QString WriteFileFromSqlite(const QString& sqlitePath, const QString& path, int version = 4);

// The tables of an old plant database and of the old service database, with the
// column types Access gives them (raw byte blocks are long binary, "OLE Object").
namespace layout {

inline std::vector<Column> TreeTable()
{
    return {{QStringLiteral("Ident"), Type::Long},       {QStringLiteral("ParentId"), Type::Long},
            {QStringLiteral("SortId"), Type::Long},      {QStringLiteral("Name"), Type::Text},
            {QStringLiteral("Mode"), Type::Long},        {QStringLiteral("Status"), Type::Long},
            {QStringLiteral("TypeBmpId"), Type::Long},   {QStringLiteral("MachineType"), Type::Long},
            {QStringLiteral("Rpm"), Type::Double},       {QStringLiteral("Sensor"), Type::Ole},
            {QStringLiteral("BearName"), Type::Text},    {QStringLiteral("BearName_2"), Type::Text},
            {QStringLiteral("BearName_3"), Type::Text},  {QStringLiteral("BearName_4"), Type::Text},
            {QStringLiteral("BearName_5"), Type::Text}};
}

inline std::vector<Column> TreeBase()
{
    return {{QStringLiteral("Ident"), Type::Long},          {QStringLiteral("TreeId"), Type::Long},
            {QStringLiteral("DataType"), Type::Long},       {QStringLiteral("SortId"), Type::Long},
            {QStringLiteral("RefDataId"), Type::Long},      {QStringLiteral("Name"), Type::Text},
            {QStringLiteral("Status"), Type::Long},         {QStringLiteral("InstrumentType"), Type::Long},
            {QStringLiteral("SelectType"), Type::Long},     {QStringLiteral("Header"), Type::Ole},
            {QStringLiteral("MeasureConditions"), Type::Ole}, {QStringLiteral("StaticDataSize"), Type::Long},
            {QStringLiteral("Data"), Type::Ole}};
}

inline std::vector<Column> StaticTable()
{
    return {{QStringLiteral("Ident"), Type::Long}, {QStringLiteral("CellId"), Type::Long},
            {QStringLiteral("DataSize"), Type::Long}, {QStringLiteral("Data"), Type::Ole}};
}

inline std::vector<Column> DynamicData()
{
    return {{QStringLiteral("Ident"), Type::Long},        {QStringLiteral("CellId"), Type::Long},
            {QStringLiteral("DataTime"), Type::DateTime}, {QStringLiteral("mSec"), Type::Long},
            {QStringLiteral("Header"), Type::Ole},        {QStringLiteral("Data"), Type::Ole}};
}

inline std::vector<Column> BandData()
{
    return {{QStringLiteral("Ident"), Type::Long}, {QStringLiteral("Header"), Type::Ole},
            {QStringLiteral("Name"), Type::Text}, {QStringLiteral("Data"), Type::Ole}};
}

inline std::vector<Column> BearTable()
{
    return {{QStringLiteral("Name"), Type::Text},  {QStringLiteral("Nb"), Type::Double},
            {QStringLiteral("Bd"), Type::Double},  {QStringLiteral("Pd"), Type::Double},
            {QStringLiteral("Fi"), Type::Double},  {QStringLiteral("FTF"), Type::Double},
            {QStringLiteral("BSF"), Type::Double}, {QStringLiteral("BPFO"), Type::Double},
            {QStringLiteral("BPFI"), Type::Double}, {QStringLiteral("Flags"), Type::Long}};
}

inline std::vector<Column> MachinesTable()
{
    return {{QStringLiteral("Ident"), Type::Long}, {QStringLiteral("MachDataType"), Type::Long},
            {QStringLiteral("Name"), Type::Text}, {QStringLiteral("MachineData"), Type::Ole}};
}

inline std::vector<Column> TypeBmpTable()
{
    return {{QStringLiteral("Ident"), Type::Long}, {QStringLiteral("Name"), Type::Text},
            {QStringLiteral("DataSize"), Type::Long}, {QStringLiteral("BinData"), Type::Ole}};
}

// The layout less one column (a table with a column missing).
inline std::vector<Column> Without(std::vector<Column> columns, const QString& name)
{
    std::erase_if(columns, [&](const Column& c) { return c.name == name; });
    return columns;
}

} // namespace layout

} // namespace jet4
