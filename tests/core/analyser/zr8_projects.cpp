/*
 * Checks the projects an instrument holds: how they are read from the disc's folders, what status
 * they get, and how a run-up's scripts become one tree. The Disc fixture connects an instrument to
 * a temporary folder, and the tests write folders and scripts there before asking the instrument
 * or a project to read them. Error and build messages, and the order in which a route's
 * definitions are collected, are tested without a disc. The small text helpers turn lists and
 * trees into strings, so that a single comparison covers a whole result.
 */
#include "analyser/ZR8InstrumentProjects.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"

#include "ZR8TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using zr8test::Definition;
using zr8test::Prompts;

namespace {

// An instrument connected to a temporary folder standing for the disc.
struct Disc
{
    Disc()
    {
        // The pick has to be set first, because ConnectToFolder asks for it at once and an empty
        // pick counts as cancelled.
        prompts.pick = dir.path();
        instrument.ConnectToFolder();
    }
    QString Path(const char* relative) const { return dir.filePath(QString::fromLatin1(relative)); }

    // The order of these members matters. They are destroyed in reverse, so the instrument goes
    // first, then the prompts, and the folder is deleted last.
    QTemporaryDir dir;
    Prompts prompts;
    CZR8ProInstrument instrument;
};

// Gives each project as type:name:status, such as "0:Morning:3".
QStringList Listed(CZR8ProInstrument& instrument)
{
    QStringList names;
    for (CInstrumentProject* project : *instrument.GetProjects())
        names << QStringLiteral("%1:%2:%3").arg(project->GetType()).arg(project->GetName()).arg(project->GetStatus());
    return names;
}

// Names of the subtree in pre-order with their item numbers.
void Describe(const CZR8RouteItem* node, QStringList& out)
{
    out << QStringLiteral("%1=%2").arg(node->GetName()).arg(node->GetItemNumber());
    for (const CZR8RouteItem* child : node->Children())
        Describe(child, out);
}

} // namespace

TEST(AnalyserProjects, DiscReadIntoTheListKeepsDesktopRoutes)
{
    Disc t;
    ASSERT_TRUE(zr8test::MakeFolder(t.dir.path(), QStringLiteral("ZR8route/Morning")));
    ASSERT_TRUE(zr8test::MakeFolder(t.dir.path(), QStringLiteral("ZR8analyser/Spot")));
    ASSERT_TRUE(zr8test::MakeFolder(t.dir.path(), QStringLiteral("ZR8runup/Start")));
    ASSERT_TRUE(zr8test::WriteFile(t.dir.path(), QStringLiteral("ZR8balancer/Rotor")));
    // A balancing result is a plain file, so this folder must not show up in the list.
    ASSERT_TRUE(zr8test::MakeFolder(t.dir.path(), QStringLiteral("ZR8balancer/NotAResult")));
    // A route made on the desktop (status 1) stays; one of the disc is replaced.
    t.instrument.GetProjects()->push_back(t.instrument.NewRoute(QStringLiteral("Planned")));
    ASSERT_TRUE(t.instrument.ReadProjects());
    const QStringList first = Listed(t.instrument);
    // The desktop route keeps its place at the front. The disc's projects follow by kind: routes
    // 0, analyser 1, run-ups 2 and balancing 3.
    EXPECT_EQ(first, (QStringList{"0:Planned:1", "0:Morning:3", "1:Spot:3", "2:Start:3", "3:Rotor:0"}));
    // A second read replaces the projects of the disc instead of adding them again, so the list
    // comes out the same.
    ASSERT_TRUE(t.instrument.ReadProjects());
    EXPECT_EQ(Listed(t.instrument), first);

    // Only routes count, and letter case matters: "Spot" and "Rotor" are in the list but are of
    // other kinds.
    const struct {
        const char* name;
        bool named;
    } rows[] = {{"Planned", true}, {"Morning", true}, {"morning", false}, {"Spot", false}, {"Rotor", false}};
    for (const auto& row : rows)
        EXPECT_EQ(t.instrument.HasRouteNamed(QString::fromLatin1(row.name)), row.named) << row.name;
    std::vector<CInstrumentProject*>& projects = *t.instrument.GetProjects();
    // "Planned" is in the list but has no folder on the disc yet, while "Morning" was read from
    // one.
    EXPECT_FALSE(t.instrument.RouteExists(projects[0]));
    EXPECT_TRUE(t.instrument.RouteExists(projects[1]));

    // With true the desktop routes survive and the disc's projects go; with false the list is
    // emptied.
    t.instrument.RemoveProjects(true);
    EXPECT_EQ(Listed(t.instrument), QStringList{"0:Planned:1"});
    t.instrument.RemoveProjects(false);
    EXPECT_TRUE(t.instrument.GetProjects()->empty());
}

