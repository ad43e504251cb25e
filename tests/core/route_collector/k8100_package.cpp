/*
 * Tests package export and import of the route collector over real files in a temporary folder. A
 * scripted host stands in for the file picker and the message boxes: a test sets its package path,
 * calls ExportPackage or ImportPackage, and then looks at the texts the host or the collector has
 * gathered. MakePackage writes packages to import, broken ones included, so that refusals can be
 * tried one by one. The host is registered globally, so SetUp installs it before a test runs and
 * TearDown takes it away.
 */
#include "K8100SimSupport.h"

#include "analyser/package/Package.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Answers the dialogs without a user: the picker gives back the preset path, yes/no questions get
// a no, and texts are kept for the tests to count and search.
class PackageHost : public FastHost
{
public:
    bool PickPackageFile(bool, QString& path) override
    {
        // An empty package path acts as a cancelled picker: path is still overwritten, but the
        // result is false.
        path = package;
        return !package.isEmpty();
    }
    bool AskYesNo(const QString&, const QString&) override { return false; }
    void ShowInfo(const QString&, const QString& text) override { infos << text; }
    void ShowError(const QString&, const QString& text) override { errors << text; }
    QString package;
    QStringList infos, errors;
};

// ASSERT_TRUE needs a function that returns void. When it fails it leaves just this helper, and
// the calling test runs on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A route of one machine with one point whose velocity RMS is linked.
std::unique_ptr<CK8100Route> LinkedRoute(CK8100Instrument& collector)
{
    auto route = std::make_unique<CK8100Route>(&collector, QStringLiteral("Export me"));
    auto machine = std::make_unique<CK8100Machine>(&collector);
    machine->Name = QStringLiteral("Pump");
    machine->LinkedBranchId = 5;
    // The point is given the machine's plain address. Moving the unique_ptr into the route later
    // does not move the machine itself, so that address stays good.
    auto point = std::make_unique<CK8100MeasPoint>(QStringLiteral("DE"), machine.get());
    point->LinkedPointId = 6;
    CK8100Meas* meas = point->Spare[0].get();
    point->Assign(meas);
    meas->LinkedCellId = 7;
    machine->Points[6] = std::move(point);
    route->Machines.push_back(std::move(machine));
    return route;
}

class K8100Package : public testing::Test
{
protected:
    void SetUp() override { SetK8100Host(&host); }
    // host is a member of the fixture and dies with it, so the global pointer must be cleared
    // first.
    void TearDown() override { SetK8100Host(nullptr); }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // A package of the given projects: each a kind and files (name, bytes).
    void MakePackage(const QString& path, const std::vector<std::pair<int, std::vector<std::pair<QString, QByteArray>>>>& projects)
    {
        BDL::Package package;
        ASSERT_TRUE(package.Create(path));
        int n = 0;
        for (const auto& [kind, files] : projects) {
            // The source folder is deleted at the end of each round, before WriteIndex runs, so
            // the package must have taken the bytes in by then.
            QTemporaryDir src;
            QString error;
            BDL::Project* project =
                package.AddProject(QStringLiteral("P%1").arg(n++), kind, src.path(), nullptr, error, 0, 100);
            ASSERT_TRUE(project) << error.toStdString();
            for (const auto& [name, bytes] : files) {
                // The file on disk is called f0, f1 and so on, whatever name it gets in the
                // package. A package name that climbs out of its folder therefore never becomes a
                // path here.
                const QString file = src.filePath(QStringLiteral("f%1").arg(project->Items.GetCount()));
                WriteFile(file, bytes);
                ASSERT_TRUE(package.AddFile(project, file, name));
            }
        }
        ASSERT_TRUE(package.WriteIndex());
    }

    QTemporaryDir dir;
    PackageHost host;
    CK8100Instrument collector;
};

} // namespace

