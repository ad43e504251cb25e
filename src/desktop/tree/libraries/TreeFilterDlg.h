/*
 * Declares the dialog that edits a tree's filter criteria and starts its searches. The action
 * methods are public, so they can be called without a click, and the accessors hand out the live
 * widgets: a text set through them sends the usual signals and updates the buttons.
 */
#pragma once

#include <QDialog>

class CDBTree;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TreeFilter;

// The tree filter's dialog: a thin window over the tree's TreeFilter, which
// keeps the criteria and runs the searches. Modal, user-interface thread.
class TreeFilterDlg : public QDialog
{
    Q_OBJECT
public:
    // Needs a non-null tree whose filter exists and outlives the dialog.
    explicit TreeFilterDlg(CDBTree* tree, QWidget* parent = nullptr);

    // The buttons' actions (also for tests).
    void OnFilter();
    void OnTurnOff();
    void OnSelect();
    void OnClose();

    QLineEdit* ItemEdit() const { return m_item; }
    QLineEdit* CellEdit() const { return m_cell; }
    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* LevelCombo() const { return m_level; }
    QLabel* Message() const { return m_message; }
    QPushButton* FilterButton() const { return m_filterButton; }
    QPushButton* SelectButton() const { return m_selectButton; }
    QPushButton* TurnOffButton() const { return m_turnOff; }
    QRadioButton* MachineButton() const { return m_machine; }
    QRadioButton* PointButton() const { return m_point; }

protected:
    // OnClose is the public way in; it calls this.
    void reject() override;

private:
    // Copies the widgets into m_filter and must precede each search.
    void ReadCriteria();
    void UpdateButtons();
    void ShowNotFound(bool notFound);

    CDBTree* m_tree;
    // Fetched once from the tree in the constructor, so it must not be replaced while the dialog
    // is open.
    TreeFilter* m_filter;
    QCheckBox* m_case = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_machine = nullptr;
    QRadioButton* m_point = nullptr;
    QLineEdit* m_item = nullptr;
    QLineEdit* m_cell = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_level = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_filterButton = nullptr;
    QPushButton* m_turnOff = nullptr;
    QPushButton* m_selectButton = nullptr;
};
