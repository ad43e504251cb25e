/*
 * Writes and reads a single-file container: packed file blocks back to back from offset 0, then
 * the index text, then eight bytes that lead back to the index. Writing runs Create, AddProject
 * for a folder at a time and WriteIndex last; m_end moves only after a block was written whole, so
 * the index lands right behind the last good block. Reading runs Open, which finds the index
 * through the tail, then ExtractProject on a project of that index, with m_indexOffset as the
 * limit for block positions. Item names from the index are checked part by part before a path is
 * built from them.
 */
#include "analyser/package/Package.h"

#include "common/FileUtils.h"
#include "model/dbinterface/MeasBlob.h"
#include "platform/InfoWnd.h"

#include <QFileInfo>
#include <QtEndian>

#include <new>

namespace BDL {

namespace {

// An exclusive limit for source sizes and packed lengths: 4294967294 is the largest that passes,
// and it still fits the 32-bit casts.
constexpr int64_t kMaxBlockSize = int64_t(0xFFFFFFFFu); // the blob reader takes 32-bit lengths

// The parts of an item name below the extraction folder. The one leading
// separator is the format's own ("\script"); a second one (UNC, "//x"), a
// drive, ".", "..", NUL and empty parts are refused.
bool SplitItemName(const QString& name, QStringList& parts)
{
    // A QString may hold a NUL in its middle, where a C-string file call would stop, so the name
    // checked here and the name opened could differ.
    if (name.contains(QChar(0)))
        return false;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "\a\b.txt" becomes "/a/b.txt" and then "a/b.txt". Only one separator is dropped, so
    // "\\server\x" still starts with one and fails the next test.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    parts = path.split(QLatin1Char('/'));
    // Empty parts come from doubled or trailing separators ("a//b", "a/"); a ".." part would climb
    // out of the extraction folder.
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    // Refuses "C:" as well as "C:x". A colon further on, as in "ab:c", does not count as a drive.
    const QString& first = parts.front();
    return !(first.size() >= 2 && first[1] == QLatin1Char(':') && first[0].isLetter());
}

// Creates folder/parts[0]/... for the first count parts. An existing part must
// be a real folder: a link is refused, never followed.
bool MakeFoldersBelow(const QString& folder, const QStringList& parts, qsizetype count, QString& path)
{
    // With count 0 the path stays folder itself. On failure, folders already made stay and path
    // ends at the part that was refused.
    path = folder;
    for (qsizetype i = 0; i < count; ++i) {
        path += QLatin1Char('/') + parts[i];
        const QFileInfo info(path);
        // Asked before exists(), which follows links: a dangling link reports as missing there and
        // would go on to the creation step.
        if (info.isSymLink())
            return false;
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!CreateDirectoryForEveryone(path))
            return false;
    }
    return true;
}

// A short count is a failure just like -1, so callers need no check of their own for partial
// writes.
bool WriteAll(QFile& file, const char* data, qint64 length) { return file.write(data, length) == length; }

// No seek where the file stands already (a device cannot seek).
bool SeekTo(QFile& file, qint64 offset) { return file.pos() == offset || file.seek(offset); }

// The item's place below folder as the messages show it.
QString ShownPath(const QString& folder, const QString& name)
{
    // Built from the unchecked name, so it serves message texts only; the path that is opened
    // comes from MakeFoldersBelow.
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return folder + QLatin1Char('/') + path;
}

} // namespace

// The list exists from the start, so Index() can be dereferenced before Create or Open.
Package::Package() : m_index(std::make_unique<ProjectList>()) {}

Package::~Package() = default;

bool Package::Create(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    m_end = 0;
    // Unbuffered: a failed write shows at the call that made it.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString().left(1024);
        return false;
    }
    return true;
}

// The project is built apart from the index and joins it only once its last item has succeeded. A
// failure therefore leaves no half-filled project in the list. Two projects may share a name as
// long as their kinds differ.
Project* Package::AddProject(const QString& name, int kind, const QString& folder, I_InfoWnd* progress,
                             QString& error, double from, double to)
{
    for (Project* p : m_index->Projects) {
        if (p->Name == name && p->Type == kind) {
            error = QStringLiteral("Project(%1) with name %2 exists already").arg(kind).arg(name);
            return nullptr;
        }
    }
    // Without trailing slashes the cut below keeps the leading separator: root "/data/p" and entry
    // "/data/p/a/b.txt" give "/a/b.txt", stored as "\a\b.txt". A lone "/" is kept as root; its
    // entries then lose their first slash, which the prepend below puts back.
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    std::vector<FolderEntry> entries;
    // A missing folder is no empty project.
    if (!QFileInfo(root).isDir() || !ListFolderEntries(entries, root)) {
        error = QStringLiteral("Err enumerating dir content %1").arg(folder);
        return nullptr;
    }
    auto project = std::make_unique<Project>();
    project->Name = name;
    project->Type = kind;
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        // Reported before the item is handled: from 0 to 50 with four entries gives 0, 12.5, 25
        // and 37.5. The end value itself is left to the caller.
        if (progress)
            progress->SetProgress(from + i * (to - from) / n);
        const FolderEntry& e = entries[size_t(i)];
        QString item = e.path.mid(root.size());
        item.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (!item.startsWith(QLatin1Char('\\')))
            item.prepend(QLatin1Char('\\'));
        if (e.isFolder ? !AddDirectory(project.get(), item) : !AddFile(project.get(), e.path, item)) {
            error = (e.isFolder ? QStringLiteral("Can't add directory %1") : QStringLiteral("Can't add file %1"))
                        .arg(e.path);
            return nullptr;
        }
    }
    // The unique_ptr gives the project up here; on the error returns above it still deletes it.
    Project* raw = project.release();
    m_index->Projects.Add(raw);
    return raw;
}

