// The data sources a user drives from the program, in the real main frame started
// as PVX2014 starts it, through clicks and keys on its widgets: the route
// collector's window against the collector stand-in (a route dropped from the
// plant tree, sent, received, stored), the portable analyser's window on a disc
// folder (sent, measured there, received, stored) and the online collection
// started and stopped with a unit stand-in; each ends with the new values in the
// data list.
#include "TabClicks.h"
#include "DialogAnswerer.h"
#include "K8100DataImage.h"
#include "OnlinePlant.h"
#include "AppTestFolders.h"
#include "core/route_collector/K8100SimSupport.h"
#include "core/collector/ServicePlant.h"
#include "core/online/UnitSim.h"
#include "support/DbTestSupport.h"

#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/controls/DragFormats.h"
#include "app/WQTApp.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/LBDataList.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "analyser/ZR8FolderSetting.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "analyser_widgets/ZR8ProInstrumentWnd.h"
#include "analyser_widgets/ZR8ProRouteTreeWnd.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector_widgets/K8100ContentList.h"
#include "route_collector_widgets/K8100DesktopHost.h"
#include "route_collector_widgets/K8100InstrumentWnd.h"
#include "route_collector_widgets/ProjectList.h"
#include "route_collector_widgets/ProjectsWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "online/K2316Unit.h"
#include "platform/Profile.h"
#include "platform/SerialLink.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <cstring>
#include <functional>

