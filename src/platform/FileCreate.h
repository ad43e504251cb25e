#pragma once

#include <QString>

namespace platform {

// In place of "full access for everyone" access lists: files and folders get the
// default modes under the process umask (0755 / 0644 style), never world-writable.

// Creates every missing folder along the path; true when the whole path exists afterwards.
bool CreateFolderPath(const QString& path);

// Creates an empty file; an existing file is left as it is and counts as success.
bool CreateFileIfMissing(const QString& path);

} // namespace platform
