/*
 * Tests the grid with several columns per row: creation, selection, deletion, editing in place and
 * the notices to its owner. The fixture fills a shown window with five rows, and the tests refer
 * to them by index: 0 "1x", 1 the group, 2 "Fixed", 3 "2x", 4 "3x". Whether a row is editable
 * decides if it can be deleted, if its number cells open an editor and if a double click on it is
 * reported. Owner stands in for the surrounding dialog, records what it hears and answers whether
 * a cell may be edited.
 */
#include "app/controls/PropertyGridMultiCol.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Owner : CListCtrlCallBack
{
    int selectionChanges = 0;
    int doubleClicks = 0;
    std::vector<int> keys;
    // Row and column of each CanEditCell question, in the order asked.
    std::vector<std::pair<int, int>> asked;
    bool allowCheck = true;
    void OnSelectionChanged() override { ++selectionChanges; }
    void OnDoubleClick() override { ++doubleClicks; }
    void OnKeyDown(int key) override { keys.push_back(key); }
    bool CanEditCell(int row, int column) override
    {
        asked.emplace_back(row, column);
        return allowCheck;
    }
};

// A band table: name, from, to, shown; row 1 is a group, row 2 fixed.
class MultiColGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(520, 300);
        grid = new CPropertyGridMultiColCtrl(QRect(5, 5, 510, 290), &window,
                                             {{0.4, "Band"}, {0.2, "From"}, {0.2, "To"}, {0.2, "Shown"}});
        grid->SetCallBack(&owner);
        Add("1x", 1, 8, 12);
        auto* group = new CPropGridRow(-1, "Bearing bands", 1, 1);
        // Position 99 is past the end, so the group is appended as row 1. The id of -1 is replaced
        // with the row's index on insertion.
        grid->InsertRow(group, 99);
        Add("Fixed", 0, 100, 200);
        Add("2x", 1, 20, 24);
        Add("3x", 1, 30, 36);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The cells have to be added in the order of the column headers. A row with editable 0 is a
    // fixed one, even though its cells are built like the others.
    void Add(const char* name, int editable, int from, int to)
    {
        auto* row = new CPropGridRow(-1, name, 0, editable);
        row->AddCell(new CEditTextProperty(grid, "Name", name, true));
        row->AddCell(new CEditIntProperty(grid, "From", from, 0, 100000, nullptr));
        row->AddCell(new CEditIntProperty(grid, "To", to, 0, 100000, nullptr));
        row->AddCell(new CCheckBoxProperty(grid, "Shown", true));
        ASSERT_TRUE(grid->InsertRow(row, grid->RowCount()));
    }

    // Finds the cell by name and casts it to the kind that Add built, so it must not be used on
    // the group row, which has no cells.
    int From(int row) { return static_cast<CEditIntProperty*>(grid->RowAt(row)->FindItem("From"))->value; }
    bool Shown(int row) { return static_cast<CCheckBoxProperty*>(grid->RowAt(row)->FindItem("Shown"))->value; }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->CellRect(row, column).center());
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        grid->GetSelectedRows(rows);
        return rows;
    }

    QWidget window;
    Owner owner;
    CPropertyGridMultiColCtrl* grid = nullptr;
};

} // namespace

TEST(MultiColGrid, NeedsTwoColumnsForAWindow)
{
    QWidget parent;
    // With one column no window is made and the parent is not taken, so the object can live on the
    // stack.
    CPropertyGridMultiColCtrl single(QRect(0, 0, 200, 100), &parent, {{1.0, "Only"}});
    EXPECT_FALSE(single.IsCreated());
    EXPECT_EQ(single.parentWidget(), nullptr);
    // Created grids belong to their parent, which deletes them, hence the new.
    auto* two = new CPropertyGridMultiColCtrl(QRect(0, 0, 217, 100), &parent, {{0.5, "A"}, {0.5, "B"}});
    EXPECT_TRUE(two->IsCreated());
    EXPECT_EQ(two->parentWidget(), &parent);
    EXPECT_EQ(two->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "B");
    const int bar = two->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The shares apply to the width left beside a vertical scroll bar: with a bar of 17 pixels,
    // 217 leaves 200 and each half gets 100.
    EXPECT_EQ(two->columnWidth(0), static_cast<int>((217 - bar) * 0.5));
}

