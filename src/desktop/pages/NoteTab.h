#pragma once

#include "pages/NotesModel.h"
#include "pages/Tab.h"

#include <functional>

class QPrinter;
class QTreeWidget;

// The notes page: the notes of the selected tree items, one row each, sorted
// by a click on a heading, edited, deleted and printed. A thin window over
// NotesModel. Accepts no drops.
class CNoteTab : public CTab
{
    Q_OBJECT
public:
    CNoteTab(const QString& name, I_Db* db, QWidget* parent = nullptr);

    bool IsNotesPage() const override { return true; }
    bool IsReportPage() const override { return false; }

    // Replaces the rows by copies of notes and shows them.
    void FillList(const std::vector<NoteRec>& notes);
    // The commands of the list (33020, 33046, 33048, 33053, 33054, 33152);
    // every one counts as handled.
    bool OnListCommand(unsigned id);
    // Lays the list out on the printer's sheets and prints it; false when
    // there is nothing to print.
    bool PrintTo(QPrinter& printer, const QString& title);

    // Indexes of the selected rows, first to last.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    void SortByColumn(int column);
    const NotesModel& Model() const { return m_model; }
    QTreeWidget* List() const { return m_list; }

    // Questions, the note editor and the database; tests replace them. The
    // editor answers true when the user confirmed (the row then holds the changes).
    std::function<bool()> askDelete;
    std::function<bool(QWidget* parent, NoteRec& note)> editNote;
    NotesModel::Store store = NotesModel::DatabaseStore();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void SetColumnWidths();
    void DeleteSelected();
    void EditSelected();
    void ShowPopup(const QPoint& at);
    void PrintWithDialog();

    NotesModel m_model;
    QTreeWidget* m_list = nullptr;
};
