/*
 * Runs the in-place editors and the tab control as real widgets in a shown window, using simulated
 * keys, clicks and focus changes. Editors close and delete themselves through the event queue, so
 * the editor tests act, call Settle and only then look at the events, the bound text and the
 * editor's lifetime. The window has to be active before an editor opens, because focus decides
 * when text is committed.
 */
#include "app/controls/InPlaceEditors.h"
#include "app/controls/MyTabCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Records deliveries in order. A closing widget may deliver its text more than once, so some tests
// look at just the first and last entries.
struct Sink : ICallBack
{
    QStringList events;
    void OnEditorText(const QString& text) override { events << "text " + text; }
    void OnEditorClosed() override { events << "closed"; }
};

// The number of ends matters as much as the flag, since a key press and the focus loss it causes
// must not both end the edit.
struct Cell : CEditResponse
{
    int ends = 0;
    bool cancelled = false;
    void EndEdit(bool c) override { ++ends; cancelled = c; }
};

// A shown, active top-level window with a second focusable widget.
struct Window
{
    QWidget top;
    // A child of top and deleted with it. It gives the focus somewhere to go when a test takes it
    // away from an editor.
    QLineEdit* other;
    Window()
    {
        top.resize(300, 200);
        other = new QLineEdit(&top);
        other->setGeometry(10, 150, 100, 20);
        top.show();
        // A widget has the keyboard focus only in the active window, and activation may take a
        // moment, so the constructor waits for it.
        QApplication::setActiveWindow(&top);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
    }
};

