/*
 * Reads the selected rows of a table view as numbers and moves its selection to a single row.
 */
#include "tree/TableSelection.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

std::vector<int> SelectedRowsOf(const QTableView* list)
{
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows() promises no order, so the ascending order is made here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SelectOnlyRow(QTableView* list, int row)
{
    list->clearSelection();
    if (row < 0 || row >= list->model()->rowCount())
        return;
    const QModelIndex index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}
