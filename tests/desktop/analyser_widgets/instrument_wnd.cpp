/*
 * Checks the analyser's instrument window from the main frame's commands to clicks on its toolbar.
 * A measured route is first written to a temporary folder that stands in for the analyser's disc,
 * and the prompts answer the folder picker with that folder, so Find can list the route as a
 * project. Choosing its row then brings the route's tree into the right pane, where the tests look
 * at it. The window classes are registered before a window is made, and the tests that show a
 * route take the tree window's registration back at their end. Pictures are saved only when
 * PVX_RENDER_DIR is set.
 */
#include "analyser_widgets/ZR8ProInstrumentWnd.h"
#include "analyser_widgets/ZR8ProRouteTreeWnd.h"

#include "app/IconTheme.h"
#include "app/MainFrame.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasParams.h"
#include "route_collector_widgets/ProjectList.h"
#include "route_collector_widgets/ProjectsWnd.h"

#include "core/analyser/ZR8TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives one text for each action in the bar's order, the command number from the action's data
// before its label, as in "32885 Connect". Comparing the whole list therefore also checks the
// order and finds an action too many; a separator would appear as "0 ".
QStringList ButtonTexts(const CInstrumentWnd& window)
{
    QStringList texts;
    for (QAction* action : window.GetToolBar()->actions())
        texts << QStringLiteral("%1 %2").arg(action->data().toInt()).arg(action->text());
    return texts;
}

TEST(AnalyserInstrumentWindows, TheMainFrameCommandsMakeThem)
{
    RegisterZR8InstrumentWindows();
    const QStringList buttons = {"32885 Connect", "32948 Find",   "32841 Receive", "32840 Send",
                                 "32853 Store",   "33953 Import", "33954 Export"};
    // The command chooses the instrument type: 32865 gives type 2 and 32866 gives type 6. Both
    // windows are expected to have the same buttons.
    const struct
    {
        int command;
        int type;
        const char* title;
    } rows[] = {
        {32865, 2, "K6200 - ZR8 Pro"},
        {32866, 6, "K6100 - ZR7 Pro"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        // The maker hands over a plain pointer; the unique_ptr deletes the window at the end of
        // each row, even when a check leaves the test early.
        std::unique_ptr<CMyChildFrame> frame(MakeInstrumentWindow(row.command));
        auto* window = dynamic_cast<CZR8ProInstrumentWnd*>(frame.get());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->GetInstrumentType(), row.type);
        EXPECT_EQ(window->GetInstrument()->GetInstrumentType(), row.type);
        EXPECT_EQ(window->GetWindowKind(), MdiKindInstrument);
        EXPECT_EQ(window->windowTitle(), QLatin1String(row.title));
        EXPECT_EQ(ButtonTexts(*window), buttons);
        EXPECT_TRUE(window->StoreNeedsInstrument());
        // Both rows pass the cast to CZR8ProInstrumentWnd above, so the narrower class is what
        // tells them apart: only type 6 may be a CZR7InstrumentWnd.
        EXPECT_EQ(dynamic_cast<CZR7InstrumentWnd*>(window) != nullptr, row.type == 6);
    }
    EXPECT_EQ(MakeZR8InstrumentWindow(32867), nullptr) << "the collector's command";
}

// A route "walk" on the disc, measured: machine, place, three measurements of
// which two carry a result.
void WriteMeasuredRoute(const QString& disc)
{
    const QString folder = disc + QStringLiteral("/ZR8route/walk");
    // Makes one measurement definition. The setup is written only when measured is true; otherwise
    // the state, time and values stay as Definition gave them, and v1 and v2 are not used.
    auto measurement = [](uint32_t number, const char* name, uint32_t type, bool measured, double v1, double v2) {
        k6200::MeasItem item = zr8test::Definition(number, 3, 3, name);
        k6200::MeasParams params;
        params.SetType(type);
        item.SetParams(params);
        if (measured) {
            k6200::MeasSetup setup = item.GetSetup();
            const int state = k6200::MeasSetup::kState;
            // Offsets count from kState: the state byte is at 4 (3 for measured), the eight-byte
            // time follows at 5, and the two doubles lie eight bytes apart at 21 and 29. The
            // getters and setters take byte offsets, so these fields need no alignment.
            setup.SetU8(state + 4, 3);
            SYSTEMTIME st;
            st.wYear = 2024;
            st.wMonth = 5;
            st.wDay = 6;
            st.wHour = 8;
            FILETIME ft;
            SystemTimeToFileTime(st, ft);
            setup.SetU64(state + 5, FileTimeToTicks(ft));
            setup.SetF64(state + 21, v1);
            setup.SetF64(state + 29, v2);
            item.SetSetup(setup);
        }
        return item;
    };
    // The largest finite double is passed where there is no value, since 0 would be a possible
    // result.
    constexpr double none = 1.7976931348623157e308;
    // Items 1 to 3 are the route, the machine and the place; 4 to 6 are the measurements below
    // them. The numbers matter later, as the data file removed at the end is named after item 6.
    ASSERT_TRUE(zr8test::WriteScript(folder + QStringLiteral("/script"),
                                     {zr8test::Definition(1, 0, 0, "walk"), zr8test::Definition(2, 1, 1, "Pump 3"),
                                      zr8test::Definition(3, 2, 2, "Bearing DE"),
                                      measurement(4, "velocity RMS", 1, true, 4.2371, none),
                                      measurement(5, "spectrum 400 lines", 4, true, 0.81234, 1.5),
                                      measurement(6, "speed", 6, false, none, none)}));
    QProcess process;
    // A Python script plays the analyser's part on the folder, so the script file must be written
    // before it runs. python3 has to be on the path: if it can't be started, waitForFinished
    // returns false and the assertion fails.
    process.start(QStringLiteral("python3"),
                  {QStringLiteral(PVX_TRANSFER_FIXTURES "/analyser_side.py"), QStringLiteral("measure"), folder});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The speed was not measured after all.
    QFile::remove(folder + QStringLiteral("/Data/Data_00006.bin"));
}

