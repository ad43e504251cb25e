#pragma once

// The real desktop program for tests that walk it as a user does: the main
// frame comes from the same start-up as PVX2014's main (the parts it plugs in,
// the application object's start-up over a fresh data folder with the
// generated sample database), and the test drives it only through input
// events on real widgets: mouse clicks and keys on tree rows, ribbon buttons
// and drop-downs, a real right button press and release on a canvas that
// opens its context menu, and keys typed into that menu while it is open.
// Reading the widgets (which rows, which canvases, which scales) is fine; no
// test of the kit calls a window's operation.
//
// Use from a tests/desktop/app/real_*.cpp file (the CMakeLists gives those the
// program's parts).

#include "AppTestWait.h"
#include "AppTestFolders.h"

#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"
#include "app/WQTApp.h"
#include "dbwindow/DBChild.h"
#include "PVX2014/ProgramParts.h"
#include "graph/Canvas.h"
#include "graph/Scale.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndRules.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "tree/DBTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace realprogram {

using ::WaitUntil;

// Menu and button texts as a user reads them: no mnemonic marks, no shortcut part.
inline QString PlainText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.trimmed();
}

// Answers every modal dialog and message box that opens while it lives with
// Return (its default button), as a user who accepts what the program offers;
// the titles and texts it answered are kept for the test. An error or warning
// box (the program's error box among them) is answered too, but unless the
// test declared it with ExpectBox it fails the test with its text: a walk on
// the main road cannot pass over an error it did not expect.
//
//     realprogram::ModalAnswerer answer;
//     answer.ExpectBox(QStringLiteral("is not a number"));
class ModalAnswerer
{
public:
    explicit ModalAnswerer(int key = Qt::Key_Return) : m_key(key)
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    // An error or warning box whose title or text contains part is expected,
    // as often as it comes.
    ModalAnswerer& ExpectBox(const QString& part)
    {
        m_expected << part;
        return *this;
    }
    // A window the test drives itself: never answered.
    ModalAnswerer& LeaveAlone(const QWidget* window)
    {
        m_spared << window;
        return *this;
    }
    // Every window answered, as "title: text".
    QStringList answered;
    // The error and warning boxes no ExpectBox declared (each also failed the test).
    QStringList unexpected;

    // Error and warning boxes: the ones a test must declare.
    static bool IsErrorBox(const QWidget* modal)
    {
        const auto* box = qobject_cast<const QMessageBox*>(modal);
        return box && (box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning);
    }

private:
    bool Expected(const QString& what) const
    {
        for (const QString& part : m_expected)
            if (what.contains(part))
                return true;
        return false;
    }
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || QApplication::activePopupWidget())
            return;
        for (const QPointer<const QWidget>& spared : m_spared)
            if (spared == modal)
                return;
        QString what = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->text();
        // A choice with nothing chosen yet (the language list): its first row,
        // as a user clicks it before OK.
        if (auto* view = modal->findChild<QAbstractItemView*>(); view && view->isVisible() && view->model() &&
                                                                   view->model()->rowCount() > 0 &&
                                                                   view->selectionModel() &&
                                                                   !view->selectionModel()->hasSelection()) {
            const QRect row = view->visualRect(view->model()->index(0, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
            return;
        }
        answered << what;
        if (IsErrorBox(modal) && !Expected(what)) {
            unexpected << what;
            ADD_FAILURE() << "a box the test did not expect: " << what.toStdString();
        }
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key(m_key));
    }

    int m_key;
    QStringList m_expected;
    QList<QPointer<const QWidget>> m_spared;
    QTimer m_timer;
};

