/*
 * Sends routes into a temporary disc folder and checks what SendRoute leaves there, after success
 * and after several kinds of failure. A send replaces the old route folder, asking first if that
 * holds measured data, and writes the script, the Ref folder and the empty marker script.pvx.
 * Success sets the status to 4; a failure while writing is expected to remove the folder again and
 * leave the status at 1. Such failures are brought about by an instrument with a short memory
 * block or by one that lets the test put an obstacle in the folder.
 */
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/Stream.h"
#include "support/FakeDb.h"

#include "RouteTestPlant.h"
#include "ZR8TestSupport.h"
#include "core/analyser/k6200/PythonReader.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using routetest::Plant;
using zr8test::Prompts;

namespace {

// Scripts go into a memory block of the given size: writes past it fail.
class ShortDiscInstrument : public CZR8ProInstrument
{
public:
    // The block has at least one byte even for the capacities 0 and -1, while m_capacity keeps the
    // value asked for; a negative one makes OpenScriptStream fail.
    explicit ShortDiscInstrument(int capacity) : m_block(size_t(std::max(capacity, 1))), m_capacity(capacity) {}

protected:
    std::unique_ptr<k6200::Stream> OpenScriptStream(const QString&) override
    {
        if (m_capacity < 0)
            return nullptr;
        // The stream writes into m_block without owning it, so it must not outlive the instrument.
        return std::make_unique<k6200::StreamMem>(m_block.data(), uint32_t(m_capacity));
    }

private:
    std::vector<uint8_t> m_block;
    int m_capacity;
};

// A disc folder, an instrument connected to it and a route over the plant.
struct Send
{
    // An instrument passed in stays with the caller and must outlive this object; without one the
    // member standard serves. The prompt's answer is set before ConnectToFolder asks for the
    // folder.
    explicit Send(CZR8ProInstrument* own = nullptr) : plant(db), instrument(own ? own : &standard)
    {
        Plant<FakeDb>::Sensor(plant.p1, 1, 0, 100);
        prompts.pick = disc.path();
        instrument->ConnectToFolder();
        route.reset(static_cast<CZR8InstrumentRoute*>(instrument->NewRoute(QStringLiteral("Round"))));
    }
    // Root, Pump and P1 take the numbers 0 to 2, Velocity 3 and Acceleration 4, then PROC 5 and
    // Temperature 6. The sort ids run differently, so number order and tree order can be told
    // apart.
    void Fill()
    {
        CZR8RouteItem* node = nullptr;
        route->AddCellToRoute(plant.Cell(plant.p1, DCK_Wideband, "Velocity", 20, 2), node);
        route->AddCellToRoute(plant.Cell(plant.p1, DCK_Wideband, "Acceleration", 21, 1), node);
        route->AddCellToRoute(plant.Cell(plant.pump, DCK_Wideband, "Temperature", 22, 9), node);
    }
    QString Folder() const { return disc.filePath(QStringLiteral("ZR8route/Round")); }

    QTemporaryDir disc;
    Prompts prompts;
    FakeDb db;
    Plant<FakeDb> plant;
    CZR8ProInstrument standard;
    CZR8ProInstrument* instrument;
    std::unique_ptr<CZR8InstrumentRoute> route;
};

// Decodes the script with RunReader and not with ReadScript, so a mistake shared by the writer and
// ReadScript would still show.
QJsonArray ScriptItems(const QString& folder, int* version = nullptr)
{
    const QJsonObject decoded =
        RunReader({QStringLiteral("decode"), QStringLiteral("script"), folder + QStringLiteral("/script")});
    EXPECT_FALSE(decoded.contains(QStringLiteral("error"))) << decoded.value("error").toString().toStdString();
    if (version)
        *version = decoded.value(QStringLiteral("version")).toInt();
    return decoded.value(QStringLiteral("items")).toArray();
}

} // namespace

