/*
 * Runs package import and export through the instrument, from the file dialog to the project list.
 * The prompts object supplies the dialog's answer and collects questions and error messages, so
 * each test sets prompts.file before a call and reads prompts.errors after it. Import is fed by
 * Pack() and checked in the unpacked folders and the list. Export takes routes filled from the
 * fake plant and is checked with Read() and by importing the result again. The two calls report in
 * opposite ways: ImportPackage returns true on success, ExportPackage returns true on failure.
 */
#include "analyser/ZR7Instrument.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/package/Package.h"
#include "support/FakeDb.h"

#include "PackageTool.h"
#include "RouteTestPlant.h"
#include "ZR8TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace packagetest;
using routetest::Plant;

namespace {

// The analyser's questions with a package file dialog that answers `file`
// (empty: cancelled) and remembers how it was asked.
class PackagePrompts : public zr8test::Prompts
{
public:
    bool PickPackageFile(bool save, const QString& filter, const QString& extension, QString& path) override
    {
        // Each question becomes one string, such as "open", the filter and "*.qsx" with spaces
        // between, so a test can compare mode, filter and extension at once.
        asked << QStringLiteral("%1 %2 %3").arg(save ? "save" : "open", filter, extension);
        path = file;
        return !file.isEmpty();
    }
    QString file;
    QStringList asked;
};

// Gives each project as "type:name". These types count from 0 while those in a package count from
// 1, so a route is 1 in the package and "0:Round" here.
QStringList Listed(CZR8ProInstrument& instrument)
{
    QStringList names;
    for (CInstrumentProject* project : *instrument.GetProjects())
        names << QStringLiteral("%1:%2").arg(project->GetType()).arg(project->GetName());
    return names;
}

// Gives an empty string as long as no import has got as far as making its folder.
QString Import(CZR8ProInstrument& instrument)
{
    QString folder;
    instrument.GetImportFolder(folder);
    return folder;
}

// A route of the fake plant with two measurements.
std::unique_ptr<CZR8InstrumentRoute> FilledRoute(CZR8ProInstrument& instrument, Plant<FakeDb>& plant,
                                                 const char* name, int firstId)
{
    // The caller owns this route, and it is never put into the instrument's project list. The cast
    // relies on NewRoute creating a CZR8InstrumentRoute.
    std::unique_ptr<CZR8InstrumentRoute> route(
        static_cast<CZR8InstrumentRoute*>(instrument.NewRoute(QString::fromLatin1(name))));
    // Both calls get the same node variable. The cells use firstId and firstId + 1, so routes
    // started at 20 and 30 share no id.
    CZR8RouteItem* node = nullptr;
    route->AddCellToRoute(plant.Cell(plant.p1, DCK_Wideband, "Velocity", firstId, 2), node);
    route->AddCellToRoute(plant.Cell(plant.p1, DCK_Wideband, "Acceleration", firstId + 1, 1), node);
    return route;
}

// Members are built in the order they are declared, so db has to stay above plant, which is
// constructed from it.
class PackageFlows : public testing::Test
{
protected:
    PackageFlows() : plant(db) { Plant<FakeDb>::Sensor(plant.p1, 1, 0, 100); }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    PackagePrompts prompts;
    FakeDb db;
    Plant<FakeDb> plant;
};

} // namespace

