#pragma once

#include <vector>

class QTableView;

// Row selection of the library dialogs' table views.

// The selected rows in ascending order.
std::vector<int> SelectedRowsOf(const QTableView* list);
// Selects only the row and scrolls to it; out of range clears the selection.
void SelectOnlyRow(QTableView* list, int row);
