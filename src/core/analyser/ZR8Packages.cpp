// Route-transfer packages of the analyser: "*.qsx" in, "*.qsi" out.

#include "analyser/ZR8ProInstrument.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8Prompts.h"
#include "analyser/package/Package.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

// Gives the progress window time to show each project.
constexpr auto kProjectPause = std::chrono::milliseconds(100);

// Carries the input of a package task to the worker and its outcome back. ImportPackage and
// ExportPackage keep it on their stack and hand its address to RunTask as an integer, which the
// static task functions cast back. This holds only because RunTask returns after the task has
// ended.
struct PackageTaskArgs
{
    QString path;
    std::vector<CInstrumentProject*> projects;
    // Set first thing by the task. Still false after RunTask, it means the task body never
    // started, which an empty error list alone would not show.
    bool ran = false;
};

// A new folder of our own (0700) inside the process's private temporary
// folder, so two instruments or two programs never share one.
bool MakePrivateFolder(const QString& prefix, QString& folder)
{
    const QString base = platform::PrivateTempFolder();
    // Filled in before the checks so that the caller has a path for its error message. On failure
    // it names a folder that was not made here, so the caller must not keep it.
    folder = zr8::JoinPath(base.isEmpty() ? QStringLiteral("/tmp") : base, prefix);
    if (base.isEmpty())
        return false;
    // QTemporaryDir replaces the XXXXXX with random characters and creates the folder, so "bdli"
    // becomes something like "bdli-a1B2c3".
    QTemporaryDir dir(folder + QStringLiteral("-XXXXXX"));
    if (!dir.isValid())
        return false;
    // Removed by DeleteFileOrFolder, which never follows a link.
    dir.setAutoRemove(false);
    folder = dir.path();
    return true;
}

void ReplaceFolder(QString& current, const QString& next)
{
    // The second test keeps a folder from being deleted when it is set again as its own successor.
    if (!current.isEmpty() && current != next)
        DeleteFileOrFolder(current);
    current = next;
}

// Only a file the export made is removed, never a device or what a link names.
void RemovePartialPackage(const QString& path)
{
    // isFile() follows links, so a link to a regular file passes it; isSymLink() is what rules
    // that case out.
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}

} // namespace

void CZR8ProInstrument::GetImportFolder(QString& path) const { path = m_importFolder; }
void CZR8ProInstrument::GetExportFolder(QString& path) const { path = m_exportFolder; }

// These are the kind numbers stored in a package, not those of GetType(): a route is 1 here but 0
// there. The names do not come through GetRouteFolderName and its siblings, which ReadProjects
// uses, so a derived model that renames folders must override both.
QString CZR8ProInstrument::GetPackageFolderName(int kind) const
{
    switch (kind) {
    case 1: return zr8::Name(zr8::RouteFolder);
    case 2: return zr8::Name(zr8::AnalyserFolder);
    case 3: return zr8::Name(zr8::RunupFolder);
    case 4: return zr8::Name(zr8::BalancerFolder);
    default: return QString();
    }
}

bool CZR8ProInstrument::ImportPackage()
{
    ClearErrors();
    PackageTaskArgs args;
    if (!GetZR8Prompts().PickPackageFile(false, QStringLiteral("Pathferry Export (*.qsx)"), QStringLiteral("*.qsx"),
                                         args.path) ||
        args.path.isEmpty())
        return false;
    RunTask(&CZR8ProInstrument::ExtractPackageTask, this, QString(), quintptr(&args));
    if (!args.ran || ShowErrors())
        return false;
    // Routes made on the desktop and not yet sent (status 1) stay in the list.
    return ReadProjects();
}

std::uint32_t CZR8ProInstrument::ExtractPackageTask(ProgressState* state)
{
    auto* self = static_cast<CZR8ProInstrument*>(state->owner);
    auto* args = reinterpret_cast<PackageTaskArgs*>(state->parameter);
    args->ran = true;
    self->ExtractPackage(args->path);
    return 0;
}

// Until the package has opened, a failure ends the import and leaves the old folder and disc root
// in use. After that each project stands alone: one that fails adds an error and is skipped, and
// the loop goes on with the next.
void CZR8ProInstrument::ExtractPackage(const QString& path)
{
    QString root;
    if (!MakePrivateFolder(QStringLiteral("bdli"), root)) {
        AddError(QStringLiteral("Can't create directory '%s'"), {root});
        return;
    }
    BDL::Package package;
    if (!package.Open(path)) {
        // The connection stays where it was.
        DeleteFileOrFolder(root);
        AddError(QStringLiteral("Can't open file '%s'"), {path});
        return;
    }
    // The previous import folder may still be the disc root when it is deleted here, so the new
    // root has to be set straight after.
    ReplaceFolder(m_importFolder, root);
    SetDiscRoot(root);

    I_InfoWnd* progress = GetInfoWnd();
    const BDL::ProjectList& index = package.Index();
    const int n = index.Projects.GetCount();
    // Each project gets an equal share of the progress range: with 4 projects the step is 25 and
    // the third one runs from 50 to 75. The test avoids dividing by zero for an empty index.
    const double step = n > 0 ? 100.0 / n : 0.0;
    double at = 0.0;
    // The position advances in the loop header, so a project skipped by continue still uses up its
    // share.
    for (int i = 0; i < n; ++i, at += step) {
        const BDL::Project* project = index.Projects.GetAt(i);
        const QString kindFolder = GetPackageFolderName(project->Type);
        if (kindFolder.isEmpty()) {
            AddError(QStringLiteral("Can't extract project type '%s' - %d"), {project->Name, project->Type});
            continue;
        }
        QString target = zr8::JoinPath(root, kindFolder);
        // A balancer project's files lie in the kind folder itself; other
        // projects get a folder named after them, one plain component.
        if (project->Type != 4) {
            // The name comes from the package and becomes part of a path; one such as "../x" would
            // lead out of the kind folder.
            if (!zr8::IsPlainName(project->Name)) {
                AddError(QStringLiteral("Can't create directory '%s'"), {target + QLatin1Char('/') + project->Name});
                continue;
            }
            target = zr8::JoinPath(target, project->Name);
        }
        if (!CreateDirectoryPath(target)) {
            AddError(QStringLiteral("Can't create directory '%s'"), {target});
            continue;
        }
        QString error;
        if (!package.ExtractProject(project, target, progress, error, at, at + step)) {
            AddError(QStringLiteral("Can't extract project '%s' - %s"), {project->Name, error});
            continue;
        }
        std::this_thread::sleep_for(kProjectPause);
    }
    package.Close();
}

