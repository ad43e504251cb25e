#pragma once

#include "common/Units.h"
#include "graph_windows/ExportModel.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <atomic>
#include <functional>
#include <vector>

class CDataCellStatic;
class IProviderTrend;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// The rows of an ExportModel as a virtual table: nothing is stored per row;
// each visible cell's text is formatted when the view asks for it.
class ExportTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ExportTableModel(ExportModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows were converted: every cell and the header texts again.
    void RefreshAll();
    // How many texts data() formatted (the tests' measure of the virtual list).
    long DataCalls() const { return m_dataCalls.load(); }

private:
    ExportModel* m_model = nullptr;
    mutable std::atomic<long> m_dataCalls{0};
};

// The modal export dialog over a static cell's values or a trend line's
// points: data and speed unit combos, the open-folder check box, the list,
// Export (asks for a file, writes it, may open its folder; the dialog stays
// open) and Close. Nothing is reported to the user: a cancelled, impossible
// or failed export simply ends.
class ExportDataDlg : public QDialog
{
    Q_OBJECT
public:
    ExportDataDlg(QWidget* parent, CDataCellStatic* cell, const UnitDesc& dataUnit);
    ExportDataDlg(QWidget* parent, IProviderTrend* line, const UnitDesc& dataUnit);
    // Over rows already filled (values read elsewhere).
    ExportDataDlg(QWidget* parent, const ExportModel& model);

    ExportModel& Model() { return m_model; }
    ExportTableModel* TableModel() const { return m_table; }
    QTableView* View() const { return m_view; }
    QComboBox* DataUnitCombo() const { return m_dataCombo; }
    QComboBox* SpeedUnitCombo() const { return m_speedCombo; }
    QCheckBox* OpenFolderBox() const { return m_openFolder; }
    // The selected rows in list order; empty when none is selected.
    std::vector<int> GetSelectedRows() const;
    // The Export button: false when nothing was written.
    bool Export();

    // The save-file question: proposed is the folder and name; on OK path and
    // the chosen filter. Replaceable for tests; null restores the file dialog.
    using PathChooser = std::function<bool(QWidget* owner, const QString& proposed, QString& path, QString& filter)>;
    static void SetPathChooser(PathChooser chooser);
    // The suffix a bare file name gets under a filter of the save dialog:
    // "html" for the HTML5 entry, "csv" for any other.
    static QString SuffixOfFilter(const QString& filter);
    // "Export" in the Documents folder, else in the data folder.
    static QString ProposedPath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void FillCombos();
    void OnDataUnitChanged(int index);
    void OnSpeedUnitChanged(int index);

    ExportModel m_model;
    ExportTableModel* m_table = nullptr;
    QTableView* m_view = nullptr;
    QComboBox* m_dataCombo = nullptr;
    QComboBox* m_speedCombo = nullptr;
    QLabel* m_speedLabel = nullptr;
    QCheckBox* m_openFolder = nullptr;
    std::vector<UnitDesc> m_dataUnits;
    std::vector<UnitDesc> m_speedUnits;
};

// Opens the dialog modally over the cell's values in dataUnit. A cell without
// anything to export (no unit, unreadable values) gets an information box and
// no dialog; false then.
bool RunExportDialog(QWidget* parent, CDataCellStatic* cell, const UnitDesc& dataUnit);
