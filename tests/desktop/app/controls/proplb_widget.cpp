/*
 * Drives a list with in-place cell editors through real mouse and key events on a shown dialog.
 * The fixture puts the list over a placeholder and records what its callbacks report, while each
 * test binds cells to its own local strings and then looks at those strings and the records. Most
 * edits go through Edit, which clicks a cell, types and ends with a key. Column 0 shows the row
 * name, so cells[0] of a row lies in column 1. Rows must be added before their cells, because a
 * cell joins the row added last.
 */
#include "app/controls/PropLB.h"

#include "common/NumberText.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A page with a placeholder, and the strings its list rows are bound to.
class PropLBTest : public ::testing::Test
{
protected:
    // The page has to be the active window before a test starts, since QApplication::focusWidget,
    // by which Edit finds the editor, depends on it. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override
    {
        page.resize(460, 260);
        placeholder = new QWidget(&page);
        placeholder->setGeometry(10, 20, 440, 200);
        list = new CPropLB(
            &page, placeholder, [this](QWidget* parent) { selections << parent; },
            [this](QWidget* parent, int row) { doubleClicks.emplace_back(parent, row); });
        list->InsertColumn(0, "Sensor", 140);
        list->InsertColumn(1, "Value", 120);
        list->InsertColumn(2, "Unit", 120);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // The returned handler captures the fixture and notes the number given when the cell was
    // added, so a test can tell which cell reported.
    PropChangeFunction Change()
    {
        return [this](QWidget* parent, int value) {
            EXPECT_EQ(parent, &page);
            changes.push_back(value);
            return 1;
        };
    }

    // Clicks the cell, types and ends with the key; false when no editor opened.
    bool Edit(int row, int column, const QString& typed, Qt::Key end = Qt::Key_Return)
    {
        // CellRect is in viewport coordinates, so the click goes to the viewport and not to the
        // list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(row, column).center());
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!edit)
            return false;
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, end);
        // Posted events go first, as they may themselves release the editor. Deferred deletes must
        // then be requested by type, because a plain sendPostedEvents leaves them pending while no
        // event loop runs.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    QDialog page;
    QWidget* placeholder = nullptr;
    CPropLB* list = nullptr;
    QList<QWidget*> selections;
    std::vector<std::pair<QWidget*, int>> doubleClicks;
    std::vector<int> changes;
};

} // namespace

TEST_F(PropLBTest, LiesOverItsPlaceholderAndNeedsARowForCells)
{
    // The placeholder covers x 10 to 449 and y 20 to 219. The list starts one pixel further in at
    // the left and top and ends on the same right and bottom pixels.
    EXPECT_EQ(list->geometry(), QRect(QPoint(11, 21), QPoint(449, 219)));
    QString bound = "x";
    // With no row yet, each kind of cell is refused with false.
    EXPECT_FALSE(list->AddEditCell(&bound, PropCellFlags::kText));
    EXPECT_FALSE(list->AddStaticCell("fixed"));
    EXPECT_FALSE(list->AddComboCell(CPropCombo::kDropDownList, PropCellFlags::kText, nullptr, &bound));
    EXPECT_TRUE(list->AddRow("Row", 1, 1));
    EXPECT_TRUE(list->AddStaticCell("fixed"));
    EXPECT_EQ(list->RowAt(0)->cells.size(), 1u);
    EXPECT_EQ(list->RowAt(0)->cells[0]->Flags(), 9);
    // Clear drops the columns too, unlike RemoveAllRows, after which the next test still edits in
    // column 1.
    list->Clear();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->ColumnCount(), 0);
}

