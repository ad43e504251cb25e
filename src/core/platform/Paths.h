#pragma once

#include <QString>

namespace platform {

// Folders in place of the Windows shell folders. Paths use '/' separators and no
// trailing separator.

// The folder of the running executable.
QString ProgramFolder();
// Full path of the running executable.
QString ProgramFilePath();
// "Common application data": the XDG data home (~/.local/share) + "/PVX2014",
// fixed so that it does not depend on the application name a program sets.
QString CommonAppDataFolder();
// The user's documents folder.
QString DocumentsFolder();
// A private temporary folder (QTemporaryDir) of this process, created on first use
// and removed at exit.
QString PrivateTempFolder();

// Tests point the folders elsewhere; an empty text restores the real one.
void SetProgramFolderOverride(const QString& folder);
void SetCommonAppDataOverride(const QString& folder);
void SetDocumentsOverride(const QString& folder);

} // namespace platform