namespace {

const QString kSample = QStringLiteral("PVX_2014");

// The analyser's last step after measuring a route: each measured item of the
// route's script is marked as holding data (state known, data present), the
// sent script having said "known, no data".
testing::AssertionResult MarkMeasuredItems(const QString& kindFolder, const QString& name, const QJsonObject& items)
{
    k6200::ProjectAnalyser script;
    if (const int code = script.Load(kindFolder, name); code != 0)
        return testing::AssertionFailure() << "the sent script does not load: " << code;
    k6200::StreamFile file;
    if (!file.OpenWrite(kindFolder + QLatin1Char('/') + name + QStringLiteral("/script")))
        return testing::AssertionFailure() << "the script cannot be written";
    const uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    bool written = file.Write(head, 8);
    for (const std::unique_ptr<k6200::MeasItem>& item : script.Items) {
        if (item->GetLevel() == 3 && items.contains(QString::number(item->GetItemNumber()))) {
            k6200::MeasSetup setup = item->GetSetup();
            setup.SetU8(k6200::MeasSetup::kState + 4, 3);
            item->SetSetup(setup);
        }
        written = written && item->Write(file);
    }
    if (!file.Close() || !written)
        return testing::AssertionFailure() << "the script was not written whole";
    return testing::AssertionSuccess();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Waits for a condition while the events run, up to a few seconds.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

class DataSources : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.Make());
        ASSERT_TRUE(devices.isValid());
        // The collector appears only as the stand-in's terminal.
        platform::SerialLink::SetSystemRoots(devices.path(), devices.path());
        ASSERT_TRUE(QDir().mkpath(UsbFolder()));
        CK8100InstrumentWnd::SetDeviceFolder(UsbFolder());
        CK8100Instrument::ResetPresenceProbe();
        RegisterDbWindow();
        RegisterOnlineUnits();
        RegisterK8100DesktopHost();
        RegisterK8100InstrumentWindows();
        RegisterK8100ContentWindow();
        RegisterZR8RouteTreeWindow();
        RegisterZR8InstrumentWindows();
    }
    // The program's start, with the files handed over on its command line.
    void Start(const QStringList& files = {})
    {
        app = std::make_unique<CWQTApp>(QStringList{"PVX2014", "--exit-after-start"} + files);
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(theMainFrame, nullptr);
        frame = theMainFrame;
        frame->resize(1366, 768);
        QApplication::processEvents();
    }
    void OpenOnlinePlant(ServicePlant& plant, const QByteArray& address);
    void OpenCollectorWindow();
    void SendMotorDE(DialogAnswerer& user, uint32_t& pointId);
    void ReceiveAndStore(DialogAnswerer& user);
    testing::AssertionResult VelocityShows(const QString& when, const QString& value);
    void SendMotorDEToDisc(DialogAnswerer& user);
    void ReceiveMeasuredRoute(DialogAnswerer& user);
    void ClickCollection(DialogAnswerer& user, int command, const QString& message);
    void OpenWindowOf(const QString& dbName)
    {
        window = dynamic_cast<CDBChild*>(frame->FindDbChild(FindRegisteredDb(dbName)));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
        SetK8100Host(nullptr);
        CK8100InstrumentWnd::SetDeviceFolder(QString());
        platform::SerialLink::SetSystemRoots(QString(), QString());
    }

    // The collector's cable, as the device list shows it.
    QString UsbFolder() const { return devices.filePath(QStringLiteral("usb-serial")); }
    bool Plug(bool in)
    {
        QFile entry(UsbFolder() + QStringLiteral("/ttyUSB0"));
        return in ? entry.open(QIODevice::WriteOnly) : entry.remove();
    }

    void ClickTab(const QString& text)
    {
        ASSERT_TRUE(ClickTabOf(frame->GetRibbon()->findChild<QTabBar*>(), text)) << text.toStdString();
    }
    // The shown button of a ribbon command.
    QToolButton* RibbonButton(int id)
    {
        QAction* action = frame->GetRibbon()->FindAction(id);
        for (QToolButton* button : frame->GetRibbon()->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }
    // The tree row of the item reached by names from the root, shown by
    // clicking the expand boxes on the way.
    I_TreeItem* TreeItem(const QStringList& names)
    {
        CDBTree* tree = window->GetTree();
        I_TreeItem* item = tree->GetItemAt(0);
        for (const QString& name : names) {
            I_TreeItem* next = nullptr;
            for (size_t i = 0; item && i < item->GetChildCount(); ++i)
                if (item->GetChild(i)->GetName() == name)
                    next = item->GetChild(i);
            if (!next)
                return nullptr;
            if (tree->FindItemIndex(next) < 0)
                QTest::keyClick(tree->viewport(), Qt::Key_Right); // the caret's row opens
            item = next;
            ClickRow(item);
        }
        return item;
    }
    // A plant-tree item dropped onto a project list, as the platform delivers a drop.
    void DropTreeItem(I_DB_TreeItem* pointItem, CProjectList* projects)
    {
        QWidget* target = projects->viewport();
        const QPoint to = target->rect().center();
        std::vector<I_DB_TreeItem*> dragged{pointItem};
        TreeLBPayload payload;
        payload.source = DragHandles::Add(window->GetTree());
        payload.items = DragHandles::Add(&dragged);
        payload.count = 1;
        CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)),
                           EncodePayload(payload));
        QDragEnterEvent enter(to, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(to + QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(to + QPoint(2, 2)), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        DragHandles::Remove(payload.items);
        DragHandles::Remove(payload.source);
    }

    QRect RowRect(I_TreeItem* item)
    {
        CDBTree* tree = window->GetTree();
        const int row = tree->FindItemIndex(item);
        return row < 0 ? QRect() : tree->visualRect(tree->model()->index(row, 0));
    }
    void ClickRow(I_TreeItem* item)
    {
        const QRect rect = RowRect(item);
        ASSERT_TRUE(rect.isValid()) << item->GetName().toStdString();
        QTest::mouseClick(window->GetTree()->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    apptest::TestFolders folders;
    QTemporaryDir devices;
    std::unique_ptr<CWQTApp> app;
    CMainFrame* frame = nullptr;
    CDBChild* window = nullptr;
    CK8100InstrumentWnd* collector = nullptr;
    CZR8ProInstrumentWnd* analyser = nullptr;
    QTemporaryDir disc;
};

// The Route tab, then its Sondo M button opens the collector's window.
void DataSources::OpenCollectorWindow()
{
    ClickTab(QStringLiteral("Route"));
    QToolButton* open = RibbonButton(32867);
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    collector = dynamic_cast<CK8100InstrumentWnd*>(frame->FindInstrumentWindow());
    ASSERT_NE(collector, nullptr);
    ASSERT_TRUE(WaitFor([&] { return collector->isVisible(); }));
}

// Motor DE dragged from the tree onto the project list and sent to the
// collector plugged in; returns the point's id in pointId.
void DataSources::SendMotorDE(DialogAnswerer& user, uint32_t& pointId)
{
    CProjectList* projects = collector->GetProjectsWnd()->GetProjectList();
    // The offscreen platform ends every drag at once, so the row is pressed and
    // moved as a user does and the drop arrives as the platform delivers it on a
    // desktop: enter, move and drop events carrying the tree's payload.
    I_TreeItem* point = TreeItem({"North Plant", "Pump P-101", "Motor DE"});
    ASSERT_NE(point, nullptr);
    auto* pointItem = static_cast<I_DB_TreeItem*>(point);
    pointId = uint32_t(static_cast<CBranch*>(pointItem)->ID);
    ASSERT_NO_FATAL_FAILURE(DropTreeItem(pointItem, projects));
    // Its name asked, proposing the point's: Enter takes it.
    ASSERT_TRUE(WaitFor([&] { return projects->Rows().size() == 1; })) << user.texts.join(" / ").toStdString();
    EXPECT_EQ(projects->Rows()[0].name, QStringLiteral("Motor DE"));
    ASSERT_TRUE(Plug(true));
    CK8100Instrument::ResetPresenceProbe();
    QTest::mouseClick(projects->viewport(), Qt::LeftButton, {}, projects->visualRect(projects->model()->index(0, 0)).center());
    QToolButton* send = ToolbarButton(collector->GetToolBar(), QStringLiteral("Send"));
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return user.texts.size() >= 2 && user.texts.last().contains(QStringLiteral("The route was sent to instrument"));
    })) << user.texts.join(" / ").toStdString();
}

