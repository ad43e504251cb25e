/*
 * Picks the database file out of the program's arguments and checks options and paths by plain
 * string tests; only the hand-off check looks at the disk.
 */
#include "app/CommandLine.h"

#include <QFileInfo>

QString CleanCommandLineFile(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        QString text = arguments[i];
        if (text.startsWith(QLatin1Char('-')))
            continue;
        // The size test leaves a lone quote as it is: a single character would otherwise match
        // itself as both ends of a pair.
        if (text.size() >= 2) {
            const QChar first = text.front();
            if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
                text = text.mid(1, text.size() - 2);
        }
        return text;
    }
    return QString();
}

bool HasExitAfterStartOption(const QStringList& arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--exit-after-start"));
}

bool HasDatabaseExtension(const QString& path)
{
    // The length test turns down a bare ".wqd", which has no name before the extension.
    return path.size() > 4 && path.endsWith(QStringLiteral(".wqd"), Qt::CaseSensitive);
}

bool IsAcceptableHandOffPath(const QString& path)
{
    if (path.isEmpty() || !HasDatabaseExtension(path))
        return false;
    const QFileInfo info(path);
    // A symbolic link counts by what it names; isFile is false for folders,
    // devices, pipes and sockets.
    return info.exists() && info.isFile();
}
