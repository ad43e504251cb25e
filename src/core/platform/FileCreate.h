#pragma once

#include <QString>

namespace platform {

// The one rule for what the programs create in the user's folders: the user's
// alone whatever the umask, folders 0700 and files 0600. Every writer goes
// through these two (or gives its file the mode they give).
inline constexpr unsigned kOwnerFolderMode = 0700;
inline constexpr unsigned kOwnerFileMode = 0600;

// The other rule, for the program's own files that its build writes beside it
// (the language file, the sample database and its list): as an installed
// program's, readable by every account that runs it and written by none of
// them, whatever the umask of the build.
inline constexpr unsigned kProgramFolderMode = 0755;
inline constexpr unsigned kProgramFileMode = 0644;

// Gives a file kProgramFileMode, a folder kProgramFolderMode; a symbolic link
// or anything else is refused. True when the mode is set.
bool SetProgramFileMode(const QString& path);

// Creates every missing folder along the path, each 0700; folders that exist
// keep their mode. True when the whole path exists afterwards.
bool CreateFolderPath(const QString& path);

// Creates an empty file of mode 0600; an existing file is left as it is and
// counts as success.
bool CreateFileIfMissing(const QString& path);

// The native settings file of QSettings(organization, application), made the
// owner's alone before Qt writes it: its missing folders 0700, the file 0600
// (an older one is narrowed to 0600). Qt's rewrite keeps the mode of the file
// it replaces. Call before the QSettings object that writes is made.
bool PrepareOwnerSettingsFile(const QString& organization, const QString& application);

} // namespace platform
