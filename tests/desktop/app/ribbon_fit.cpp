// The ribbon in windows of common widths: its panels fit without a scroll bar,
// and every command of every tab can still be reached by a click, on a button
// or in a drop-down.
#include "app/IconTheme.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// Walks the menu and its submenus depth first, adding to the caller's set. An entry that opens a
// submenu can carry an id of its own, so its data is read before the recursion. Entries without
// data add nothing.
void AddMenu(const QMenu* menu, std::set<int>& ids)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->data().isValid())
            ids.insert(a->data().toInt());
        if (a->menu())
            AddMenu(a->menu(), ids);
    }
}

// The command ids a click reaches on what the visible page shows.
std::set<int> ReachableIds(QWidget* page, const std::vector<QAction*>& actions)
{
    std::set<int> ids;
    // findChildren searches the whole subtree and also returns hidden widgets, so each button has
    // to pass the visibility test before it counts.
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
        if (!button->isVisible())
            continue;
        if (QAction* a = button->defaultAction(); a && a->data().isValid())
            ids.insert(a->data().toInt());
        // The menu is read without being opened: a visible button is enough for its entries to
        // count as reachable.
        if (button->menu())
            AddMenu(button->menu(), ids);
    }
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
        if (!box->isVisible())
            continue;
        // A check box is tied to its command only by its text here, so checkable actions that
        // share a label all count as reached.
        for (QAction* a : actions) {
            if (a->text() == box->text() && a->isCheckable())
                ids.insert(a->data().toInt());
        }
    }
    return ids;
}

// Collects the ids the layout expects on one tab. An element with id 0 is left out, but its
// sub-items are still added.
std::set<int> TabIds(const RibbonTab& tab)
{
    std::set<int> ids;
    for (const RibbonPanel& panel : tab.panels) {
        for (const RibbonElement& element : panel.elements) {
            if (element.id != 0)
                ids.insert(element.id);
            for (const RibbonSubItem& sub : element.subItems)
                ids.insert(sub.id);
        }
    }
    return ids;
}

TEST(RibbonFit, EveryTabFitsAndKeepsEveryCommandAtCommonWidths)
{
    SetUpIconTheme();
    const std::vector<RibbonTab>& layout = GetRibbonLayout();
    for (int width : {1920, 1366, 1280, 1024}) {
        SCOPED_TRACE(width);
        QMainWindow window;
        // The window is the parent, so each width starts with a new ribbon that goes away with the
        // window at the end of the pass.
        auto* ribbon = new CMyMFCRibbonBar(&window);
        ribbon->Build(layout);
        window.setMenuWidget(ribbon);
        window.resize(width, 700);
        window.show();
        QApplication::processEvents();
        auto* pages = ribbon->findChild<QStackedWidget*>(QStringLiteral("ribbonPanels"));
        ASSERT_NE(pages, nullptr);
        int collapsed = 0;
        for (int t = 0; t < int(layout.size()); ++t) {
            SCOPED_TRACE(ribbon->GetTabText(t).toStdString());
            // The tab must be current before anything is measured, because widgets on the other
            // pages of the stack report themselves as not visible.
            ASSERT_TRUE(ribbon->SetActiveCategory(t));
            QApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(pages->currentWidget());
            ASSERT_NE(scroll, nullptr);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            // No panel reaches past the ribbon's right edge.
            for (QWidget* panel : scroll->widget()->findChildren<QWidget*>(QStringLiteral("ribbonPanel"))) {
                // The mapped point lies one past the panel's last pixel, so equality passes: a
                // panel at x 900 that is 124 wide gives 1024 in a 1024 wide ribbon.
                EXPECT_LE(panel->mapTo(ribbon, QPoint(panel->width(), 0)).x(), ribbon->width());
            }
            const std::set<int> reachable = ReachableIds(scroll->widget(), ribbon->GetActions());
            for (int id : TabIds(layout[size_t(t)]))
                EXPECT_TRUE(reachable.count(id)) << "command " << id << " not reachable";
            for (QToolButton* b : scroll->widget()->findChildren<QToolButton*>(QStringLiteral("ribbonCollapsedPanel")))
                collapsed += b->isVisible() ? 1 : 0;
        }
        // The widest window shows every panel as built.
        if (width == 1920) {
            // The count runs over all tabs of this width. Narrower windows may collapse panels,
            // provided the commands stay reachable.
            EXPECT_EQ(collapsed, 0);
        }
    }
}

} // namespace