TEST(SendRoute, WritesScriptReferenceFolderAndMarker)
{
    Send t;
    t.Fill();
    // A measured state in the route's own tree is not what goes out.
    CZR8RouteItem* velocity = t.route->CellNodes.at(20);
    // Byte 5 is set to 9 and the state to 3. The script must hold 0 and 1 instead, while the
    // route's own node must still hold 9 and 3 after the send, so the reset has to apply to what
    // is written and not to the tree.
    k6200::MeasSetup setup = velocity->Definition().GetSetup();
    setup.SetU8(5, 9);
    setup.SetU8(k6200::MeasSetup::kState + 4, 3);
    velocity->Definition().SetSetup(setup);

    ASSERT_TRUE(t.instrument->SendRoute(t.route.get())) << t.instrument->GetErrors().join("|").toStdString();
    EXPECT_TRUE(t.instrument->GetErrors().isEmpty());
    EXPECT_EQ(t.route->GetStatus(), 4);
    EXPECT_EQ(zr8test::Entries(t.Folder()), (QStringList{"Ref", "script", "script.pvx"}));
    EXPECT_TRUE(zr8test::Entries(t.Folder() + QStringLiteral("/Ref")).isEmpty()); // no cell holds data
    EXPECT_EQ(QFileInfo(t.Folder() + QStringLiteral("/script.pvx")).size(), 0);

    int version = 0;
    const QJsonArray items = ScriptItems(t.Folder(), &version);
    EXPECT_EQ(version, 5);
    // Pre-order: root, machine, "PROC" (-1) with its cell, P1 with its cells by sort id.
    const struct {
        // Numbers follow the order of adding, while the script follows the tree: PROC has 5 yet
        // comes before P1 with 2. A reader cannot count on rising numbers.
        int number;
        int parent;
        int level;
        int tree;
    } rows[] = {{0, 0, 0, 0}, {1, 0, 1, 2}, {5, 1, 2, 0}, {6, 5, 3, 22}, {2, 1, 2, 3}, {4, 2, 3, 21}, {3, 2, 3, 20}};
    ASSERT_EQ(items.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QJsonObject item = items[qsizetype(i)].toObject();
        EXPECT_EQ(item.value("number").toInt(), rows[i].number) << i;
        EXPECT_EQ(item.value("parent").toInt(), rows[i].parent) << i;
        EXPECT_EQ(item.value("level").toInt(), rows[i].level) << i;
        EXPECT_EQ(item.value("tree").toInt(), rows[i].tree) << i;
        if (rows[i].level == 3) {
            const QJsonObject written = item.value("setup").toObject();
            EXPECT_EQ(written.value("flag").toInt(), 1) << i;
            EXPECT_EQ(written.value("byte").toInt(), 0) << i;
            EXPECT_EQ(written.value("state").toInt(), 1) << i;
        }
    }
    EXPECT_EQ(velocity->Definition().GetSetup().U8(5), 9);
    EXPECT_EQ(velocity->Definition().GetSetup().U8(k6200::MeasSetup::kState + 4), 3);
}

// The root is already there when the search for a machine fails, so a refusal on an empty route
// leaves a tree of one node. That is still sent, as a script of one definition.
TEST(SendRoute, RouteOfOnlyItsRoot)
{
    Send t;
    CZR8RouteItem* node = nullptr;
    // A refused cell leaves the root behind.
    EXPECT_FALSE(t.route->AddCellToRoute(t.plant.Cell(t.plant.loose, DCK_Wideband, "Spare", 30), node));
    ASSERT_NE(t.route->GetRootItem(), nullptr);
    ASSERT_TRUE(t.instrument->SendRoute(t.route.get()));
    const QJsonArray items = ScriptItems(t.Folder());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value("level").toInt(), 0);
    EXPECT_TRUE(QFileInfo(t.Folder() + QStringLiteral("/Ref")).isDir());
    EXPECT_TRUE(zr8test::Entries(t.Folder() + QStringLiteral("/Ref")).isEmpty());
}

