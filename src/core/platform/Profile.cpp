#include "platform/Profile.h"

#include "platform/FileCreate.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Why the last write of this thread failed (GetLastProfileError).
thread_local QString t_lastError;

// Sets the reason of a failed write; false, for the caller to return.
bool Failed(const QString& reason)
{
    t_lastError = reason;
    return false;
}

bool FailedWithErrno(const char* step, int error)
{
    return Failed(QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(error)));
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView TrimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line as the profile routines see it. The views point into the text of the
// file (or into a replacement line), so untouched lines are written back unchanged.
struct Line
{
    enum Kind { Other, Section, Entry };
    QStringView text;
    Kind kind = Other;
    QStringView name;   // section name or key, without surrounding blanks
    qsizetype equals = -1; // index of the first '=' in text, -1 when none

    QStringView rawValue() const { return equals < 0 ? QStringView() : text.mid(equals + 1); }
};

Line ParseLine(QStringView s)
{
    Line line;
    line.text = s;
    const QStringView trimmed = TrimBlanks(s);
    if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';'))
        return line;
    const qsizetype start = trimmed.data() - s.data();
    if (trimmed.front() == QLatin1Char('[')) {
        // The last ']' closes the name, so names may themselves hold ']'.
        const qsizetype close = s.lastIndexOf(QLatin1Char(']'));
        if (close > start) {
            line.kind = Line::Section;
            line.name = TrimBlanks(s.mid(start + 1, close - start - 1));
            return line;
        }
    }
    line.kind = Line::Entry;
    line.equals = s.indexOf(QLatin1Char('='), start);
    line.name = TrimBlanks(line.equals >= 0 ? s.mid(start, line.equals - start) : trimmed);
    return line;
}

QString DecodeUtf16(const char* data, qsizetype bytes, bool bigEndian)
{
    QString text(bytes / 2, Qt::Uninitialized);
    if (!bigEndian && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(text.data(), data, size_t(text.size()) * 2);
        return text;
    }
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    const int lo = bigEndian ? 1 : 0;
    for (qsizetype i = 0; i < bytes / 2; ++i)
        out[i] = char16_t(in[2 * i + lo] | (in[2 * i + 1 - lo] << 8));
    return text;
}

// The text of a profile file by its byte-order mark: UTF-16LE, UTF-16BE, UTF-8,
// else 8-bit in the ANSI code page. Nullopt when the file cannot be read.
std::optional<QString> ReadText(const QString& file)
{
    if (file.isEmpty())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return DecodeUtf16(bytes.constData() + 2, n - 2, false);
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return DecodeUtf16(bytes.constData() + 2, n - 2, true);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    return MultiByteToWide(bytes, CP_ACP);
}

// A parsed file. Lines view `text` or one of `added`; deque keeps added texts in place.
struct Profile
{
    bool exists = false;
    QString text;
    std::vector<Line> lines;
    std::deque<QString> added;

    Line MakeLine(QString s)
    {
        added.push_back(std::move(s));
        return ParseLine(added.back());
    }
};

Profile Load(const QString& file)
{
    Profile profile;
    std::optional<QString> text = ReadText(file);
    if (!text)
        return profile;
    profile.exists = true;
    profile.text = std::move(*text);
    const QStringView all(profile.text);
    profile.lines.reserve(size_t(all.size() / 24 + 1));
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = all.size();
        qsizetype lineEnd = end;
        if (lineEnd > pos && all[lineEnd - 1] == QLatin1Char('\r'))
            --lineEnd;
        profile.lines.push_back(ParseLine(all.mid(pos, lineEnd - pos)));
        pos = end + 1;
    }
    return profile;
}

// Index of the first section line with that name, or -1.
qsizetype FindSection(const std::vector<Line>& lines, QStringView section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && SameName(lines[i].name, section))
            return qsizetype(i);
    return -1;
}

// One past the last line of the section whose header is at sectionLine.
qsizetype SectionEnd(const std::vector<Line>& lines, qsizetype sectionLine)
{
    qsizetype i = sectionLine + 1;
    while (i < qsizetype(lines.size()) && lines[size_t(i)].kind != Line::Section)
        ++i;
    return i;
}

qsizetype FindKey(const std::vector<Line>& lines, qsizetype sectionLine, QStringView key)
{
    const qsizetype end = SectionEnd(lines, sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        const Line& line = lines[size_t(i)];
        if (line.kind == Line::Entry && SameName(line.name, key))
            return i;
    }
    return -1;
}

