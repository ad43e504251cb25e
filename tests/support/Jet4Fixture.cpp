// The JET4 writer run from a test: the description goes to the script as JSON on
// its standard input. The source paths come from the build for this file alone.
#include "support/Jet4Fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace jet4 {

namespace {

// Gives the type word placed in the JSON description. The switch has no default, so a compiler
// that checks enum switches can point out a new Type without a word; the final return covers
// values outside the enumerators.
const char* TypeName(Type type)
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

// Turns one cell into JSON by the type held in the variant, not by the column's type; TableJson
// does not compare the two.
QJsonValue ValueJson(const QVariant& value)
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
        // The text carries no time zone, so the wall clock time passes unchanged, as in
        // "2004-03-01 08:05:00.250".
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // JSON has no byte type, so bytes travel as an object: 01 FF becomes {"hex":"01ff"}. TableJson
    // relies on this shape when it adds a layout.
    case QMetaType::QByteArray: return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(value.toByteArray().toHex())}};
    // Strings land here, among them decimal text for Currency, which keeps all its digits by not
    // passing through a double.
    default: return value.toString();
    }
}

// A null result tells TableJson to leave the key out, which is how Auto leaves the placing to the
// writer.
const char* StorageName(Storage storage)
{
    switch (storage) {
    case Storage::Inline: return "inline";
    case Storage::Single: return "single";
    case Storage::Chain: return "chain";
    case Storage::Auto: break;
    }
    return nullptr;
}

const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::ChainCut: return "chain_cut";
    case Fault::ChainDangling: return "chain_dangling";
    case Fault::LengthOver: return "length_over";
    case Fault::None: break;
    }
    return nullptr;
}

QJsonObject TableJson(const Table& table)
{
    QJsonArray columns;
    for (const Column& c : table.columns) {
        QJsonObject column{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), QLatin1String(TypeName(c.type))},
                           {QStringLiteral("compressed"), c.compressed}};
        // Size 0 is left out of the description rather than sent as a length.
        if (c.size > 0)
            column.insert(QStringLiteral("size"), c.size);
        columns.append(column);
    }
    // Rows stay in a vector until the layouts are applied, because an array already inside a
    // QJsonArray is a value that would have to be taken out and put back for each change.
    std::vector<QJsonArray> rows;
    rows.reserve(table.rows.size());
    for (const std::vector<QVariant>& row : table.rows) {
        QJsonArray values;
        for (const QVariant& value : row)
            values.append(ValueJson(value));
        rows.push_back(values);
    }
    for (const LongValueLayout& layout : table.layouts) {
        // A layout that points outside the table is skipped. The negative test comes before the
        // cast, since -1 as size_t would be a huge index; with two rows, row 2 is skipped as well.
        if (layout.row < 0 || size_t(layout.row) >= rows.size() || layout.column < 0 ||
            layout.column >= rows[size_t(layout.row)].size())
            continue;
        QJsonArray& values = rows[size_t(layout.row)];
        const QVariant& value = table.rows[size_t(layout.row)][size_t(layout.column)];
        // Storage and fault need an object to sit in. Bytes already are one and keep their "hex"
        // key; other values are wrapped, so "abc" with a chain becomes
        // {"text":"abc","storage":"chain"}.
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

// Runs the script and blocks until it ends. An empty result means success, otherwise the text says
// what failed; both public write functions pass it on unchanged.
QString RunWriter(const QStringList& arguments, const QByteArray& input)
{
    QProcess writer;
    // The PVX_ names must be defined by the build as string literals, since QStringLiteral needs a
    // literal.
    writer.start(QStringLiteral(PVX_PYTHON3), QStringList{QStringLiteral(PVX_JET4WRITE)} + arguments);
    if (!writer.waitForStarted())
        return QStringLiteral("cannot start the JET4 writer: ") + writer.errorString();
    writer.write(input);
    // Ends the script's standard input, so a read up to end of file can return; without it both
    // sides could wait until the timeout.
    writer.closeWriteChannel();
    // Waits up to five minutes (300000 ms). On a timeout the QProcess destructor kills the script
    // as the function returns.
    if (!writer.waitForFinished(300000))
        return QStringLiteral("the JET4 writer did not finish");
    // Both checks are needed, because the exit code means something only after a normal exit.
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QString::fromUtf8(writer.readAllStandardError()).trimmed();
    return QString();
}

} // namespace

QString WriterScript()
{
    return QStringLiteral(PVX_JET4WRITE);
}

QString SampleFile(const QString& name)
{
    return QStringLiteral(PVX_ACCESS_SAMPLES) + QLatin1Char('/') + name;
}

QString WriteFile(const QString& path, const std::vector<Table>& tables, const FileOptions& options)
{
    QJsonArray tableArray;
    for (const Table& table : tables)
        tableArray.append(TableJson(table));
    QJsonObject description{{QStringLiteral("tables"), tableArray},
                            {QStringLiteral("version"), options.version},
                            {QStringLiteral("code_page"), options.codePage}};
    // Zero is a real request, a file cut to no bytes, so only a negative value leaves the key out.
    if (options.truncateTo >= 0)
        description.insert(QStringLiteral("truncate_to"), options.truncateTo);
    if (options.indirectMaps)
        description.insert(QStringLiteral("indirect_maps"), true);

    // The "-" takes the place of an input file name: the description comes by standard input, and
    // path is the file to write.
    return RunWriter({QStringLiteral("-"), path}, QJsonDocument(description).toJson(QJsonDocument::Compact));
}

QString WriteFileFromSqlite(const QString& sqlitePath, const QString& path, int version)
{
    QStringList arguments{QStringLiteral("--from-sqlite"), sqlitePath, path};
    // Only 3 adds the switch; any other version value runs the script with its default format. The
    // script gets no standard input here, as the rows come from the SQLite file.
    if (version == 3)
        arguments << QStringLiteral("--jet3");
    return RunWriter(arguments, QByteArray());
}

} // namespace jet4
