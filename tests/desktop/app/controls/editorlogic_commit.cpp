/*
 * Drives the decisions of the in-place editors and the tab pages without any widget. Each logic
 * object is fed the events a widget would pass on, and small recorders show what was delivered,
 * how often and in which order. Repeated calls are deliberate: focus loss, the end of a list and
 * destruction can overlap, yet a result may be reported just once.
 */
#include "app/controls/EditorLogic.h"
#include "app/controls/TabPageSet.h"

#include "common/NumberText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text and closing go into one list, so their order can be checked as well as their number.
struct Sink : ICallBack
{
    QStringList events;
    void OnEditorText(const QString& text) override { events << "text " + text; }
    void OnEditorClosed() override { events << "closed"; }
};

// Counts the calls because an edit must end exactly once; the flag is that of the latest call.
struct Cell : CEditResponse
{
    int ends = 0;
    bool cancelled = false;
    void EndEdit(bool c) override { ++ends; cancelled = c; }
};

} // namespace

TEST(EditorLogic, GridEditBoxCommitsOnEnterEscapeAndFocusLossOnce)
{
    // These keys merely give the focus away, and the focus loss that follows delivers the text.
    // Escape therefore commits here and does not cancel.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
        EXPECT_TRUE(FloatingEditBoxLogic::GivesFocusAway(key)) << key;
    EXPECT_FALSE(FloatingEditBoxLogic::GivesFocusAway(Qt::Key_A));
    Sink sink;
    FloatingEditBoxLogic logic(&sink);
    // The result tells whether this call was the one that counted: true for the first loss, false
    // for a repeat.
    EXPECT_TRUE(logic.FocusLost("typed"));
    EXPECT_FALSE(logic.FocusLost("typed"));
    EXPECT_EQ(sink.events, QStringList{"text typed"});
    // Without a receiver the loss is still handled and reported as the first.
    FloatingEditBoxLogic silent(nullptr);
    EXPECT_TRUE(silent.FocusLost("x"));
}

TEST(EditorLogic, GridComboDeliversUnlessCancelledAndAlwaysCloses)
{
    struct Case
    {
        const char* name;
        std::function<void(FloatingComboLogic&)> act;
        QStringList events;
    } cases[] = {
        {"enter on the closed list", [](FloatingComboLogic& l) { l.EnterClosedList("B"); }, {"text B", "closed"}},
        {"choice then focus loss delivers the text once",
         [](FloatingComboLogic& l) { l.SelectionEnded("C"); l.FocusLost("C"); }, {"text C", "closed"}},
        {"focus loss then the end of the list delivers the first text only",
         [](FloatingComboLogic& l) { l.FocusLost("typed"); l.SelectionEnded("0.1"); }, {"text typed", "closed"}},
        {"escape: nothing delivered, still closed",
         [](FloatingComboLogic& l) { l.Escape(); l.SelectionEnded("A"); l.FocusLost("A"); }, {"closed"}},
    };
    for (const Case& c : cases) {
        Sink sink;
        FloatingComboLogic logic(&sink);
        c.act(logic);
        // Each path has to ask for closing, Escape included, although it delivers no text.
        EXPECT_TRUE(logic.CloseRequested()) << c.name;
        // Called twice on purpose: the expected lists hold a single "closed".
        logic.Destroyed();
        logic.Destroyed();
        EXPECT_EQ(sink.events, c.events) << c.name;
    }
}

