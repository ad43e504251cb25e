#pragma once

// Runs the independent packer and unpacker of the fixtures folder (python3,
// struct and zlib only) on package files.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace packagetest {

inline QString ToolPath() { return QStringLiteral(PVX_TRANSFER_FIXTURES "/package_tool.py"); }

// One file item of a package layout; the overrides go in by the caller.
inline QJsonObject FileItem(const QString& name, const QByteArray& bytes)
{
    return QJsonObject{{"name", name}, {"type", 0}, {"hex", QString::fromLatin1(bytes.toHex())}};
}

inline QJsonObject DirItem(const QString& name) { return QJsonObject{{"name", name}, {"type", 1}}; }

inline QJsonObject Project(const QString& name, int kind, const QJsonArray& items)
{
    return QJsonObject{{"name", name}, {"type", kind}, {"items", items}};
}

// Writes the package the layout describes; empty on success, else what went wrong.
inline QString Pack(const QString& path, const QJsonObject& layout)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {ToolPath(), QStringLiteral("pack"), path});
    process.write(QJsonDocument(layout).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("packer failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// The index as the script reads it; an object with "error" when it failed.
inline QJsonObject Read(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {ToolPath(), QStringLiteral("read"), path});
    if (!process.waitForFinished(120000))
        return QJsonObject{{"error", "python3 did not finish"}};
    const QByteArray out = process.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!doc.isObject())
        return QJsonObject{{"error", QString::fromUtf8(out + process.readAllStandardError())}};
    return doc.object();
}

} // namespace packagetest
