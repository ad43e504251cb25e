#pragma once

#include "tree/itemdlg/TreeGroupsModel.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeNotesModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class CPropLB;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
struct NoteRec;

// The questions and small editors the pages open; tests answer them instead.
namespace TreeDlgPrompts {
using Question = std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;
using EditNote = std::function<bool(QWidget* parent, NoteRec& note)>;
using AskName = std::function<bool(QWidget* parent, const QString& caption, const QString& label, QString& name)>;
// Empty functions put the real boxes back.
void SetQuestion(Question question);
void SetEditNote(EditNote edit);
void SetAskName(AskName ask);
// yesNo: Yes and No buttons instead of OK and Cancel.
bool Ask(QWidget* parent, const QString& caption, const QString& text, bool yesNo = false);
bool Edit(QWidget* parent, NoteRec& note);
bool Name(QWidget* parent, const QString& caption, const QString& label, QString& name);
} // namespace TreeDlgPrompts

// The "Speed" page: the three values in a property list.
class CTreeSpeedDlg : public QWidget
{
    Q_OBJECT
public:
    CTreeSpeedDlg(std::vector<CBranch*> selection, QWidget* parent = nullptr);
    ~CTreeSpeedDlg() override;
    TreeSpeedModel& Model() { return m_model; }
    CPropLB* List() const { return m_list; }
    // What the cells show.
    QString SpeedCell() const { return m_speed; }
    QString GearCell() const { return m_gear; }
    QString TachoCell() const { return m_tacho; }
    QString InheritedCell() const { return m_inheritedShown; }

private:
    int OnValueChanged();
    void Show();

    TreeSpeedModel m_model;
    CPropLB* m_list = nullptr;
    QString m_speed, m_gear, m_tacho, m_inheritedShown;
    std::vector<QString> m_choices;
};

// The "Notes" page: the notes of the edited branches as a copy.
class CTreeNotesDlg : public QWidget
{
    Q_OBJECT
public:
    CTreeNotesDlg(int ownerId, QWidget* parent = nullptr);
    void SetNotes(const std::vector<NoteRec>& notes);
    TreeNotesModel& Model() { return m_model; }
    QTreeWidget* List() const { return m_list; }
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // The notes commands when they reach the page: Delete Notes, Edit Notes,
    // Confirm, Unconfirm and " - - - "; false for any other id.
    bool OnCommand(int id);

private:
    void Show(int current);
    std::vector<int> SelectedRows() const;
    void UpdateButtons();

    TreeNotesModel m_model;
    int m_ownerId;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

// The "Labels" page: marks of the shown group.
class TreeMarksDlg : public QWidget
{
    Q_OBJECT
public:
    TreeMarksDlg(I_Db* db, CBranch* branch, QWidget* parent = nullptr);
    ~TreeMarksDlg() override;
    TreeMarksModel& Model() { return m_model; }
    QComboBox* GroupCombo() const { return m_groups; }
    CPropLB* List() const { return m_list; }
    void OnAdd();
    void OnDelete();

private:
    void Fill();
    int OnCellChanged(int row);
    void OnDoubleClick(int row);

    TreeMarksModel m_model;
    QComboBox* m_groups;
    CPropLB* m_list = nullptr;
    QPushButton* m_add;
    QPushButton* m_delete;
    // The strings the rows' cells are bound to: name, value, unit per row.
    std::vector<QString> m_values, m_units;
    std::vector<QString> m_unitTexts;
};

// The "Point Groups" page of a machine.
class CTreeGroupsDlg : public QWidget
{
    Q_OBJECT
public:
    CTreeGroupsDlg(CBranch* branch, QWidget* parent = nullptr);
    TreeGroupsModel& Model() { return m_model; }
    QListWidget* List() const { return m_list; }
    QLabel* Members() const { return m_members; }
    void OnDelete();

private:
    void ShowMembers();

    TreeGroupsModel m_model;
    QListWidget* m_list;
    QLabel* m_members;
};