TEST_F(PackageFlows, ImportUnpacksEachKindIntoItsFolder)
{
    // "Round" occurs as type 1 and as type 3, so the two must land in different folders. B1 and B2
    // both hold "\Rotor", to show what happens when projects of type 4 meet in one folder.
    const QJsonObject layout{
        {"projects",
         QJsonArray{Project("Round", 1, QJsonArray{FileItem("\\script.zr8", "m"), DirItem("\\Data")}),
                    Project("Spot", 2, QJsonArray{FileItem("\\info", "i")}),
                    Project("Round", 3, QJsonArray{FileItem("\\info", "r")}),
                    Project("B1", 4, QJsonArray{FileItem("\\Rotor", "first")}),
                    Project("B2", 4, QJsonArray{FileItem("\\Rotor", "second"), FileItem("\\Fan", "f")})}}};
    const QString package = Path("in.qsx");
    ASSERT_EQ(Pack(package, layout), QString());
    prompts.file = package;

    // The two instrument classes differ here only in their folder names. A factory is stored
    // instead of an instrument, because the test destroys each one to see its folder go.
    struct Model
    {
        const char* what;
        std::function<std::unique_ptr<CZR8ProInstrument>()> make;
        // The order matters: the bytes helper below picks a folder by its index in this list.
        QStringList folders; // route, analyser, run-up, balancer
    };
    const Model models[] = {
        {"current", [] { return std::make_unique<CZR8ProInstrument>(); },
         {"ZR8route", "ZR8analyser", "ZR8runup", "ZR8balancer"}},
        {"older", [] { return std::make_unique<CZR7Instrument>(); }, {"route", "analyzer", "runup", "balancer"}},
    };
    for (const Model& m : models) {
        std::unique_ptr<CZR8ProInstrument> instrument = m.make();
        // A route made on the desktop and not yet sent stays through the import.
        instrument->GetProjects()->push_back(instrument->NewRoute(QStringLiteral("Planned")));
        ASSERT_TRUE(instrument->ImportPackage()) << m.what << ": " << prompts.errors.join('|').toStdString();
        EXPECT_EQ(prompts.asked.last(), QStringLiteral("open Pathferry Export (*.qsx) *.qsx"));
        EXPECT_TRUE(prompts.errors.isEmpty()) << m.what;

        // An import makes its folder the instrument's disc, so the instrument counts as connected
        // without ConnectToFolder being called.
        const QString root = Import(*instrument);
        EXPECT_TRUE(instrument->IsConnected()) << m.what;
        EXPECT_EQ(instrument->GetDiscRoot(), root) << m.what;
        // Private: only the owner reaches it.
        EXPECT_EQ(QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions()) << m.what;
        // A file that can't be opened reads as "<missing>", so the comparison fails with a clear
        // value instead of with an empty one.
        auto bytes = [&](int kind, const char* relative) {
            QFile f(root + QLatin1Char('/') + m.folders[kind] + QLatin1Char('/') + QLatin1String(relative));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        EXPECT_EQ(bytes(0, "Round/script.zr8"), "m") << m.what;
        EXPECT_TRUE(QFileInfo(root + QLatin1Char('/') + m.folders[0] + QStringLiteral("/Round/Data")).isDir());
        EXPECT_EQ(bytes(1, "Spot/info"), "i") << m.what;
        EXPECT_EQ(bytes(2, "Round/info"), "r") << m.what;
        // Balancer projects share their folder: a later file of the same name wins.
        EXPECT_EQ(bytes(3, "Rotor"), "second") << m.what;
        EXPECT_EQ(bytes(3, "Fan"), "f") << m.what;

        // The planned route was there before the import and must still come first. The rest is
        // sorted because the order in which folders are read isn't part of the test.
        QStringList listed = Listed(*instrument);
        EXPECT_EQ(listed.takeFirst(), QStringLiteral("0:Planned")) << m.what;
        listed.sort();
        // Balancer entries are named after the files in their folder, so Rotor and Fan appear and
        // the package's project names B1 and B2 don't.
        EXPECT_EQ(listed, (QStringList{"0:Round", "1:Spot", "2:Round", "3:Fan", "3:Rotor"})) << m.what;

        // The next import unpacks into a new folder and removes the old one.
        ASSERT_TRUE(instrument->ImportPackage()) << m.what;
        EXPECT_NE(Import(*instrument), root) << m.what;
        EXPECT_FALSE(QFileInfo::exists(root)) << m.what;
        // The path is saved first because the instrument is gone by the time it is checked.
        // Destroying the instrument must remove the last import folder.
        const QString last = Import(*instrument);
        instrument.reset();
        EXPECT_FALSE(QFileInfo::exists(last)) << m.what;
    }
}

TEST_F(PackageFlows, FailedImportsReportAndKeepTheConnection)
{
    // Connects to a real folder first, so that there is a connection a failed import could break.
    QTemporaryDir disc;
    prompts.pick = disc.path();
    CZR8ProInstrument instrument;
    ASSERT_TRUE(instrument.ConnectToFolder());

    // Cancelled: nothing asked further, nothing changed.
    prompts.file.clear();
    // False means cancelled as well as failed, and only the empty error list tells the two apart.
    EXPECT_FALSE(instrument.ImportPackage());
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_EQ(Import(instrument), QString());

    // A package that does not open leaves the instrument on its disc.
    const QString refused = Path("ver2.qsx");
    ASSERT_EQ(Pack(refused, QJsonObject{{"ver", 2}, {"projects", QJsonArray{Project("R", 1, {})}}}), QString());
    prompts.file = refused;
    // The package is opened before anything else changes, so a refused version makes no import
    // folder and leaves the disc root alone.
    EXPECT_FALSE(instrument.ImportPackage());
    EXPECT_EQ(prompts.errors, QStringList{QStringLiteral("Error: Can't open file '%1'").arg(refused)});
    EXPECT_EQ(instrument.GetDiscRoot(), disc.path());
    EXPECT_TRUE(instrument.IsConnected());
    EXPECT_EQ(Import(instrument), QString());

    // Failed projects are reported together; the good ones are unpacked.
    const QString mixed = Path("mixed.qsx");
    // Each of the first three projects fails at another step: a type without a folder, a project
    // name that isn't a plain folder name, and an item name that climbs out. The good one stands
    // last, so it is unpacked only if the loop goes on after failures.
    ASSERT_EQ(Pack(mixed, QJsonObject{{"projects", QJsonArray{Project("Odd", 9, {}),
                                                              Project("..", 1, QJsonArray{FileItem("\\x", "x")}),
                                                              Project("Bad", 2, QJsonArray{FileItem("\\..\\x", "x")}),
                                                              Project("Good", 1, QJsonArray{FileItem("\\s", "s")})}}}),
              QString());
    prompts.file = mixed;
    prompts.errors.clear();
    // One failed project is enough for false, although the folder exists and holds the good
    // project.
    EXPECT_FALSE(instrument.ImportPackage());
    const QString root = Import(instrument);
    ASSERT_EQ(prompts.errors.size(), 1);
    // The failures are joined with line breaks into a single message, in package order. One call
    // to arg() fills both places marked %1.
    EXPECT_EQ(prompts.errors[0].toStdString(),
              QStringLiteral("Error: Can't extract project type 'Odd' - 9\r\n"
                             "Can't create directory '%1/ZR8route/..'\r\n"
                             "Can't extract project 'Bad' - Err creating file %1/ZR8analyser/Bad/../x")
                  .arg(root)
                  .toStdString());
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/ZR8route/Good/s")));
    // "Bad/../x" would resolve to this path if the item name were followed.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/ZR8analyser/x")));
    EXPECT_EQ(zr8test::Entries(root + QStringLiteral("/ZR8route")), QStringList{"Good"});
}

TEST_F(PackageFlows, ExportPacksTheRoutesAsWrittenForTheDisc)
{
    CZR8ProInstrument instrument;
    auto morning = FilledRoute(instrument, plant, "Morning", 20);
    auto evening = FilledRoute(instrument, plant, "Evening", 30);
    const QString package = Path("out.qsi");
    prompts.file = package;
    // False means no failure here, but a cancelled dialog gives the same answer. The status, the
    // empty error list and the package itself prove that the export took place.
    EXPECT_FALSE(instrument.ExportPackage({morning.get(), evening.get()}));
    EXPECT_EQ(prompts.asked, QStringList{"save Pathferry Import (*.qsi) *.qsi"});
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('|').toStdString();
    // A successful export moves a route to status 4. A route whose export was refused is still at
    // 1, as the failure test below checks.
    EXPECT_EQ(morning->GetStatus(), 4);
    EXPECT_EQ(evening->GetStatus(), 4);

    // The routes are first written to this folder and packed from there, so the packed script must
    // match the one on disk byte for byte.
    QString folder;
    instrument.GetExportFolder(folder);
    const QJsonObject read = Read(package);
    ASSERT_FALSE(read.contains("error")) << read.value("error").toString().toStdString();
    const QJsonArray projects = read.value("projects").toArray();
    ASSERT_EQ(projects.size(), 2);
    const char* names[] = {"Morning", "Evening"};
    // The projects follow the order of the selection passed to ExportPackage, not that of their
    // names.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject project = projects[i].toObject();
        EXPECT_EQ(project.value("name").toString(), QLatin1String(names[i]));
        EXPECT_EQ(project.value("type").toInt(), 1);
        QStringList items;
        for (const QJsonValue& v : project.value("items").toArray()) {
            const QJsonObject item = v.toObject();
            items << item.value("name").toString();
            EXPECT_EQ(item.value("problems").toArray(), QJsonArray());
            if (item.value("name").toString() == QLatin1String("\\script")) {
                QFile script(folder + QLatin1Char('/') + QLatin1String(names[i]) + QStringLiteral("/script"));
                ASSERT_TRUE(script.open(QIODevice::ReadOnly));
                EXPECT_EQ(QByteArray::fromHex(item.value("hex").toString().toLatin1()), script.readAll());
            }
        }
        items.sort();
        EXPECT_EQ(items, (QStringList{"\\Ref", "\\script", "\\script.pvx"}));
    }

    // Imported by another instrument, the routes come back with their measurements.
    CZR8ProInstrument other;
    // The fake dialog returns its file whatever filter was asked for, so the import opens the
    // exported .qsi file directly.
    prompts.file = package;
    ASSERT_TRUE(other.ImportPackage()) << prompts.errors.join('|').toStdString();
    QStringList listed = Listed(other);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"0:Evening", "0:Morning"}));
    // Either route may come first, which doesn't matter, because both were filled with the same
    // number of measurements.
    auto* back = dynamic_cast<CZR8InstrumentRoute*>(other.GetProjects()->at(0));
    // The project list only names the route. Its tree is there to be collected once ReadScript has
    // run.
    ASSERT_TRUE(back && back->ReadScript());
    std::vector<k6200::MeasItem> items;
    CZR8ProInstrument::CollectMeasItems(back->GetRootItem(), items);
    EXPECT_EQ(items.size(), 5u); // root, machine, point and its two measurements
}

