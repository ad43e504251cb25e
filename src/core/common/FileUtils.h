#pragma once

#include "common/TimeValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// File and folder helpers. Paths use '/' separators. Files and folders created
// here get the default modes under the process umask (0755 / 0644 style), never
// world-writable; that replaces the "full access for everyone" access list.
// Masks and wildcard paths follow the Windows rules: '*' and '?', matched without
// regard to letter case, and "*.*" matches every name.

struct DriveInfo
{
    QString root;           // mount point, e.g. "/media/user/DISK"
    QString label;          // volume label, may be empty
    bool removable = false; // the kernel reports the device as removable
};

struct FolderEntry
{
    QString path;
    bool isFolder = false;
};

// True when the path (a wildcard pattern in its last part acts as a pattern)
// names an existing entry and the first match is not a folder.
bool FileExists(const QString& path);
// True when the path names a file or a folder.
bool PathExists(const QString& path);
// The size in bytes (0 for a folder); length is 0 and the result false when the
// path does not exist.
bool GetFileLength(const QString& path, std::uint64_t& length);
// Last-write time in local wall-clock time.
bool GetFileWriteTime(const QString& path, FILETIME& writeTime);
// Linux executables carry no version resource: only the running program reports
// a version (the application version "major.minor.build"); false otherwise.
bool GetFileVersion(const QString& path, int& major, int& minor, int& build);

// The path split as the C runtime does: drive (always empty here), directory
// with its trailing separator, name, extension with its point. False when the
// directory, name or extension is longer than 255 characters.
bool SplitPath(const QString& path, QString& drive, QString& directory, QString& name,
               QString& extension);
// Name + extension.
bool GetFileNameFromPath(const QString& path, QString& fileName);
// Drive + directory, with the trailing separator.
bool GetFolderFromPath(const QString& path, QString& folder);

// True when the folder was created; false when it exists already or its parent
// is missing.
bool CreateDirectoryForEveryone(const QString& path);
// True when the file exists (left untouched) or was created empty.
bool CreateFileForEveryone(const QString& path);
// Creates the file if needed, empties it and writes the UTF-16LE byte-order mark FF FE.
bool CreateUnicodeTextFile(const QString& path);
// Creates every missing folder along the path; false when the path names no
// folder (only the root) or a folder cannot be created.
bool CreateDirectoryPath(const QString& path);
// Replaces the target's content by the source's bytes. False when the target
// cannot be created, the source cannot be read, the copy is incomplete, or
// both name the same file.
bool CopyFileForEveryone(const QString& source, const QString& target);
// Deletes a file, a folder with all its contents, or every entry matching a
// wildcard pattern (true when none matches). Symbolic links are removed, never
// followed. False when a plain path does not exist or an entry cannot be removed.
bool DeleteFileOrFolder(const QString& path);
// Deletes everything inside the folder, keeping the folder; false for an empty text.
bool DeleteFolderContents(const QString& folder);

// Appends one entry per mounted volume that can be read.
bool ListDrives(std::vector<DriveInfo>& drives);
// True when the kernel reports the block device (a /dev path), or the disc of a
// partition, as removable.
bool IsRemovableDevice(const QByteArray& device);
// Names of the subfolders (hidden ones too), in file-system order; an empty
// folder text means the current folder. False when the folder is missing.
bool ListSubfolders(const QString& folder, QStringList& names);
// Names of the entries of the folder that match the mask and are not folders, in
// file-system order; false when the folder is missing or nothing matches.
bool ListFiles(const QString& folder, const QString& mask, QStringList& names);
// Appends every file and folder below the folder, depth first: the files of a
// folder first, then each subfolder followed by its contents. Linked folders are
// listed but not entered.
bool ListFolderEntries(std::vector<FolderEntry>& entries, const QString& folder);

// The folder picker is a user-interface question: the application installs it
// (an empty function restores "cancelled"). The picker gets the initial folder
// and the owner window and returns the chosen folder, or an empty text when
// cancelled.
using FolderPicker = std::function<QString(const QString& initialFolder, QObject* owner)>;
void SetFolderPicker(FolderPicker picker);
// True and the chosen folder when the user picked an existing folder.
bool BrowseForFolder(const QString& initialFolder, QObject* owner, QString& path);

// Reads the file as 8-bit text (ANSI code page) line by line, appending each line
// without its line break and then "\n", until the end of the file or until the
// characters read exceed charLimit (the first line is always read). False when
// the file cannot be opened.
bool ReadTextFile(const QString& path, QString& text, std::int64_t charLimit);
// Reads the whole file into a new block from std::malloc (the caller frees it
// with std::free). On failure the block is null, the length 0 and error holds
// "Cant open file ...", "Cant get file size ...", "File ... too big (...)" or
// "Err reading file ..." (also for an empty file).
bool ReadFileToMemory(const QString& path, QString& error, std::int64_t byteLimit,
                      std::size_t& length, std::uint8_t*& block);
