#pragma once

#include "tree/itemdlg/TreeDlgKinds.h"

#include "model/SensorRec.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CBranch;
class CMyTabCtrl;
class CTreeBearings;
class CTreeGroupsDlg;
class CTreeNotesDlg;
class CTreeSensorsDlg;
class CTreeSpeedDlg;
class I_Db;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TreeBands;
class TreeMarksDlg;

// The modal "Tree Item Properties" dialog of one or several branches. Its OK
// (the button or Enter on any page) writes everything the pages edited; Accepted
// always means the changes were written.
class CTreeDlg : public QDialog
{
    Q_OBJECT
public:
    // selection: at least one branch, owned by the caller.
    CTreeDlg(QWidget* parent, I_Db* db, std::vector<CBranch*> selection);
    ~CTreeDlg() override;

    // The caption of the tab shown when a CTreeDlg last closed.
    static QString GetTreeDlgLastTab();

    void accept() override;
    void reject() override;

    const TreeDlgKinds& Kinds() const { return m_kinds; }
    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* MachineBox() const { return m_machine; }
    QCheckBox* RunningBox() const { return m_running; }
    QCheckBox* PointBox() const { return m_point; }
    QRadioButton* Radio(int index) const { return m_radios[size_t(index)]; }
    CMyTabCtrl* Tabs() const { return m_tabs; }
    QStringList TabCaptions() const;
    CTreeSpeedDlg* SpeedPage() const { return m_speed; }
    CTreeNotesDlg* NotesPage() const { return m_notes; }
    TreeMarksDlg* MarksPage() const { return m_marks; }
    CTreeGroupsDlg* GroupsPage() const { return m_groups; }
    TreeBands* BandsPage() const { return m_bands; }
    // group 1, 2, 3: the "1D", "2D", "3D" placement pages.
    CTreeSensorsDlg* SensorPage(int group) const { return m_sensorPages[size_t(group - 1)]; }
    const TreeSensorSet& Placements() const { return m_placements; }
    QPushButton* OkButton() const { return m_ok; }
    // Called after OK evaluated cells again for changed bands (the tree's page
    // alarm icons).
    void SetAlarmIconRefresh(std::function<void()> refresh) { m_alarmIconRefresh = std::move(refresh); }

private:
    void SyncKinds();
    void RebuildPages();
    QWidget* PageOfCaption(const QString& caption) const;
    void ShowIcon();
    void OnMachine();
    void OnMeasPoint();
    void OnPoint(int kind);
    // The loaded sensor pages into the edited placements (one branch).
    void StoreSensorPages();

    I_Db* m_db;
    std::vector<CBranch*> m_selection;
    TreeDlgKinds m_kinds;
    QLineEdit* m_name;
    QCheckBox* m_machine;
    QCheckBox* m_running;
    QCheckBox* m_point;
    std::array<QRadioButton*, 3> m_radios;
    QPushButton* m_icon;
    CMyTabCtrl* m_tabs;
    QPushButton* m_ok;
    std::array<CTreeSensorsDlg*, 3> m_sensorPages{};
    std::array<bool, 3> m_sensorLoaded{};
    TreeSensorSet m_placements;
    CTreeBearings* m_bearings;
    TreeBands* m_bands = nullptr;
    std::function<void()> m_alarmIconRefresh;
    CTreeSpeedDlg* m_speed;
    CTreeNotesDlg* m_notes = nullptr;
    TreeMarksDlg* m_marks = nullptr;
    CTreeGroupsDlg* m_groups = nullptr;
};