// Walks an open popup menu by keys: Down until the entry of the path's text is
// the active one, then Right into a submenu or Return on the last entry. Arm
// it before the input that opens the menu; it works inside the menu's own
// event loop. An entry that cannot be reached (missing or disabled) closes
// the menus with Escape and leaves an error.
class MenuPicker
{
public:
    explicit MenuPicker(QStringList path) : m_path(std::move(path))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Arm() { m_timer.start(); }
    bool Finished() const { return m_finished; }
    const QString& Error() const { return m_error; }
    // Texts of the menus as they were walked (enabled entries), level by
    // level, and of their checked entries.
    std::vector<QStringList> shown;
    std::vector<QStringList> checked;

private:
    void Fail(const QString& error)
    {
        m_error = error;
        while (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        Stop();
    }
    void Stop()
    {
        m_finished = true;
        m_timer.stop();
    }
    void Tick()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (m_level >= m_path.size()) {
            Stop();
            return;
        }
        QAction* target = nullptr;
        QStringList texts;
        QStringList ticked;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            if (action->isEnabled())
                texts << PlainText(action->text());
            if (action->isChecked())
                ticked << PlainText(action->text());
            if (!target && action->isEnabled() && PlainText(action->text()) == m_path[m_level])
                target = action;
        }
        if (int(shown.size()) <= m_level) {
            shown.push_back(texts);
            checked.push_back(ticked);
        }
        if (!target) {
            Fail(QStringLiteral("no enabled entry \"%1\" in [%2]").arg(m_path[m_level], texts.join(", ")));
            return;
        }
        if (menu->activeAction() != target) {
            if (++m_presses > 200) {
                Fail(QStringLiteral("\"%1\" not reached by Down").arg(m_path[m_level]));
                return;
            }
            QTest::keyClick(menu, Qt::Key_Down);
            return;
        }
        m_presses = 0;
        ++m_level;
        if (target->menu()) {
            QTest::keyClick(menu, Qt::Key_Right);
            return;
        }
        Stop();
        QTest::keyClick(menu, Qt::Key_Return);
    }

    QStringList m_path;
    int m_level = 0;
    int m_presses = 0;
    bool m_finished = false;
    QString m_error;
    QTimer m_timer;
};

// The program, started once per test.
class RealProgram
{
public:
    // Starts the program on a fresh data folder at the frame size; the
    // start's own questions (the language choice) are answered with Return.
    testing::AssertionResult Start(const QSize& frameSize = QSize(1366, 768))
    {
        if (testing::AssertionResult made = m_folders.Make(); !made)
            return made;
        RegisterProgramParts(QStringLiteral(PVX_PROGRAM_DIR));
        m_app = std::make_unique<CWQTApp>(QStringList{QStringLiteral("PVX2014")});
        bool started = false;
        {
            ModalAnswerer answer;
            started = m_app->InitInstance();
            startQuestions = answer.answered;
        }
        if (!started || !theMainFrame)
            return testing::AssertionFailure() << "the start-up failed";
        Frame()->showNormal();
        Frame()->resize(frameSize);
        QApplication::processEvents();
        if (!DbWindow())
            return testing::AssertionFailure() << "no database window after the start";
        return testing::AssertionSuccess();
    }

    ~RealProgram()
    {
        if (!m_app)
            return;
        // Pending deletions and queued work go before the frame.
        QApplication::processEvents();
        EXPECT_EQ(m_app->ExitInstance(), 0);
        m_app.reset();
        QApplication::processEvents();
    }

    CMainFrame* Frame() const { return theMainFrame; }
    CMyMFCRibbonBar* Ribbon() const { return theMainFrame ? theMainFrame->GetRibbon() : nullptr; }
    CDBChild* DbWindow() const
    {
        return theMainFrame ? theMainFrame->findChild<CDBChild*>() : nullptr;
    }
    // The database window of that name, if one is open.
    CDBChild* DbWindow(const QString& name) const
    {
        if (theMainFrame)
            for (CDBChild* window : theMainFrame->findChildren<CDBChild*>())
                if (window->GetDb() && window->GetDb()->GetName() == name)
                    return window;
        return nullptr;
    }
    CDBTree* Tree() const { return DbWindow() ? DbWindow()->GetTree() : nullptr; }

    // Every tree item under the root, depth first (the model, for choosing rows).
    std::vector<I_TreeItem*> AllTreeItems() const
    {
        std::vector<I_TreeItem*> items;
        std::function<void(I_TreeItem*)> walk = [&](I_TreeItem* item) {
            items.push_back(item);
            for (unsigned i = 0; i < item->GetChildCount(); ++i)
                walk(item->GetChild(i));
        };
        if (CDBTree* tree = Tree(); tree && tree->GetItemAt(0))
            walk(tree->GetItemAt(0));
        return items;
    }

    // One cell of each kind under the root, the first of its kind in tree order.
    std::vector<CDataCell*> OneCellPerKind() const
    {
        std::map<int, CDataCell*> byKind;
        std::vector<CDataCell*> cells;
        for (I_TreeItem* item : AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (!dbItem || dbItem->GetItemClass() != kItemClassCell)
                continue;
            auto* cell = static_cast<CDataCell*>(dbItem);
            if (byKind.emplace(cell->GetKind(), cell).second)
                cells.push_back(cell);
        }
        return cells;
    }

    // Input: the ribbon.

