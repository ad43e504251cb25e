#pragma once

#include "celldlg/CellImageRows.h"

#include <QWidget>

class CDataCellDlg;
class ListCtrlZebra;
class QPushButton;

// The "#Images" page of the data-cell dialog: the pictures of the first edited
// image cell, files to add and pictures to remove, written on the dialog's OK.
class CellImageDlg : public QWidget
{
    Q_OBJECT
public:
    CellImageDlg(CDataCellDlg& dlg, QWidget* parent);

    // Inside the dialog's transaction, after the cells are saved.
    bool ApplyChanges();
    // Selected row indexes, ascending.
    std::vector<int> GetSelectedItems() const;
    CellImageRows& Rows() { return m_rows; }
    ListCtrlZebra* List() const { return m_list; }

    void OnAddFromFile();
    // Adds one file as the add button does after its file dialog.
    void AddFile(const QString& path);
    void OnDelete();

private:
    void ShowRows();

    CellImageRows m_rows;
    ListCtrlZebra* m_list;
    QPushButton* m_add;
    QPushButton* m_delete;
};
