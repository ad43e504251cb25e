/*
 * Runs the stored-pages dialog as a real widget, with mouse clicks sent to its list and buttons.
 * In mode 0 the chosen record goes through a callback into a CGraphTabCtrl, whose tab labels show
 * that it arrived. In mode 1 a callback answers the question, and the list is checked after the
 * delete. The button is disabled until a row is clicked, so a row is selected first, except where
 * the idle state itself is checked.
 */
#include "support/FakeDb.h"

#include "model/dbinterface/Protocol.h"
#include "pages/GraphTabCtrl.h"
#include "pages/TreeProtocolDlg.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString RenderPath(const char* name)
{
    // Pictures go to the folder in PVX_RENDER_DIR, or to the temporary folder when it isn't set.
    return qEnvironmentVariable("PVX_RENDER_DIR", QDir::tempPath()) + "/" + name;
}

class PagesDb : public FakeDb
{
public:
    bool DeleteTabTemplateRow(Protocol*) override { return true; }
};

void AddRecord(I_Db& db, const QString& name, int tabType, int protocolType)
{
    auto* record = new Protocol;
    record->Name = name;
    auto* tab = new ProtocolTab;
    tab->Name = name;
    tab->TabType = tabType;
    tab->ProtocolType = protocolType;
    record->Tabs.Add(tab);
    db.TabTemplates.emplace_back(record);
}

QStringList ListTexts(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
    return rows;
}

void ClickRow(QTreeWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    // Item rectangles are in viewport coordinates, so the click goes to the viewport, not to the
    // list. The row must exist and the dialog must be on screen, or there is no place to click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
}

QString StripLabels(CGraphTabCtrl& tabs)
{
    QStringList labels;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        labels << tabs.GetTabLabel(i);
    return labels.join('|');
}

} // namespace

TEST(TreeProtocolWidget, OpenReachesThePageStrip)
{
    PagesDb db;
    AddRecord(db, "Pumps", ProtocolTab::kA4, ProtocolTab::kStoredPage);
    AddRecord(db, "Layout", ProtocolTab::kLetter, ProtocolTab::kTemplate);
    AddRecord(db, "Trend", ProtocolTab::kFree, ProtocolTab::kStoredPage);
    CGraphTabCtrl tabs(&db);
    tabs.resize(600, 300);
    tabs.ShowStartPages(false, false);
    // Counted after the start pages are set, so that the check needs just the difference: one
    // opened record, one tab more.
    const int before = tabs.GetTabCount();

    TreeProtocolDlg dialog(&db, 0, [&tabs](const Protocol* record) { tabs.OpenProtocol(record); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Open");
    EXPECT_EQ(dialog.ActionButton()->text(), "Open");
    EXPECT_EQ(dialog.CloseButton()->text(), "Close");
    EXPECT_EQ(ListTexts(dialog.List()), (QStringList{"Pumps=Report", "Layout=Template", "Trend=Plot"}));
    EXPECT_EQ(dialog.List()->headerItem()->text(1), "Type");
    EXPECT_GE(dialog.List()->columnWidth(1), 100);
    EXPECT_FALSE(dialog.ActionButton()->isEnabled()) << "nothing selected yet";

    ClickRow(dialog.List(), 1);
    EXPECT_TRUE(dialog.ActionButton()->isEnabled());
    QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
    EXPECT_EQ(tabs.GetTabCount(), before + 1);
    // Row 1 is the template, which the strip marks with (T).
    EXPECT_TRUE(StripLabels(tabs).contains("Layout (T)")) << StripLabels(tabs).toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";

    QApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(RenderPath("stored_pages_dialog.png")));
}

TEST(TreeProtocolWidget, DeleteRefillsAndKeepsTheButton)
{
    PagesDb db;
    AddRecord(db, "Pumps", ProtocolTab::kA4, ProtocolTab::kStoredPage);
    QStringList asked;
    bool yes = false;
    TreeProtocolDlg dialog(&db, 1, {}, nullptr, [&](const QString& text, const QString& caption) {
        asked << caption + ": " + text;
        return yes;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Delete");
    EXPECT_EQ(dialog.ActionButton()->text(), "Delete");

    QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty()) << "a disabled button asks nothing";
    // Called directly, past the disabled button, to show that the action itself also checks for a
    // selection.
    dialog.OnAction();
    EXPECT_TRUE(asked.isEmpty()) << "no selection: nothing happens";

    ClickRow(dialog.List(), 0);
    QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{"Confirm: Delete Page 'Pumps' ?"}));
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 1) << "No keeps it";

    yes = true;
    // The earlier No left the row selected, so no second click into the list is needed.
    QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    EXPECT_TRUE(db.TabTemplates.empty());
    EXPECT_TRUE(dialog.ActionButton()->isEnabled()) << "enabled until the next click into the list";
    // The list has no row left to aim at, so a fixed point in its viewport is clicked.
    QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_FALSE(dialog.ActionButton()->isEnabled()) << "a click into the empty list";
    dialog.OnAction();
    // Two questions were asked so far, the No and the Yes; this call adds none.
    EXPECT_EQ(asked.size(), 2) << "an empty list asks nothing more";
}