    // A click on the tab of the ribbon that holds the command, then on its button.
    testing::AssertionResult ClickRibbonButton(int commandId)
    {
        QToolButton* button = RibbonButton(commandId);
        if (!button)
            return testing::AssertionFailure() << "no ribbon button " << commandId;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 4, button->height() / 4));
        QApplication::processEvents();
        return testing::AssertionSuccess();
    }

    // A click on the arrow of a drop-down, then keys to its entry of that text.
    testing::AssertionResult PickRibbonDropDown(RibbonRole role, const QString& text, QStringList* shown = nullptr)
    {
        QToolButton* button = RoleButton(role);
        if (!button)
            return testing::AssertionFailure() << "no drop-down of that role";
        if (!button->menu())
            return testing::AssertionFailure() << "the drop-down has no entries";
        MenuPicker picker({text});
        picker.Arm();
        QTest::mousePress(button, Qt::LeftButton, {}, MenuArrowPoint(button));
        QTest::mouseRelease(button, Qt::LeftButton, {}, MenuArrowPoint(button));
        if (!WaitUntil([&] { return picker.Finished(); }, 5000))
            return testing::AssertionFailure() << "the drop-down did not open";
        QApplication::processEvents();
        if (shown && !picker.shown.empty())
            *shown = picker.shown.front();
        if (!picker.Error().isEmpty())
            return testing::AssertionFailure() << picker.Error().toStdString();
        return testing::AssertionSuccess();
    }

    // The texts of a drop-down's entries as it opens, without choosing one.
    QStringList RibbonDropDownTexts(RibbonRole role)
    {
        QStringList texts;
        PickRibbonDropDown(role, QStringLiteral("\x01none\x01"), &texts);
        return texts;
    }

    // Input: the tree.

    // A click on the item's row; the row is brought into view with the
    // wheel when needed (its branches must be open).
    testing::AssertionResult ClickTreeItem(const I_TreeItem* item)
    {
        CDBTree* tree = Tree();
        if (!tree)
            return testing::AssertionFailure() << "no tree";
        const int row = tree->FindItemIndex(item);
        if (row < 0)
            return testing::AssertionFailure() << "the item has no row";
        for (int turn = 0; turn < 200; ++turn) {
            const QRect rect = tree->visualRect(tree->model()->index(row, 0));
            const QRect view = tree->viewport()->rect();
            if (rect.isValid() && view.contains(rect.center())) {
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
                QApplication::processEvents();
                return testing::AssertionSuccess();
            }
            Wheel(tree->viewport(), rect.center().y() < view.top() ? 120 : -120, view.center());
        }
        return testing::AssertionFailure() << "the row did not come into view";
    }

    // Input: graph windows.

    // A real right button press and release on the canvas at the point (its
    // middle when null), with the keys of the path typed into the menu it opens.
    testing::AssertionResult ContextMenu(QWidget* canvas, const QStringList& path, QPoint at = QPoint(),
                                         std::vector<QStringList>* shown = nullptr,
                                         std::vector<QStringList>* checked = nullptr)
    {
        if (!canvas)
            return testing::AssertionFailure() << "no canvas";
        if (at.isNull())
            at = canvas->rect().center();
        MenuPicker picker(path);
        picker.Arm();
        QPointer<QWidget> alive(canvas);
        QTest::mousePress(canvas, Qt::RightButton, {}, at);
        if (alive)
            QTest::mouseRelease(canvas, Qt::RightButton, {}, at);
        if (!WaitUntil([&] { return picker.Finished(); }, 5000))
            return testing::AssertionFailure() << "no menu opened";
        QApplication::processEvents();
        if (shown)
            *shown = picker.shown;
        if (checked)
            *checked = picker.checked;
        if (!picker.Error().isEmpty())
            return testing::AssertionFailure() << picker.Error().toStdString();
        return testing::AssertionSuccess();
    }

    static void Wheel(QWidget* widget, int delta, const QPoint& at)
    {
        QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }

    static void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(widget, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    // A left click into the window's caption close box.
    static testing::AssertionResult ClickCloseBox(CGraphWnd* window)
    {
        if (!window)
            return testing::AssertionFailure() << "no window";
        const QRect box = GraphCloseBox(window->rect(), window->GetClientRect(), window->IsMaximised());
        if (box.isEmpty())
            return testing::AssertionFailure() << "the window shows no close box";
        QTest::mouseClick(window, Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
        return testing::AssertionSuccess();
    }

    // Reading.

    // The shown graph windows of the database window.
    std::vector<CGraphWnd*> ShownGraphWindows() const
    {
        std::vector<CGraphWnd*> windows;
        if (CDBChild* db = DbWindow()) {
            for (CGraphWnd* window : db->findChildren<CGraphWnd*>())
                if (window->isVisible())
                    windows.push_back(window);
        }
        return windows;
    }

    static std::vector<CCanvasWidget*> ShownCanvases(QWidget* window)
    {
        std::vector<CCanvasWidget*> canvases;
        if (!window)
            return canvases;
        // The canvas widget has no meta object of its own: findChildren cannot tell it.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            auto* canvas = dynamic_cast<CCanvasWidget*>(child);
            if (canvas && canvas->isVisible() && !canvas->IsRetired())
                canvases.push_back(canvas);
        }
        return canvases;
    }

    // The first shown graph window (a cell's preview after its row was
    // clicked), waited for until it shows a canvas; when the wait ran out, the
    // one shown then, if any.
    CGraphWnd* WaitForShownGraphWindow() const
    {
        CGraphWnd* window = nullptr;
        WaitUntil([&] {
            const std::vector<CGraphWnd*> windows = ShownGraphWindows();
            window = windows.empty() ? nullptr : windows.front();
            return window && !ShownCanvases(window).empty();
        });
        return window;
    }

    // The window's worker is idle with its passes done.
    static bool WaitForIdle(CGraphWnd* window, int ms = 30000)
    {
        QPointer<CGraphWnd> alive(window);
        return WaitUntil([&] { return !alive || alive->GetWorkerState() == 1; }, ms) && alive;
    }

    // With PVX_RENDER_DIR set: the frame at 1366 x 768 and at 1920 x 1080 as
    // name_<width>.png there, window's worker (when one is given) at rest before
    // each; the frame is left at 1366 x 768 with the worker at rest again.
    static void SaveFramePictures(QWidget* frame, CGraphWnd* window, const QString& name)
    {
        const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
        if (dir.isEmpty() || !frame)
            return;
        const auto settle = [&] {
            QApplication::processEvents();
            if (window)
                WaitForIdle(window);
            QApplication::processEvents();
        };
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            settle();
            frame->grab().save(dir + QStringLiteral("/%1_%2.png").arg(name).arg(size.width()));
        }
        frame->resize(1366, 768);
        settle();
    }

    // The questions the start asked (answered with Return).
    QStringList startQuestions;

    // Where a click opens the drop-down of a split ribbon button: its arrow.
    static QPoint MenuArrowPoint(QToolButton* button)
    {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.toolButtonStyle = button->toolButtonStyle();
        const QRect arrow =
            button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        return arrow.isValid() ? arrow.center() : QPoint(button->width() - 4, button->height() / 2);
    }

