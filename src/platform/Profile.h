#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Ini ("profile") files with the Windows semantics the callers rely on:
// section and key names match without regard to letter case, values come back
// cut to the caller's buffer, and a missing file reads as empty.
// Files are written as UTF-16LE with a byte-order mark; UTF-8 or 8-bit files
// (read with the ANSI code page) are read as well. Every call opens the file
// anew, so two processes sharing a file see each other's writes.

// GetPrivateProfileString: the value, or def when the key is absent, cut to
// bufferChars - 1 characters (bufferChars 0 gives an empty text).
// Surrounding blanks and one pair of enclosing double quotes are removed, as Windows does.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& def, int bufferChars);

// WritePrivateProfileString: replaces or adds the key, creating the section and the file.
// A null value (QString()) deletes the key. Returns false when the file cannot be written.
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// Removes a whole section with its keys; true also when it did not exist.
bool DeleteProfileSection(const QString& file, const QString& section);

// Section names in file order; empty for a missing file.
QStringList ProfileSectionNames(const QString& file);

// The key of every line of a section in file order (the text before the first '=').
QStringList ProfileSectionKeys(const QString& file, const QString& section);

} // namespace platform
