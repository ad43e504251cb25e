/*
 * Keeps the analyser's project list in step with a folder tree that stands for its disc. The root
 * comes from a labelled volume, from the user's choice or from a package import, and each way ends
 * in IsConnected, which checks that the folder is there. ReadProjects then builds one object for
 * each entry of the kind folders, and the path helpers derive project folders from the same root.
 * Errors from the various steps gather in one list until ShowErrors presents and empties it. The
 * class owns the listed projects and the two temporary package folders.
 */
#include "analyser/ZR8ProInstrument.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8FolderSetting.h"
#include "analyser/ZR8InstrumentProjects.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8Prompts.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8VolumeList.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Applies to each message by itself; the joined text in ShowErrors can be longer.
constexpr int kMaxErrorLength = 1024;

// Attributes can be read: the entry is there (a link counts as itself).
bool EntryExists(const QString& path)
{
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // count a dangling link as present.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

CZR8ProInstrument::CZR8ProInstrument() = default;

CZR8ProInstrument::~CZR8ProInstrument()
{
    // Passing false also deletes the projects in status 1, which ReadProjects would keep.
    RemoveProjects(false);
    for (const QString& folder : {m_importFolder, m_exportFolder})
        if (!folder.isEmpty() && EntryExists(folder))
            DeleteFileOrFolder(folder);
}

CInstrumentRoute* CZR8ProInstrument::NewRoute(const QString& name)
{
    return new CZR8InstrumentRoute(this, name, false);
}

// Can only lower the flag, never raise it: once it is 0 the answer stays false, even if the folder
// returns, until Connect, ConnectToFolder or SetDiscRoot sets it again.
bool CZR8ProInstrument::IsConnected()
{
    if (!m_connected)
        return false;
    if (m_root.isEmpty() || !QFileInfo(m_root).isDir()) {
        m_connected = 0;
        return false;
    }
    return true;
}

bool CZR8ProInstrument::Connect()
{
    // FindDisc writes the root only on a match. After a failed search the old root is still
    // stored, but the flag is 0, so the path helpers refuse to use it.
    m_connected = FindDisc(m_root) ? 1 : 0;
    if (m_connected)
        m_connected = IsConnected() ? 1 : 0;
    return m_connected != 0;
}

bool CZR8ProInstrument::Find() { return ConnectToFolder(); }
int CZR8ProInstrument::GetInstrumentType() const { return 2; }
bool CZR8ProInstrument::Receive() { return ReadProjects(); }
bool CZR8ProInstrument::RouteExists(CInstrumentProject* project) { return RouteFolderExists(project); }
bool CZR8ProInstrument::FindProject(const QString& name) { return HasRouteNamed(name); }

bool CZR8ProInstrument::FindDisc(QString& root)
{
    std::vector<DriveInfo> volumes;
    if (!GetZR8VolumeList().ListVolumes(volumes))
        return false;
    const QString label = zr8::Name(zr8::DiscLabel);
    for (const DriveInfo& volume : volumes) {
        // Exact: a volume labelled "zr8_disc" is not the analyser.
        if (volume.label == label && !volume.root.isEmpty()) {
            root = volume.root;
            return true;
        }
    }
    return false;
}

QString CZR8ProInstrument::GetAnalyserFolderName() const { return zr8::Name(zr8::AnalyserFolder); }
QString CZR8ProInstrument::GetRouteFolderName() const { return zr8::Name(zr8::RouteFolder); }
QString CZR8ProInstrument::GetRunupFolderName() const { return zr8::Name(zr8::RunupFolder); }
QString CZR8ProInstrument::GetBalancerFolderName() const { return zr8::Name(zr8::BalancerFolder); }
QString CZR8ProInstrument::GetRecorderFolderName() const { return zr8::Name(zr8::RecorderFolder); }
// 0 stands for the ANSI code page (the AnsiCodePage setting).
int CZR8ProInstrument::GetNameCodePage() const { return 0; }

bool CZR8ProInstrument::ConnectToFolder()
{
    QString chosen;
    // A relative answer names a folder under wherever the program was started,
    // never the disc the user chose: taken as no answer, nothing changes.
    if (!GetZR8Prompts().PickFolder(GetZR8FolderSetting(), chosen) || chosen.isEmpty() ||
        QDir::isRelativePath(chosen))
        return false;
    // The flag must be set before IsConnected, which returns false at once while it is 0. If the
    // chosen path is not a folder, the call clears the flag again and the choice is not
    // remembered.
    m_connected = 1;
    m_root = chosen;
    if (!IsConnected())
        return false;
    SetZR8FolderSetting(chosen);
    return true;
}

QString CZR8ProInstrument::GetDisplayName() const { return QStringLiteral("K6200 - ZR8 Pro"); }

bool CZR8ProInstrument::ReadProjects()
{
    // Done before the connection check, so without a disc the list shrinks to the projects in
    // status 1. Other project pointers taken from the list earlier are invalid from here on.
    RemoveProjects(true);
    if (!IsConnected())
        return false;
    QStringList names;
    QString folder;
    // A missing kind folder gives no projects of that kind and no error.
    if (GetRouteFolder(folder) && ListSubfolders(folder, names))
        for (const QString& name : names)
            m_projects.push_back(new CZR8InstrumentRoute(this, name, true));
    // Cleared between kinds so that no route name can turn up again as a project of the next kind.
    names.clear();
    if (GetAnalyserFolder(folder) && ListSubfolders(folder, names))
        for (const QString& name : names)
            m_projects.push_back(new CZR8InstrumentOffRoute(this, name, true));
    names.clear();
    if (GetRunupFolder(folder) && ListSubfolders(folder, names))
        for (const QString& name : names)
            m_projects.push_back(new CZR8InstrumentRunup(this, name, true));
    names.clear();
    // Balancer projects are files lying directly in their kind folder, so files are listed here
    // instead of subfolders. ExtractPackage unpacks them to match.
    if (GetKindFolder(GetBalancerFolderName(), folder) &&
        ListFiles(folder, QStringLiteral("*.*"), names))
        for (const QString& name : names)
            m_projects.push_back(new CZR8InstrumentBalancing(this, name));
    return true;
}

// Asks the disc, whereas HasRouteNamed looks only at the list in memory; a route in status 1 can
// be in the list without having a folder.
bool CZR8ProInstrument::RouteFolderExists(CInstrumentProject* project)
{
    QString path;
    return IsConnected() && GetRouteProjectFolder(project, path) && EntryExists(path);
}

bool CZR8ProInstrument::HasRouteNamed(const QString& name) const
{
    // Type 0 is a route, so a project of another kind with the same name does not count. The
    // comparison is case-sensitive.
    for (const CInstrumentProject* project : m_projects)
        if (project->GetType() == 0 && project->GetName() == name)
            return true;
    return false;
}

bool CZR8ProInstrument::GetKindFolder(const QString& name, QString& path)
{
    if (!IsConnected())
        return false;
    // Only the path is built; whether the kind folder exists is left to the caller.
    path = zr8::JoinPath(m_root, name);
    return true;
}

// Here name is the kind folder's name, not the project's. On failure the path is left as it was.
bool CZR8ProInstrument::GetKindProjectFolder(const QString& name, const CInstrumentProject* project,
                                             QString& path)
{
    // A project name becomes a folder only as one plain component.
    if (!project || !zr8::IsPlainName(project->GetName()))
        return false;
    QString kind;
    if (!GetKindFolder(name, kind))
        return false;
    path = zr8::JoinPath(kind, project->GetName());
    return true;
}

bool CZR8ProInstrument::GetAnalyserFolder(QString& path) { return GetKindFolder(GetAnalyserFolderName(), path); }
bool CZR8ProInstrument::GetRouteFolder(QString& path) { return GetKindFolder(GetRouteFolderName(), path); }
bool CZR8ProInstrument::GetRunupFolder(QString& path) { return GetKindFolder(GetRunupFolderName(), path); }

bool CZR8ProInstrument::GetAnalyserProjectFolder(const CInstrumentProject* project, QString& path)
{
    return GetKindProjectFolder(GetAnalyserFolderName(), project, path);
}

bool CZR8ProInstrument::GetRouteProjectFolder(const CInstrumentProject* project, QString& path)
{
    return GetKindProjectFolder(GetRouteFolderName(), project, path);
}

bool CZR8ProInstrument::GetRunupProjectFolder(const CInstrumentProject* project, QString& path)
{
    return GetKindProjectFolder(GetRunupFolderName(), project, path);
}

QString FormatAnalyserMessage(const QString& format, const QList<PrintfArg>& args, int maxLength)
{
    // The argument count decides: "Can't open file '%s'" with one value is filled in, while with
    // none or two it comes out with the %s still showing.
    const QString text =
        PrintfSignature(format).size() == args.size() ? FormatPrintf(format, args) : format;
    return text.left(maxLength);
}

void CZR8ProInstrument::AddError(const QString& format, const QList<PrintfArg>& args)
{
    m_errors.append(FormatAnalyserMessage(format, args, kMaxErrorLength));
}

bool CZR8ProInstrument::ShowErrors()
{
    if (m_errors.isEmpty())
        return false;
    const QString text = m_errors.join(QStringLiteral("\r\n"));
    // Emptied before the box opens, so a call made while it is showing does not present the same
    // errors again.
    m_errors.clear();
    GetZR8Prompts().ShowError(QStringLiteral("Error"), text);
    return true;
}

// Kept projects stay in their order and keep their addresses; the rest are deleted, so nothing
// else may still hold them.
void CZR8ProInstrument::RemoveProjects(bool keepCreated)
{
    std::vector<CInstrumentProject*> kept;
    for (CInstrumentProject* project : m_projects) {
        if (keepCreated && project->GetStatus() == 1)
            kept.push_back(project);
        else
            delete project;
    }
    m_projects = kept;
}

// Appends without clearing the vector. An item A with children B and D, where B has a child C,
// gives A, B, C, D.
void CZR8ProInstrument::CollectMeasItems(const CZR8RouteItem* item, std::vector<k6200::MeasItem>& items)
{
    if (!item)
        return;
    items.push_back(item->Definition());
    for (const CZR8RouteItem* child : item->Children())
        CollectMeasItems(child, items);
}

void CZR8ProInstrument::SetDiscRoot(const QString& root)
{
    m_root = root;
    m_connected = 1;
    // The result is ignored on purpose: the call clears the flag just set when the root is not an
    // existing folder.
    IsConnected();
}
