// Route packages of the route-transfer tool: ".vqx" in, ".vqi" out.

#include "analyser/package/Package.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Route.h"
#include "route_collector/StrK8100Text.h"
#include "settings/StrCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Each image file of a package holds at most this many bytes.
constexpr qint64 kMaxImageFile = 100000000;

// A package item the collector takes: "\" and one plain name.
bool IsPlainItemName(const QString& name)
{
    // The name becomes a file name inside the extraction folder, so it may not lead elsewhere:
    // "\route.bdl" passes, while "route.bdl", "\..", "\a\b" and "\a/b" are refused.
    if (!name.startsWith(QLatin1Char('\\')))
        return false;
    const QString rest = name.mid(1);
    return !rest.isEmpty() && rest != QLatin1String(".") && rest != QLatin1String("..") &&
           !rest.contains(QLatin1Char('\\')) && !rest.contains(QLatin1Char('/')) && !rest.contains(QChar(0));
}

bool ReadImage(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Checked before reading, so an oversized file never reaches memory. The limit also keeps the
    // sizes well inside the int that ParseImages receives.
    if (file.size() > kMaxImageFile) {
        error = QStringLiteral("too large");
        return false;
    }
    bytes = file.readAll();
    // readAll reports no failure of its own; a short result is the only sign of one.
    if (bytes.size() != file.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Goes from the chosen file to the parsed route in stages: open the package, check its contents,
// extract into a temporary folder, read both images, parse them. Each failed stage leaves a
// message, except a cancelled file choice, which ends quietly.
bool CK8100Instrument::ImportPackage()
{
    QString path;
    if (!Host().PickPackageFile(false, path) || path.isEmpty())
        return false;
    // A private folder of our own in place of a fixed, shared name.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        AddMessage(QStringLiteral("Can't create directory '%s'"), {folder.path()});
        return false;
    }
    BDL::Package package;
    // The size is tested first, so Open is not even tried on a file above the limit.
    if (QFileInfo(path).size() > kMaxPackageSize || !package.Open(path)) {
        AddMessage(QStringLiteral("Can't open file '%s'"), {path});
        return false;
    }
    const int count = package.Index().Projects.GetCount();
    if (count != 1) {
        AddMessage(QStringLiteral("'%s' - proj number %d != 1"), {path, count});
        return false;
    }
    const BDL::Project* project = package.Index().Projects.GetAt(0);
    if (project->Type != 1) {
        AddMessage(QStringLiteral("'%s' - not a route(%d)?"), {path, project->Type});
        return false;
    }
    // All names are checked before anything is extracted, so one bad name leaves the folder empty.
    for (const BDL::ProjectItem* item : project->Items) {
        if (!IsPlainItemName(item->Name)) {
            AddMessage(QStringLiteral("Can't extract project '%s' - %s"), {project->Name, item->Name});
            return false;
        }
    }
    QString error;
    if (!package.ExtractProject(project, folder.path(), nullptr, error, 0.0, 100.0)) {
        AddMessage(QStringLiteral("Can't extract project '%s' - %s"), {project->Name, error});
        return false;
    }
    QByteArray route, data;
    // Both images are required; the first that cannot be read ends the import.
    for (auto [name, bytes] : {std::pair{"route.bdl", &route}, std::pair{"data.bdl", &data}}) {
        const QString file = folder.filePath(QLatin1String(name));
        if (!ReadImage(file, *bytes, error)) {
            AddMessage(QStringLiteral("Can't read file %s(%s)"), {file, error});
            return false;
        }
    }
    // Dropped only now that both images are in memory, so an import that fails earlier leaves the
    // previous project in place.
    if (m_analyser)
        RemoveProject(m_analyser);
    return ParseImages(reinterpret_cast<const unsigned char*>(route.constData()), int(route.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
}

// Takes exactly one project, which must be a CK8100Route of type 0 and pass its own check. That
// check may ask the user or show an error, so it comes before the file choice.
bool CK8100Instrument::ExportPackage(const std::vector<CInstrumentProject*>& projects)
{
    if (projects.size() != 1 || !projects[0] || projects[0]->GetType() != 0)
        return false;
    auto* route = dynamic_cast<CK8100Route*>(projects[0]);
    if (!route || !route->CheckBeforeSend())
        return false;
    QByteArray image;
    int length = 0, estimate = 0;
    // CheckBeforeSend builds an image too but keeps it to itself, so it is built again here.
    route->BuildImage(image, length, estimate);
    QString path;
    if (!Host().PickPackageFile(true, path) || path.isEmpty())
        return false;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        AddMessage(QStringLiteral("Err creating directory %s"), {folder.path()});
        return false;
    }
    // The inner block closes the file before the folder is packed; the name is the one that
    // ImportPackage looks for.
    const QString file = folder.filePath(QStringLiteral("route.bdl"));
    {
        // A new file of our own: the default permissions, never through a link.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            AddMessage(QStringLiteral("Err creating file %s"), {file});
            return false;
        }
        // QFile buffers its writes, so a full disk may show only at the flush; both results count.
        if (out.write(image) != image.size() || !out.flush()) {
            AddMessage(QStringLiteral("Can't write into file %s"), {file});
            return false;
        }
    }
    BDL::Package package;
    if (!package.Create(path)) {
        AddMessage(QStringLiteral("Can't create file %s"), {path});
        return false;
    }
    QString error;
    if (!package.AddRouteProject(route->GetName(), folder.path(), nullptr, error, 0.0, 100.0)) {
        AddMessage(QStringLiteral("Error add route %s"), {route->GetName()});
        return false;
    }
    // The index comes last, once the project it has to list has been added.
    if (!package.WriteIndex()) {
        AddMessage(QStringLiteral("Error saving route file"));
        return false;
    }
    Host().ShowInfo(g_strCommon.Title, FormatPrintf(g_strK8100Text.RouteFileCreatedFmt, {path}));
    return true;
}