Project* Package::AddRouteProject(const QString& name, const QString& folder, I_InfoWnd* progress, QString& error,
                                  double from, double to)
{
    return AddProject(name, 1, folder, progress, error, from, to);
}

// Reads the whole source, packs it in memory and writes one block, so source and packed block are
// held at the same time. The item is added last, which keeps items without a block out of the
// project.
bool Package::AddFile(Project* project, const QString& source, const QString& itemName)
{
    if (!project || !m_file.isOpen())
        return false;
    // Only files are compared, and by exact case; a directory of the same name does not clash.
    for (ProjectItem* item : project->Items)
        if (item->Type == 0 && item->Name == itemName)
            return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = in.size();
    if (size < 0 || size > m_maxFileSize || size >= kMaxBlockSize)
        return false;
    // Sizes the output buffer before packing; a bound of 0 is taken as a size that cannot be
    // packed.
    const std::uint32_t bound = GetPackBlobBound(std::uint32_t(size));
    if (bound == 0)
        return false;
    // Left uninitialised: pages the compressor never reaches cost no memory.
    std::unique_ptr<char[]> raw(new (std::nothrow) char[size_t(size) + 1]);
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[bound]);
    if (!raw || !block || in.read(raw.get(), size) != size)
        return false;
    in.close();
    std::uint32_t length = 0;
    if (!PackBlobInto(raw.get(), std::uint32_t(size), block.get(), bound, length))
        return false;
    raw.reset();
    // The seek matters after a failed write, which may have left the position beyond m_end. As
    // m_end did not move then, this block overwrites the remains.
    if (!SeekTo(m_file, m_end) || !WriteAll(m_file, reinterpret_cast<const char*>(block.get()), length))
        return false;
    // With m_end at 100 and a block of 40 bytes the item gets Pos 100 and CompSize 40, and the
    // next block goes to 140.
    auto item = std::make_unique<ProjectItem>();
    item->Name = itemName;
    item->Type = 0;
    item->Size = size;
    item->CompSize = length;
    item->Pos = m_end;
    m_end += length;
    project->Items.Add(item.release());
    return true;
}

// Needs no open file: a directory is an index entry without a block, and its Size, CompSize and
// Pos stay 0.
bool Package::AddDirectory(Project* project, const QString& itemName)
{
    if (!project)
        return false;
    for (ProjectItem* item : project->Items)
        if (item->Type == 1 && item->Name == itemName)
            return false;
    auto item = std::make_unique<ProjectItem>();
    item->Name = itemName;
    item->Type = 1;
    project->Items.Add(item.release());
    return true;
}

// Does not advance m_end, so a file added afterwards overwrites this index and WriteIndex has to
// run again.
bool Package::WriteIndex()
{
    if (!m_file.isOpen())
        return false;
    const QString text = m_index->ToText();
    QByteArray bytes(text.size() * 2, '\0');
    // Converted unit by unit so that the bytes are the same on hosts of either byte order; a
    // surrogate pair simply takes two units.
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    char tail[8];
    // The tail holds the start of the index: with m_end 100 and ten text units the index fills
    // bytes 100 to 119 and the file is 128 bytes long.
    qToLittleEndian<qint64>(m_end, tail);
    // The file ends with the offset even when a failed block was written past m_end.
    return SeekTo(m_file, m_end) && WriteAll(m_file, bytes.constData(), bytes.size()) && WriteAll(m_file, tail, 8) &&
           m_file.resize(m_end + bytes.size() + 8) && m_file.flush();
}

bool Package::Open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return ReadIndex();
}

