#pragma once

// Runs the independent reader of the fixtures folder (python3, struct only).

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString ReaderScriptPath()
{
    return QStringLiteral(PVX_ANALYSER_FIXTURES "/k6200_reader.py");
}

// The script's JSON output; an object with "error" when it refused the input or did not run.
inline QJsonObject RunReader(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{ReaderScriptPath()} + args);
    if (!process.waitForFinished(120000))
        return QJsonObject{{QStringLiteral("error"), QStringLiteral("python3 did not finish")}};
    const QByteArray out = process.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!doc.isObject())
        return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(out + process.readAllStandardError())}};
    return doc.object();
}