TEST_F(PackageFlows, ExportFailuresLeaveNoPackage)
{
    CZR8ProInstrument instrument;
    auto route = FilledRoute(instrument, plant, "Round", 20);

    // A selection with an analyser project is refused before any file is asked for.
    QTemporaryDir disc;
    // An empty folder below ZR8analyser is enough to be listed as an analyser project.
    ASSERT_TRUE(zr8test::MakeFolder(disc.path(), QStringLiteral("ZR8analyser/Spot")));
    prompts.pick = disc.path();
    ASSERT_TRUE(instrument.ConnectToFolder());
    ASSERT_TRUE(instrument.ReadProjects());
    ASSERT_EQ(Listed(instrument), QStringList{"1:Spot"});
    const QString package = Path("out.qsi");
    prompts.file = package;
    // The route comes first in the selection and is fine on its own, yet its status stays at 1.
    // The whole selection is checked before any part of it is exported.
    EXPECT_TRUE(instrument.ExportPackage({route.get(), instrument.GetProjects()->at(0)}));
    EXPECT_EQ(prompts.errors, QStringList{"Error: Error export Spot - not a route"});
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_EQ(route->GetStatus(), 1);

    // Cancelled: no folder, no file.
    prompts.file.clear();
    prompts.errors.clear();
    // Cancelling isn't a failure, so the result is false, and no export folder is made.
    EXPECT_FALSE(instrument.ExportPackage({route.get()}));
    QString folder;
    instrument.GetExportFolder(folder);
    EXPECT_EQ(folder, QString());

    // Each entry in errors is the expected start of one line of the message, with %1 standing for
    // the export folder.
    struct Case
    {
        const char* what;
        QString file;
        bool secondHasNoTree;
        QStringList errors;
    };
    // The three cases fail at different times: while a block is written, while the second route is
    // saved, and when the package is created. In the second case the first route is good, so a
    // package with only that route must not be left behind.
    const Case cases[] = {
        // The device takes no byte: the block write fails.
        {"write failure", QStringLiteral("/dev/full"), false,
         {QStringLiteral("Error add route Round"), QStringLiteral("Can't add file %1/Round/")}},
        {"second route unwritable", package, true,
         {QStringLiteral("route ! root"), QStringLiteral("Error saving route Empty into %1/Empty")}},
        {"no file", dir.filePath("none/out.qsi"), false, {QStringLiteral("Can't create file %1").arg(dir.filePath("none/out.qsi"))}},
    };
    for (const Case& c : cases) {
        // Nothing is added to this route, so it has no root item and can't be saved. The selection
        // holds plain pointers, so the route has to live until the export returns.
        std::unique_ptr<CZR8InstrumentRoute> empty(
            static_cast<CZR8InstrumentRoute*>(instrument.NewRoute(QStringLiteral("Empty"))));
        std::vector<CInstrumentProject*> selection{route.get()};
        if (c.secondHasNoTree)
            selection.push_back(empty.get());
        prompts.file = c.file;
        prompts.errors.clear();
        EXPECT_TRUE(instrument.ExportPackage(selection)) << c.what;
        // Asked for again after each export, since the expected lines must name the folder that
        // this export used.
        instrument.GetExportFolder(folder);
        ASSERT_EQ(prompts.errors.size(), 1) << c.what;
        // Cuts off the leading "Error: " and splits the rest at the line breaks. The size is
        // asserted next because the loop uses the same index for both lists.
        const QStringList shown = prompts.errors[0].mid(QStringLiteral("Error: ").size()).split(QStringLiteral("\r\n"));
        ASSERT_EQ(shown.size(), c.errors.size()) << c.what << ": " << prompts.errors[0].toStdString();
        // Only the start of a line is compared, since some go on with text the table doesn't give.
        // The folder is filled in only where %1 occurs, because arg() warns when there is no place
        // marker.
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(c.errors[i].contains("%1") ? c.errors[i].arg(folder) : c.errors[i])) << c.what << ": " << shown[i].toStdString();
        EXPECT_FALSE(QFileInfo::exists(package)) << c.what;
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
}
