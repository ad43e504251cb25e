#pragma once

#include "celldlg/DataCellDlgOk.h"

#include "model/DataCellSelection.h"

#include <QDialog>

#include <memory>
#include <vector>

class CDataCell;
class CDataCellParams;
class CDataCellRoute;
class CellBands;
class CInfoWindow;
class CellEditData;
class CellImageDlg;
class CellOnline;
class CellSpecAbsLimits;
class CellStatAbsLimitsMulti;
struct CStringPair;
class CMyTabCtrl;
class I_Db;
class ICellDlgOwner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct UnitDesc;

// The modal properties dialog of one or several data cells: their name, their
// reading template and the pages the cells have in common. Pages write into the
// cells only on OK, which then saves every cell in one transaction. The cells stay
// owned by the caller. A page that implements IInfoTab (app/controls/MyTabCtrl.h)
// is checked before it is left and on OK.
class CDataCellDlg : public QDialog, private ICellDlgOkSteps
{
    Q_OBJECT
public:
    // owner may be null (the add-cell commands have no graph page to ask).
    CDataCellDlg(QWidget* parent, const std::vector<CDataCell*>& cells, ICellDlgOwner* owner);
    ~CDataCellDlg() override;

    // The database of the first cell; null without cells.
    I_Db* GetDb() const;
    const std::vector<CDataCell*>& GetCells() const { return m_cells; }
    const CDataCellSelection& GetSelection() const { return m_selection; }
    CMyTabCtrl* GetTabCtrl() const { return m_tabs; }

    // Every change callback of the parameter page calls this after dropping its
    // template id: the cells are detached from their template.
    void OnParamsEdited();
    // The parameter page's unit changed: the static limits take it.
    void OnParamsUnitChanged();
    // The unit of the parameter page's Quantity row; "no unit" without that page.
    void GetParamsUnit(UnitDesc& unit) const;
    // The unit the limit pages show values in; false when the cells have none in common.
    bool GetLimitsDisplayUnit(UnitDesc& unit) const;
    // The bands {name, guid} a limit pack of the single edited cell may use:
    // those that apply to it and are switched on. False with several cells.
    bool GetUsedBands(std::vector<CStringPair>& bands) const;
    CellSpecAbsLimits* SpecLimitsPage() const { return m_specLimits; }
    CellStatAbsLimitsMulti* StatLimitsPage() const { return m_statLimits; }
    CellBands* BandsPage() const { return m_bands; }
    CellEditData* EditDataPage() const { return m_editData; }

    // The controls, for the commands below and for tests.
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TemplateCombo() const { return m_templates; }
    QPushButton* DeleteTemplateButton() const { return m_deleteTemplate; }
    QPushButton* SaveTemplateButton() const { return m_saveTemplate; }
    QLabel* IdLabel() const { return m_ids; }
    CDataCellParams* ParamsPage() const { return m_params; }
    CellImageDlg* ImagesPage() const { return m_images; }
    bool IsSettingsUntouched() const { return m_settingsUntouched; }

    void OnTemplateChosen();
    void OnSaveTemplate();
    void OnDeleteTemplate();
    // OK: the result tells why the dialog stays open.
    DataCellDlgOk::Result OnOk();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Grows the dialog (within the screen) until the shown page has the room
    // its controls need at their text size.
    void FitShownPage();

    void CreatePages();
    void FillTemplates();
    void UpdateTemplateButtons();
    void SelectEntryZero();
    int SelectedTemplateId() const;

    // ICellDlgOkSteps
    bool ValidateShownPage() override;
    QString GetNameText() const override;
    void ReportNoRight() override;
    void ReportBlankName() override;
    void ApplyParams() override;
    void ApplyRoute() override;
    void ApplyOnline() override;
    void ApplyImages() override;
    bool ApplyEditData(I_InfoWnd* progress) override;
    bool ApplyBands() override;
    bool ApplyStatLimits() override;
    bool ApplySpecLimits() override;
    I_InfoWnd* OpenProgress(bool evaluating) override;
    void CloseProgress() override;

    std::vector<CDataCell*> m_cells; // not owned
    CDataCellSelection m_selection;
    ICellDlgOwner* m_owner;
    bool m_settingsUntouched = true;
    bool m_anyData = false;
    bool m_commonKind = false;
    std::unique_ptr<CInfoWindow> m_progress;
    std::vector<std::pair<QString, QWidget*>> m_pageWidgets; // title and page, in tab order

    QLineEdit* m_name = nullptr;
    QComboBox* m_templates = nullptr;
    QPushButton* m_deleteTemplate = nullptr;
    QPushButton* m_saveTemplate = nullptr;
    QLabel* m_ids = nullptr;
    CMyTabCtrl* m_tabs = nullptr;

    // The pages; each a child of the tab control, null while not created.
    CDataCellParams* m_params = nullptr;
    CDataCellRoute* m_route = nullptr;
    CellBands* m_bands = nullptr;
    CellStatAbsLimitsMulti* m_statLimits = nullptr;
    CellSpecAbsLimits* m_specLimits = nullptr;
    CellEditData* m_editData = nullptr;
    CellImageDlg* m_images = nullptr;
    CellOnline* m_online = nullptr;
};

// A copy of the user setting SimuloFolder (section Other_v2): the folder of the
// recording-replay program, for the stored-records page.
QString GetSimuloFolderSetting();
