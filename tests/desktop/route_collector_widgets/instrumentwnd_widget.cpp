// The collector's instrument window against the collector stand-in: a route
// made by a drop of plant-tree items, sent, received back with values, stored
// into the plant database (checked with SQL), deleted; toolbars and plugging.
#include "core/route_collector/K8100SimSupport.h"
#include "support/DbTestSupport.h"

#include "app/IconTheme.h"
#include "app/MainFrame.h"
#include "app/controls/DragFormats.h"
#include "model/dbinterface/Route.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "instruments/StrInstr.h"
#include "route_collector/K8100DeviceEvents.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector_widgets/InstrumentWndRules.h"
#include "route_collector_widgets/K8100InstrumentWnd.h"
#include "route_collector_widgets/ProjectList.h"
#include "route_collector_widgets/ProjectsWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"
#include "platform/DeviceWatcher.h"
#include "platform/InfoWnd.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <array>
#include <cstring>
#include <deque>

namespace {

constexpr UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);

using Record = std::array<unsigned char, 32>;

// Puts the sum of the first 31 bytes, cut to one byte, into the last one: a sum of 0x1A5 is stored
// as 0xA5. Call it after everything else is set, because a later change would no longer match.
void Sum(Record& r)
{
    unsigned s = 0;
    for (int i = 0; i < 31; ++i)
        s += r[size_t(i)];
    r[31] = static_cast<unsigned char>(s);
}

// A data image of one page: static values (2026-03-04 05:06:07), each for a
// point of the route by its id, or for analyser point 0 (id 0).
QByteArray DataImage(const std::vector<std::pair<uint32_t, unsigned>>& values)
{
    // 512 bytes are 16 places of 32. Place 0 holds the page's own bytes, so at most 15 values fit.
    QByteArray image(512, '\0');
    auto* page = reinterpret_cast<unsigned char*>(image.data());
    // Copies exactly eight characters without the closing zero. They fill bytes 24 to 31, right up
    // to the first record at 32.
    std::memcpy(page + 24, "VODARIDI", 8);
    // One more than the number of values: two values give 3.
    page[6] = static_cast<unsigned char>(values.size() + 1);
    int slot = 0;
    for (const auto& [pointId, packed] : values) {
        // Counted up before use, so the first record goes to place 1 and leaves place 0 alone.
        ++slot;
        Record r{};
        r[3] = 0x01; // velocity RMS
        // High byte first: 0x807D becomes 0x80, 0x7D.
        r[4] = static_cast<unsigned char>(packed >> 8);
        r[5] = static_cast<unsigned char>(packed);
        // Second, minute, hour, then day, month and the year without its century. Byte 15 stays
        // zero.
        r[12] = 7, r[13] = 6, r[14] = 5, r[16] = 4, r[17] = 3, r[18] = 26;
        r[19] = 0xA5;
        // A value with id 0 leaves these bytes zero, which marks it as belonging to no point of
        // the route.
        if (pointId) {
            r[0] = 0xFF;
            // The id as eight hexadecimal digits with zeros in front: 26 becomes "0000001a". A
            // 32-bit id never needs more than eight, so the copy always fits.
            const QByteArray hex = QByteArray::number(pointId, 16).rightJustified(8, '0');
            std::memcpy(r.data() + 20, hex.constData(), 8);
        }
        Sum(r);
        page[6 + slot] = 0x80;
        std::memcpy(page + 32 * slot, r.data(), 32);
    }
    return image;
}

// True only if the file could be opened and every byte was taken; a short write counts as a
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The package dialogs answer with one path.
class Host : public FastHost
{
public:
    // The flag is ignored, so export and import get the same path and the test can read back the
    // file it has just written. An empty path acts as Cancel.
    bool PickPackageFile(bool, QString& path) override
    {
        path = package;
        return !package.isEmpty();
    }
    void ShowInfo(const QString&, const QString& text) override { infos << text; }
    QString package;
    QStringList infos;
};