TEST(EditorLogic, CellEditorStoresByFlagsAndCancels)
{
    // The flags choose the conversion. Text is stored as typed, an integer keeps the leading
    // digits (12abc gives 12, abc gives 0) and a real is formatted anew from its value. With no
    // flag Commit returns false and stores nothing.
    struct Case
    {
        int flags;
        const char* typed;
        bool stores;
        QString stored;
    } cases[] = {
        {CellEditLogic::kFlagText, "1 5x", true, "1 5x"},
        {CellEditLogic::kFlagText | CellEditLogic::kFlagInt, "abc", true, "abc"}, // text is tested first
        {CellEditLogic::kFlagInt, "12abc", true, FormatInteger(12)},
        {CellEditLogic::kFlagInt, "abc", true, "0"},
        {CellEditLogic::kFlagReal, "2.50", true, FormatNumber(2.5, 10)},
        {0, "anything", false, "kept"},
    };
    for (const Case& c : cases) {
        // The start value shows whether Commit wrote through the pointer at all.
        QString bound = "kept";
        Cell cell;
        CellEditLogic logic(&bound, &cell, c.flags);
        EXPECT_EQ(logic.Commit(c.typed), c.stores) << c.typed;
        EXPECT_EQ(bound, c.stored) << c.typed;
        logic.Ended();
        logic.Ended();
        EXPECT_EQ(cell.ends, 1);
        EXPECT_FALSE(cell.cancelled);
    }
    QString bound = "kept";
    Cell cell;
    CellEditLogic logic(&bound, &cell, CellEditLogic::kFlagText);
    // Escape must come before the commit: it makes Commit refuse to store, and Ended then passes
    // the cancellation on to the cell.
    logic.Key(Qt::Key_Escape);
    EXPECT_FALSE(logic.Commit("new"));
    logic.Ended();
    EXPECT_EQ(bound, "kept");
    EXPECT_TRUE(cell.cancelled);
    // A drop-down over (A, B, A) with A opens on the third item; a missing text on none.
    EXPECT_EQ(CellEditLogic::InitialSelection({"A", "B", "A"}, "A"), 2);
    EXPECT_EQ(CellEditLogic::InitialSelection({"A", "B"}, "Z"), -1);
}

namespace {

// Each question is logged before it is answered, so a refused switch leaves a trace too.
struct Pages : ITabPageEvents
{
    QStringList log;
    bool refuse = false;
    bool CheckPage(int id) override { log << QString("check %1").arg(id); return !refuse; }
    void Deactivate(int id) override { log << QString("leave %1").arg(id); }
    void Activate(int id) override { log << QString("enter %1").arg(id); }
};

} // namespace

TEST(TabPageSet, SwitchingAsksTheCurrentPageAndReactivates)
{
    Pages pages;
    TabPageSet set(&pages);
    EXPECT_EQ(set.GetCurrentPageName(), "");
    set.AddPage("General", 10);
    set.AddPage("Bands", 11);
    set.AddPage("Notes", 12);
    EXPECT_EQ(pages.log, QStringList{"enter 10"}); // later pages are not shown
    pages.log.clear();

    // A switch asks the current page, leaves it and then enters the new one. Index 0 is the page
    // with id 10; the log shows ids, not indexes.
    EXPECT_TRUE(set.SelectPage("Notes"));
    EXPECT_TRUE(set.SelectPageIndex(0));
    // The page shown before is initialised again.
    EXPECT_EQ(pages.log, (QStringList{"check 10", "leave 10", "enter 12", "check 12", "leave 12", "enter 10"}));
    pages.log.clear();

    EXPECT_FALSE(set.SelectPage("notes")); // exact names only
    // An unknown name fails before the current page is asked, so not even a check is logged.
    EXPECT_TRUE(pages.log.isEmpty());
    pages.refuse = true;
    EXPECT_FALSE(set.SelectPage("Bands"));
    EXPECT_EQ(set.GetCurrentPageName(), "General");
    pages.refuse = false;
    // Unlike an unknown name, an index out of range returns true, so true does not prove that the
    // page has changed.
    EXPECT_TRUE(set.SelectPageIndex(7)); // allowed, but no page to switch to
    EXPECT_EQ(set.GetCurrentPageName(), "General");

    pages.log.clear();
    // Removal leaves the current page without asking it first: the log has no check.
    set.RemoveAllPages();
    EXPECT_EQ(pages.log, QStringList{"leave 10"});
    EXPECT_EQ(set.GetCurrentPageName(), "");
    // The page starts one pixel below the tab, at 2 + 20 + 1 = 23, and keeps a margin of 2 on the
    // other sides: width 300 - 4 = 296, height 200 - 23 - 2 = 175.
    EXPECT_EQ(TabPageSet::PageRect(QRect(2, 2, 60, 20), QRect(0, 0, 300, 200)), QRect(2, 23, 296, 175));
}
