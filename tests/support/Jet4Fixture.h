#pragma once

// Real Access 2000 (JET4) files for tests, written by tools/jet4write/jet4write.py
// (the path and the Python interpreter come from the build as PVX_JET4WRITE and
// PVX_PYTHON3). The real mdbtools and its ODBC driver read these files; see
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
// Byte, Integer, Long; double for Single, Double, Currency; QDateTime (local wall
// clock, to the millisecond) for DateTime; QString for Text and Memo; QByteArray
// for Binary and Ole.
//
// Bad files for the failure paths:
//   - a table without a column: leave the column out of the layout you pass
//     (jet4::layout::Without(jet4::layout::TreeBase(), "Header"));
//   - a long value cut short: Table::layouts {row, column, Storage::Chain, Fault::ChainCut};
//   - a cut file: FileOptions::truncateTo (bytes kept);
//   - a file that is no Access file at all needs no writer.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
    int codePage = 1252;
};

namespace detail {

inline const char* TypeName(Type type)
{
    switch (type) {
    case Type::Boolean: return "boolean";
    case Type::Byte: return "byte";
    case Type::Integer: return "integer";
    case Type::Long: return "long";
    case Type::Currency: return "currency";
    case Type::Single: return "single";
    case Type::Double: return "double";
    case Type::DateTime: return "datetime";
    case Type::Binary: return "binary";
    case Type::Text: return "text";
    case Type::Memo: return "memo";
    case Type::Ole: return "ole";
    }
    return "?";
}

inline QJsonValue ValueJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QByteArray: return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(value.toByteArray().toHex())}};
    default: return value.toString();
    }
}

inline const char* StorageName(Storage storage)
{
    switch (storage) {
    case Storage::Inline: return "inline";
    case Storage::Single: return "single";
    case Storage::Chain: return "chain";
    case Storage::Auto: break;
    }
    return nullptr;
}

inline const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::ChainCut: return "chain_cut";
    case Fault::ChainDangling: return "chain_dangling";
    case Fault::LengthOver: return "length_over";
    case Fault::None: break;
    }
    return nullptr;
}

inline QJsonObject TableJson(const Table& table)
{
    QJsonArray columns;
    for (const Column& c : table.columns) {
        QJsonObject column{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), QLatin1String(TypeName(c.type))},
                           {QStringLiteral("compressed"), c.compressed}};
        if (c.size > 0)
            column.insert(QStringLiteral("size"), c.size);
        columns.append(column);
    }
    std::vector<QJsonArray> rows;
    rows.reserve(table.rows.size());
    for (const std::vector<QVariant>& row : table.rows) {
        QJsonArray values;
        for (const QVariant& value : row)
            values.append(ValueJson(value));
        rows.push_back(values);
    }
    for (const LongValueLayout& layout : table.layouts) {
        if (layout.row < 0 || size_t(layout.row) >= rows.size() || layout.column < 0 ||
            layout.column >= rows[size_t(layout.row)].size())
            continue;
        QJsonArray& values = rows[size_t(layout.row)];
        const QVariant& value = table.rows[size_t(layout.row)][size_t(layout.column)];
        QJsonObject placed = value.typeId() == QMetaType::QByteArray
                                 ? values[layout.column].toObject()
                                 : QJsonObject{{QStringLiteral("text"), value.toString()}};
        if (const char* storage = StorageName(layout.storage))
            placed.insert(QStringLiteral("storage"), QLatin1String(storage));
        if (const char* fault = FaultName(layout.fault))
            placed.insert(QStringLiteral("fault"), QLatin1String(fault));
        values[layout.column] = placed;
    }
    QJsonArray rowArray;
    for (const QJsonArray& values : rows)
        rowArray.append(values);
    return QJsonObject{{QStringLiteral("name"), table.name}, {QStringLiteral("columns"), columns},
                       {QStringLiteral("rows"), rowArray}};
}

} // namespace detail

// Writes the tables into a new JET4 file at path. Returns an empty string, or what
// went wrong (the writer's own message).
inline QString WriteFile(const QString& path, const std::vector<Table>& tables, const FileOptions& options = {})
{
    QJsonArray tableArray;
    for (const Table& table : tables)
        tableArray.append(detail::TableJson(table));
    QJsonObject description{{QStringLiteral("tables"), tableArray}, {QStringLiteral("code_page"), options.codePage}};
    if (options.truncateTo >= 0)
        description.insert(QStringLiteral("truncate_to"), options.truncateTo);

    QProcess writer;
    writer.start(QStringLiteral(PVX_PYTHON3), {QStringLiteral(PVX_JET4WRITE), QStringLiteral("-"), path});
    if (!writer.waitForStarted())
        return QStringLiteral("cannot start the JET4 writer: ") + writer.errorString();
    writer.write(QJsonDocument(description).toJson(QJsonDocument::Compact));
    writer.closeWriteChannel();
    if (!writer.waitForFinished(300000))
        return QStringLiteral("the JET4 writer did not finish");
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QString::fromUtf8(writer.readAllStandardError()).trimmed();
    return QString();
}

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