// Writers of this process take turns, so two threads updating the same file do not
// lose each other's change.
std::mutex& WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray Encode(const std::vector<Line>& lines)
{
    qsizetype chars = 0;
    for (const Line& line : lines)
        chars += line.text.size() + 2;
    QByteArray bytes(2 + chars * 2, Qt::Uninitialized);
    char* p = bytes.data();
    *p++ = char(0xFF);
    *p++ = char(0xFE);
    auto put = [&p](char16_t u) {
        *p++ = char(u & 0xFF);
        *p++ = char(u >> 8);
    };
    for (const Line& line : lines) {
        for (QChar c : line.text)
            put(c.unicode());
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes the whole file to a new temporary file in the same folder and renames it
// over the target, so a crash or a concurrent reader never meets a half-written file.
// An existing file keeps its mode (and owner where allowed); a new one is the
// owner's alone (kOwnerFileMode). A symbolic link is followed, not replaced.
bool SaveLines(const QString& file, const std::vector<Line>& lines)
{
    QString target = file;
    const QFileInfo info(file);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
    const QByteArray nativeTarget = QFile::encodeName(target);

    struct stat old {};
    const bool hadFile = ::stat(nativeTarget.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        return Failed(QStringLiteral("%1 is no plain file").arg(target));

    const QString folder = QFileInfo(target).absolutePath();
    const QString base = QFileInfo(target).fileName();
    thread_local std::mt19937_64 random{std::random_device{}()};
    QByteArray nativeTemp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const QString temp = folder + QLatin1String("/.") + base + QLatin1Char('.')
            + QString::number(random() & 0xFFFFFFFFFFull, 36) + QLatin1String(".tmp");
        nativeTemp = QFile::encodeName(temp);
        fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerFileMode);
        if (fd < 0 && errno != EEXIST)
            return FailedWithErrno("cannot create a file in the folder", errno);
    }
    if (fd < 0)
        return FailedWithErrno("cannot create a file in the folder", EEXIST);

    bool ok = true;
    if (hadFile) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for another owner's file; the new file is then ours.
        }
    } else {
        ok = ::fchmod(fd, kOwnerFileMode) == 0;
    }
    const char* step = "cannot set the file's mode";
    if (ok) {
        step = "cannot write";
        ok = WriteAll(fd, Encode(lines));
    }
    if (::close(fd) != 0 && ok) {
        step = "cannot write";
        ok = false;
    }
    if (ok) {
        step = "cannot replace the file";
        ok = ::rename(nativeTemp.constData(), nativeTarget.constData()) == 0;
    }
    if (!ok) {
        const int error = errno;
        ::unlink(nativeTemp.constData());
        return FailedWithErrno(step, error);
    }
    return true;
}

bool HasLineBreak(QStringView s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

QStringView CutToBuffer(QStringView s, int bufferChars)
{
    return s.left(qsizetype(bufferChars) - 1);
}

QString DefaultText(const QString& def, int bufferChars)
{
    QStringView d(def);
    while (!d.isEmpty() && IsBlank(d.back()))
        d.chop(1);
    return CutToBuffer(d, bufferChars).toString();
}

QString ValueText(const Line& line, int bufferChars)
{
    QStringView value = TrimBlanks(line.rawValue());
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return CutToBuffer(value, bufferChars).toString();
}

// Such names or values would change which lines the file holds, so the write is
// refused rather than corrupting the file; the reason is kept for the caller.
bool RefusedWrite(QStringView sectionName, QStringView keyName, const QString& value)
{
    t_lastError.clear();
    if (sectionName.isEmpty())
        return !Failed(QStringLiteral("the section name is empty or blank"));
    if (keyName.isEmpty())
        return !Failed(QStringLiteral("the key name is empty or blank"));
    if (HasLineBreak(sectionName) || HasLineBreak(keyName) || HasLineBreak(value))
        return !Failed(QStringLiteral("a line break in the section name, the key or the value"));
    if (keyName.contains(QLatin1Char('=')) || keyName.startsWith(QLatin1Char('[')) ||
        keyName.startsWith(QLatin1Char(';')))
        return !Failed(QStringLiteral("the key name holds '=' or starts with '[' or ';'"));
    return false;
}

// Where a new key of the section at s goes: after its last non-blank line, before
// blank separator lines.
qsizetype NewKeyPosition(const std::vector<Line>& lines, qsizetype s)
{
    qsizetype at = SectionEnd(lines, s);
    while (at > s + 1 && lines[size_t(at - 1)].kind == Line::Other
           && TrimBlanks(lines[size_t(at - 1)].text).isEmpty())
        --at;
    return at;
}

} // namespace

QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& def, int bufferChars)
{
    if (bufferChars <= 0)
        return QString();
    const Profile profile = Load(file);
    const qsizetype s = FindSection(profile.lines, TrimBlanks(section));
    const qsizetype k = s >= 0 ? FindKey(profile.lines, s, TrimBlanks(key)) : -1;
    if (k < 0 || profile.lines[size_t(k)].equals < 0)
        return DefaultText(def, bufferChars);
    return ValueText(profile.lines[size_t(k)], bufferChars);
}

bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value)
{
    const QStringView sectionName = TrimBlanks(section);
    const QStringView keyName = TrimBlanks(key);
    if (RefusedWrite(sectionName, keyName, value))
        return false;
    if (file.isEmpty())
        return Failed(QStringLiteral("no file name"));

    std::lock_guard lock(WriteMutex());
    Profile profile = Load(file);
    std::vector<Line>& lines = profile.lines;
    qsizetype s = FindSection(lines, sectionName);
    if (value.isNull()) {
        const qsizetype k = s >= 0 ? FindKey(lines, s, keyName) : -1;
        if (k < 0)
            return true;
        lines.erase(lines.begin() + k);
        return SaveLines(file, lines);
    }
    if (s < 0) {
        lines.push_back(profile.MakeLine(QLatin1Char('[') + sectionName.toString() + QLatin1Char(']')));
        s = qsizetype(lines.size()) - 1;
    }
    const qsizetype k = FindKey(lines, s, keyName);
    if (k >= 0) {
        // Keep the key as the file spells it; replace what follows.
        Line& line = lines[size_t(k)];
        line = profile.MakeLine(line.name.toString() + QLatin1Char('=') + value);
    } else {
        lines.insert(lines.begin() + NewKeyPosition(lines, s),
                     profile.MakeLine(keyName.toString() + QLatin1Char('=') + value));
    }
    return SaveLines(file, lines);
}

QString GetLastProfileError() { return t_lastError; }

bool DeleteProfileSection(const QString& file, const QString& section)
{
    t_lastError.clear();
    std::lock_guard lock(WriteMutex());
    Profile profile = Load(file);
    std::vector<Line>& lines = profile.lines;
    const QStringView sectionName = TrimBlanks(section);
    bool changed = false;
    for (qsizetype s = FindSection(lines, sectionName); s >= 0; s = FindSection(lines, sectionName)) {
        lines.erase(lines.begin() + s, lines.begin() + SectionEnd(lines, s));
        changed = true;
    }
    return !changed || SaveLines(file, lines);
}

bool ClearProfileSection(const QString& file, const QString& section)
{
    t_lastError.clear();
    std::lock_guard lock(WriteMutex());
    Profile profile = Load(file);
    std::vector<Line>& lines = profile.lines;
    const qsizetype s = FindSection(lines, TrimBlanks(section));
    if (s < 0)
        return true;
    const qsizetype end = SectionEnd(lines, s);
    if (end == s + 1)
        return true;
    lines.erase(lines.begin() + s + 1, lines.begin() + end);
    return SaveLines(file, lines);
}

QStringList ProfileSectionNames(const QString& file)
{
    const Profile profile = Load(file);
    QStringList names;
    for (const Line& line : profile.lines) {
        if (line.kind != Line::Section || line.name.isEmpty())
            continue;
        bool seen = false;
        for (const QString& n : std::as_const(names))
            if (SameName(n, line.name)) {
                seen = true;
                break;
            }
        if (!seen)
            names.append(line.name.toString());
    }
    return names;
}

QStringList ProfileSectionKeys(const QString& file, const QString& section)
{
    const Profile profile = Load(file);
    QStringList keys;
    const qsizetype s = FindSection(profile.lines, TrimBlanks(section));
    if (s < 0)
        return keys;
    const qsizetype end = SectionEnd(profile.lines, s);
    for (qsizetype i = s + 1; i < end; ++i) {
        const Line& line = profile.lines[size_t(i)];
        if (line.kind == Line::Entry)
            keys.append(line.equals >= 0 ? line.name.toString() : QStringLiteral(""));
    }
    return keys;
}

// Hash and equality of names without regard to letter case, as SameName compares
// them; code points are folded one by one, so the two agree.
struct FoldedHash
{
    size_t operator()(QStringView s) const
    {
        size_t h = 1469598103934665603ull;
        for (qsizetype i = 0; i < s.size(); ++i) {
            char32_t c = s[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
                ++i;
            }
            if (c < 0x80)
                c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
            else
                c = QChar::toCaseFolded(c);
            h = (h ^ c) * 1099511628211ull;
        }
        return h;
    }
};

struct FoldedEqual
{
    bool operator()(QStringView a, QStringView b) const { return SameName(a, b); }
};

// The lines of the file plus an index of the first section of each name and of the
// first key of each name within it, as FindSection and FindKey would find them. The
// names are views into the line texts, which stay in place for the document's life
// (replaced lines keep their old text in the profile). An insertion before the end
// rebuilds the index.
struct ProfileDocument::Data
{
    struct SectionIndex
    {
        qsizetype line = -1;
        std::unordered_map<QStringView, qsizetype, FoldedHash, FoldedEqual> keys;
    };