// Receive, then Store of the received route into the tree.
void DataSources::ReceiveAndStore(DialogAnswerer& user)
{
    CProjectList* projects = collector->GetProjectsWnd()->GetProjectList();
    ASSERT_TRUE(Plug(true));
    CK8100Instrument::ResetPresenceProbe();
    QToolButton* receive = ToolbarButton(collector->GetToolBar(), QStringLiteral("Receive"));
    ASSERT_NE(receive, nullptr);
    ASSERT_TRUE(WaitFor([&] { return receive->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(receive, Qt::LeftButton);
    // Received: the route's row shows the date it was measured.
    ASSERT_TRUE(WaitFor([&] {
        return projects->Rows().size() == 1 && !projects->Rows()[0].grey && !projects->Rows()[0].date.isEmpty();
    })) << user.texts.join(" / ").toStdString();
    int routeRow = -1;
    for (size_t i = 0; i < projects->Rows().size(); ++i)
        if (projects->Rows()[i].name == QStringLiteral("Motor DE"))
            routeRow = int(i);
    ASSERT_GE(routeRow, 0);
    QTest::mouseClick(projects->viewport(), Qt::LeftButton, {},
                      projects->visualRect(projects->model()->index(routeRow, 0)).center());
    QToolButton* store = ToolbarButton(collector->GetToolBar(), QStringLiteral("Store"));
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(WaitFor([&] { return store->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(store, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !user.texts.isEmpty(); }));
    EXPECT_TRUE(user.texts.last().contains(QStringLiteral("Route was stored to tree"))) << user.texts.join(" / ").toStdString();
}

// Back in the database window: whether Motor DE's velocity shows a row with
// both texts in the data list.
testing::AssertionResult DataSources::VelocityShows(const QString& when, const QString& value)
{
    QMdiSubWindow* dbSub = nullptr;
    for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList())
        if (sub->widget() == window || sub == window->parentWidget() || sub->findChild<CDBChild*>() == window)
            dbSub = sub;
    if (dbSub)
        QTest::mouseClick(dbSub, Qt::LeftButton, {}, QPoint(dbSub->width() / 2, 5));
    ClickTab(QStringLiteral("Tree"));
    if (!TreeItem({"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"}))
        return testing::AssertionFailure() << "no Velocity RMS cell";
    CLBDataList* list = window->GetDataList();
    const bool found = WaitFor([&] {
        return DataListLines(list).filter(when).filter(value).size() > 0;
    });
    if (found)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no row of " << when.toStdString() << " with " << value.toStdString() << " in "
                                       << DataListLines(list).join(" / ").toStdString();
}

TEST_F(DataSources, RouteCollectorSendsReceivesAndStoresIntoTheTree)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenWindowOf(kSample));
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(OpenCollectorWindow());
    const QString saved = devices.filePath(QStringLiteral("route.img"));
    auto* instrument = static_cast<CK8100Instrument*>(collector->GetInstrument());
    uint32_t pointId = 0;
    {
        K8100Sim sim({"--save", saved});
        ASSERT_FALSE(sim.path.isEmpty());
        ASSERT_NO_FATAL_FAILURE(SendMotorDE(user, pointId));
        EXPECT_TRUE(QFile::exists(saved));
        // Unplugged: the window lets the collector go.
        ASSERT_TRUE(Plug(false));
        EXPECT_TRUE(WaitFor([&] { return !instrument->IsConnectedFlag(); }));
    }

    ASSERT_TRUE(WriteFile(devices.filePath(QStringLiteral("data.img")), K8100DataImage(pointId)));
    {
        K8100Sim sim({"--route", saved, "--data", devices.filePath(QStringLiteral("data.img"))});
        ASSERT_FALSE(sim.path.isEmpty());
        ASSERT_NO_FATAL_FAILURE(ReceiveAndStore(user));
    }
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!renderDir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(renderDir + QStringLiteral("/collector_stored_%1.png").arg(size.width()));
        }
    }
    EXPECT_TRUE(VelocityShows(QStringLiteral("03 2026 05:06:07"), QStringLiteral("12.5")));
    if (!renderDir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(renderDir + QStringLiteral("/collector_tree_%1.png").arg(size.width()));
        }
    }
}