TEST(SendRoute, RefusedSendsAndTheirErrors)
{
    // Sending replaces the folder named after the route, so the name must denote a folder directly
    // below ZR8route. An empty name or a single dot would mean ZR8route itself, two dots the disc
    // folder, and east/west a folder one level further down.
    const struct {
        const char* what;
        const char* name;
        bool fill;
        bool connected;
        bool route;
        QStringList errors;
    } rows[] = {
        {"no route", "Round", true, true, false, {"route == null"}},
        {"no item tree and none on the disc", "Round", false, true, true, {"route ! root", "route ! readfrom instr"}},
        {"not connected", "Round", true, false, true, {"route ! check connection"}},
        {"a name with a separator", "east/west", true, true, true, {"route ! open for writing"}},
        {"a name that climbs", "..", true, true, true, {"route ! open for writing"}},
        {"the current folder", ".", true, true, true, {"route ! open for writing"}},
        {"an empty name", "", true, true, true, {"route ! open for writing"}},
    };
    for (const auto& row : rows) {
        Send t;
        std::unique_ptr<CZR8InstrumentRoute> route(
            static_cast<CZR8InstrumentRoute*>(t.instrument->NewRoute(QString::fromLatin1(row.name))));
        // Swapped in before Fill, so the cells go on the route that has the row's name.
        t.route.swap(route);
        if (row.fill)
            t.Fill();
        if (!row.connected) {
            // The folder is deleted at the end of this block, so the instrument is connected to a
            // folder that no longer exists when the send checks it.
            QTemporaryDir gone;
            t.prompts.pick = gone.path();
            ASSERT_TRUE(t.instrument->ConnectToFolder());
        }
        EXPECT_FALSE(t.instrument->SendRoute(row.route ? t.route.get() : nullptr)) << row.what;
        EXPECT_EQ(t.instrument->GetErrors(), row.errors) << row.what;
        // A route that had to be read from the disc shows that the reading failed.
        EXPECT_EQ(t.route->GetStatus(), row.fill ? 1 : 3) << row.what;
        // Nothing was written but the (empty) route folder.
        const QStringList top = zr8test::Entries(t.disc.path());
        EXPECT_TRUE(top.isEmpty() || top == QStringList{"ZR8route"}) << row.what;
        EXPECT_TRUE(zr8test::Entries(t.disc.filePath(QStringLiteral("ZR8route"))).isEmpty()) << row.what;
    }
}

TEST(SendRoute, OldFolderIsReplacedOnlyAfterAskingWhenMeasured)
{
    // Content decides what counts as measured, not the mere presence of Data or records: empty
    // ones are replaced without a question. The files info and script.zr8 count by themselves. The
    // column measured says whether a question is expected, agree how it is answered.
    const struct {
        const char* what;
        const char* file; // in the old route folder; a trailing "/" makes a folder
        bool measured;
        bool agree;
    } rows[] = {
        {"a route sent before", "script.pvx", false, false},
        {"an empty data folder", "Data/", false, false},
        {"an empty records folder", "records/", false, false},
        {"its info", "info", true, false},
        {"a data file", "Data/Data_00003.bin", true, false},
        {"a record folder", "records/Records_00003/", true, false},
        {"the analyser's marker", "script.zr8", true, false},
        {"a data file, replaced after yes", "Data/Data_00003.bin", true, true},
    };
    for (const auto& row : rows) {
        Send t;
        t.Fill();
        const QString old = QString::fromLatin1(row.file);
        if (old.endsWith(QLatin1Char('/')))
            ASSERT_TRUE(zr8test::MakeFolder(t.Folder(), old));
        else
            ASSERT_TRUE(zr8test::WriteFile(t.Folder(), old, "measured"));
        // This file is no part of a route, so its presence afterwards tells whether the old folder
        // was kept or replaced as a whole.
        ASSERT_TRUE(zr8test::WriteFile(t.Folder(), QStringLiteral("notes.txt"), "old"));
        t.prompts.agree = row.agree;
        const bool sent = t.instrument->SendRoute(t.route.get());
        EXPECT_EQ(t.prompts.questions.size(), row.measured ? 1 : 0) << row.what;
        const bool replaced = !row.measured || row.agree;
        EXPECT_EQ(sent, replaced) << row.what;
        EXPECT_EQ(QFileInfo::exists(t.Folder() + QStringLiteral("/notes.txt")), !replaced) << row.what;
        // A new folder has a script.pvx of its own, so that name cannot show whether the old file
        // is gone.
        if (old != QLatin1String("script.pvx")) {
            EXPECT_EQ(QFileInfo::exists(t.Folder() + QLatin1Char('/') + old), !replaced) << row.what;
        }
        EXPECT_EQ(QFileInfo::exists(t.Folder() + QStringLiteral("/script.pvx")), replaced || old == "script.pvx")
            << row.what;
        if (!replaced) {
            EXPECT_EQ(t.instrument->GetErrors(), QStringList{"route ! folder holds measured data"}) << row.what;
            EXPECT_EQ(t.route->GetStatus(), 1) << row.what;
        } else {
            EXPECT_EQ(t.route->GetStatus(), 4) << row.what;
        }
    }
}

