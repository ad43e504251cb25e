// A route stored from the collector's window while the database window shows
// the preview of one of its cells: the preview and the data list take in the
// stored reading without the cell being chosen again, and a click on the new
// row of the list moves the preview's cursor to it. The collector is the
// stand-in k8100sim; everything goes through input on the real main frame.
#include "DialogAnswerer.h"
#include "K8100DataImage.h"
#include "RealProgramKit.h"
#include "TabClicks.h"
#include "core/route_collector/K8100SimSupport.h"

#include "app/controls/DragFormats.h"
#include "dbwindow/DbCommands.h"
#include "dbwindow/LBDataList.h"
#include "dbwindow/LBDataListView.h"
#include "graph_windows/GraphWndStatic.h"
#include "lines/TrendProvider.h"
#include "calc/TrendPoint.h"
#include "model/Branch.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector_widgets/K8100InstrumentWnd.h"
#include "route_collector_widgets/ProjectList.h"
#include "route_collector_widgets/ProjectsWnd.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>

#include <array>
#include <cstring>

namespace {

using realprogram::RealProgram;
using realprogram::WaitUntil;

class RealRouteStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(devices.isValid());
        // The collector appears only as the stand-in's terminal.
        platform::SerialLink::SetSystemRoots(devices.path(), devices.path());
        ASSERT_TRUE(QDir().mkpath(UsbFolder()));
        CK8100InstrumentWnd::SetDeviceFolder(UsbFolder());
        CK8100Instrument::ResetPresenceProbe();
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }
    void TearDown() override
    {
        CK8100InstrumentWnd::SetDeviceFolder(QString());
        platform::SerialLink::SetSystemRoots(QString(), QString());
    }

    QString UsbFolder() const { return devices.filePath(QStringLiteral("usb-serial")); }
    bool Plug(bool in = true)
    {
        QFile entry(UsbFolder() + QStringLiteral("/ttyUSB0"));
        CK8100Instrument::ResetPresenceProbe();
        return in ? entry.open(QIODevice::WriteOnly) : entry.remove();
    }

    I_DB_TreeItem* Item(const QString& parent, const QString& name)
    {
        for (I_TreeItem* item : program.AllTreeItems())
            if (item->GetName() == name && item->GetParent() && item->GetParent()->GetName() == parent)
                return dynamic_cast<I_DB_TreeItem*>(item);
        return nullptr;
    }

    // The preview of Motor DE's velocity once its worker rests, and its points.
    GraphWnd_Static* Preview()
    {
        for (CGraphWnd* shown : program.ShownGraphWindows())
            if (auto* window = dynamic_cast<GraphWnd_Static*>(shown); window && !window->IsTornDown())
                return window;
        return nullptr;
    }
    std::vector<TrendPoint> PreviewPoints()
    {
        std::vector<TrendPoint> points;
        GraphWnd_Static* window = Preview();
        if (!window || !RealProgram::WaitForIdle(window) || window->GetShownTrends().empty() ||
            !window->GetShownTrends()[0] || !window->GetShownTrends()[0]->GetPoints(points))
            points.clear();
        return points;
    }

    // The Route tab, then its Sondo M button opens the collector's window.
    void OpenCollectorWindow()
    {
        ASSERT_TRUE(ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Route")));
        QApplication::processEvents();
        QToolButton* open = nullptr;
        QAction* action = program.Ribbon()->FindAction(32867);
        for (QToolButton* button : program.Ribbon()->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                open = button;
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        collector = dynamic_cast<CK8100InstrumentWnd*>(program.Frame()->FindInstrumentWindow());
        ASSERT_NE(collector, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return collector->isVisible(); }));
    }
    // A plant-tree item dropped onto the project list, as the platform delivers a drop.
    void DropOnProjects(I_DB_TreeItem* item)
    {
        QWidget* target = collector->GetProjectsWnd()->GetProjectList()->viewport();
        const QPoint to = target->rect().center();
        std::vector<I_DB_TreeItem*> dragged{item};
        TreeLBPayload payload;
        payload.source = DragHandles::Add(program.Tree());
        payload.items = DragHandles::Add(&dragged);
        payload.count = 1;
        CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)),
                           EncodePayload(payload));
        QDragEnterEvent enter(to, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(to + QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(to + QPoint(2, 2)), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        DragHandles::Remove(payload.items);
        DragHandles::Remove(payload.source);
    }
    void ClickProjectRow()
    {
        CProjectList* projects = collector->GetProjectsWnd()->GetProjectList();
        ASSERT_TRUE(WaitUntil([&] { return projects->Rows().size() == 1; }));
        QTest::mouseClick(projects->viewport(), Qt::LeftButton, {},
                          projects->visualRect(projects->model()->index(0, 0)).center());
    }
    // A toolbar button of the collector's window once enabled, and the message it ends with.
    void ClickToolbar(const QString& text, const QString& message)
    {
        QToolButton* button = ToolbarButton(collector->GetToolBar(), text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return button->isEnabled(); })) << text.toStdString();
        user.texts.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !user.texts.isEmpty() && user.texts.last().contains(message); }))
            << text.toStdString() << ": " << user.texts.join(" / ").toStdString();
    }
    // Motor DE dragged onto the project list and sent to the collector.
    void SendMotorDE(uint32_t& pointId)
    {
        I_DB_TreeItem* point = Item(QStringLiteral("Pump P-101"), QStringLiteral("Motor DE"));
        ASSERT_NE(point, nullptr);
        pointId = uint32_t(static_cast<CBranch*>(point)->ID);
        ASSERT_NO_FATAL_FAILURE(DropOnProjects(point));
        ASSERT_TRUE(Plug());
        ASSERT_NO_FATAL_FAILURE(ClickProjectRow());
        ASSERT_NO_FATAL_FAILURE(ClickToolbar(QStringLiteral("Send"), QStringLiteral("The route was sent to instrument")));
    }
    // Receive, then Store of the received route.
    void ReceiveAndStore()
    {
        ASSERT_TRUE(Plug());
        QToolButton* receive = ToolbarButton(collector->GetToolBar(), QStringLiteral("Receive"));
        ASSERT_NE(receive, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return receive->isEnabled(); }));
        QTest::mouseClick(receive, Qt::LeftButton);
        CProjectList* projects = collector->GetProjectsWnd()->GetProjectList();
        ASSERT_TRUE(WaitUntil([&] {
            return projects->Rows().size() == 1 && !projects->Rows()[0].grey && !projects->Rows()[0].date.isEmpty();
        })) << user.texts.join(" / ").toStdString();
        ASSERT_NO_FATAL_FAILURE(ClickProjectRow());
        ASSERT_NO_FATAL_FAILURE(ClickToolbar(QStringLiteral("Store"), QStringLiteral("Route was stored to tree")));
    }

    // After the store: the preview and the list hold one reading more, at the
    // stored time, and a click on its row of the list puts the cursor there.
    void ExpectTheStoredReadingTakenIn(const std::vector<TrendPoint>& before, int rowsBefore, double value)
    {
        // Back in the database window: its frame clicked, then the Tree tab
        // (the Route tab shows the route window in the graphs' place).
        for (QMdiSubWindow* sub : program.Frame()->GetMdiArea()->subWindowList())
            if (sub->findChild<CDBChild*>() == program.DbWindow())
                QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 5));
        ASSERT_TRUE(ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Tree")));
        QApplication::processEvents();
        ASSERT_TRUE(WaitUntil([&] { return program.DbWindow()->isVisible() && Preview(); }))
            << "the database window's preview is not shown again";
        CLBDataList* list = program.DbWindow()->GetDataList();
        std::vector<TrendPoint> after;
        EXPECT_TRUE(WaitUntil([&] {
            after = PreviewPoints();
            return after.size() == before.size() + 1 && list->rowCount() == rowsBefore + 1;
        })) << after.size() << " points after " << before.size() << ", " << list->rowCount() << " rows after "
            << rowsBefore << "; preview " << (Preview() ? "shown" : "not shown") << ", shown windows "
            << program.ShownGraphWindows().size()
            << (Preview() ? ", trends " + std::to_string(Preview()->GetShownTrends().size()) : std::string());
        const auto stored = std::find_if(after.begin(), after.end(), [&](const TrendPoint& p) {
            return std::fabs(p.value - value) < 1e-3;
        });
        ASSERT_NE(stored, after.end()) << "no point of " << value << " in the preview";
        int row = -1;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->GetRows()[size_t(i)].time == stored->time)
                row = i;
        ASSERT_GE(row, 0) << "no row of the stored reading";

        CLBDataListView* view = program.DbWindow()->GetDataListView();
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
        GraphWnd_Static* window = Preview();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RealProgram::WaitForIdle(window));
        double time = 0.0;
        EXPECT_TRUE(window->GetTime(time));
        EXPECT_DOUBLE_EQ(time, stored->time) << "the click on the new row did not reach the preview";
        RealProgram::SaveFramePictures(program.Frame(), window,
                                       value > 10.0 ? QStringLiteral("route_stored_preview_earlier")
                                                    : QStringLiteral("route_stored_preview_today"));
    }

    // The preview of Motor DE's velocity before the route comes, and its rows.
    void ShowVelocity(std::vector<TrendPoint>& points, int& rows)
    {
        I_DB_TreeItem* cell = Item(QStringLiteral("Motor DE"), QStringLiteral("Velocity RMS"));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(program.ClickTreeItem(cell));
        ASSERT_TRUE(WaitUntil([&] { return !PreviewPoints().empty(); }));
        points = PreviewPoints();
        rows = program.DbWindow()->GetDataList()->rowCount();
        ASSERT_EQ(size_t(rows), points.size());
    }

    QTemporaryDir devices;
    DialogAnswerer user;
    RealProgram program;
    CK8100InstrumentWnd* collector = nullptr;
};