bool Package::ReadIndex()
{
    const qint64 length = m_file.size();
    if (length < 8 || !m_file.seek(length - 8))
        return false;
    char tail[8];
    if (m_file.read(tail, 8) != 8)
        return false;
    const qint64 offset = qFromLittleEndian<qint64>(tail);
    // The offset comes from the file and is checked before it sizes a read. For a length of 128 it
    // may be 0 to 120, and 100 leaves 20 bytes of text; 120 means an empty text.
    if (offset < 0 || offset > length - 8 || length - 8 - offset > kMaxIndexSize || !m_file.seek(offset))
        return false;
    const QByteArray bytes = m_file.read(length - 8 - offset);
    if (bytes.size() != length - 8 - offset)
        return false;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    // Replaces the old list, so a reference obtained from Index() earlier is no longer valid. The
    // read failures above leave the old list in place.
    m_index = std::make_unique<ProjectList>();
    m_indexOffset = offset;
    return ReadSDStructureText(text, *m_index) && m_index->Ver <= 1;
}

// Stops at the first item that fails and leaves what was extracted before it. Parent folders are
// made on demand, so a file may come before its directory item in the index. Existing regular
// files are overwritten.
bool Package::ExtractProject(const Project* project, const QString& folder, I_InfoWnd* progress, QString& error,
                             double from, double to)
{
    if (!project || !m_file.isOpen()) {
        error = QStringLiteral("#package not open");
        return false;
    }
    const int n = project->Items.GetCount();
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress->SetProgress(from + i * (to - from) / n);
        const ProjectItem* item = project->Items.GetAt(i);
        const QString shown = ShownPath(folder, item->Name);
        QStringList parts;
        // A refused name is reported only after the type is known, so that the message can name a
        // directory or a file.
        const bool plain = SplitItemName(item->Name, parts);
        QString target;
        if (item->Type == 1) {
            if (!plain || !MakeFoldersBelow(folder, parts, parts.size(), target)) {
                error = QStringLiteral("Err creating directory %1").arg(shown);
                return false;
            }
            continue;
        }
        if (item->Type != 0) {
            error = QStringLiteral("Unknown item type ? %1 %2").arg(item->Type).arg(shown);
            return false;
        }
        // The last part is the file's own name, hence one folder less: "\a\b.txt" makes folder/a
        // and then targets folder/a/b.txt.
        if (!plain || !MakeFoldersBelow(folder, parts, parts.size() - 1, target)) {
            error = QStringLiteral("Err creating file %1").arg(shown);
            return false;
        }
        target += QLatin1Char('/') + parts.back();
        const QFileInfo existing(target);
        if (existing.isSymLink() || existing.isDir()) {
            error = QStringLiteral("Err creating file %1").arg(target);
            return false;
        }

        // Checked before anything is allocated: the block lies among the blocks,
        // and the file is no larger than a packed one may be.
        const int64_t comp = item->CompSize;
        const int64_t size = item->Size;
        // The end test subtracts instead of adding Pos and comp, so a huge Pos cannot overflow.
        // With the index at 100 and a block of 40, Pos may be at most 60; a block longer than 100
        // gives a negative limit, which no accepted Pos meets.
        if (comp < 0 || comp >= kMaxBlockSize || item->Pos < 0 || item->Pos > m_indexOffset - comp) {
            error = QStringLiteral("Err reading file '%1' %2").arg(target).arg(comp);
            return false;
        }
        if (size < 0 || size > m_maxFileSize) {
            error = QStringLiteral("Err allocating mem '%1' %2 ").arg(target).arg(size);
            return false;
        }
        // The nothrow form turns lack of memory into a null and so into a message for the caller,
        // where plain new would throw.
        std::unique_ptr<char[]> block(new (std::nothrow) char[size_t(comp) + 1]);
        if (!block) {
            error = QStringLiteral("Err allocating comp mem '%1' %2 ").arg(target).arg(comp);
            return false;
        }
        if (!m_file.seek(item->Pos) || m_file.read(block.get(), comp) != comp) {
            error = QStringLiteral("Err reading file '%1' %2").arg(target).arg(comp);
            return false;
        }
        std::unique_ptr<char[]> raw(new (std::nothrow) char[size_t(size) + 1]);
        if (!raw) {
            error = QStringLiteral("Err allocating mem '%1' %2 ").arg(target).arg(size);
            return false;
        }
        // Whole stream, exactly Size bytes: a cut or padded block is no file.
        std::uint32_t produced = std::uint32_t(size);
        if (!UnpackBlob(block.get(), std::uint32_t(comp), raw.get(), produced) || produced != std::uint32_t(size)) {
            error = QStringLiteral("Err decompress file '%1' %2/%3").arg(target).arg(comp).arg(size);
            return false;
        }
        block.reset();
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            error = QStringLiteral("Err creating file %1").arg(target);
            return false;
        }
        // A partly written file is removed, so that it cannot pass for an extracted one.
        if (!WriteAll(out, raw.get(), size)) {
            out.remove();
            error = QStringLiteral("Err writing file %1").arg(target);
            return false;
        }
    }
    return true;
}

// The index stays in memory and readable, but extracting needs the file open again.
void Package::Close() { m_file.close(); }

} // namespace BDL