TEST(AnalyserProjects, ProjectFoldersFollowTheKindFolders)
{
    Disc t;
    CZR8InstrumentRoute route(&t.instrument, QStringLiteral("Morning"), false);
    CZR8InstrumentOffRoute spot(&t.instrument, QStringLiteral("Spot"), false);
    CZR8InstrumentRunup runup(&t.instrument, QStringLiteral("Start"), false);
    CZR8InstrumentBalancing balancing(&t.instrument, QStringLiteral("Rotor"));
    CZR8InstrumentRoute escaping(&t.instrument, QStringLiteral("../Morning"), false);
    // Both pointers of a row lead to the same object, one for its path and one for its name in
    // messages. Balancing has no folder because its result is a file. The name "../Morning" is
    // refused because it would lead out of the route folder.
    const struct {
        IZR8ProjectPath* project;
        CInstrumentProject* base;
        bool found;
        QString path;
    } rows[] = {
        {&route, &route, true, t.dir.path() + QStringLiteral("/ZR8route/Morning")},
        {&spot, &spot, true, t.dir.path() + QStringLiteral("/ZR8analyser/Spot")},
        {&runup, &runup, true, t.dir.path() + QStringLiteral("/ZR8runup/Start")},
        {&balancing, &balancing, false, {}},
        {&escaping, &escaping, false, {}},
    };
    for (const auto& row : rows) {
        QString path;
        EXPECT_EQ(row.project->GetProjectFolder(path), row.found) << row.base->GetName().toStdString();
        if (row.found) {
            EXPECT_EQ(path, row.path);
        }
    }
    // Status 3 alone does not mean failure: projects freshly listed from a disc carry it too.
    EXPECT_EQ(escaping.GetStatus(), 3);
    EXPECT_EQ(balancing.HasData(), true);
    EXPECT_FALSE(balancing.CreateContentWindow(nullptr));

    // Without a connection every folder fails and the project shows it.
    Prompts cancelled;
    // This instrument is never connected, so there is no disc root to build a path from.
    CZR8ProInstrument offline;
    CZR8InstrumentRoute lost(&offline, QStringLiteral("Morning"), false);
    QString path;
    EXPECT_FALSE(lost.GetProjectFolder(path));
    EXPECT_EQ(lost.GetStatus(), 3);
}

TEST(AnalyserProjects, RunupInfoGivesItsStatus)
{
    // The return value and the status answer different questions. ReadInfo fails only when neither
    // file is there or the info is damaged. The status is 5 with both files, 4 with a script alone
    // and 3 otherwise, so an info without a script returns true and still gives 3.
    const struct {
        const char* what;
        bool script;
        int info; // 0 none, 1 valid, 2 wrong magic
        bool result;
        int status;
    } rows[] = {
        {"an empty folder", false, 0, false, 3},
        {"info without script", false, 1, true, 3},
        {"a script without info", true, 0, true, 4},
        {"a damaged info", true, 2, false, 3},
        {"script and info", true, 1, true, 5},
    };
    for (const auto& row : rows) {
        // A new disc for each row, so that no file is left over from the row before.
        Disc t;
        const QString folder = t.Path("ZR8runup/Start");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (row.script) {
            ASSERT_TRUE(zr8test::WriteScript(folder + QStringLiteral("/script"), {Definition(0, -1, 0, "R")}));
        }
        if (row.info == 1) {
            ASSERT_TRUE(zr8test::WriteInfo(folder + QStringLiteral("/info"), 131000000000000000ull));
        }
        if (row.info == 2) {
            ASSERT_TRUE(zr8test::WriteFile(folder, QStringLiteral("info"), QByteArray("OFNI\1\0\0\0", 8)));
        }
        CZR8InstrumentRunup runup(&t.instrument, QStringLiteral("Start"), false);
        EXPECT_EQ(runup.ReadInfo(), row.result) << row.what;
        EXPECT_EQ(runup.GetStatus(), row.status) << row.what;
        // The time has to come back exactly as WriteInfo stored it, to the last tick.
        if (row.status == 5) {
            EXPECT_EQ(FileTimeToTicks(runup.RunupTime), 131000000000000000ull);
        }
    }
}

