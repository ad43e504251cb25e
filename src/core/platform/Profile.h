#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// Ini ("profile") files with the Windows semantics the callers rely on:
// section and key names match without regard to letter case (the first match in
// file order wins), values come back cut to the caller's buffer, and a missing file
// reads as empty. Lines starting with ';' are comments: never matched or listed,
// kept when the file is rewritten.
// Files are written as UTF-16LE with a byte-order mark and CRLF line ends; UTF-16BE
// or UTF-8 files with a byte-order mark, and 8-bit files without one (read with the
// ANSI code page), are read as well; LF line ends are accepted.
// Every call opens the file anew, so two processes sharing a file see each other's
// writes. A write replaces the file by renaming a complete temporary file over it,
// so no reader ever sees half a file; writers of one process take turns.
// All functions may be called from any thread.

// GetPrivateProfileString: the value, or def (without trailing blanks) when the key
// is absent, cut to bufferChars - 1 characters (bufferChars 0 gives an empty text).
// Surrounding blanks and one pair of enclosing quotes (" or ') are removed, as Windows does.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& def, int bufferChars);

// WritePrivateProfileString: replaces or adds the key, creating the section and the file
// (not its folder). A null value (QString()) deletes the key. Returns false when the
// file cannot be written, and for names or values that would break the line structure
// (a line break anywhere, '=' in the key, a key starting with '[' or ';', an empty
// section or key).
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// Why the last of the writes here (WriteProfileString, DeleteProfileSection,
// ClearProfileSection, ProfileDocument::WriteString, Save and SaveAs) that
// failed on this thread failed, as GetLastError tells after
// WritePrivateProfileString: a refused name or value, or the file's error;
// empty after a write that succeeded.
QString GetLastProfileError();

// Removes a whole section with its keys; true also when it did not exist.
bool DeleteProfileSection(const QString& file, const QString& section);

// WritePrivateProfileSection with an empty list: removes every line of the section
// but keeps the section line; true also when the section did not exist.
bool ClearProfileSection(const QString& file, const QString& section);

// Non-empty section names in file order, each name once; empty for a missing file.
QStringList ProfileSectionNames(const QString& file);

// The key of every entry line of a section in file order (the text before the
// first '=', without surrounding blanks); a line without '=' gives an empty name.
QStringList ProfileSectionKeys(const QString& file, const QString& section);

// One profile file read once and then read and changed in memory, for callers that
// touch hundreds of keys in one go (the language files). Reads and writes follow
// the rules of ReadProfileString and WriteProfileString above; Save writes the file
// once, the same atomic way. Not shared between threads.
class ProfileDocument
{
public:
    // A missing or unreadable file gives an empty document that does not exist.
    explicit ProfileDocument(const QString& file);
    ~ProfileDocument();
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    bool Exists() const;
    QString ReadString(const QString& section, const QString& key, const QString& def,
                       int bufferChars) const;
    // False, and nothing changed, for what WriteProfileString refuses.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // Whether a write since the file was read changed a line of it (a value
    // written as it stood leaves it unchanged).
    bool Changed() const;
    // Writes the document to its file (creating it); false when that fails.
    bool Save();
    // The same into another file; the document stays that of its own file.
    bool SaveAs(const QString& file) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace platform
