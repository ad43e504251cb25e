#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Hands a file or folder to the desktop: "open" and "explore" (a folder in the
// file manager). An argument list, never a shell string. False when nothing
// could be started or the verb is unknown.
bool Launch(const QString& verb, const QString& target);
// "open" on a program: starts it detached with these arguments, each handed
// over as it stands. False when it could not be started.
bool Launch(const QString& verb, const QString& program, const QStringList& arguments);

} // namespace platform