TEST_F(DataSources, AStandInCollectorMeasuresTheRouteItIsSent)
{
    // One stand-in through Send, Receive and Store, as the README's trial runs
    // it: it measures the route it is sent by itself (velocity RMS 2.8 mm/s).
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenWindowOf(kSample));
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(OpenCollectorWindow());
    K8100Sim sim({"--measure"});
    ASSERT_FALSE(sim.path.isEmpty());
    uint32_t pointId = 0;
    ASSERT_NO_FATAL_FAILURE(SendMotorDE(user, pointId));
    ASSERT_NO_FATAL_FAILURE(ReceiveAndStore(user));
    const QString today = QDate::currentDate().toString(QStringLiteral("MM yyyy"));
    EXPECT_TRUE(VelocityShows(today, QStringLiteral("|2.8")));
}

// Find on the disc folder in the portable analyser's window, then Motor DE
// dropped from the tree and sent to the disc as a route of that name.
void DataSources::SendMotorDEToDisc(DialogAnswerer& user)
{
    ASSERT_TRUE(disc.isValid());
    // The folder question is answered with the disc's folder in the name field, then Enter.
    user.onAnswer = [&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        auto* edit = files ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit)
            return;
        edit->setText(disc.path());
    };
    ClickTab(QStringLiteral("Route"));
    QToolButton* open = RibbonButton(32865);
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    analyser = dynamic_cast<CZR8ProInstrumentWnd*>(frame->FindInstrumentWindow());
    ASSERT_NE(analyser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return analyser->isVisible(); }));
    CProjectList* projects = analyser->GetProjectsWnd()->GetProjectList();
    QToolBar* bar = analyser->GetToolBar();

    // Find: the folder stands in for the analyser's disc; it holds nothing yet.
    QToolButton* find = ToolbarButton(bar, QStringLiteral("Find"));
    ASSERT_NE(find, nullptr);
    QTest::mouseClick(find, Qt::LeftButton);
    QToolButton* receive = ToolbarButton(bar, QStringLiteral("Receive"));
    ASSERT_NE(receive, nullptr);
    ASSERT_TRUE(WaitFor([&] { return receive->isEnabled(); })) << user.texts.join(" / ").toStdString();
    // Nothing is sent anywhere but into the test's own folder.
    ASSERT_EQ(GetZR8FolderSetting(), disc.path());
    EXPECT_TRUE(projects->Rows().empty());

    // Motor DE dropped from the tree makes a route of that name.
    I_TreeItem* point = TreeItem({"North Plant", "Pump P-101", "Motor DE"});
    ASSERT_NE(point, nullptr);
    ASSERT_NO_FATAL_FAILURE(DropTreeItem(static_cast<I_DB_TreeItem*>(point), projects));
    ASSERT_TRUE(WaitFor([&] { return projects->Rows().size() == 1; })) << user.texts.join(" / ").toStdString();
    ASSERT_EQ(projects->Rows()[0].name, QStringLiteral("Motor DE"));

    QTest::mouseClick(projects->viewport(), Qt::LeftButton, {},
                      projects->visualRect(projects->model()->index(0, 0)).center());
    QToolButton* send = ToolbarButton(bar, QStringLiteral("Send"));
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !user.texts.isEmpty(); })) << "no answer to Send";
    // What the window reports sent is on the disc.
    EXPECT_TRUE(user.texts.last().contains(QStringLiteral("Motor DE"))) << user.texts.join(" / ").toStdString();
    ASSERT_TRUE(QFileInfo(disc.filePath(QStringLiteral("ZR8route/Motor DE/script"))).size() > 8)
        << user.texts.join(" / ").toStdString() << " " << QDir(disc.path()).entryList().join(",").toStdString();
}

