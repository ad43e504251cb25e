/*
 * Reads an analyser project from its folder in two separate steps. ReadFolder derives status, date
 * and data flag from the files present, and ReadScript turns the script's definitions into a tree
 * of nodes owned by m_root. The derived classes supply the paths. CreateContentWindow joins the
 * steps: the status decides whether the script is read before the tree is shown.
 */
#include "analyser/ZR8InstrumentTreeProject.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteTreeView.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>

namespace {

// The last write of the file as a local FILETIME; false when it cannot be read.
bool LastWriteTime(const QString& path, FILETIME& time)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QDateTime local = info.lastModified().toLocalTime();
    if (!local.isValid())
        return false;
    SYSTEMTIME st;
    // The local clock fields are taken over as they are, so the result is already local time;
    // converting it to local time once more would shift the date.
    st.wYear = uint16_t(local.date().year());
    st.wMonth = uint16_t(local.date().month());
    st.wDay = uint16_t(local.date().day());
    st.wHour = uint16_t(local.time().hour());
    st.wMinute = uint16_t(local.time().minute());
    st.wSecond = uint16_t(local.time().second());
    st.wMilliseconds = uint16_t(local.time().msec());
    return SystemTimeToFileTime(st, time);
}

} // namespace

template <class Base>
CZR8InstrumentTreeProject<Base>::CZR8InstrumentTreeProject(CZR8ProInstrument* instrument, const QString& name)
    : Base(instrument, name)
{
    // GetProjectFolder and GetKindFolder are still pure virtual at this level, so reading the
    // folder is left to the constructors of the derived classes.
    Base::SetStatus(1);
}

template <class Base>
CZR8InstrumentTreeProject<Base>::~CZR8InstrumentTreeProject() = default;