TEST_F(RealRouteStore, AStoredRouteMeasuredTodayReachesTheOpenPreviewAndItsDataList)
{
    std::vector<TrendPoint> before;
    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(ShowVelocity(before, rows));
    ASSERT_NO_FATAL_FAILURE(OpenCollectorWindow());
    // The stand-in measures the route it is sent: 2.8 mm/s now.
    K8100Sim sim({"--measure"});
    ASSERT_FALSE(sim.path.isEmpty());
    uint32_t pointId = 0;
    ASSERT_NO_FATAL_FAILURE(SendMotorDE(pointId));
    ASSERT_NO_FATAL_FAILURE(ReceiveAndStore());
    ExpectTheStoredReadingTakenIn(before, rows, 2.8);
}

TEST_F(RealRouteStore, AStoredRouteMeasuredBeforeTheNewestReadingReachesTheOpenPreview)
{
    std::vector<TrendPoint> before;
    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(ShowVelocity(before, rows));
    ASSERT_NO_FATAL_FAILURE(OpenCollectorWindow());
    const QString saved = devices.filePath(QStringLiteral("route.img"));
    uint32_t pointId = 0;
    {
        K8100Sim sim({"--save", saved});
        ASSERT_FALSE(sim.path.isEmpty());
        ASSERT_NO_FATAL_FAILURE(SendMotorDE(pointId));
        // Unplugged: the window lets the collector go.
        ASSERT_TRUE(Plug(false));
        auto* instrument = static_cast<CK8100Instrument*>(collector->GetInstrument());
        ASSERT_TRUE(WaitUntil([&] { return !instrument->IsConnectedFlag(); }));
    }
    QFile image(devices.filePath(QStringLiteral("data.img")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // Its reading is older than the sample's newest one.
    image.write(K8100DataImage(pointId));
    image.close();
    K8100Sim sim({"--route", saved, "--data", image.fileName()});
    ASSERT_FALSE(sim.path.isEmpty());
    ASSERT_NO_FATAL_FAILURE(ReceiveAndStore());
    ExpectTheStoredReadingTakenIn(before, rows, 12.5);
}

} // namespace
