/*
 * Starts programs and opens files or folders without a shell, reporting only whether the start was
 * accepted, not how the started program ended.
 */
#include "platform/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

bool Launch(const QString& verb, const QString& target)
{
    if (target.isEmpty())
        return false;
    if (verb == QLatin1String("explore") && !QFileInfo(target).isDir())
        return false;
    if (verb != QLatin1String("explore") && verb != QLatin1String("open"))
        return false;
    // A folder goes to the desktop as a local-file URL: no shell, no command line.
    if (verb == QLatin1String("explore"))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    // The target is one argument of xdg-open, so spaces and quotes in it need no escaping.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool Launch(const QString& verb, const QString& program, const QStringList& arguments)
{
    // The path must name an existing file, so a bare command name that only PATH would find is
    // refused.
    if (verb != QLatin1String("open") || program.isEmpty() || !QFileInfo(program).isFile())
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