// The measured route on the disc, and the windows that show it registered.
void MeasuredRouteAndItsWindows(const QString& disc)
{
    WriteMeasuredRoute(disc);
    // A failed ASSERT leaves only the function it stands in. Without this check the registration
    // would go on after a route that could not be written; the tests wrap this call in
    // ASSERT_NO_FATAL_FAILURE for the same reason.
    if (::testing::Test::HasFatalFailure())
        return;
    RegisterZR8RouteTreeWindow();
    RegisterZR8InstrumentWindows();
}

TEST(AnalyserInstrumentWindows, ShowsAMeasuredRouteOfTheDisc)
{
    QTemporaryDir disc;
    ASSERT_NO_FATAL_FAILURE(MeasuredRouteAndItsWindows(disc.path()));
    zr8test::Prompts prompts; // after the program's: the folder picker answers
    prompts.pick = disc.path();

    SetUpIconTheme();
    CZR8ProInstrumentWnd window;
    ASSERT_TRUE(window.Create());
    window.resize(1200, 380);
    window.show();
    // Receive is asked before and after Find, so the pair shows that finding the disc is what
    // enables it.
    EXPECT_FALSE(window.IsCommandEnabled(InstrumentCommand::Receive)) << "not connected yet";
    ASSERT_TRUE(window.OnCommand(InstrumentCommand::Find));
    EXPECT_TRUE(window.IsCommandEnabled(InstrumentCommand::Receive));

    CProjectList* list = window.GetProjectsWnd()->GetProjectList();
    ASSERT_EQ(list->Rows().size(), 1u);
    list->SelectRows({0});
    // The right pane is fetched only after the row is selected, because the selected project
    // decides what stands there.
    auto* pane = qobject_cast<CZR8ProRouteTreeWnd*>(window.GetProjectsWnd()->GetRightPane());
    ASSERT_TRUE(pane);
    CInstrumentProject* route = list->SelectedProjects().front();
    EXPECT_EQ(route->GetName(), QStringLiteral("walk"));
    EXPECT_EQ(route->GetStatus(), 2) << "measured";
    EXPECT_TRUE(window.IsCommandEnabled(InstrumentCommand::Store));
    pane->ExpandAll(pane->GetItemAt(0));
    // Six rows are the route, the machine, the place and three measurements, so index 3 is the
    // first measurement. The unmeasured speed has a row too.
    ASSERT_EQ(pane->Rows().RowCount(), 6);
    EXPECT_EQ(pane->GetItemAt(3)->GetName(), QStringLiteral("velocity RMS"));

    // Brings the buttons up to date with the selection before the window is drawn into the
    // picture.
    window.UpdateCommandStates();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("zr8_instrument_window.png")));
    window.close();
    // The registration outlasts this test's window, so it is taken back for the tests that run
    // after it.
    RegisterZR8RouteTreeWnd(nullptr);
}

// Answers the window's message boxes as a user who goes on: Yes to a
// question, OK to a note; the texts are kept for the test.
class BoxAnswerer
{
public:
    // A modal box holds up the code that opened it until it is answered, so the test can't click
    // it in its own sequence. The timer still fires in the box's event loop and looks for an
    // active modal box every 30 ms. The object must therefore exist before the step that opens a
    // box.
    BoxAnswerer()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // Yes is taken before OK. A box with neither is rejected, so that it can't hold the
            // test up for good.
            if (QAbstractButton* button = yes ? yes : ok)
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            else
                box->reject();
        });
        m_timer.start();
    }
    // One entry for each answer given, as "title: text".
    QStringList shown;

private:
    QTimer m_timer;
};

