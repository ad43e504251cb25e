#pragma once

#include "tree/libraries/TreeAlertsList.h"

#include <QDialog>

#include <functional>

class CColorButtonPicker;
class I_Db;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The add/edit dialog of one severity level. OK checks the name and writes
// the level into the list (after row when adding, over row when editing).
class CTreeAlertAdd : public QDialog
{
    Q_OBJECT
public:
    CTreeAlertAdd(QWidget* parent, CTreeAlertsList* list, int row, bool edit);

    QLineEdit* NameEdit() const { return m_name; }
    CColorButtonPicker* ColorButton() const { return m_color; }
    // The row of the added or edited level; the row opened on when nothing was stored.
    int ResultRow() const { return m_resultRow; }
    void accept() override;

private:
    CTreeAlertsList* m_list;
    int m_row;
    bool m_edit;
    int m_resultRow;
    QLineEdit* m_name;
    CColorButtonPicker* m_color;
};

// The ordered list of the severity levels of one database. Nothing reaches the
// database before OK, which runs TreeAlertsStore::Store; a failed store keeps
// the dialog open.
class CTreeAlertsDlg : public QDialog
{
    Q_OBJECT
public:
    CTreeAlertsDlg(QWidget* parent, I_Db* db);

    CTreeAlertsList& List() { return m_list; }
    QTreeWidget* ListCtrl() const { return m_listCtrl; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_editButton; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }

    std::vector<int> SelectedRows() const;
    void SelectOnly(int row);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void accept() override;

    // Opens the add/edit dialog; tests replace it (the default runs it modally).
    using AddDialogRunner = std::function<void(CTreeAlertAdd& dialog)>;
    static void SetAddDialogRunner(AddDialogRunner runner);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void UpdateButtons();
    void RunAddDialog(int row, bool edit);

    I_Db* m_db;
    CTreeAlertsList m_list;
    bool m_buttonsFollowSelection = false;
    QTreeWidget* m_listCtrl;
    QPushButton* m_add;
    QPushButton* m_editButton;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
};

// The "Alerts" command of a database window: the dialog on db; true when it
// ended with OK (the tree and the graphs then show the new levels).
bool RunTreeAlertsDialog(QWidget* parent, I_Db* db);