TEST_F(K8100Package, ExportThenImportGivesTheRouteBack)
{
    auto route = LinkedRoute(collector);
    host.package = Path("route.vqi");
    ASSERT_TRUE(collector.ExportPackage({route.get()}));
    ASSERT_EQ(host.infos.size(), 1);
    EXPECT_TRUE(host.infos[0].contains(host.package));

    // The container holds one route project with the image as "\route.bdl".
    BDL::Package package;
    ASSERT_TRUE(package.Open(host.package));
    ASSERT_EQ(package.Index().Projects.GetCount(), 1);
    const BDL::Project* project = package.Index().Projects.GetAt(0);
    EXPECT_EQ(project->Name, QStringLiteral("Export me"));
    EXPECT_EQ(project->Type, 1);
    ASSERT_EQ(project->Items.GetCount(), 1);
    EXPECT_EQ(project->Items.GetAt(0)->Name, QStringLiteral("\\route.bdl"));
    QByteArray image;
    int length = 0, estimate = 0;
    route->BuildImage(image, length, estimate);
    EXPECT_EQ(project->Items.GetAt(0)->Size, image.size());

    // The transfer tool adds "data.bdl"; the collector reads both back.
    const QString vqx = Path("back.vqx");
    // An empty "\data.bdl" is enough for the import to succeed, but the file has to be there, as
    // the "no data file" case of the refusal test shows.
    MakePackage(vqx, {{1, {{QStringLiteral("\\route.bdl"), image}, {QStringLiteral("\\data.bdl"), QByteArray()}}}});
    host.package = vqx;
    ASSERT_TRUE(collector.ImportPackage()) << collector.JoinMessages().toStdString();
    ASSERT_EQ(collector.GetProjects()->size(), 1u);
    auto* back = dynamic_cast<CK8100Route*>(collector.GetProjects()->at(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), QStringLiteral("Export me"));
    ASSERT_EQ(back->Machines.size(), 1u);
    EXPECT_EQ(back->Machines[0]->Name, QStringLiteral("Pump"));
    EXPECT_EQ(back->Machines[0]->LinkedBranchId, 5);
    EXPECT_EQ(back->Machines[0]->Points.count(6), 1u);
}

TEST_F(K8100Package, ExportOfAnEmptyRouteWritesNothing)
{
    CK8100Route route(&collector, QStringLiteral("Empty"));
    host.package = Path("empty.vqi");
    EXPECT_FALSE(collector.ExportPackage({&route}));
    EXPECT_FALSE(QFile::exists(host.package));
    EXPECT_EQ(host.errors.size(), 1);
}

TEST_F(K8100Package, BadPackagesAreRefusedWithTheirMessage)
{
    const QByteArray img(512, '\0');
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, std::vector<std::pair<QString, QByteArray>>>> projects;
        const char* message;
    };
    const Case cases[] = {
        {"two projects", {{1, {}}, {1, {}}}, "proj number 2 != 1"},
        {"an analyser project", {{2, {}}}, "not a route(2)?"},
        {"a name that climbs out", {{1, {{QStringLiteral("\\..\\route.bdl"), img}}}}, "Can't extract project 'P0' - \\..\\route.bdl"},
        {"a name with a folder", {{1, {{QStringLiteral("\\sub\\route.bdl"), img}}}}, "Can't extract project"},
        {"no data file", {{1, {{QStringLiteral("\\route.bdl"), img}}}}, "Can't read file"},
    };
    for (const Case& c : cases) {
        const QString path = Path("bad.vqx");
        QFile::remove(path);
        MakePackage(path, c.projects);
        host.package = path;
        // One collector serves all the cases, so an older message could satisfy the search below
        // if it were not cleared.
        collector.ClearMessages();
        EXPECT_FALSE(collector.ImportPackage()) << c.what;
        EXPECT_TRUE(collector.JoinMessages().contains(QLatin1String(c.message)))
            << c.what << ": " << collector.JoinMessages().toStdString();
    }
    // Nothing was written beside the package.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("route.bdl"))));
}

TEST_F(K8100Package, OversizedPackageIsRefusedUnread)
{
    const QString path = Path("big.vqx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize sets the length without writing content, and the one extra byte puts the file just
    // over the limit.
    ASSERT_TRUE(f.resize(CK8100Instrument::kMaxPackageSize + 1)); // sparse
    f.close();
    host.package = path;
    EXPECT_FALSE(collector.ImportPackage());
    EXPECT_TRUE(collector.JoinMessages().contains(QStringLiteral("Can't open file")));
}
