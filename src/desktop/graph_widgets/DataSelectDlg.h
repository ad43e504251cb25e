#pragma once

#include "calc/RecVector.h"
#include "graph/RecordPickerModel.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class QTableView;

// The picker's rows as a table for the view; texts only, asked row by row.
class CDataSelectTableModel : public QAbstractTableModel
{
public:
    explicit CDataSelectTableModel(const CDataSelectModel* rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CDataSelectModel* m_rows;
};

// The record picker: every stored record of a cell in a zebra list with several
// rows selectable, the kept records preselected; OK collects the selection into
// the model's result.
class CDataSelectDlg : public QDialog
{
public:
    explicit CDataSelectDlg(CDataSelectModel& model, QWidget* parent = nullptr);
    QTableView* List() const { return m_list; }
    const CDataSelectModel& Model() const { return m_model; }
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDataSelectModel& m_model;
    CDataSelectTableModel m_table;
    QTableView* m_list = nullptr;
};

// The vectors' picker through the dialog (user-interface thread).
class CRecordPickerDialog : public IRecordPicker
{
public:
    bool PickRecords(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                     const std::vector<DynRecordEntry>& current, std::vector<DynRecordEntry>& ticked) override;
    // Tests answer the dialog before it runs; null: it runs modally.
    void SetRunner(std::function<int(CDataSelectDlg&)> runner) { m_runner = std::move(runner); }

private:
    std::function<int(CDataSelectDlg&)> m_runner;
};

// Installs the dialog picker for the record vectors (called by the program).
void RegisterRecordPickerDialog();
