/*
 * Keeps the nodes of a route tree and finds out, for each of them, whether measured data lies
 * behind it. A node takes its name, sort key and data flags from its definition and reaches the
 * disc through its project, which must offer IZR8ProjectPath. HasData walks down to the
 * measurements and remembers what it learns; linking a child makes the receiving node forget its
 * own answer. A run-up node swaps the data folder and the definition used for its buffer, while
 * the opening itself stays shared in OpenItemBuffer.
 */
#include "analyser/ZR8RouteItem.h"

#include "common/FileUtils.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8InstrumentTreeProject.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/k6200/DataBuffer.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool FolderExists(const QString& path) { return QFileInfo(path).isDir(); }

// Byte of the data flags within the measurement record.
constexpr int kDataFlags = k6200::MeasSetup::kState + 4;

} // namespace

CZR8RouteItem::CZR8RouteItem(const k6200::MeasItem& definition, CZR8RouteItem* parent,
                             CInstrumentProject* project, int role)
    : m_definition(definition), m_parent(parent), m_level(parent ? parent->m_level + 1 : 0),
      m_project(project), m_role(role)
{
}

CZR8RouteItem::~CZR8RouteItem()
{
    // Deletes the whole subtree, as each child does the same with its own children. A node taken
    // out by DetachChild is no longer in the list and survives.
    for (CZR8RouteItem* child : m_children)
        delete child;
}

QString CZR8RouteItem::GetName() const { return m_definition.GetName(); }
int CZR8RouteItem::GetLevel() const { return m_level; }
// Ignored: the level follows from the parent and changes when the node is linked to another one.
void CZR8RouteItem::SetLevel(int) {}
CZR8RouteItem* CZR8RouteItem::GetParent() const { return m_parent; }
unsigned CZR8RouteItem::GetChildCount() const { return unsigned(m_children.size()); }