// Says Yes to everything and keeps the boxes. Names are the exception: each question uses one up,
// and without one it is cancelled.
class Prompts : public IInstrumentPrompts
{
public:
    bool AskYesNo(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
        return true;
    }
    void ShowInfo(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
    }
    bool AskForString(const QString&, int, QString& text) override
    {
        if (names.empty())
            return false;
        text = names.front();
        names.pop_front();
        return true;
    }
    bool EditRouteParams(int&, int&) override { return true; }
    std::unique_ptr<I_InfoWnd> CreateInfoWindow(const QString&) override { return std::make_unique<I_InfoWnd>(); }
    void Sleep(int) override {}

    QStringList boxes;
    std::deque<QString> names;
};

// A registered plant database: "Pump" / "DE" with a velocity cell and a
// temperature cell.
class InstrumentWindow : public dbtest::DbFolderTest
{
protected:
    // Points the serial link and the device folder at an empty temporary folder before any window
    // exists, so a collector plugged into the test machine cannot be picked up. Then it opens and
    // registers the database and builds the tree from the top down.
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        SetUpIconTheme();
        ASSERT_TRUE(sysRoot.isValid());
        platform::SerialLink::SetSystemRoots(sysRoot.path(), sysRoot.path());
        CK8100Instrument::ResetPresenceProbe();
        CK8100InstrumentWnd::SetDeviceFolder(sysRoot.path());
        SetK8100Host(&host);
        GetUserSettings().AskRouteRefExp = 0;
        GetUserSettings().SendExp = 1;
        MakeCurrentDb(path);
        auto owned = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(owned && owned->TreeRoot);
        // From here the fixture owns the database. The check before it comes first, so that a
        // failed opening does not leave a null pointer to be used.
        db = owned.release();
        RegisterDb(db);
        machine = Branch(db->TreeRoot.Get(), kBranchMachine, "Pump");
        point = Branch(machine, kBranchMeasPoint1D, "DE");
        velocity = CreateDataCell(DCK_Wideband, db, point);
        velocity->Name = QStringLiteral("Velocity");
        velocity->SetUnit(kMmPerS);
        velocity->SetFmin(10);
        velocity->SetBandFmax(1000);
        velocity->SetDetectType(1);
        point->AddChild(velocity);
        ASSERT_TRUE(velocity->SaveToDb());
        temperature = CreateDataCell(DCK_DC, db, point);
        temperature->Name = QStringLiteral("Bearing temperature");
        temperature->SetUnit(UnitDesc(UR_Celsius, UP_None));
        point->AddChild(temperature);
        ASSERT_TRUE(temperature->SaveToDb());
    }
    // Takes the database out of the registry before deleting it, so the registry never holds a
    // dead pointer. The host is a member of the fixture and the global pointer to it would outlive
    // it, so that is cleared too. The base class, set up first, comes last.
    void TearDown() override
    {
        UnregisterDb(db);
        delete db;
        SetK8100Host(nullptr);
        CK8100InstrumentWnd::SetDeviceFolder(QString());
        platform::SerialLink::SetSystemRoots(QString(), QString());
        dbtest::DbFolderTest::TearDown();
    }
    // Adds the branch to its parent, which keeps it, and saves it at once: the measured data
    // refers to the point by its saved ID. EXPECT is used because ASSERT does not compile in a
    // function that returns a value.
    CBranch* Branch(I_DB_TreeItem* parent, int type, const char* name)
    {
        auto* b = new CBranch(db, parent, type);
        b->Name = QString::fromLatin1(name);
        parent->AddChild(b);
        EXPECT_TRUE(b->SaveToDb());
        return b;
    }
    // One string for each row, "name|type|picture", for example "Weekly|Route|388", so a whole
    // list can be compared in one go.
    QStringList Rows(CInstrumentWnd& window)
    {
        QStringList out;
        for (const ProjectRow& row : window.GetProjectsWnd()->GetProjectList()->Rows())
            out << QStringLiteral("%1|%2|%3").arg(row.name, row.type).arg(row.statusBitmap);
        return out;
    }
    void Select(CInstrumentWnd& window, const std::vector<int>& rows)
    {
        window.GetProjectsWnd()->GetProjectList()->SelectRows(rows);
    }
    // Draws the window in every run and checks that a picture came out. It is written to disk only
    // if the environment variable names a folder.
    static void Render(QWidget& widget, const char* name)
    {
        const QByteArray folder = qgetenv("PVX_RENDER_DIR");
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }

    QTemporaryDir sysRoot;
    Host host;
    DB_SQLite* db = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell* velocity = nullptr;
    CDataCell* temperature = nullptr;
};