// The folder behind the link holds an info and a data file, which would count as measured if the
// link were followed. The absence of a question therefore shows that they were not looked at. The
// send puts a real folder in place of the link and leaves the target's files alone.
TEST(SendRoute, LinkedRouteFolderIsReplacedNotFollowed)
{
    Send t;
    t.Fill();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(zr8test::WriteFile(elsewhere.path(), QStringLiteral("info"), "keep"));
    ASSERT_TRUE(zr8test::WriteFile(elsewhere.path(), QStringLiteral("Data/Data_00001.bin"), "keep"));
    ASSERT_TRUE(zr8test::MakeFolder(t.disc.path(), QStringLiteral("ZR8route")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), t.Folder()));

    ASSERT_TRUE(t.instrument->SendRoute(t.route.get()));
    EXPECT_TRUE(t.prompts.questions.isEmpty());
    const QFileInfo written(t.Folder());
    EXPECT_FALSE(written.isSymLink());
    EXPECT_TRUE(written.isDir());
    EXPECT_EQ(zr8test::Entries(t.Folder()), (QStringList{"Ref", "script", "script.pvx"}));
    EXPECT_EQ(zr8test::Entries(elsewhere.path()), (QStringList{"Data", "info"}));
    EXPECT_EQ(zr8test::Entries(elsewhere.filePath(QStringLiteral("Data"))), QStringList{"Data_00001.bin"});
}

TEST(SendRoute, FailedScriptWriteLeavesNoFolder)
{
    // A definition has a record size of 1504 bytes, so 3000 bytes cannot hold two of them, and the
    // seven nodes of the filled route break off inside the second.
    const struct {
        const char* what;
        int capacity; // -1: the script cannot be opened
        const char* error;
    } rows[] = {
        {"cannot open", -1, "route ! open for writing"},
        {"not even the header", 4, "route ! write failed"},
        {"the header only", 8, "route ! write failed"},
        {"cut inside the definitions", 3000, "route ! write failed"},
    };
    for (const auto& row : rows) {
        ShortDiscInstrument instrument(row.capacity);
        Send t(&instrument);
        t.Fill();
        // An old route folder without measured data goes either way.
        ASSERT_TRUE(zr8test::WriteFile(t.Folder(), QStringLiteral("script.pvx")));
        EXPECT_FALSE(t.instrument->SendRoute(t.route.get())) << row.what;
        EXPECT_EQ(t.instrument->GetErrors(), QStringList{QString::fromLatin1(row.error)}) << row.what;
        EXPECT_FALSE(QFileInfo::exists(t.Folder())) << row.what;
        EXPECT_EQ(t.route->GetStatus(), 1) << row.what;
        t.route.reset();
    }
}