// Receive reads the measured route; Store puts it into the tree.
void DataSources::ReceiveMeasuredRoute(DialogAnswerer& user)
{
    CProjectList* projects = analyser->GetProjectsWnd()->GetProjectList();
    QToolBar* bar = analyser->GetToolBar();
    QToolButton* receive = ToolbarButton(bar, QStringLiteral("Receive"));
    ASSERT_NE(receive, nullptr);
    user.texts.clear();
    QTest::mouseClick(receive, Qt::LeftButton);
    // Received: the route's row is the measured route (its data, no longer grey).
    ASSERT_TRUE(WaitFor([&] {
        return projects->Rows().size() == 1 && projects->Rows()[0].project &&
               projects->Rows()[0].project->GetStatus() == 2 && !projects->Rows()[0].grey;
    })) << user.texts.join(" / ").toStdString();
    QTest::mouseClick(projects->viewport(), Qt::LeftButton, {},
                      projects->visualRect(projects->model()->index(0, 0)).center());
    QToolButton* store = ToolbarButton(bar, QStringLiteral("Store"));
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(WaitFor([&] { return store->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(store, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !user.texts.isEmpty(); }));
    EXPECT_TRUE(user.texts.last().contains(QStringLiteral("Route was stored to tree")))
        << user.texts.join(" / ").toStdString();
}

TEST_F(DataSources, AnalyserSendsToItsDiscAndStoresTheMeasuredRoute)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenWindowOf(kSample));
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(SendMotorDEToDisc(user));
    const QString folder = disc.filePath(QStringLiteral("ZR8route/Motor DE"));
    // The analyser measures the route: its side of the folder, as it leaves it.
    QProcess analyserSide;
    analyserSide.start(QStringLiteral("python3"),
                       {QStringLiteral(PVX_TRANSFER_FIXTURES "/analyser_side.py"), QStringLiteral("measure"), folder});
    ASSERT_TRUE(analyserSide.waitForFinished(60000));
    ASSERT_EQ(analyserSide.exitCode(), 0) << analyserSide.readAllStandardError().toStdString();
    const QJsonObject measured = QJsonDocument::fromJson(analyserSide.readAllStandardOutput()).object();
    // Static values get 1 + number at 08:00 and 2 + number at 09:00 on 6 May 2024.
    QStringList staticValues;
    const QJsonObject items = measured.value(QStringLiteral("items")).toObject();
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it.value().toInt() == 1)
            staticValues << QString::number(1 + it.key().toInt());
    ASSERT_FALSE(staticValues.isEmpty()) << QJsonDocument(measured).toJson().toStdString();
    ASSERT_TRUE(MarkMeasuredItems(disc.filePath(QStringLiteral("ZR8route")), QStringLiteral("Motor DE"), items));

    ASSERT_NO_FATAL_FAILURE(ReceiveMeasuredRoute(user));
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!renderDir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(renderDir + QStringLiteral("/analyser_stored_%1.png").arg(size.width()));
        }
    }

    // The database window's Velocity RMS of Motor DE lists both measured values.
    for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList())
        if (sub->findChild<CDBChild*>() == window || sub->widget() == window)
            QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 5));
    ClickTab(QStringLiteral("Tree"));
    I_TreeItem* velocity = TreeItem({"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"});
    ASSERT_NE(velocity, nullptr);
    CLBDataList* list = window->GetDataList();
    auto hasValueAt = [&](const QString& time, int offset) {
        for (const QString& line : DataListLines(list)) {
            if (!line.contains(QStringLiteral("05 2024 ") + time))
                continue;
            for (const QString& value : staticValues)
                if (line.contains(QStringLiteral("|") + QString::number(value.toInt() + offset)))
                    return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor([&] { return hasValueAt(QStringLiteral("08:00:00"), 0) && hasValueAt(QStringLiteral("09:00:00"), 1); }))
        << "values " << staticValues.join(",").toStdString() << " not in " << DataListLines(list).join(" / ").toStdString();
    if (!renderDir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(renderDir + QStringLiteral("/analyser_tree_%1.png").arg(size.width()));
        }
    }
}

