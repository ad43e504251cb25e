/*
 * Tests the record selection dialog from its model up to the picker that wraps it. Made-up record
 * headers go into a model together with the records kept so far, the dialog shows them as rows,
 * and accepting it turns the selected rows into one flag per header. The first two tests read
 * those flags from the model. The last one replaces the running of the dialog by a function and
 * checks the list of records the picker hands back.
 */
#include "graph_widgets/DataSelectDlg.h"

#include "common/TimeValue.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <vector>

namespace {

void Save(QWidget& widget, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

std::vector<DynRecordEntry> Headers(int n)
{
    std::vector<DynRecordEntry> headers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        headers[size_t(i)].Id = 501 + i;
        // Each record lies 3600017 after the one before it, so no two share a time and the order
        // matches the row numbers.
        headers[size_t(i)].Time = TimeValueToTimestamp(86400000.0 * 5000 + 3600000.0 * i + 17.0 * i);
        // Every seventh record, starting with number 3 (3, 10, 17 and so on), has DBL_MAX for a
        // missing speed. Record 5 has 24.0 + 1.25 = 25.25.
        headers[size_t(i)].Header.Speed_Hz = i % 7 == 3 ? DBL_MAX : 24.0 + 0.25 * i;
    }
    return headers;
}

std::set<int> SelectedRows(QTableView* list)
{
    std::set<int> rows;
    // The selection lists one index per cell, so a selected row turns up once for each column; the
    // set folds these into one row number.
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return rows;
}

TEST(DataSelectDialog, ShowsEveryRecordWithTheKeptOnesSelected)
{
    GetUserSettings().Speed = UnitDesc(UR_RPM, UP_None);
    const std::vector<DynRecordEntry> headers = Headers(50);
    // The last ten of fifty, which are rows 40 to 49 with the ids 541 to 550.
    const std::vector<DynRecordEntry> kept(headers.end() - 10, headers.end());
    CDataSelectModel model(nullptr, headers, kept);
    CDataSelectDlg dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableView* list = dialog.List();
    EXPECT_EQ(list->model()->rowCount(), 50);
    EXPECT_TRUE(list->alternatingRowColors());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    std::set<int> expected;
    for (int i = 40; i < 50; ++i)
        expected.insert(i);
    EXPECT_EQ(SelectedRows(list), expected);
    // Record 3 has no speed (3 % 7 == 3), so its cell shows dashes instead of a huge number.
    EXPECT_EQ(list->model()->data(list->model()->index(3, 2)).toString(), QStringLiteral("---"));
    list->scrollTo(list->model()->index(49, 0));
    Save(dialog, QStringLiteral("record_picker.png"));
    // Accepting comes before the result is read, which then holds 1 for each selected row and 0
    // for the others.
    dialog.accept();
    std::vector<int32_t> result(50, 0);
    for (int i = 40; i < 50; ++i)
        result[size_t(i)] = 1;
    EXPECT_EQ(model.GetResult(), result);
}

TEST(DataSelectDialog, CtrlASelectsEveryRowAndAAloneNothing)
{
    const std::vector<DynRecordEntry> headers = Headers(12);
    CDataSelectModel model(nullptr, headers, {headers[2]});
    CDataSelectDlg dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableView* list = dialog.List();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A);
    // A alone may move the current row by keyboard search, never selects all.
    EXPECT_LE(SelectedRows(list).size(), 1u);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(list).size(), 12u);
    EXPECT_TRUE(list->hasFocus());
    dialog.accept();
    EXPECT_EQ(model.GetResult(), std::vector<int32_t>(12, 1));
}

TEST(DataSelectDialog, PickerHandsBackTheChosenRowsOrNothingOnCancel)
{
    const std::vector<DynRecordEntry> headers = Headers(6);
    CRecordPickerDialog picker;
    struct Case
    {
        const char* name;
        bool ok;
        std::vector<int> rows;
        std::vector<int> ids;
    };
    // The ids follow from the rows as 501 + row, so rows 1 and 4 give 502 and 505. Accepting with
    // no rows is still a success, unlike a cancel.
    const Case cases[] = {
        {"two rows", true, {1, 4}, {502, 505}},
        {"nothing chosen", true, {}, {}},
        {"cancel", false, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The runner takes the place of showing the dialog and waiting for a user. It captures the
        // case by reference, so it is set anew in each round.
        picker.SetRunner([&c](CDataSelectDlg& dialog) {
            // The kept record starts out selected, so it is cleared to leave just the rows of the
            // case.
            dialog.List()->clearSelection();
            for (int row : c.rows)
                dialog.List()->selectionModel()->select(dialog.List()->model()->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (!c.ok) {
                dialog.reject();
                return int(QDialog::Rejected);
            }
            dialog.accept();
            return int(QDialog::Accepted);
        });
        // Starts with a record that no accepted case expects, which proves that the picker
        // replaces the list instead of adding to it.
        std::vector<DynRecordEntry> ticked{headers[0]};
        EXPECT_EQ(picker.PickRecords(nullptr, headers, {headers[5]}, ticked), c.ok);
        if (c.ok) {
            std::vector<int> ids;
            for (const DynRecordEntry& entry : ticked)
                ids.push_back(entry.Id);
            EXPECT_EQ(ids, c.ids);
        }
    }
}

} // namespace