    QString file;
    Profile profile;
    std::unordered_map<QStringView, SectionIndex, FoldedHash, FoldedEqual> sections;
    qsizetype lastHeader = -1; // the last section line of the file, -1 when none
    bool indexed = false;
    bool changed = false;
    // Callers read a section's keys one after another.
    QString lastName;
    SectionIndex* last = nullptr;

    void BuildIndex()
    {
        sections.clear();
        last = nullptr;
        lastHeader = -1;
        SectionIndex* current = nullptr;
        const std::vector<Line>& lines = profile.lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == Line::Section) {
                lastHeader = qsizetype(i);
                auto [it, added] = sections.try_emplace(line.name);
                current = added ? &it->second : nullptr;
                if (current)
                    current->line = qsizetype(i);
            } else if (line.kind == Line::Entry && current) {
                current->keys.try_emplace(line.name, qsizetype(i));
            }
        }
        indexed = true;
    }

    SectionIndex* Section(QStringView name)
    {
        if (!indexed)
            BuildIndex();
        if (last && name == lastName)
            return last;
        const auto it = sections.find(name);
        if (it == sections.end())
            return nullptr;
        lastName = name.toString();
        last = &it->second;
        return last;
    }

    qsizetype Key(QStringView section, QStringView key)
    {
        const SectionIndex* s = Section(section);
        if (!s)
            return -1;
        const auto it = s->keys.find(key);
        return it == s->keys.end() ? -1 : it->second;
    }
};

ProfileDocument::ProfileDocument(const QString& file) : m_data(std::make_unique<Data>())
{
    m_data->file = file;
    m_data->profile = Load(file);
}

ProfileDocument::~ProfileDocument() = default;

bool ProfileDocument::Exists() const
{
    return m_data->profile.exists;
}

QString ProfileDocument::ReadString(const QString& section, const QString& key, const QString& def,
                                    int bufferChars) const
{
    if (bufferChars <= 0)
        return QString();
    const qsizetype k = m_data->Key(TrimBlanks(section), TrimBlanks(key));
    if (k < 0 || m_data->profile.lines[size_t(k)].equals < 0)
        return DefaultText(def, bufferChars);
    return ValueText(m_data->profile.lines[size_t(k)], bufferChars);
}

bool ProfileDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QStringView sectionName = TrimBlanks(section);
    const QStringView keyName = TrimBlanks(key);
    if (RefusedWrite(sectionName, keyName, value))
        return false;
    Data& d = *m_data;
    std::vector<Line>& lines = d.profile.lines;
    const qsizetype k = d.Key(sectionName, keyName);
    if (value.isNull()) {
        if (k >= 0) {
            lines.erase(lines.begin() + k);
            d.indexed = false;
            d.changed = true;
        }
        return true;
    }
    auto entryLine = [&value](QStringView name) {
        QString text;
        text.reserve(name.size() + 1 + value.size());
        text.append(name).append(u'=').append(value);
        return text;
    };
    if (k >= 0) {
        // Keep the key as the file spells it; replace what follows.
        Line& line = lines[size_t(k)];
        QString text = entryLine(line.name);
        if (line.text == QStringView(text))
            return true;
        line = d.profile.MakeLine(std::move(text));
        d.changed = true;
        return true;
    }
    d.changed = true;
    Data::SectionIndex* s = d.Section(sectionName);
    if (!s) {
        lines.push_back(d.profile.MakeLine(QLatin1Char('[') + sectionName.toString() + QLatin1Char(']')));
        auto [it, added] = d.sections.try_emplace(lines.back().name);
        it->second.line = qsizetype(lines.size()) - 1;
        d.lastHeader = it->second.line;
        s = &it->second;
    }
    // The last section ends with the file; others are searched for their end.
    qsizetype at = qsizetype(lines.size());
    if (s->line == d.lastHeader) {
        while (at > s->line + 1 && lines[size_t(at - 1)].kind == Line::Other
               && TrimBlanks(lines[size_t(at - 1)].text).isEmpty())
            --at;
    } else {
        at = NewKeyPosition(lines, s->line);
    }
    lines.insert(lines.begin() + at, d.profile.MakeLine(entryLine(keyName)));
    if (at == qsizetype(lines.size()) - 1)
        s->keys.try_emplace(lines.back().name, at);
    else
        d.indexed = false;
    return true;
}

bool ProfileDocument::Changed() const
{
    return m_data->changed;
}

bool ProfileDocument::Save()
{
    if (!SaveAs(m_data->file))
        return false;
    m_data->profile.exists = true;
    return true;
}

bool ProfileDocument::SaveAs(const QString& file) const
{
    t_lastError.clear();
    if (file.isEmpty())
        return Failed(QStringLiteral("no file name"));
    std::lock_guard lock(WriteMutex());
    return SaveLines(file, m_data->profile.lines);
}

} // namespace platform
