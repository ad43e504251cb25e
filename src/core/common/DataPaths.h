#pragma once

#include <QString>
#include <QStringList>

// Standard folders and settings files, and the small ini read helpers.
//
// Paths use '/' separators. The program folder always ends with '/'; the data
// folder ends with one only when it is the program folder (then db.ini and
// cfg.ini lie behind a doubled separator, which the file system accepts).
//
// paths.ini beside the program, section "Paths", key "Data", chooses the data folder:
//   "---" or missing key     the common application data folder
//   "."                      the program folder
//   "{...{commonappdata}..." the text with "{commonappdata}" replaced
//   anything else            the text unchanged (an absolute folder)
// Backslashes in the value become '/'. "/PVX" is then appended when such a file
// or folder exists. Without paths.ini the data folder is the common application
// data folder + "/PVX".

// Folders of the shell that GetShellFolderPath knows.
enum class ShellFolder
{
    CommonAppData, // XDG data location of the application
    Documents,
};

// Empties path; false when the folder is unavailable.
bool GetShellFolderPath(ShellFolder folder, QString& path);

// The executable's folder, with its trailing '/'.
QString GetModuleFolder();
// Full path of the running executable.
QString GetModuleFilePath();
// Program folder + "paths.ini".
QString GetPathsIniPath();

// Worked out once per process and then kept; the folder may not exist yet (it is
// never created here). Safe to call from any thread.
QString GetDataFolder();
// Tests only: forget the data folder so that the next call resolves it again.
void ResetDataFolderForTests();

QString GetDbIniPath();         // data folder + "/db.ini"
QString GetCfgIniPath();        // data folder + "/cfg.ini"
QString GetDbFolder();          // data folder + "/DB"
QString GetLngFolder();         // program folder + "lng"
QString GetHelpFolder();        // program folder + "help"
QString GetExeDataFolder();     // program folder + "data"
QString GetDefaultUserCfgPath(); // shipped data folder + "/defusercfg.ini"
QString GetLegacyFolder();      // common application data + "/WQT"; "." when unavailable
QString GetLegacyDbIniPath();   // legacy folder + "/db.ini"
QString GetDataManagerExePath(); // program folder + the collection program's file name
QString GetTempFolder();        // the process's private temporary folder, with trailing '/'

// Every section name of the file in file order; empty for a missing file.
void GetIniSectionNames(const QString& file, QStringList& names);
// The key of every entry of the section in file order (the text before the
// first "="; an entry without "=" gives an empty name). Note the order: section first.
void GetIniSectionKeys(const QString& section, const QString& file, QStringList& keys);
// The value (at most 4095 characters), empty when missing.
void ReadIniString(const QString& section, const QString& key, const QString& file, QString& value);
QString ReadIniString(const QString& section, const QString& key, const QString& file);
// True when ReadIniString gives a non-empty value.
bool HasIniValue(const QString& section, const QString& key, const QString& file);
// At most 511 characters, def as the default. When the text read is empty the
// result is def and false, else the text and true (a missing key with a
// non-empty default therefore gives true).
bool ReadIniStringDefault(const QString& file, const QString& section, const QString& key,
                          const QString& def, QString& value);

// A new GUID: 36 lower-case hexadecimal characters with hyphens, no braces.
QString CreateGuidString();