CZR8RouteItem* CZR8RouteItem::GetChild(unsigned index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

void CZR8RouteItem::SetChild(unsigned, I_TreeItem*) {}

bool CZR8RouteItem::RemoveChild(I_TreeItem* item)
{
    // Searches the direct children only and compares addresses, so a node deeper in the subtree is
    // not found.
    auto it = std::find(m_children.begin(), m_children.end(), item);
    if (it == m_children.end())
        return false;
    CZR8RouteItem* child = *it;
    m_children.erase(it);
    delete child;
    return true;
}

bool CZR8RouteItem::DetachChild(CZR8RouteItem* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    // From here the caller owns the node, as this destructor no longer reaches it.
    child->m_parent = nullptr;
    return true;
}

int CZR8RouteItem::GetSortId() const { return m_definition.GetPositionCode(); }
// Changes the code only; the node keeps its place among its siblings until it is inserted again.
void CZR8RouteItem::SetSortId(int sortId) { m_definition.SetPositionCode(sortId); }
bool CZR8RouteItem::HasChildren() const { return !m_children.empty(); }
bool CZR8RouteItem::IsExpanded() const { return m_expanded != 0; }
void CZR8RouteItem::SetExpanded(bool expanded) { m_expanded = expanded ? 1 : 0; }
bool CZR8RouteItem::IsVisible() const { return true; }
void CZR8RouteItem::SetVisible(bool) {}
int CZR8RouteItem::GetNodeType() const { return 0; }

bool CZR8RouteItem::GetProjectFolder(QString& path) const
{
    // The cast of a null project gives null, so a node without project has no folder and no
    // special test is needed.
    auto* folder = dynamic_cast<IZR8ProjectPath*>(m_project);
    return folder && folder->GetProjectFolder(path);
}

bool CZR8RouteItem::GetDataFolder(QString& path) const
{
    QString project;
    if (!GetProjectFolder(project))
        return false;
    path = zr8::JoinPath(project, QString::fromUtf16(zr8::kDataFolder));
    // The path is filled in even when the folder is missing, so callers must go by the return
    // value.
    return FolderExists(path);
}

std::unique_ptr<k6200::DataBuffer> CZR8RouteItem::CreateItemBuffer() { return OpenItemBuffer(m_definition); }

std::unique_ptr<k6200::DataBuffer> CZR8RouteItem::OpenItemBuffer(k6200::MeasItem& definition)
{
    if (definition.GetLevel() != 3)
        return nullptr;
    QString folder;
    if (!GetDataFolder(folder))
        return nullptr;
    std::unique_ptr<k6200::DataBuffer> buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
    if (!buffer || !buffer->Open(folder))
        return nullptr;
    return buffer;
}

void CZR8RouteItem::AddChild(CZR8RouteItem* node)
{
    const int key = node->GetSortId();
    // Stops at the first child with a higher code: with 10, 20, 20, 30 a new 20 goes before the
    // 30, behind its equals. With no higher code the node goes to the end.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [key](const CZR8RouteItem* child) { return child->GetSortId() > key; });
    m_children.insert(it, node);
    node->m_parent = this;
    node->m_level = m_level + 1;
    m_hasDataCached = 0;
}

void CZR8RouteItem::AppendChild(CZR8RouteItem* node)
{
    m_children.push_back(node);
    node->m_parent = this;
    node->m_level = m_level + 1;
    m_hasDataCached = 0;
}

bool CZR8RouteItem::HasData()
{
    if (m_hasDataCached)
        return m_hasData != 0;
    if (m_definition.GetLevel() != 3) {
        for (CZR8RouteItem* child : m_children) {
            if (child->HasData()) {
                m_hasData = 1;
                m_hasDataCached = 1;
                return true;
            }
        }
        // A "no" is not remembered for a branch, so the next call asks the children again.
        return false;
    }
    // A route made here and not read from the disc has nothing measured yet.
    if (m_project && m_project->GetStatus() == 1)
        return false;
    // The "no" for status 1 above is not cached either: once the status changes, the next call
    // looks at the real data.
    bool has = false;
    if (m_definition.GetParams().GetType() == k6200::Record) {
        // A recording counts as measured as soon as its records folder has one subfolder; its
        // definition's flags are not consulted.
        QString folder;
        QStringList records;
        has = GetRecordsFolder(folder) && ListSubfolders(folder, records) && !records.isEmpty();
    } else {
        const uint8_t flags = m_definition.GetSetup().U8(kDataFlags);
        // Bit 0 says the state is known, bit 1 that there is data: 1 means known and empty, 3
        // known and measured. With bit 0 clear the buffer has to be opened and its records
        // counted, the slower way.
        if (flags & 1) {
            has = (flags & 2) != 0;
        } else {
            std::unique_ptr<k6200::DataBuffer> buffer = CreateItemBuffer();
            has = buffer && buffer->GetRecordCount() > 0;
        }
    }
    m_hasData = has ? 1 : 0;
    m_hasDataCached = 1;
    return has;
}

bool CZR8RouteItem::GetRecordsFolder(QString& path) const
{
    QString project;
    if (!GetProjectFolder(project))
        return false;
    path = zr8::JoinPath(zr8::JoinPath(project, zr8::Name(zr8::RecordsFolder)),
                         zr8::RecordsFolderName(GetItemNumber()));
    return FolderExists(path);
}

void CZR8RouteItem::SetItemName(const QString& text)
{
    auto* instrument = m_project ? dynamic_cast<CZR8ProInstrument*>(m_project->GetInstrument()) : nullptr;
    const int codePage = instrument ? instrument->GetNameCodePage() : 0;
    // Set before the name, because the name is stored in this code page; without an instrument it
    // is 0.
    m_definition.SetCodePage(uint32_t(codePage));
    m_definition.SetName(text);
}

CZR8RunupItem::CZR8RunupItem(const k6200::MeasItem& renumbered, CZR8RouteItem* parent,
                             CInstrumentProject* project, const k6200::MeasItem& stored,
                             const QString& subfolder)
    : CZR8RouteItem(renumbered, parent, project, kZR8RoleNone), m_stored(stored), m_subfolder(subfolder)
{
}

bool CZR8RunupItem::GetDataFolder(QString& path) const
{
    QString project;
    if (!GetProjectFolder(project))
        return false;
    path = zr8::JoinPath(zr8::JoinPath(project, m_subfolder), QString::fromUtf16(zr8::kDataFolder));
    return FolderExists(path);
}

// Uses the stored definition, since the data was saved under it and not under the renumbered one.
// OpenItemBuffer calls the virtual GetDataFolder and so lands in the run's own subfolder.
std::unique_ptr<k6200::DataBuffer> CZR8RunupItem::CreateItemBuffer() { return OpenItemBuffer(m_stored); }
