#pragma once

#include "tree/libraries/SensorLibrary.h"

#include <QDialog>

class I_Db;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Sensor": one library sensor. The rules live in SensorEditRules; OK fills
// the given record only when they accept the texts.
class CSensorEditDlg : public QDialog
{
    Q_OBJECT
public:
    CSensorEditDlg(SensorRec* sensor, QWidget* parent = nullptr);

    void accept() override;
    SensorEditState State() const;

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* SensitivityEdit() const { return m_sensitivity; }
    QComboBox* OffsetCombo() const { return m_offset; }
    QComboBox* UnitCombo() const { return m_unit; }
    QCheckBox* IcpBox() const { return m_icp; }
    QLabel* SensitivityUnit() const { return m_sensitivityUnit; }
    QLabel* OffsetUnit() const { return m_offsetUnit; }

private:
    void UpdateUnitLabels();

    SensorRec* m_sensor;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_sensitivity;
    QLabel* m_sensitivityUnit;
    QComboBox* m_offset;
    QLabel* m_offsetUnit;
    QComboBox* m_unit;
    QCheckBox* m_icp;
};

// "Sensors Setting": the database's sensor library; each change is stored at once.
class CSensorDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSensorDlg(I_Db* db, QWidget* parent = nullptr, SensorLibrary::RightFn hasRight = {});

    QTreeWidget* List() const { return m_list; }
    void OnAdd();
    void OnEdit();
    void OnRemove();
    // Tests replace the sensor dialog; null restores it.
    static void SetEditHook(SensorLibrary::EditFn hook);

private:
    void Fill();
    bool CheckRight();
    bool RunEdit(SensorRec& sensor);

    SensorLibrary m_library;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_remove;
};
