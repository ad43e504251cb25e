#pragma once

#include "celldlg/StoredRecordRows.h"

#include <QWidget>

#include <functional>
#include <vector>

class CDataCell;
class CDataCellDlg;
class I_InfoWnd;
class QPushButton;
class QTableView;
class StoredRecordsModel;

// The "Data" page of the data-cell dialog: every stored measurement of the
// edited cells in one time-ordered virtual list. Deletions, edits and new
// values stay in the page until the dialog's OK calls ApplyChanges.
class CellEditData : public QWidget
{
    Q_OBJECT
public:
    CellEditData(const std::vector<CDataCell*>& cells, CDataCellDlg* dialog, QWidget* parent = nullptr);
    ~CellEditData() override;

    // Writes the pending changes; changed: stored data changed.
    bool ApplyChanges(double from, double to, I_InfoWnd* progress, bool& changed);

    StoredRecordRows& Rows() { return m_rows; }
    QTableView* List() const { return m_list; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* AnalyzeButton() const { return m_analyze; }
    QPushButton* MultiplyButton() const { return m_multiply; }
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);

    void OnDelete();
    void OnEdit();
    void OnNew();
    void OnAnalyze();
    void OnMultiplySpectra();

    // The static-value editor; tests answer instead. Returns true on OK with
    // the edited value and the two check states.
    using EditFn = std::function<bool(const CDataCell* cell, StatValue& value, bool several, int& speedState,
                                      bool& timeChecked)>;
    static void SetEditHook(EditFn hook);
    // Called after a cell's stored data were written (its graphs reload).
    void SetReload(StoredRecordRows::ReloadFn reload) { m_reload = std::move(reload); }
protected:
    void keyPressEvent(class QKeyEvent* event) override;
    void showEvent(class QShowEvent* event) override;

private:
    void Refresh(int select);
    void SizeColumns();
    void UpdateButtons();
    bool RunEditor(const CDataCell* cell, StatValue& value, bool several, int& speedState, bool& timeChecked);

    StoredRecordRows m_rows;
    StoredRecordsModel* m_model;
    QTableView* m_list;
    QPushButton* m_delete;
    QPushButton* m_edit;
    QPushButton* m_new;
    QPushButton* m_analyze;
    QPushButton* m_multiply;
    StoredRecordRows::ReloadFn m_reload;
    bool m_shownOnce = false; // the columns are fitted to the list's width at the first show
};