// A click on the toolbar button of the command, as the user gives it.
void ClickToolbarButton(CInstrumentWnd& window, int command)
{
    // Finds the action by the command number in its data and clicks the widget the bar shows for
    // it. Unlike triggering the action, this fails for a missing or disabled button. Events are
    // processed afterwards so that posted work is done before the caller looks at the window.
    QToolBar* bar = window.GetToolBar();
    for (QAction* action : bar->actions()) {
        if (action->data().toInt() != command)
            continue;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << action->text().toStdString() << " is disabled";
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
        return;
    }
    FAIL() << "no button " << command;
}

void ClickProjectRow(CProjectList* list, int row)
{
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // itself. A row that doesn't exist has an invalid rectangle and stops here.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
}

// The right half of the projects pane after each step: shown, beside the list,
// with a width a user can work in (the list starts with 40 %).
testing::AssertionResult RightPaneShown(CProjectsWnd* projects)
{
    QWidget* right = projects->GetRightPane();
    if (!right)
        return testing::AssertionFailure() << "no right pane";
    // isVisible is also false when a parent is hidden, so the instrument window must have been
    // shown before this is asked.
    if (!right->isVisible())
        return testing::AssertionFailure() << "the right pane is hidden";
    const QList<int> sizes = projects->GetSplitter()->sizes();
    const int width = projects->width();
    // In a projects pane 1200 pixels wide, the right pane needs at least 300 and the list may take
    // at most 900. A pane that is visible but squeezed to a sliver thus fails as well.
    if (right->width() < width / 4)
        return testing::AssertionFailure() << "the right pane is " << right->width() << " of " << width
                                           << " pixels wide";
    if (projects->GetProjectList()->width() > width * 3 / 4)
        return testing::AssertionFailure() << "the list takes " << projects->GetProjectList()->width() << " of "
                                           << width << " pixels";
    return testing::AssertionSuccess();
}

TEST(AnalyserInstrumentWindows, TheContentPaneStaysAfterFindSendAndReceive)
{
    QTemporaryDir disc;
    ASSERT_NO_FATAL_FAILURE(MeasuredRouteAndItsWindows(disc.path()));
    zr8test::Prompts prompts;
    prompts.pick = disc.path();
    prompts.agree = true;

    SetUpIconTheme();
    BoxAnswerer answer;
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    // Each size gets a new window on the same disc, so the second round works with what Send and
    // Receive left there. The window sizes come to 1346 x 548 and 1900 x 860.
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        CZR8ProInstrumentWnd window;
        ASSERT_TRUE(window.Create());
        // The instrument window as an MDI child fills about the frame's client area.
        window.resize(size.width() - 20, size.height() - 220);
        window.show();
        QApplication::processEvents();
        CProjectsWnd* projects = window.GetProjectsWnd();
        // Saves the window as it stands at the step, for example as
        // zr8_after_receive_1366x768.png; without the folder it does nothing.
        const auto picture = [&](const char* step) {
            if (!dir.isEmpty())
                window.grab().save(QDir(QString::fromLocal8Bit(dir))
                                       .filePath(QStringLiteral("zr8_%1_%2x%3.png")
                                                     .arg(QLatin1String(step))
                                                     .arg(size.width())
                                                     .arg(size.height())));
        };

        ClickToolbarButton(window, InstrumentCommand::Find);
        ASSERT_EQ(projects->GetProjectList()->Rows().size(), 1u);
        EXPECT_TRUE(RightPaneShown(projects)) << "after Find";
        // Send needs a project to work on, so the route is chosen with a click first.
        ClickProjectRow(projects->GetProjectList(), 0);
        EXPECT_TRUE(qobject_cast<CZR8ProRouteTreeWnd*>(projects->GetRightPane())) << "the route's tree";
        EXPECT_TRUE(RightPaneShown(projects)) << "with the route chosen";

        ClickToolbarButton(window, InstrumentCommand::Send);
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("; ").toStdString();
        EXPECT_FALSE(answer.shown.isEmpty()) << "the send asks before it erases the analyser's memory";
        EXPECT_TRUE(RightPaneShown(projects)) << "after Send";

        ClickToolbarButton(window, InstrumentCommand::Receive);
        picture("after_receive");
        EXPECT_TRUE(RightPaneShown(projects)) << "after Receive";
        ASSERT_FALSE(projects->GetProjectList()->Rows().empty());
        // The row is clicked again after Receive, so the tree checked next belongs to the list as
        // Receive left it.
        ClickProjectRow(projects->GetProjectList(), 0);
        EXPECT_TRUE(qobject_cast<CZR8ProRouteTreeWnd*>(projects->GetRightPane())) << "the route's tree again";
        EXPECT_TRUE(RightPaneShown(projects)) << "with the received route chosen";
        picture("received_route");
        window.close();
    }
    RegisterZR8RouteTreeWnd(nullptr);
}

} // namespace