TEST_F(DataSources, AStandInAnalyserMeasuresTheRouteOnItsDisc)
{
    // The disc's stand-in measures what was sent, as the README's trial runs it:
    // each static value twice, an hour ago and now.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenWindowOf(kSample));
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(SendMotorDEToDisc(user));
    QProcess analyserSide;
    analyserSide.start(QStringLiteral(PVX_ZR8SIM), {disc.path()});
    ASSERT_TRUE(analyserSide.waitForFinished(60000));
    ASSERT_EQ(analyserSide.exitCode(), 0) << analyserSide.readAllStandardError().toStdString();
    EXPECT_TRUE(analyserSide.readAllStandardOutput().startsWith("measured Motor DE: "));
    ASSERT_NO_FATAL_FAILURE(ReceiveMeasuredRoute(user));
    const QString today = QDate::currentDate().toString(QStringLiteral("MM yyyy"));
    ASSERT_TRUE(VelocityShows(today, QStringLiteral("|")));
    EXPECT_EQ(DataListLines(window->GetDataList()).filter(today).size(), 2)
        << DataListLines(window->GetDataList()).join(" / ").toStdString();
}

// An online plant of one unit beside the service (MakeOnlinePlant), opened in
// the program's window.
void DataSources::OpenOnlinePlant(ServicePlant& plant, const QByteArray& address)
{
    ASSERT_NO_FATAL_FAILURE(MakeOnlinePlant(plant, folders.program, QStringLiteral(PVX_QOX), {address}));
    const QString file = GetDbFolder() + QStringLiteral("/Plant.wqd");
    ASSERT_NO_FATAL_FAILURE(Start({file}));
    ASSERT_NO_FATAL_FAILURE(OpenWindowOf(QStringLiteral("Plant")));
}

// Start or Stop in the Online tab's Data Collection group, and its message.
void DataSources::ClickCollection(DialogAnswerer& user, int command, const QString& message)
{
    ClickTab(QStringLiteral("Online"));
    QToolButton* button = RibbonButton(command);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); }));
    user.texts.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(user.texts.isEmpty());
    EXPECT_TRUE(user.texts.last().contains(message)) << user.texts.join(" / ").toStdString();
}

