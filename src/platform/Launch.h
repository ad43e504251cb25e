#pragma once

#include <QString>

namespace platform {

// Hands a file or folder to the desktop: "open" and "explore" (a folder in the
// file manager). An argument list, never a shell string. False when nothing
// could be started or the verb is unknown.
bool Launch(const QString& verb, const QString& target);

} // namespace platform