TEST_F(MultiColGridTest, DeletingKeepsFixedRowsRenumbersAndSelectsTheFirstIndex)
{
    EXPECT_FALSE(grid->InsertRow(nullptr, 0));
    for (int i = 0; i < grid->RowCount(); ++i)
        EXPECT_EQ(grid->RowAt(i)->id, i);
    // Nothing selected: nothing changes, nothing gets selected.
    grid->DeleteSelectedRows();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_TRUE(Selected().empty());

    grid->SelectRowsByName("Fixed", true);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    // A selection of fixed rows alone cannot be deleted. One editable row in it is enough to allow
    // it.
    EXPECT_FALSE(grid->CanDeleteSelection());
    // Selecting by name adds to the selection, in contrast to SelectRow further down.
    grid->SelectRowsByName("2x", true);
    grid->SelectRowsByName("3x", true);
    EXPECT_TRUE(grid->CanDeleteSelection());
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(grid->IsRowSelected(-1));
    EXPECT_FALSE(grid->IsRowSelected(5));

    // Rows 3 and 4 go, while row 2 stays although it is selected. The lowest index selected
    // before, 2, is selected again afterwards.
    grid->DeleteSelectedRows();
    ASSERT_EQ(grid->RowCount(), 3);
    const char* names[] = {"1x", "Bearing bands", "Fixed"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid->RowAt(i)->name, names[i]);
        EXPECT_EQ(grid->RowAt(i)->id, i);
    }
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    grid->SelectRowsByName("Fixed", false);
    EXPECT_TRUE(Selected().empty());

    grid->SelectRow(0);
    // Replaces the selection, so row 0 is no longer in it.
    grid->SelectRow(1);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    grid->RemoveAllRows();
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(MultiColGridTest, CellsEditInPlaceExceptInFixedRows)
{
    // An editable row's number cell opens its editor and keeps the selection.
    grid->SelectRow(3);
    Click(3, 1);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "20");
    // The typed number replaces the old one; appended, it would have read 2022.
    QTest::keyClicks(edit, "22");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(From(3), 22);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    // Gets rid of the closed editor, so that the focus check below cannot find it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A fixed row: the number opens nothing (the click selects the row) ...
    Click(2, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(From(2), 100);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    // ... while the check box asks the owner with its row and column.
    owner.allowCheck = false;
    // The owner says no, so the box keeps its tick; the second click is allowed and clears it.
    Click(2, 3);
    EXPECT_TRUE(Shown(2));
    owner.allowCheck = true;
    Click(2, 3);
    EXPECT_FALSE(Shown(2));
    // Both clicks on the box asked, the refused one too. The clicks on number cells did not, or
    // there would be more entries.
    EXPECT_EQ(owner.asked, (std::vector<std::pair<int, int>>{{2, 3}, {2, 3}}));
    EXPECT_FALSE(grid->IsItemEnabled(grid->RowAt(2)->FindItem("To")));
    EXPECT_TRUE(grid->IsItemEnabled(grid->RowAt(0)->FindItem("To")));
    EXPECT_FALSE(grid->IsItemEnabled(nullptr));
}

TEST_F(MultiColGridTest, OwnerHearsDoubleClicksKeysAndSelectAll)
{
    const QPoint fixed = grid->CellRect(2, 0).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, fixed);
    EXPECT_EQ(owner.doubleClicks, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 0).center());
    EXPECT_EQ(owner.doubleClicks, 1);
    const QRect last = grid->CellRect(4, 0);
    // 20 pixels below the last row there is no row at all, yet the double click is still reported.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(owner.doubleClicks, 2);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    // The owner gets the Windows virtual key code, 0x2E for Delete, and not Qt's own value.
    EXPECT_EQ(owner.keys, (std::vector<int>{0x2E}));

    // The clicks above have changed the selection already. How often select-all reports is left
    // open, so one notice is enough.
    owner.selectionChanges = 0;
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_GE(owner.selectionChanges, 1);

    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty()) {
        grid->SelectRow(3);
        // Lets pending work finish first and then removes closed editors, so that neither shows in
        // the picture.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.grab().save(QString::fromLocal8Bit(dir) + "/multicolumn_grid.png");
    }
}