TEST_F(DataSources, OnlineCollectionStartsAndStopsFromTheDatabaseWindow)
{
    // The unit's stand-in has two records queued; the plant is made first, as
    // the records carry the names its setup gives the cell.
    ServicePlant plant;
    std::unique_ptr<UnitSim> unit = std::make_unique<UnitSim>();
    ASSERT_TRUE(unit->Ready());
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant(plant, unit->Address()));
    const QString file = GetDbFolder() + QStringLiteral("/Plant.wqd");
    const QString queue = devices.filePath(QStringLiteral("queue.bin"));
    ASSERT_TRUE(ServicePlant::WriteQueue(queue, {plant.Record(1.5f, 1), plant.Record(2.5f, 2)}));
    const QByteArray firstAddress = unit->Address();
    unit = std::make_unique<UnitSim>(QStringList{"--queue", queue});
    ASSERT_TRUE(unit->Ready());
    ASSERT_EQ(dbtest::Exec(file, QStringLiteral("UPDATE Tbl_OnlineUnits SET Params = replace(Params, '%1', '%2');")
                                     .arg(QString::fromLatin1(firstAddress), QString::fromLatin1(unit->Address()))),
              QString());
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    DialogAnswerer user;
    int logs = 0;
    user.onAnswer = [&](QWidget* dialog) {
        if (!renderDir.isEmpty() && dialog->windowTitle().contains(QStringLiteral("Data Collection")))
            dialog->grab().save(renderDir + QStringLiteral("/online_log_%1.png").arg(++logs));
    };

    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, 33837, QStringLiteral("Data collection has been start")));
    // While it runs the service takes both queued records.
    ASSERT_TRUE(WaitFor([&] { return unit->LogOf(QStringLiteral("queue")).size() >= 2; }, 60000))
        << unit->Log().join(" / ").toStdString();
    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, 33838, QStringLiteral("Data collection has been stop")));

    // The tree's cell shows both values in the data list.
    ClickTab(QStringLiteral("Tree"));
    I_TreeItem* cell = TreeItem({"Motor 1", "Overall"});
    ASSERT_NE(cell, nullptr);
    CLBDataList* list = window->GetDataList();
    ASSERT_TRUE(WaitFor([&] { return list->rowCount() == 2; })) << DataListLines(list).join(" / ").toStdString();
    const QStringList lines = DataListLines(list);
    EXPECT_TRUE(lines.filter(QStringLiteral("|1.5")).size() == 1 && lines.filter(QStringLiteral("|2.5")).size() == 1)
        << lines.join(" / ").toStdString();
    if (!renderDir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(renderDir + QStringLiteral("/online_tree_%1.png").arg(size.width()));
        }
    }
}

TEST_F(DataSources, AStandInUnitMeasuresForTheSetupItIsSent)
{
    // No queue handed over: the stand-in measures by itself, once a second, for
    // the cells of the setup the service sends it, as the README's trial runs it.
    ServicePlant plant;
    UnitSim unit(QStringList{"--measure", "1"});
    ASSERT_TRUE(unit.Ready());
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant(plant, unit.Address()));
    // The service asks the units again after the transfer interval (3 minutes
    // unless the settings say otherwise).
    GetUserSettings().LimitOnlineInt = 0;
    GetUserSettings().Transfer = 1;
    ASSERT_TRUE(GetUserSettings().Save());
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, 33837, QStringLiteral("Data collection has been start")));
    ASSERT_TRUE(unit.WaitForLogged(QStringLiteral("setup 1 items"), 1, 60000)) << unit.Log().join(" / ").toStdString();
    // Two measured blocks fetched and cleared by the service.
    ASSERT_TRUE(WaitFor([&] { return unit.LogOf(QStringLiteral("queue 2 ")).size() >= 2; }, 60000))
        << unit.Log().join(" / ").toStdString();
    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, 33838, QStringLiteral("Data collection has been stop")));

    // The first item's steady value, 1.5, in the cell's data list.
    ClickTab(QStringLiteral("Tree"));
    ASSERT_NE(TreeItem({"Motor 1", "Overall"}), nullptr);
    CLBDataList* list = window->GetDataList();
    ASSERT_TRUE(WaitFor([&] { return list->rowCount() >= 2; })) << DataListLines(list).join(" / ").toStdString();
    const QStringList lines = DataListLines(list);
    EXPECT_EQ(lines.filter(QStringLiteral("|1.5")).size(), lines.size()) << lines.join(" / ").toStdString();
}

TEST_F(DataSources, FolderQuestionsComeAsTheProgramsFolderDialog)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    // The analyser's Find and the folder values of property pages ask this way:
    // a folder dialog over the frame, opened on the given folder; Enter takes it.
    DialogAnswerer user;
    bool folderMode = false;
    user.onAnswer = [&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        folderMode = files && files->fileMode() == QFileDialog::Directory && files->parentWidget() == frame;
    };
    QString chosen;
    EXPECT_TRUE(BrowseForFolder(start.path(), frame, chosen));
    EXPECT_EQ(chosen, start.path());
    EXPECT_TRUE(folderMode);
    EXPECT_EQ(user.texts.size(), 1) << user.texts.join(" / ").toStdString();
    // Once the program has ended nothing is there to ask.
    EXPECT_EQ(app->ExitInstance(), 0);
    app.reset();
    chosen.clear();
    EXPECT_FALSE(BrowseForFolder(start.path(), nullptr, chosen));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(user.texts.size(), 1);
}

} // namespace
