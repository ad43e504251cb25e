/*
 * Starts xdg-open as a detached process once verb and target pass the checks; true means that it
 * started, not that the target opened.
 */
#include "platform/Launch.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool Launch(const QString& verb, const QString& target)
{
    if (target.isEmpty())
        return false;
    if (verb == QLatin1String("explore") && !QFileInfo(target).isDir())
        return false;
    if (verb != QLatin1String("explore") && verb != QLatin1String("open"))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

} // namespace platform