TEST(AnalyserProjects, RunupRunsBecomeOneRenumberedTree)
{
    Disc t;
    const QString folder = t.Path("ZR8runup/Start");
    // Run "A": a machine (0) with a measurement (1); run "B": an unnamed first
    // definition and a measurement whose parent is unknown.
    ASSERT_TRUE(zr8test::WriteScript(folder + QStringLiteral("/A/script"),
                                     {Definition(0, -1, 1, "Pump"), Definition(1, 0, 3, "Speed")}));
    ASSERT_TRUE(zr8test::WriteScript(folder + QStringLiteral("/B/script"),
                                     {Definition(0, -1, 1, ""), Definition(1, 7, 3, "Level")}));
    // A run folder without a script adds no item to the tree.
    ASSERT_TRUE(zr8test::MakeFolder(folder, QStringLiteral("Empty")));
    // The measured data of run A, looked up by GetDataFolder at the end of the test.
    ASSERT_TRUE(zr8test::MakeFolder(folder, QStringLiteral("A/Data")));
    CZR8InstrumentRunup runup(&t.instrument, QStringLiteral("Start"), false);
    // The root takes number 0 and the definitions are numbered on across the runs. With A first,
    // Pump is 1 and Speed 2. The unnamed definition of B then takes its run folder's name and
    // number 3, and Level is kept as 4 although its parent 7 does not exist.
    ASSERT_TRUE(runup.BuildContent());
    ASSERT_NE(runup.GetRootItem(), nullptr);
    QStringList tree;
    Describe(runup.GetRootItem(), tree);
    // Run order is the listing's: find which came first.
    const bool aFirst = tree.indexOf(QStringLiteral("Pump=1")) >= 0;
    const QStringList expected = aFirst ? QStringList{"Start=0", "Pump=1", "Speed=2", "B=3", "Level=4"}
                                        : QStringList{"Start=0", "B=1", "Pump=3", "Speed=4", "Level=2"};
    // Sorting leaves names and numbers to compare but hides the nesting. That Speed sits under
    // Pump is checked separately below.
    QStringList sorted = tree;
    QStringList want = expected;
    sorted.sort();
    want.sort();
    EXPECT_EQ(sorted, want) << tree.join(",").toStdString();

    // Each item keeps its stored definition and finds its data in its run.
    const CZR8RouteItem* pump = nullptr;
    for (const CZR8RouteItem* child : runup.GetRootItem()->Children())
        if (child->GetName() == QStringLiteral("Pump"))
            pump = child;
    ASSERT_NE(pump, nullptr);
    const auto* speed = dynamic_cast<const CZR8RunupItem*>(pump->GetChild(0));
    ASSERT_NE(speed, nullptr);
    // The stored definition keeps number 1 from run A's own script, although the tree shows the
    // item as 2 or 4.
    EXPECT_EQ(speed->StoredDefinition().GetItemNumber(), 1u);
    EXPECT_EQ(speed->GetSubfolder(), QStringLiteral("A"));
    QString data;
    EXPECT_TRUE(speed->GetDataFolder(data));
    EXPECT_EQ(data, folder + QStringLiteral("/A/Data"));
}

