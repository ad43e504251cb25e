#include "instruments/analyser/package/Package.h"

#include "common/FileUtils.h"
#include "model/dbinterface/MeasBlob.h"
#include "platform/InfoWnd.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <vector>

namespace BDL {

namespace {

// The item's path below folder, or empty when a component would leave it.
QString TargetPath(const QString& folder, const QString& itemName)
{
    const QStringList parts = QString(itemName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return {};
    return folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

} // namespace

Package::Package() : m_index(std::make_unique<ProjectList>()) {}

Package::~Package() = default;

bool Package::Create(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_error = m_file.errorString().left(1024);
        return false;
    }
    return true;
}

Project* Package::AddProject(const QString& name, int kind, const QString& folder, I_InfoWnd* progress,
                             QString& error, double from, double to)
{
    for (Project* p : m_index->Projects) {
        if (p->Name == name && p->Type == kind) {
            error = QStringLiteral("Project(%1) with name %2 exists already").arg(kind).arg(name);
            return nullptr;
        }
    }
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(entries, folder)) {
        error = QStringLiteral("Err enumerating dir content %1").arg(folder);
        return nullptr;
    }
    auto project = std::make_unique<Project>();
    project->Name = name;
    project->Type = kind;
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress->SetProgress(from + i * (to - from) / n);
        const FolderEntry& e = entries[size_t(i)];
        QString item = e.path.mid(folder.size());
        item.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (!item.startsWith(QLatin1Char('\\')))
            item.prepend(QLatin1Char('\\'));
        if (e.isFolder ? !AddDirectory(project.get(), item) : !AddFile(project.get(), e.path, item)) {
            error = (e.isFolder ? QStringLiteral("Can't add directory %1") : QStringLiteral("Can't add file %1"))
                        .arg(e.path);
            return nullptr;
        }
    }
    Project* raw = project.release();
    m_index->Projects.Add(raw);
    return raw;
}

Project* Package::AddRouteProject(const QString& name, const QString& folder, I_InfoWnd* progress, QString& error,
                                  double from, double to)
{
    return AddProject(name, 1, folder, progress, error, from, to);
}

bool Package::AddFile(Project* project, const QString& source, const QString& itemName)
{
    for (ProjectItem* item : project->Items)
        if (item->Type == 0 && item->Name == itemName)
            return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxFileSize)
        return false;
    const QByteArray bytes = in.readAll();
    if (bytes.size() != in.size())
        return false;
    std::vector<std::uint8_t> block;
    if (!PackBlob(bytes.constData(), std::uint32_t(bytes.size()), block))
        return false;
    auto item = std::make_unique<ProjectItem>();
    item->Name = itemName;
    item->Type = 0;
    item->Size = bytes.size();
    item->CompSize = int64_t(block.size());
    item->Pos = m_file.size();
    if (!m_file.seek(item->Pos) ||
        m_file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) != qint64(block.size()))
        return false;
    project->Items.Add(item.release());
    return true;
}

bool Package::AddDirectory(Project* project, const QString& itemName)
{
    for (ProjectItem* item : project->Items)
        if (item->Type == 1 && item->Name == itemName)
            return false;
    auto item = std::make_unique<ProjectItem>();
    item->Name = itemName;
    item->Type = 1;
    project->Items.Add(item.release());
    return true;
}

bool Package::WriteIndex()
{
    const qint64 offset = m_file.size();
    const QString text = m_index->ToText();
    QByteArray bytes(text.size() * 2, '\0');
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    char tail[8];
    qToLittleEndian<qint64>(offset, tail);
    m_file.seek(offset);
    m_file.write(bytes);
    m_file.write(tail, 8);
    m_file.flush();
    return true;
}

bool Package::Open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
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
    if (offset < 0 || offset > length - 8 || !m_file.seek(offset))
        return false;
    const QByteArray bytes = m_file.read(length - 8 - offset);
    if (bytes.size() != length - 8 - offset)
        return false;
    QString text(int(bytes.size() / 2), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    m_index = std::make_unique<ProjectList>();
    ReadSDStructureText(text, *m_index);
    return m_index->Ver <= 1;
}

bool Package::ExtractProject(const Project* project, const QString& folder, I_InfoWnd* progress, QString& error,
                             double from, double to)
{
    const int n = project->Items.GetCount();
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress->SetProgress(from + i * (to - from) / n);
        const ProjectItem* item = project->Items.GetAt(i);
        const QString target = TargetPath(folder, item->Name);
        if (target.isEmpty()) {
            error = QStringLiteral("Err creating file %1").arg(folder + item->Name);
            return false;
        }
        if (item->Type == 1) {
            if (!QDir().mkpath(target)) {
                error = QStringLiteral("Err creating directory %1").arg(target);
                return false;
            }
            continue;
        }
        if (item->Type != 0) {
            error = QStringLiteral("Unknown item type ? %1 %2").arg(item->Type).arg(target);
            return false;
        }
        if (item->CompSize < 0 || item->CompSize >= (int64_t(1) << 32) || item->Size < 0 ||
            item->Size >= (int64_t(1) << 32) || !m_file.seek(item->Pos)) {
            error = QStringLiteral("Err reading file '%1' %2").arg(target).arg(item->CompSize);
            return false;
        }
        const QByteArray block = m_file.read(item->CompSize);
        if (block.size() != item->CompSize) {
            error = QStringLiteral("Err reading file '%1' %2").arg(target).arg(item->CompSize);
            return false;
        }
        std::vector<std::uint8_t> raw(size_t(item->Size));
        std::uint32_t produced = std::uint32_t(item->Size);
        if (!UnpackBlob(block.constData(), std::uint32_t(block.size()), raw.data(), produced)) {
            error = QStringLiteral("Err decompress file '%1' %2/%3").arg(target).arg(item->CompSize).arg(item->Size);
            return false;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(raw.data()), qint64(produced)) != qint64(produced)) {
            error = QStringLiteral("Err creating file %1").arg(target);
            return false;
        }
    }
    return true;
}

} // namespace BDL