QStringList ButtonTexts(CInstrumentWnd& window)
{
    QStringList texts;
    for (QAction* action : window.GetToolBar()->actions())
        texts << action->text();
    return texts;
}

} // namespace

TEST_F(InstrumentWindow, ToolbarsOfBothCollectors)
{
    struct Row
    {
        int id;
        QString title;
        int type;
        QStringList buttons;
    };
    // The second collector has no Import and no Export; the other four buttons are the same and in
    // the same order.
    const Row rows[] = {
        {32867, "K8100 - Sondo M", 1, {"Send", "Receive", "Store", "Delete", "Import", "Export"}},
        {32868, "K8110 Slick", 8, {"Send", "Receive", "Store", "Delete"}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CMyChildFrame> frame(MakeK8100InstrumentWindow(row.id));
        ASSERT_TRUE(frame);
        auto* window = static_cast<CInstrumentWnd*>(frame.get());
        EXPECT_EQ(window->GetWindowKind(), 2);
        EXPECT_EQ(window->GetInstrumentType(), row.type);
        EXPECT_EQ(window->GetInstrument()->GetInstrumentType(), row.type);
        // So a route already received can be stored after the collector is gone, as the next test
        // does.
        EXPECT_FALSE(window->StoreNeedsInstrument());
        EXPECT_EQ(window->windowTitle(), row.title);
        EXPECT_EQ(ButtonTexts(*window), row.buttons);
    }
    // An id the maker does not know gives null and no error, which lets several makers be asked in
    // turn.
    EXPECT_EQ(MakeK8100InstrumentWindow(32865), nullptr);
}

// Follows one route through its whole life. The picture in the list tells the state: 388 when new,
// 361 when sent, 360 when received with data. Each step needs the result of the one before, so the
// order cannot be changed.
TEST_F(InstrumentWindow, RouteFromTheTreeIsSentReceivedStoredAndDeleted)
{
    CK8100InstrumentWnd window;
    ASSERT_TRUE(window.Create());
    Prompts prompts;
    window.SetPrompts(&prompts);
    window.resize(760, 300);
    window.show();
    CProjectsWnd* pane = window.GetProjectsWnd();

    // A plant-tree drop makes the route: its name asked, proposing "Pump".
    prompts.names = {QStringLiteral("Weekly")};
    ASSERT_TRUE(pane->Commands().DropTreeItems({machine}));
    EXPECT_EQ(Rows(window), QStringList{"Weekly|Route|388"});
    // Nothing measured yet: grey, no Store; no collector: no Send.
    EXPECT_TRUE(pane->GetProjectList()->Rows()[0].grey);
    Select(window, {0});
    EXPECT_FALSE(window.IsCommandEnabled(InstrumentCommand::Send));
    EXPECT_FALSE(window.IsCommandEnabled(InstrumentCommand::Store));

    // The first simulator writes the uploaded route here and the second reads it back, so the data
    // arrives for exactly the route that was sent.
    const QString saved = sysRoot.filePath(QStringLiteral("route.img"));
    {
        K8100Sim sim({"--save", saved});
        ASSERT_FALSE(sim.path.isEmpty());
        // Done after each start of a simulator and before the first command that needs the
        // collector. Send was still disabled a few lines above and is enabled now.
        CK8100Instrument::ResetPresenceProbe();
        EXPECT_TRUE(window.IsCommandEnabled(InstrumentCommand::Send));
        EXPECT_TRUE(window.OnCommand(InstrumentCommand::Connect));
        // Selected again so that Send has its row, whatever the connection did to the list.
        Select(window, {0});
        EXPECT_TRUE(window.OnCommand(InstrumentCommand::Send));
        EXPECT_EQ(prompts.boxes, (QStringList{"Confirm: Instrument memory will be erased! Continue?",
                                              "Info: The route was sent to instrument"}));
        // Sent: the grey tick.
        EXPECT_EQ(Rows(window), QStringList{"Weekly|Route|361"});
        window.OnCommand(InstrumentCommand::Disconnect);
    }
    QFile uploaded(saved);
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    const QByteArray routeImage = uploaded.readAll();
    // At least one whole page of 512 bytes must have arrived.
    ASSERT_GE(routeImage.size(), 512);

    // The collector measured the velocity (12.5 mm/s) and one point off the route.
    const QString dataFile = sysRoot.filePath(QStringLiteral("data.img"));
    // The first value carries the point's ID and comes back as 12.5 from the database. The second
    // has id 0 and becomes the project "Analyzer".
    ASSERT_TRUE(WriteFile(dataFile, DataImage({{uint32_t(point->ID), 0x807D}, {0, 0x4FA0}})));
    prompts.boxes.clear();
    {
        K8100Sim sim({"--route", saved, "--data", dataFile});
        ASSERT_FALSE(sim.path.isEmpty());
        CK8100Instrument::ResetPresenceProbe();
        // There is no Connect before it: Receive opens the link itself, and it is still open
        // afterwards, as the connected flag shows below.
        EXPECT_TRUE(window.OnCommand(InstrumentCommand::Receive));
        EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(" / ").toStdString();
        // The analyser project comes first, so "Weekly" is now row 1. The selections below count
        // on that.
        EXPECT_EQ(Rows(window), (QStringList{"Analyzer|Analyzer|360", "Weekly|Route|360"}));
        EXPECT_FALSE(pane->GetProjectList()->Rows()[1].grey);
        EXPECT_FALSE(pane->GetProjectList()->Rows()[1].date.isEmpty());
        Select(window, {1});
        Render(window, "instrument_window.png");

        // Unplugging the collector while the link is open disconnects it.
        auto* collector = static_cast<CK8100Instrument*>(window.GetInstrument());
        EXPECT_TRUE(collector->IsConnectedFlag());
        // Plugging in changes nothing on an open link; only the removal that follows closes it.
        window.DeviceEvents()->Watcher()->Inject(true, QStringLiteral("ttyUSB0"));
        EXPECT_TRUE(collector->IsConnectedFlag());
        window.DeviceEvents()->Watcher()->Inject(false, QStringLiteral("ttyUSB0"));
        EXPECT_FALSE(collector->IsConnectedFlag());
    }

    // Store without the collector (it stores what it downloaded).
    Select(window, {1});
    ASSERT_TRUE(window.IsCommandEnabled(InstrumentCommand::Store));
    window.StoreSelected();
    EXPECT_EQ(prompts.boxes, QStringList{"Info: Route was stored to tree"});
    // COALESCE turns the empty sum of a table without rows into 0, so a store that wrote nothing
    // would show as "0" against the expected "1".
    const QStringList stored = dbtest::Query(
        path, QStringLiteral("SELECT COALESCE(SUM(Count), 0) FROM %1;").arg(db->GetStatTableName(velocity)));
    EXPECT_EQ(stored, QStringList{"1"});
    StatValue* values = nullptr;
    int n = 0;
    ASSERT_TRUE(db->ReadAllStatValues(velocity, values, n, nullptr, 0.0, 100.0));
    // The array was allocated by the call and belongs to the caller. It is wrapped before the next
    // check, because a failing ASSERT leaves the function at once.
    std::unique_ptr<StatValue[]> owned(values);
    ASSERT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(values[0].Value, 12.5);
    // The pause per stored measurement.
    EXPECT_EQ(host.slept % 10, 0);

    // Store of the analyser project only is refused with its text.
    prompts.boxes.clear();
    Select(window, {0});
    window.StoreSelected();
    EXPECT_EQ(prompts.boxes, QStringList{"Info: Select routes to store!"});

    // Export of the route writes a package; importing it back reports in the
    // window what the package lacks (the transfer program adds the data).
    prompts.boxes.clear();
    host.package = sysRoot.filePath(QStringLiteral("weekly.vqi"));
    Select(window, {1});
    EXPECT_TRUE(window.OnCommand(InstrumentCommand::Export));
    EXPECT_TRUE(QFile::exists(host.package));
    // The success text comes through the host and not through the window's prompts, which stay
    // empty.
    EXPECT_EQ(host.infos, QStringList{QStringLiteral("Pathferry file '%1' was created").arg(host.package)});
    EXPECT_TRUE(prompts.boxes.isEmpty());
    // True although the package cannot be read in full: the command ran, and the failure is told
    // in the box.
    EXPECT_TRUE(window.OnCommand(InstrumentCommand::Import));
    // ASSERT, because the next line reads the first box and must not do so on an empty list.
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(prompts.boxes[0].startsWith(QStringLiteral("Error: Can't read file"))) << prompts.boxes[0].toStdString();
    // The failed import has left the list as it was.
    EXPECT_EQ(Rows(window), (QStringList{"Analyzer|Analyzer|360", "Weekly|Route|360"}));

    // Delete asks, then the project is gone from list and instrument.
    prompts.boxes.clear();
    Select(window, {0});
    EXPECT_TRUE(window.OnCommand(InstrumentCommand::Delete));
    EXPECT_EQ(prompts.boxes, QStringList{"Confirm: Do you really want to delete item(s)?"});
    EXPECT_EQ(Rows(window), QStringList{"Weekly|Route|360"});
    EXPECT_EQ(window.GetInstrument()->GetProjects()->size(), 1u);
}

TEST_F(InstrumentWindow, LongTranslatedTypeHeadingWidensTheColumn)
{
    // A global text, put back at the end because other tests use it.
    const QString heading = g_strInstr.Type;
    int widths[2] = {};
    for (int i = 0; i < 2; ++i) {
        g_strInstr.Type = i == 0 ? heading : QStringLiteral("Typ des Projekts im Gerät");
        CK8100InstrumentWnd window;
        ASSERT_TRUE(window.Create());
        window.resize(700, 240);
        window.show();
        CProjectList* list = window.GetProjectsWnd()->GetProjectList();
        // Asked for directly, so the widths belong to the heading just set and do not depend on
        // when the window was last laid out.
        list->UpdateColumnWidths();
        widths[i] = list->columnWidth(ProjectColumnType);
        // With the long heading only the width is of interest; the checks below are for the normal
        // one.
        if (i == 1)
            continue;
        // The four columns fill the list without a horizontal scroll bar.
        int sum = 0;
        for (int c = 0; c < ProjectColumnCount; ++c)
            sum += list->columnWidth(c);
        EXPECT_LE(sum, list->viewport()->width()) << i;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << i;
        // The heading fits its column.
        EXPECT_GE(widths[i], list->fontMetrics().horizontalAdvance(g_strInstr.Type)) << i;
    }
    g_strInstr.Type = heading;
    EXPECT_GT(widths[1], widths[0]);
}

namespace {
// A maker is a plain function and cannot carry anything with it, so the window it is to hand out
// has to be global.
CMyChildFrame* g_plainWindow = nullptr;
CMyChildFrame* PlainMaker(int id) { return id == 32865 ? g_plainWindow : nullptr; }
} // namespace

TEST_F(InstrumentWindow, EachMakerAnswersForItsOwnCommands)
{
    g_plainWindow = new CMyChildFrame;
    AddInstrumentWindowMaker(PlainMaker);
    RegisterK8100InstrumentWindows();
    // Called twice on purpose: registering again must not disturb the answers below.
    RegisterK8100InstrumentWindows();
    // Takes ownership of the window made above, which the maker only passes on.
    std::unique_ptr<CMyChildFrame> plain(MakeInstrumentWindow(32865));
    EXPECT_EQ(plain.get(), g_plainWindow);
    std::unique_ptr<CMyChildFrame> oil(MakeInstrumentWindow(32868));
    // The plain maker gives null for this id, so the question goes on to the collector's maker.
    // The cast tells the second collector's window from the first one's.
    EXPECT_TRUE(dynamic_cast<CK8110InstrumentWnd*>(oil.get()));
    // No maker knows this id.
    EXPECT_EQ(MakeInstrumentWindow(32866), nullptr);
    // The unique_ptr deletes the window at the end of the test. With null here the plain maker, if
    // asked again, answers null and not a dead window.
    g_plainWindow = nullptr;
}

TEST_F(InstrumentWindow, ProjectListTakesTreeItemsAndStoredRoutesByHandle)
{
    // Must come before the format ids are looked up by name.
    DragFormatRegistry::RegisterDragFormats();
    const std::uint16_t treeFormat = DragFormatRegistry::GetClipboardFormatId(QStringLiteral("TreeLB"));
    const std::uint16_t routeFormat = DragFormatRegistry::GetClipboardFormatId(QStringLiteral("Route"));
    CK8100InstrumentWnd window;
    ASSERT_TRUE(window.Create());
    Prompts prompts;
    window.SetPrompts(&prompts);
    CProjectList* list = window.GetProjectsWnd()->GetProjectList();

    // The payload carries only handles to these vectors, not the items, so both vectors must live
    // until the handles are removed.
    std::vector<I_DB_TreeItem*> items{point};
    TreeLBPayload tree;
    tree.source = DragHandles::Add(list); // any source: only the items are read
    tree.items = DragHandles::Add(&items);
    tree.count = 1;
    std::unique_ptr<CRoute> stored(CRoute::CreateNew(QStringLiteral("Monthly"), db));
    std::vector<CRoute*> routes{stored.get()};
    RoutePayload route;
    route.routes = DragHandles::Add(&routes);
    route.count = 1;
    // Claims two items where the vector has one.
    TreeLBPayload wrongCount = tree;
    wrongCount.count = 2;

    struct Row
    {
        const char* what;
        std::uint16_t format;
        QByteArray bytes;
        int accepted;
        QStringList rows;
    };
    // Both refused rows come first and leave the list empty. The accepted ones add up, so the last
    // row shows both routes.
    const Row rows[] = {
        {"a count that does not match", treeFormat, EncodePayload(wrongCount), 0, {}},
        {"a route payload in the tree format", treeFormat, EncodePayload(route), 0, {}},
        {"plant-tree items", treeFormat, EncodePayload(tree), 1, {"DE|Route|388"}},
        {"a stored route", routeFormat, EncodePayload(route), 1, {"DE|Route|388", "Monthly|Route|388"}},
    };
    for (const Row& row : rows) {
        // Refilled for each row. Only the drop of tree items asks for a name; the stored route
        // keeps its own.
        prompts.names = {QStringLiteral("DE")};
        // DragOver has to agree with Drop, so that the pointer never promises a drop that is then
        // refused.
        EXPECT_EQ(list->DragOver(row.format, row.bytes, 0, {}) != 0, row.accepted != 0) << row.what;
        EXPECT_EQ(list->Drop(row.format, row.bytes, kDropEffectCopy, {}), row.accepted) << row.what;
        EXPECT_EQ(Rows(window), row.rows) << row.what;
    }
    DragHandles::Remove(tree.source);
    DragHandles::Remove(tree.items);
    DragHandles::Remove(route.routes);
    // Once the drag has ended its handles name nothing.
    EXPECT_EQ(list->Drop(routeFormat, EncodePayload(route), kDropEffectCopy, {}), 0);

    // The Name header clicked twice sorts descending, the instrument's order too.
    list->SortByColumn(ProjectColumnName);
    list->SortByColumn(ProjectColumnName);
    EXPECT_EQ(Rows(window), (QStringList{"Monthly|Route|388", "DE|Route|388"}));
    // Sorting the list sorts the instrument's own vector.
    EXPECT_EQ(window.GetInstrument()->GetProjects()->front()->GetName(), QStringLiteral("Monthly"));

    // Dragged out: the selected projects by a handle that resolves to them
    // while the drag runs (what the plant tree's drop reads).
    Select(window, {0, 1});
    // The payload's handle leads to this very vector, so it has to outlive the drag. The caller
    // removes the handle afterwards, and from then on it resolves to null.
    std::vector<CInstrumentProject*> dragged;
    std::uint32_t handle = 0;
    InstrProjPayload out;
    ASSERT_TRUE(DecodePayload(list->DragPayload(dragged, handle), out));
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(DragHandles::Resolve<std::vector<CInstrumentProject*>>(out.projects), &dragged);
    EXPECT_EQ(dragged, *window.GetInstrument()->GetProjects());
    DragHandles::Remove(handle);
    EXPECT_EQ(DragHandles::Resolve<std::vector<CInstrumentProject*>>(out.projects), nullptr);

    // The Delete key takes the selected project out without a question.
    prompts.boxes.clear();
    // After the descending sort row 0 is "Monthly".
    Select(window, {0});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_EQ(Rows(window), QStringList{"DE|Route|388"});
    // The key removes the project from the instrument's vector too, not just from the display.
    EXPECT_EQ(window.GetInstrument()->GetProjects()->size(), 1u);
}