template <class Base>
QString CZR8InstrumentTreeProject<Base>::GetDateText() const
{
    return Base::GetStatus() == 5 ? FormatFileTime(ProjectDate) : QString();
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::CreateContentWindow(QObject* parent)
{
    if (Base::GetContentWindow())
        return true;
    IZR8RouteTreeView* view = nullptr;
    if (QObject* window = CreateZR8RouteTreeWnd(this, parent, view))
        Base::SetContentWindow(window);
    // In status 1 and 3 the tree in memory is shown as it is, which keeps a route built on the
    // desktop. The call is virtual, so a route also rebuilds its maps here. The result is not
    // needed: what counts below is whether there is a root.
    if (Base::GetStatus() != 1 && Base::GetStatus() != 3)
        ReadScript();
    if (m_root && view) {
        if (m_root->IsVisible())
            view->ShowItem(m_root.get(), false);
        m_root->SetExpanded(true);
        for (CZR8RouteItem* child : m_root->Children())
            view->ShowItemTree(child);
    }
    return true;
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::HasData()
{
    return HasDataFlag == 1;
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::ReadFolder()
{
    // Status 3 without data is set first, so each early false return leaves that state. After
    // that, no script keeps 3, a script without info file gives 4, and a complete folder gives 2
    // with the measured marker or 5 without it.
    HasDataFlag = 0;
    Base::SetStatus(3);
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    QStringList names;
    if (!ListFiles(folder, QStringLiteral("*.*"), names))
        return false;
    if (!IsTextInList(names, zr8::Name(zr8::ScriptFile)))
        return true;
    const QString infoName = zr8::Name(zr8::InfoFile);
    if (!IsTextInList(names, infoName)) {
        Base::SetStatus(4);
        return true;
    }
    const QString infoPath = zr8::JoinPath(folder, infoName);
    k6200::ProjectInfo info;
    {
        k6200::StreamFile file;
        if (!file.OpenRead(infoPath) || !k6200::ReadProjectInfo(file, info))
            return false;
    }
    // The file's own time is preferred; the time inside the info record serves only when the
    // file's time cannot be read.
    if (!LastWriteTime(infoPath, ProjectDate))
        ProjectDate = info.GetTime();

    // Measured data: a file in "Data", else a subfolder of "records".
    QStringList dataFiles, records;
    const bool dataListed =
        ListFiles(zr8::JoinPath(folder, QString::fromUtf16(zr8::kDataFolder)), QStringLiteral("*.*"), dataFiles);
    // "records" is looked at only when "Data" is missing or empty. If it cannot be listed either,
    // the project stays at status 4.
    if (!dataListed || dataFiles.isEmpty()) {
        if (!ListSubfolders(zr8::JoinPath(folder, zr8::Name(zr8::RecordsFolder)), records)) {
            Base::SetStatus(4);
            return true;
        }
    }
    HasDataFlag = (!dataFiles.isEmpty() || !records.isEmpty()) ? 1 : 0;
    // The status does not depend on the data flag: an existing but empty "records" folder gives
    // status 2 or 5 while HasData answers false.
    Base::SetStatus(FileExists(zr8::JoinPath(folder, zr8::Name(zr8::MeasuredMarker))) ? 2 : 5);
    return true;
}

template <class Base>
void CZR8InstrumentTreeProject<Base>::ClearItemTree()
{
    m_root.reset();
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::ReadScript()
{
    QString kindFolder, folder;
    if (!GetKindFolder(kindFolder) || !GetProjectFolder(folder))
        return false;
    // The old tree is deleted only after both folders are known, so a missing connection does not
    // cost the tree. From here on a failure leaves the project without one.
    m_root.reset();
    // This file overrules the script: while it exists, the script is not loaded at all.
    if (FileExists(zr8::JoinPath(folder, QString::fromUtf16(zr8::kScriptError)))) {
        Base::SetStatus(3);
        return false;
    }
    if (FileExists(zr8::JoinPath(folder, zr8::Name(zr8::MeasuredMarker))))
        Base::SetStatus(2);
    k6200::ProjectAnalyser script;
    if (script.Load(kindFolder, Base::GetName()) != 0) {
        Base::SetStatus(3);
        return false;
    }
    // Parents are found by item number among the nodes read before. A second
    // definition without a known parent would replace the root and lose the
    // tree read so far: the script is refused instead.
    std::map<uint32_t, CZR8RouteItem*> nodes;
    bool first = true;
    for (const std::unique_ptr<k6200::MeasItem>& definition : script.Items) {
        // Definitions must come parent first: items 0, 1 (parent 0) and 2 (parent 1) link up,
        // while an item naming a number not yet read is refused. The first one finds an empty map
        // and becomes the root whatever its parent number says.
        const auto parent = nodes.find(uint32_t(definition->GetParentNumber()));
        CZR8RouteItem* parentNode = parent == nodes.end() ? nullptr : parent->second;
        if (!parentNode && m_root) {
            m_root.reset();
            Base::SetStatus(3);
            return false;
        }
        auto* node = new CZR8RouteItem(*definition, parentNode, this, kZR8RoleNone);
        if (first && definition->GetNameBytes().isEmpty())
            node->SetItemName(Base::GetName());
        first = false;
        if (parentNode)
            parentNode->AppendChild(node);
        else
            m_root.reset(node);
        // If an item number repeats, the later node takes the entry and receives the children that
        // follow.
        nodes[definition->GetItemNumber()] = node;
    }
    return true;
}

template <class Base>
CZR8ProInstrument* CZR8InstrumentTreeProject<Base>::GetZR8Instrument() const
{
    // The cast relies on the constructor, which accepts only a CZR8ProInstrument.
    return static_cast<CZR8ProInstrument*>(Base::GetInstrument());
}

template <class Base>
void CZR8InstrumentTreeProject<Base>::SetRootItem(CZR8RouteItem* root)
{
    // Only the tree changes here; a route's maps are brought into line by ContinueFromTree.
    m_root.reset(root);
}

bool IsTextInList(const QStringList& list, const QString& text)
{
    for (const QString& entry : list)
        if (entry == text)
            return true;
    return false;
}

// The template bodies are in this source file and the header declares these two instantiations
// extern, so a further base class needs a line in both places.
template class CZR8InstrumentTreeProject<CInstrumentRoute>;
template class CZR8InstrumentTreeProject<CInstrumentProject>;
