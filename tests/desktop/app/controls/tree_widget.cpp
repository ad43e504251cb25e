/*
 * Drives a derived tree list with mouse, keyboard and wheel events and checks selection, row
 * count, scrolling and the overridable hooks. NamesTree logs each hook call as a word, so one
 * string list shows both which hooks ran and in what order. The steps of the test share one tree
 * and depend on the rows and selection left by the steps before. Clicks are aimed by row number
 * through RowPoint, which relies on the fixed row height.
 */
#include "app/controls/MyTree.h"

#include "QtPrinters.h"
#include "TreeFixture.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A derived list as the plant tree view is one: names as row content, hooks counted.
class NamesTree : public CMyTree
{
public:
    QStringList hooks;
    void DeleteSelection() override { hooks << "delete"; }
    void CopySelection() override { hooks << "copy"; }
    void AfterKeyDown(int key) override { hooks << QString("key %1").arg(key); }
    void AfterLButtonDown(Qt::KeyboardModifiers, int, int) override { hooks << "down"; }
    // The override sets dragging itself; the base class resets it on release, as the test checks.
    void BeginDrag() override { hooks << "drag"; dragging = 1; }
    // RowPoint and the window height in the test count on these 16 pixels, so all three must
    // change together.
    int GetRowHeight(I_TreeItem*) const override { return 16; }
    QBrush GetRowBrush(I_TreeItem* item) const override
    {
        // An empty brush is returned for names that do not start with C.
        return item->GetName().startsWith('C') ? QBrush(QColor(230, 240, 255)) : QBrush();
    }
    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override
    {
        painter.drawText(content.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item->GetName());
    }
};

QString Selected(const CMyTree& tree)
{
    std::vector<I_TreeItem*> items;
    tree.GetSelectedItems(items);
    QStringList names;
    for (I_TreeItem* i : items)
        names << i->GetName();
    return names.join(' ');
}

// Gives the middle of a row, for example y = 72 for row 4, and is right only while the list is
// scrolled to the top. The default x of 80 lies clear of the expanders.
QPoint RowPoint(int row, int x = 80)
{
    return QPoint(x, 16 * row + 8);
}

} // namespace

TEST(TreeListWidget, MouseKeysAndWheelDriveTheRows)
{
    // Declared before the tree so that it is destroyed after it, as the tree works on these nodes.
    auto root = std::make_unique<TestNode>("Plant");
    TestNode* m1 = root->Add("Machine 1", 1);
    m1->Add("Point A", 1)->Add("Cell velocity");
    m1->Add("Point B", 2)->Add("Cell envelope");
    TestNode* m2 = root->Add("Machine 2", 2);
    for (int i = 0; i < 30; ++i)
        m2->Add(QString("Point %1").arg(i + 1), i)->Add(QString("Cell %1").arg(i + 1));

    NamesTree tree;
    // Room for exactly 12 rows between the frame edges, far fewer than the 67 rows, so the list
    // can scroll.
    tree.resize(260, 16 * 12 + 2 * tree.frameWidth());
    tree.show();
    QApplication::setActiveWindow(&tree);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    tree.AddItemTree(root.get());
    tree.ExpandAll(root.get());
    // The root, two machines, two points with a cell each under Machine 1, and 30 points with a
    // cell each under Machine 2.
    ASSERT_EQ(tree.Rows().RowCount(), 1 + 2 + 4 + 60);
    QWidget* viewport = tree.viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(2));
    EXPECT_EQ(Selected(tree), "Point A");
    // Shift extends from the row clicked before, so rows 2 to 4 are selected.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
    EXPECT_EQ(Selected(tree), "Point A Cell velocity Point B");
    // Down moves on from row 4, where the range ended, and replaces the range with row 5 alone.
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(Selected(tree), "Cell envelope");
    QTest::keyClick(&tree, Qt::Key_Delete);
    QTest::keyClick(&tree, Qt::Key_C, Qt::ControlModifier);
    // Every key-down reaches the hook, the Ctrl key of Ctrl+C too.
    EXPECT_EQ(tree.hooks, (QStringList{"down", "down", QString("key %1").arg(Qt::Key_Down), "delete",
                                       QString("key %1").arg(Qt::Key_Delete), QString("key %1").arg(Qt::Key_Control),
                                       "copy", QString("key %1").arg(Qt::Key_C)}));

    // The expander of Machine 1 (level 1: x 6..14) closes it without selecting.
    tree.hooks.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(1, 10));
    // Closing takes away the two points and their two cells; the 60 rows of Machine 2 stay.
    EXPECT_EQ(tree.Rows().RowCount(), 1 + 2 + 60);
    EXPECT_TRUE(tree.hooks.isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(1, 10));
    EXPECT_EQ(tree.Rows().RowCount(), 1 + 2 + 2 + 60); // its children come back collapsed

    // A press on the selection and a move starts a drag once.
    tree.SelectItem(root->Find("Point B"));
    QTest::mousePress(viewport, Qt::LeftButton, {}, RowPoint(4));
    // Built by hand so that the move carries the left button as held. It lies 10 pixels right of
    // the press and is sent twice to show that a drag under way is not started again.
    QMouseEvent move(QEvent::MouseMove, QPointF(RowPoint(4, 90)), viewport->mapToGlobal(QPointF(RowPoint(4, 90))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowPoint(4, 90));
    EXPECT_EQ(tree.hooks.count("drag"), 1);
    EXPECT_EQ(tree.dragging, 0); // cleared on release

    // One wheel notch scrolls three rows, whatever its size.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of -360 equals three standard steps of 120, yet the top row ends at 3 and not at 9.
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(tree.Rows().TopRow(), 3);
    // The scroll bar counts rows, not pixels.
    EXPECT_EQ(tree.verticalScrollBar()->value(), 3);

    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty()) {
        // Goes back to the top so that the picture does not depend on the wheel step.
        tree.Rows().SetTopRow(0);
        tree.SelectItem(root->Find("Point B"));
        tree.grab().save(QString::fromLocal8Bit(dir) + "/treelist.png");
    }
}
