#pragma once

#include "common/SDStructure.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

class I_InfoWnd;

// The project package exchanged with the route-transfer tool: file blocks
// (u32 length, 64 zero bytes, zlib stream), then the index as UTF-16LE tagged
// text, then the int64 offset of that index. Little-endian throughout.
namespace BDL {

class ProjectItem : public ISDStructure
{
public:
    ProjectItem() : ISDStructure(QStringLiteral("ProjectItem")) { DeclareMembers(); }
    QString Name;      // relative path, "\" first and as separator
    int32_t Type = 0;  // 0 file, 1 directory
    int64_t Size = 0;
    int64_t CompSize = 0;
    int64_t Pos = 0;

protected:
    void DeclareMembers() override
    {
        AddText("Name", Name);
        AddInt("Type", Type);
        AddInt64("Size", Size);
        AddInt64("CompSize", CompSize);
        AddInt64("Pos", Pos);
    }
};

class Project : public ISDStructure
{
public:
    Project() : ISDStructure(QStringLiteral("Project")) { DeclareMembers(); }
    QString Name;
    ISDItemVect<ProjectItem> Items;
    int32_t Type = 0; // 1 route, 2 analyser, 3 run-up, 4 balancer

protected:
    void DeclareMembers() override
    {
        AddText("Name", Name);
        AddList("Items", Items);
        AddInt("Type", Type);
    }
};

class ProjectList : public ISDStructure
{
public:
    ProjectList() : ISDStructure(QStringLiteral("ProjectList")) { DeclareMembers(); }
    int32_t Ver = 1;
    ISDItemVect<Project> Projects;

protected:
    void DeclareMembers() override
    {
        AddInt("Ver", Ver, 1);
        AddList("Projects", Projects);
    }
};

// One package file being written (Create, AddProject..., WriteIndex) or read
// (Open, ExtractProject...). One thread at a time; the file stays open until
// Close or the object's end.
class Package
{
public:
    Package();
    ~Package();

    // Creates or truncates the file; LastError holds the reason on failure.
    bool Create(const QString& path);
    // The new project, or null with error set. Blocks of a project that failed
    // half-way stay in the file unreferenced.
    Project* AddProject(const QString& name, int kind, const QString& folder, I_InfoWnd* progress, QString& error,
                        double from, double to);
    Project* AddRouteProject(const QString& name, const QString& folder, I_InfoWnd* progress, QString& error,
                             double from, double to);
    // False for a duplicate name, a source that cannot be read or is larger
    // than MaxFileSize, and a block that was not written whole.
    bool AddFile(Project* project, const QString& source, const QString& itemName);
    bool AddDirectory(Project* project, const QString& itemName);
    // False when the index or its offset was not written whole.
    bool WriteIndex();

    bool Open(const QString& path);
    bool ReadIndex();
    // Writes the project's items below folder. An item name is "\"-separated
    // and relative; absolute or drive names, ".", "..", NUL and empty parts are
    // refused, and no symbolic link below folder is followed or created. A block
    // must lie before the index and unpack to exactly its Size, at most
    // MaxFileSize bytes.
    bool ExtractProject(const Project* project, const QString& folder, I_InfoWnd* progress, QString& error,
                        double from, double to);
    void Close();

    ProjectList& Index() { return *m_index; }
    QString LastError() const { return m_error; }

    // The largest file packed or unpacked, in bytes.
    void SetMaxFileSize(int64_t bytes) { m_maxFileSize = bytes; }
    int64_t MaxFileSize() const { return m_maxFileSize; }

    static constexpr int64_t kMaxFileSize = 500000000;
    // An index text beyond this is refused unread (bytes, UTF-16LE).
    static constexpr int64_t kMaxIndexSize = 256 * 1024 * 1024;

private:
    std::unique_ptr<ProjectList> m_index;
    QFile m_file;
    QString m_error;
    int64_t m_end = 0;         // writing: where the next block goes
    int64_t m_indexOffset = 0; // reading: where the blocks end
    int64_t m_maxFileSize = kMaxFileSize;
};

} // namespace BDL