// Runs the posted closes and deletions.
void Settle()
{
    // Deferred deletions are asked for by type because a plain sendPostedEvents does not run them
    // outside an event loop. Handling one event can post the next, as a close leads to a deletion,
    // hence several rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST(InPlaceEditorsWidget, GridEditBoxCommitsOnEnterEscapeAndFocusLoss)
{
    struct Case
    {
        const char* name;
        int key; // 0: focus moves elsewhere
    } cases[] = {{"enter", Qt::Key_Return}, {"escape keeps the typed text", Qt::Key_Escape}, {"focus loss", 0}};
    for (const Case& c : cases) {
        Window w;
        // Declared after the window and so destroyed before it. An editor still alive at that
        // point would hold a pointer to a dead receiver, which is why the test settles before the
        // scope ends.
        Sink sink;
        // QPointer becomes null when the box is deleted, so the test can check that without
        // touching freed memory.
        QPointer<CFloatingEditBox> box = new CFloatingEditBox(&w.top, QRect(10, 10, 80, 20), &sink, "16", true);
        EXPECT_TRUE(box->hasFocus()) << c.name;
        // The old text starts out selected, so typing replaces it: the result is "1 000" and not
        // "161 000".
        EXPECT_EQ(box->selectedText(), "16");
        QTest::keyClicks(box, "1 000");
        if (c.key)
            QTest::keyClick(box, Qt::Key(c.key));
        else
            w.other->setFocus();
        Settle();
        // One delivery on all three paths, since a key gives up the focus and the loss of focus
        // does the rest.
        EXPECT_EQ(sink.events, QStringList{"text 1 000"}) << c.name;
        EXPECT_TRUE(box.isNull()) << c.name; // closed and deleted itself
    }
}

TEST(InPlaceEditorsWidget, GridComboDeliversChoiceAndCancelsOnEscape)
{
    {
        Window w;
        Sink sink;
        QPointer<CFloatingComboBox> combo =
            new CFloatingComboBox(&w.top, QRect(10, 10, 80, 20), &sink, {"A", "B", "C"}, 0, false);
        ASSERT_TRUE(combo->view()->isVisible()); // opened at once
        // Keys go to the open list and not to the combo box. Down moves from the preselected A at
        // index 0 to B.
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        Settle();
        // Stops here on an empty list, because first() and last() need at least one entry.
        ASSERT_FALSE(sink.events.isEmpty());
        EXPECT_EQ(sink.events.first(), "text B");
        EXPECT_EQ(sink.events.last(), "closed");
        EXPECT_TRUE(combo.isNull());
    }
    {
        Window w;
        Sink sink;
        QPointer<CFloatingComboBox> combo =
            new CFloatingComboBox(&w.top, QRect(10, 10, 80, 20), &sink, {"A", "B", "C"}, 1, false);
        // B is preselected, yet Escape delivers no text and reports just the closing.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        Settle();
        EXPECT_EQ(sink.events, QStringList{"closed"});
        EXPECT_TRUE(combo.isNull());
    }
    {
        // Editable: Enter delivers the typed text.
        Window w;
        Sink sink;
        // Index -1 selects no item, so the field shows the given text "7". The plain pointer must
        // not be used after Settle, as the editor deletes itself when it closes.
        auto* combo = new CFloatingComboBox(&w.top, QRect(10, 10, 80, 20), &sink, {"1", "2"}, -1, true, "7");
        EXPECT_EQ(combo->currentText(), "7");
        QTest::keyClicks(combo->lineEdit(), "42");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        Settle();
        // Delivered at Enter and again as the closing editor loses the focus.
        ASSERT_GE(sink.events.size(), 2);
        // "42" and not "742": typing replaced the initial text.
        EXPECT_EQ(sink.events.first(), "text 42");
        EXPECT_EQ(sink.events.last(), "closed");
    }
}

TEST(InPlaceEditorsWidget, CellEditorsWriteTheBoundTextOrCancel)
{
    {
        Window w;
        Cell cell;
        QString bound = "old";
        // The editor takes the focus on creation, so the test reaches it through focusWidget and
        // keeps no pointer. With both flags set text wins, and "new text" is stored although it is
        // no number.
        new CFloatingEdit(&w.top, CellEditLogic::kFlagText | CellEditLogic::kFlagInt, QRect(10, 10, 80, 20), &cell,
                          &bound);
        QTest::keyClicks(QApplication::focusWidget(), "new text");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(bound, "new text");
        EXPECT_EQ(cell.ends, 1);
        EXPECT_FALSE(cell.cancelled);
    }
    {
        Window w;
        Cell cell;
        QString bound = "old";
        new CFloatingEdit(&w.top, CellEditLogic::kFlagText, QRect(10, 10, 80, 20), &cell, &bound);
        QTest::keyClicks(QApplication::focusWidget(), "new");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Settle();
        // Unlike the grid edit box above, this editor drops the typed text on Escape and reports a
        // cancelled edit.
        EXPECT_EQ(bound, "old");
        EXPECT_TRUE(cell.cancelled);
    }
    {
        Window w;
        Cell cell;
        QString bound = "A";
        auto* combo = new CFloatingCombo(&w.top, true, CellEditLogic::kFlagText, QRect(10, 10, 80, 20), &cell,
                                         {"A", "B", "A"}, &bound);
        // A stands at 0 and 2 and the last match is selected, so Up leads to B at index 1. From
        // index 0 there would be nothing above.
        EXPECT_EQ(combo->currentIndex(), 2);
        QTest::keyClick(combo->view(), Qt::Key_Up);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(bound, "B");
        EXPECT_EQ(cell.ends, 1);
    }
}

namespace {

// Joins a visible widget with the two interfaces used in a switch: one can veto leaving the page,
// the other is told of each activation.
class CountingPage : public QLabel, public IInfoTab, public ITabPageInit
{
public:
    // Hidden from the start, so a visible page is one that the tab control has shown.
    CountingPage(const QString& text, QWidget* parent) : QLabel(text, parent) { hide(); }
    bool refuse = false;
    int inits = 0;
    bool CheckPage() override { return !refuse; }
    void OnInitDialog() override { ++inits; }
};

} // namespace

TEST(InPlaceEditorsWidget, TabControlSwitchesPagesAndHonoursRefusal)
{
    Window w;
    auto* tabs = new CMyTabCtrl(&w.top);
    tabs->setGeometry(0, 0, 300, 140);
    // Both pages are created under the window and not under the tab control, whose job it is to
    // place, show and hide them.
    auto* general = new CountingPage("General page", &w.top);
    auto* notes = new CountingPage("Notes page", &w.top);
    tabs->AddPage("General", general);
    tabs->AddPage("Notes", notes);
    tabs->show();
    EXPECT_TRUE(general->isVisible());
    EXPECT_FALSE(notes->isVisible());

    // A click on the second tab switches; the page lies under the tabs.
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(1).center());
    EXPECT_EQ(tabs->GetCurrentPageName(), "Notes");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(general->isVisible());
    // The page that was left is disabled as well as hidden.
    EXPECT_FALSE(general->isEnabled());
    EXPECT_GT(notes->geometry().top(), tabs->TabBar()->tabRect(0).bottom());

    // Going back by name activates the page a second time; the first time was when it was added.
    tabs->SelectPage("General");
    EXPECT_EQ(general->inits, 2); // initialised again on every activation
    general->refuse = true;
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(1).center());
    EXPECT_EQ(tabs->GetCurrentPageName(), "General");
    // After a refusal the tab bar has to return to the old tab, or it would mark a page that is
    // not shown.
    EXPECT_EQ(tabs->TabBar()->currentIndex(), 0);
    // The veto holds for a switch by name just as for a click.
    tabs->SelectPage("Notes");
    EXPECT_EQ(tabs->GetCurrentPageName(), "General");
    // With the veto lifted, the unknown name is the sole reason why the page stays.
    general->refuse = false;
    tabs->SelectPage("Missing");
    EXPECT_EQ(tabs->GetCurrentPageName(), "General");

    // Saves a picture only if the variable names a directory; otherwise no file is written.
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        w.top.grab().save(QString::fromLocal8Bit(dir) + "/tabctrl.png");
    tabs->RemoveAllPages();
    EXPECT_EQ(tabs->GetCurrentPageName(), "");
    // Removal hides the page but must not delete it at once, since it is read here.
    EXPECT_FALSE(general->isVisible());
}