bool CZR8ProInstrument::ExportPackage(const std::vector<CInstrumentProject*>& projects)
{
    if (projects.empty())
        return false;
    // Only routes can be packed whole: anything else is refused before a file exists.
    bool routes = true;
    // The loop runs to the end so that each unsuitable project is reported, not just the first. A
    // null entry is caught too, because dynamic_cast gives null for it and GetType() is then not
    // called.
    for (CInstrumentProject* project : projects) {
        if (!dynamic_cast<CZR8InstrumentRoute*>(project) || project->GetType() != 0) {
            AddError(QStringLiteral("Error export %s - not a route"), {project ? project->GetName() : QString()});
            routes = false;
        }
    }
    if (!routes)
        return ShowErrors();
    PackageTaskArgs args;
    args.projects = projects;
    if (!GetZR8Prompts().PickPackageFile(true, QStringLiteral("Pathferry Import (*.qsi)"), QStringLiteral("*.qsi"),
                                         args.path) ||
        args.path.isEmpty())
        return false;
    QString folder;
    if (!MakePrivateFolder(QStringLiteral("bdle"), folder)) {
        AddError(QStringLiteral("Error creating directory %s"), {folder});
        return ShowErrors();
    }
    // Reached only after a file was picked and the new folder exists, so a cancelled export keeps
    // the previous export folder.
    ReplaceFolder(m_exportFolder, folder);
    RunTask(&CZR8ProInstrument::WritePackageTask, this, QString(), quintptr(&args));
    return ShowErrors();
}

std::uint32_t CZR8ProInstrument::WritePackageTask(ProgressState* state)
{
    auto* self = static_cast<CZR8ProInstrument*>(state->owner);
    auto* args = reinterpret_cast<PackageTaskArgs*>(state->parameter);
    args->ran = true;
    self->WritePackage(args->path, args->projects);
    return 0;
}

void CZR8ProInstrument::WritePackage(const QString& path, const std::vector<CInstrumentProject*>& projects)
{
    // ExportPackage has already set the folder; this serves a direct call made before any export.
    if (m_exportFolder.isEmpty() && !MakePrivateFolder(QStringLiteral("bdle"), m_exportFolder)) {
        AddError(QStringLiteral("Error creating directory %s"), {m_exportFolder});
        // The failed call left a path in the member. If it stayed, the next call would take it for
        // a finished folder and the destructor would try to delete it.
        m_exportFolder.clear();
        return;
    }
    BDL::Package package;
    // Returning here bypasses RemovePartialPackage, so this function does not delete a file at the
    // path that it could not create.
    if (!package.Create(path)) {
        AddError(QStringLiteral("Can't create file %s"), {path});
        return;
    }
    I_InfoWnd* progress = GetInfoWnd();
    const int n = int(projects.size());
    const double step = n > 0 ? 100.0 / n : 0.0;
    double at = 0.0;
    bool written = true;
    for (CInstrumentProject* project : projects) {
        // The test is repeated because WritePackage is public and can be called without the checks
        // in ExportPackage.
        auto* route = dynamic_cast<CZR8InstrumentRoute*>(project);
        if (!route || route->GetType() != 0) {
            AddError(QStringLiteral("Error export %s - not a route"), {project ? project->GetName() : QString()});
            written = false;
            break;
        }
        const QString name = route->GetName();
        const QString folder = zr8::JoinPath(m_exportFolder, name);
        // The name is tested first, so nothing is written for a name that is not one plain
        // component; the joined path then serves only the message.
        if (!zr8::IsPlainName(name) || !WriteRouteFolder(route, folder)) {
            AddError(QStringLiteral("Error saving route %s into %s"), {name, folder});
            written = false;
            break;
        }
        QString error;
        if (!package.AddRouteProject(name, folder, progress, error, at, at + step)) {
            AddError(QStringLiteral("Error add route %s"), {name});
            AddError(QStringLiteral("%s"), {error});
            written = false;
            break;
        }
        at += step;
        std::this_thread::sleep_for(kProjectPause);
    }
    // The index comes last, once each route has been added, and is not attempted after a failure.
    if (written && !package.WriteIndex()) {
        AddError(QStringLiteral("Error saving route file"));
        written = false;
    }
    package.Close();
    // A package without its index is no package: nothing half-written stays.
    if (!written)
        RemovePartialPackage(path);
}
