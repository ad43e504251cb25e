#pragma once

#include "celldlg/limits/SpecPackList.h"

#include "app/controls/MyTabCtrl.h"

#include <QWidget>

#include <memory>
#include <vector>

class CComboboxDtUnit;
class CDataCell;
class CDataCellDlg;
class CLimitsTool2;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The limit-pack page of one spectrum cell: the packs per band, and the
// selected pack's use, quantity, unit, detector and levels. It edits copies;
// ApplyChanges on the dialog's OK hands them to the cell.
class CellSpecAbsLimits : public QWidget, public IInfoTab, public ITabPageInit
{
    Q_OBJECT
public:
    CellSpecAbsLimits(CDataCellDlg& dialog, const std::vector<CDataCell*>* cells, QWidget* parent);
    ~CellSpecAbsLimits() override;

    void OnInitDialog() override;
    bool CheckPage() override;
    // True when the cell's packs were replaced.
    bool ApplyChanges();

    CSpecPackList& List() { return m_list; }
    // The working packs are loaded once the page was first shown.
    bool IsInitialised() const { return m_initialised; }
    QTreeWidget* PackList() const { return m_packList; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    QComboBox* QuantityCombo() const { return m_quantity; }
    CComboboxDtUnit* UnitCombo() const { return m_unit; }
    QComboBox* DetectorCombo() const { return m_detector; }
    CLimitsTool2* Tool() const { return m_tool.get(); }
    LimitsPack* SelectedPack() const;

    void OnAdd();
    void OnDelete();
    // Which band to give a new pack: {name, guid}; false to add none. Tests
    // replace the band dialog; null restores it.
    using BandChooser = std::function<bool(QWidget* parent, const std::vector<CStringPair>& bands, int& index)>;
    static void SetBandChooser(BandChooser chooser);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDataCell* SingleCell() const;
    void FillList();
    void UpdateControls();
    void FillUnits();
    void EnableEditors(bool used);
    void WriteTool();

    CDataCellDlg& m_dialog;
    const std::vector<CDataCell*>* m_cells;
    CSpecPackList m_list;
    std::unique_ptr<CLimitsTool2> m_tool;
    bool m_initialised = false;
    bool m_filling = false;
    QTreeWidget* m_packList = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_quantityLabel = nullptr;
    QComboBox* m_quantity = nullptr;
    QLabel* m_unitLabel = nullptr;
    CComboboxDtUnit* m_unit = nullptr;
    QLabel* m_detectorLabel = nullptr;
    QComboBox* m_detector = nullptr;
    QWidget* m_placeholder = nullptr;
};