TEST(SendRoute, StepThatCannotBeDoneFailsTheSend)
{
    QTemporaryDir elsewhere;
    const struct {
        const char* what;
        bool routeFolderIsAFile; // "ZR8route" on the disc is a plain file
        // Called during the send with the path of the route folder. An obstacle placed there
        // beforehand would vanish with the old folder and test nothing.
        std::function<void(const QString&)> obstruct;
        const char* error;
    } rows[] = {
        {"a file where the route folder goes", true, nullptr, "route ! open for writing"},
        {"a file where Ref goes", false,
         [](const QString& folder) { zr8test::WriteFile(folder, QStringLiteral("Ref")); }, "route ! create Ref folder"},
        {"a link where Ref goes", false,
         [&](const QString& folder) { QFile::link(elsewhere.path(), folder + QStringLiteral("/Ref")); },
         "route ! create Ref folder"},
        {"a folder where the marker goes", false,
         [](const QString& folder) { zr8test::MakeFolder(folder, QStringLiteral("script.pvx")); },
         "route ! create marker"},
    };
    for (const auto& row : rows) {
        zr8test::ObstructedInstrument instrument;
        instrument.obstruct = row.obstruct;
        Send t(&instrument);
        t.Fill();
        if (row.routeFolderIsAFile) {
            ASSERT_TRUE(zr8test::WriteFile(t.disc.path(), QStringLiteral("ZR8route"), "not a folder"));
        }
        EXPECT_FALSE(t.instrument->SendRoute(t.route.get())) << row.what;
        EXPECT_EQ(t.instrument->GetErrors(), QStringList{QString::fromLatin1(row.error)}) << row.what;
        // The window's failure text carries the instrument's messages.
        EXPECT_EQ(t.instrument->JoinMessages(), QString::fromLatin1(row.error) + QLatin1Char(';')) << row.what;
        // Nothing half-written is left for the analyser; nothing outside is touched.
        EXPECT_FALSE(QFileInfo(t.Folder()).exists() || QFileInfo(t.Folder()).isSymLink()) << row.what;
        EXPECT_EQ(t.route->GetStatus(), 1) << row.what;
        // Clearing away the half-written folder must remove the link at Ref and not the folder it
        // leads to.
        EXPECT_TRUE(QFileInfo(elsewhere.path()).isDir()) << row.what;
        // A plain file in the place of ZR8route was not made by the send and must survive its
        // failure.
        if (row.routeFolderIsAFile) {
            EXPECT_TRUE(QFileInfo(t.disc.filePath(QStringLiteral("ZR8route"))).isFile()) << row.what;
        }
        t.route.reset();
    }
}

// ReadScript alone prepares a route for adding: the script holds the numbers 0 to 6, so the next
// is 7. The lookups are ready as well, since Velocity is refused and Envelope goes under the P1
// that was read.
TEST(SendRoute, SentRouteReadBackGoesOnNumbering)
{
    Send t;
    t.Fill();
    ASSERT_TRUE(t.instrument->SendRoute(t.route.get()));
    CZR8InstrumentRoute read(t.instrument, QStringLiteral("Round"), true);
    ASSERT_TRUE(read.ReadScript());
    EXPECT_EQ(read.NextItemNumber, 7);
    // A cell already on the route stays once; a new one goes under the read point.
    CZR8RouteItem* node = nullptr;
    // The cell is reached through the sent route's link. The read route has nodes of its own and
    // must recognise the cell from the definitions in the script.
    auto* velocity = static_cast<CDataCell*>(t.route->CellNodes.at(20)->LinkedItem);
    EXPECT_FALSE(read.AddCellToRoute(velocity, node));
    ASSERT_TRUE(read.AddCellToRoute(t.plant.Cell(t.plant.p1, DCK_Wideband, "Envelope", 23, 3), node));
    EXPECT_EQ(node->GetItemNumber(), 7u);
    EXPECT_EQ(node->Definition().GetParentNumber(), 2);
    EXPECT_EQ(node->GetParent()->GetName(), QStringLiteral("P1"));
    // One child means that the Pump from the script was found again and no second machine was made
    // for Envelope.
    EXPECT_EQ(read.GetRootItem()->GetChildCount(), 1u);
}