TEST_F(PropLBTest, EditorsStoreTheirTextByTheCellsFlags)
{
    struct Case
    {
        const char* title;
        int flags;
        const char* typed;
        Qt::Key end;
        QString stored;
        bool changeCalled;
    };
    // Ending with Return calls the handler even if nothing is stored, as with flags 0; Escape
    // skips both. Text that is no number is stored as 0 in an integer cell, not rejected.
    const Case cases[] = {
        {"text as typed", PropCellFlags::kText, "Pump 3", Qt::Key_Return, "Pump 3", true},
        {"integer", PropCellFlags::kInt, "1234567", Qt::Key_Return, FormatInteger(1234567), true},
        {"integer of no number", PropCellFlags::kInt, "abc", Qt::Key_Return, "0", true},
        {"real", PropCellFlags::kReal, "3.14159265358979", Qt::Key_Return, FormatNumber(3.14159265358979, 10), true},
        {"flags 0 store nothing", 0, "typed", Qt::Key_Return, "before", true},
        {"escape cancels", PropCellFlags::kText, "typed", Qt::Key_Escape, "before", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The cells of the previous pass point at its bound string, which ended with that pass, so
        // they must go before the list is used again.
        list->RemoveAllRows();
        changes.clear();
        QString bound = "before";
        ASSERT_TRUE(list->AddRow("Row", 1, 1));
        ASSERT_TRUE(list->AddEditCell(&bound, c.flags, Change(), 7));
        ASSERT_TRUE(Edit(0, 1, c.typed, c.end));
        EXPECT_EQ(bound, c.stored);
        EXPECT_EQ(changes, c.changeCalled ? std::vector<int>{7} : std::vector<int>{});
        // Return and Escape both leave the cell without an open editor.
        EXPECT_EQ(list->RowAt(0)->cells[0]->OpenEditor(), nullptr);
    }
}

TEST_F(PropLBTest, DisabledFixedAndControlClicksOpenNoEditor)
{
    QString a = "10", b = "20", c = "30", d = "40";
    list->AddRow("Disabled", 0, 1);
    list->AddEditCell(&a, PropCellFlags::kInt, Change(), 0);
    list->AddRow("Not editable", 1, 0);
    list->AddEditCell(&b, PropCellFlags::kInt, Change(), 1);
    list->AddRow("Editable", 1, 1);
    list->AddEditCell(&c, PropCellFlags::kInt, Change(), 2);
    list->AddRow("Read-only cell", 1, 1);
    list->AddEditCell(&d, PropCellFlags::kInt | PropCellFlags::kReadOnly, Change(), 3);

    // Cells added to a row that is not enabled become read-only.
    EXPECT_TRUE(list->RowAt(0)->cells[0]->IsReadOnly());
    // A row that is enabled but not editable leaves the cell's own flag alone, yet the click on it
    // below is still refused.
    EXPECT_FALSE(list->RowAt(1)->cells[0]->IsReadOnly());
    // Edit returns false because the focus widget is no line edit after the click. Nothing is
    // typed then, so the strings keep their values.
    EXPECT_FALSE(Edit(0, 1, "5"));
    EXPECT_FALSE(Edit(1, 1, "5"));
    EXPECT_FALSE(Edit(3, 1, "5"));
    // Beyond the row's cells.
    EXPECT_FALSE(Edit(2, 2, "5"));
    EXPECT_TRUE(changes.empty());

    // Control held: the first selected row loses its selection, nothing opens.
    list->selectRow(1);
    ASSERT_TRUE(list->IsRowSelected(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->CellRect(2, 1).center());
    EXPECT_FALSE(list->IsRowSelected(1));
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(c, "30");

    // The same cell opens on a plain click, which shows that the control key alone held it back
    // above.
    EXPECT_TRUE(Edit(2, 1, "1234567"));
    EXPECT_EQ(c, FormatInteger(1234567));
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(PropLBTest, DropDownsSelectionAndDoubleClicksReachTheOwner)
{
    const std::vector<QString> units = {"mm/s", "in/s", "g"};
    QString unit = "in/s", name = "Bearing 1";
    QBrush marked(QColor(200, 230, 255));
    list->AddRow("Bearing 1", 1, 1);
    list->AddEditCell(&name, PropCellFlags::kText);
    list->AddComboCell(CPropCombo::kDropDownList, PropCellFlags::kText, &units, &unit, Change(), 0);
    list->AddRow("Bearing 2", 1, 1, &marked);
    list->AddStaticCell("fixed text");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(0, 2).center());
    // Focus may lie on the drop-down's popup instead of the combo box, so the box is then looked
    // up as a child of the viewport.
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    if (!combo)
        combo = list->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "in/s");
    combo->hidePopup();
    combo->setCurrentIndex(2);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // signal is raised by hand to stand for the pick of "g".
    Q_EMIT combo->activated(2);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(unit, "g");
    EXPECT_EQ(changes, std::vector<int>{0});

    // The click on row 0 may already have reported a selection; clearing makes the check below
    // speak for row 1 alone.
    selections.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(1, 0).center());
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_FALSE(selections.isEmpty());
    EXPECT_EQ(selections.front(), &page);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(1, 0).center());
    ASSERT_FALSE(doubleClicks.empty());
    EXPECT_EQ(doubleClicks.back(), std::make_pair(static_cast<QWidget*>(&page), 1));

    // Pictures are written only when the variable names a folder. The strings bound here end with
    // this block, which is why the rows are removed before it closes.
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty()) {
        QString a = "12.5", b = "3", c = "x";
        list->AddRow("Disabled", 0, 1);
        list->AddEditCell(&a, PropCellFlags::kReal);
        list->AddRow("Speed", 1, 1);
        list->AddEditCell(&b, PropCellFlags::kInt);
        list->AddStaticCell("rpm");
        list->AddRow("Note", 1, 1);
        list->AddEditCell(&c, PropCellFlags::kText);
        page.grab().save(QString::fromLocal8Bit(dir) + "/list_editor.png");
        list->RemoveAllRows();
    }
}

TEST_F(PropLBTest, RemovingRowsWithAnOpenEditorTellsNobody)
{
    QString bound = "5";
    list->AddRow("Row", 1, 1);
    list->AddEditCell(&bound, PropCellFlags::kInt, Change(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(0, 1).center());
    // Without an open editor the rest of the test would prove nothing.
    ASSERT_NE(list->RowAt(0)->cells[0]->OpenEditor(), nullptr);
    list->RemoveAllRows();
    // Delivers whatever the removal queued, so a late commit would show up as a change or a new
    // value in the bound string.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(bound, "5");
    EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr);
}
