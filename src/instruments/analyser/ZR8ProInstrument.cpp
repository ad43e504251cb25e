/*
 * Represents the analyser as an instrument that owns its projects, names their folders and gathers
 * error texts. The general calls are thin: Find passes to ConnectToFolder, Receive to
 * ReadProjects, RouteExists to RouteFolderExists and FindProject to HasRouteNamed. Projects call
 * back into this object for their folders, and a false answer there makes them set status 3. The
 * project list holds owning bare pointers, which RemoveProjects deletes.
 */
#include "instruments/analyser/ZR8ProInstrument.h"

#include "instruments/analyser/ZR8InstrumentRoute.h"
#include "instruments/analyser/k6200/Stream.h"

CZR8ProInstrument::CZR8ProInstrument() = default;

CZR8ProInstrument::~CZR8ProInstrument()
{
    // With false no project is spared. This runs before the members are destroyed, so the project
    // list is still intact.
    RemoveProjects(false);
}

CInstrumentRoute* CZR8ProInstrument::NewRoute(const QString& name)
{
    // The false skips the folder read, so the new route keeps status 1 from its constructor. It is
    // not entered in m_projects here, so the caller holds the only pointer this method gives out.
    return new CZR8InstrumentRoute(this, name, false);
}

// m_connected is a number used as a flag; any value other than 0 counts as connected.
bool CZR8ProInstrument::IsConnected() { return m_connected != 0; }
bool CZR8ProInstrument::Connect() { return false; }
bool CZR8ProInstrument::Find() { return ConnectToFolder(); }
int CZR8ProInstrument::GetInstrumentType() const { return 2; }
bool CZR8ProInstrument::Receive() { return ReadProjects(); }
bool CZR8ProInstrument::ImportPackage() { return false; }
bool CZR8ProInstrument::ExportPackage(const std::vector<CInstrumentProject*>&) { return false; }
bool CZR8ProInstrument::RouteExists(CInstrumentProject* project) { return RouteFolderExists(project); }
bool CZR8ProInstrument::FindProject(const QString& name) { return HasRouteNamed(name); }
bool CZR8ProInstrument::SendRoute(CInstrumentRoute*) { return false; }
bool CZR8ProInstrument::FindDisc(QString&) { return false; }
// These five names differ from kind to kind, which keeps the folders of the kinds apart. Changing
// one changes where existing data of that kind is looked for.
QString CZR8ProInstrument::GetAnalyserFolderName() const { return QStringLiteral("ZR8analyser"); }
QString CZR8ProInstrument::GetRouteFolderName() const { return QStringLiteral("ZR8route"); }
QString CZR8ProInstrument::GetRunupFolderName() const { return QStringLiteral("ZR8runup"); }
QString CZR8ProInstrument::GetBalancerFolderName() const { return QStringLiteral("ZR8balancer"); }
QString CZR8ProInstrument::GetRecorderFolderName() const { return QStringLiteral("ZR8recorder"); }
int CZR8ProInstrument::GetNameCodePage() const { return 0; }
bool CZR8ProInstrument::ConnectToFolder() { return false; }
QString CZR8ProInstrument::GetDisplayName() const { return QStringLiteral("K6200 - ZR8 Pro"); }
bool CZR8ProInstrument::ReadProjects() { return false; }
bool CZR8ProInstrument::RouteFolderExists(CInstrumentProject*) { return false; }
bool CZR8ProInstrument::HasRouteNamed(const QString&) const { return false; }
// The folder lookups report through the bool and leave the path argument untouched on false, so a
// caller must not use the path then.
bool CZR8ProInstrument::GetAnalyserFolder(QString&) { return false; }
bool CZR8ProInstrument::GetRouteFolder(QString&) { return false; }
bool CZR8ProInstrument::GetRunupFolder(QString&) { return false; }
bool CZR8ProInstrument::GetAnalyserProjectFolder(const CInstrumentProject*, QString&) { return false; }
bool CZR8ProInstrument::GetRouteProjectFolder(const CInstrumentProject*, QString&) { return false; }
bool CZR8ProInstrument::GetRunupProjectFolder(const CInstrumentProject*, QString&) { return false; }
void CZR8ProInstrument::AddError(const QString& format, const QList<PrintfArg>& args)
{
    // Cut after formatting, at 1024 characters, twice the limit for a route's build messages.
    m_errors.append(FormatPrintf(format, args).left(1024));
}
bool CZR8ProInstrument::ShowErrors() { return false; }

void CZR8ProInstrument::RemoveProjects(bool keepCreated)
{
    // The survivors go into a second list because erasing from m_projects would upset the running
    // loop. With keepCreated and statuses 1, 3, 1 the first and third project stay, in that order,
    // and the second is deleted. Pointers to deleted projects held elsewhere become invalid.
    std::vector<CInstrumentProject*> kept;
    for (CInstrumentProject* project : m_projects) {
        if (keepCreated && project->GetStatus() == 1)
            kept.push_back(project);
        else
            delete project;
    }
    m_projects = kept;
}

void CZR8ProInstrument::CollectMeasItems(const CZR8RouteItem*, std::vector<k6200::MeasItem>&) {}
void CZR8ProInstrument::GetImportFolder(QString&) const {}
bool CZR8ProInstrument::WriteRouteFolder(CZR8InstrumentRoute*, const QString&) { return false; }
void CZR8ProInstrument::SetDiscRoot(const QString& root) { m_root = root; }
// A null stream means that nothing was opened; test it before reading.
std::unique_ptr<k6200::Stream> CZR8ProInstrument::OpenScriptStream(const QString&) { return nullptr; }
bool CZR8ProInstrument::GetKindFolder(const QString&, QString&) { return false; }
bool CZR8ProInstrument::GetKindProjectFolder(const QString&, const CInstrumentProject*, QString&) { return false; }