private:
    QToolButton* RibbonButton(int commandId)
    {
        CMyMFCRibbonBar* ribbon = Ribbon();
        QAction* action = ribbon ? ribbon->FindAction(commandId) : nullptr;
        return action ? ButtonOf(action) : nullptr;
    }
    QToolButton* RoleButton(RibbonRole role)
    {
        CMyMFCRibbonBar* ribbon = Ribbon();
        QAction* action = ribbon ? ribbon->FindRoleAction(role) : nullptr;
        return action ? ButtonOf(action) : nullptr;
    }
    // The button of an action, its ribbon tab clicked open first (a tab makes
    // its buttons when it first shows).
    QToolButton* ButtonOf(QAction* action)
    {
        CMyMFCRibbonBar* ribbon = Ribbon();
        const auto shown = [ribbon, action]() -> QToolButton* {
            for (QToolButton* button : ribbon->findChildren<QToolButton*>())
                if (button->defaultAction() == action && button->isVisible())
                    return button;
            return nullptr;
        };
        QToolButton* found = shown();
        QTabBar* bar = ribbon->findChild<QTabBar*>();
        for (int i = 0; !found && bar && i < bar->count(); ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QApplication::processEvents();
            found = shown();
        }
        return found;
    }

    apptest::TestFolders m_folders;
    std::unique_ptr<CWQTApp> m_app;
};

// A click on the row of the window's tree root.
inline testing::AssertionResult ClickRoot(CDBChild* window)
{
    CDBTree* tree = window ? window->GetTree() : nullptr;
    if (!tree || !tree->GetItemAt(0))
        return testing::AssertionFailure() << "no tree with a root";
    const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(tree->GetItemAt(0)), 0));
    if (!rect.isValid())
        return testing::AssertionFailure() << "the root has no row";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
    QApplication::processEvents();
    return testing::AssertionSuccess();
}

} // namespace realprogram