TEST(AnalyserProjects, ErrorsAreFormattedCutAndShownOnce)
{
    Prompts prompts;
    CZR8ProInstrument instrument;
    // Without errors nothing is shown, and the return value says so.
    EXPECT_FALSE(instrument.ShowErrors());
    EXPECT_TRUE(prompts.errors.isEmpty());
    // Covers text without placeholders, matching values, too few and too many values, "%%" for a
    // percent sign, and a text of 2000 characters that is cut to 1024.
    const struct {
        QString format;
        QList<PrintfArg> args;
        QString text;
    } rows[] = {
        {QStringLiteral("route ! root"), {}, QStringLiteral("route ! root")},
        {QStringLiteral("%s: %d"), {QStringLiteral("cells"), 3}, QStringLiteral("cells: 3")},
        // A format that does not fit its values shows itself and takes none.
        {QStringLiteral("%s %s %d"), {QStringLiteral("one")}, QStringLiteral("%s %s %d")},
        {QStringLiteral("%s"), {QStringLiteral("one"), 2}, QStringLiteral("%s")},
        {QStringLiteral("100%% of %s"), {QStringLiteral("cells")}, QStringLiteral("100% of cells")},
        {QString(2000, QLatin1Char('x')), {}, QString(1024, QLatin1Char('x'))},
    };
    for (const auto& row : rows)
        instrument.AddError(row.format, row.args);
    ASSERT_EQ(instrument.GetErrors().size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(instrument.GetErrors()[qsizetype(i)], rows[i].text) << i;
    // All errors go into one message, joined by line breaks, with "Error: " in front of the first
    // only. Showing them uses them up, so the second call returns false and the prompt count stays
    // at one.
    EXPECT_TRUE(instrument.ShowErrors());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QStringLiteral("Error: route ! root\r\ncells: 3\r\n%s %s %d\r\n%s\r\n100% of cells\r\nxxx")));
    EXPECT_FALSE(instrument.ShowErrors());
    EXPECT_EQ(prompts.errors.size(), 1);

    CZR8InstrumentRoute route(&instrument, QStringLiteral("R"), false);
    // Build messages have a shorter limit than errors: 700 characters are cut to 512.
    route.AddBuildMessage(QString(700, QLatin1Char('y')));
    QStringList messages;
    ASSERT_TRUE(route.GetBuildMessages(messages));
    EXPECT_EQ(messages, QStringList{QString(512, QLatin1Char('y'))});
    route.ClearBuildMessages();
    EXPECT_TRUE(route.BuildMessages().isEmpty());
}

TEST(AnalyserProjects, DefinitionsAreCollectedInPreOrder)
{
    CZR8ProInstrument instrument;
    CZR8InstrumentRoute route(&instrument, QStringLiteral("R"), false);
    auto* root = new CZR8RouteItem(Definition(0, -1, 0, "R"), nullptr, &route, kZR8RoleRoot);
    route.SetRootItem(root);
    // Each node is tied to its parent twice: by pointer for the tree and by item number in its
    // definition. The code argument is the position among its siblings.
    auto add = [&](CZR8RouteItem* parent, uint32_t number, int level, int32_t code) {
        k6200::MeasItem def = Definition(number, int32_t(parent->GetItemNumber()), level, "n");
        def.SetPositionCode(code);
        auto* node = new CZR8RouteItem(def, parent, &route, kZR8RoleNone);
        parent->AddChild(node);
        return node;
    };
    CZR8RouteItem* m1 = add(root, 1, 1, 2);
    CZR8RouteItem* m2 = add(root, 2, 1, 1);
    add(m1, 3, 2, 5);
    add(m2, 4, 2, 1);
    add(m1, 5, 2, 5); // equal code: after the first
    add(m1, 6, 2, 4);
    std::vector<k6200::MeasItem> items;
    CZR8ProInstrument::CollectMeasItems(root, items);
    std::vector<uint32_t> numbers;
    for (const k6200::MeasItem& item : items)
        numbers.push_back(item.GetItemNumber());
    // Siblings follow their position codes and each parent comes before its children. Below the
    // root, item 2 with code 1 precedes item 1 with code 2, so 2 and its child 4 come first. Under
    // item 1 the codes 4, 5, 5 give 6, 3, 5, with the equal ones in the order they were added.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 2, 4, 1, 6, 3, 5}));
    items.clear();
    // A null root adds nothing. The list is cleared beforehand so that leftovers cannot hide that.
    CZR8ProInstrument::CollectMeasItems(nullptr, items);
    EXPECT_TRUE(items.empty());
}
