#pragma once

#include "model/dbinterface/NoteRec.h"

#include <QString>

#include <vector>

// The notes page without its window: the page's own copy of the notes, kept
// sorted by time; the properties dialog saves it on OK, so Cancel keeps every
// stored note, also after deletions on the page.
class TreeNotesModel
{
public:
    void SetNotes(const std::vector<NoteRec>& notes);
    const std::vector<NoteRec>& Notes() const { return m_notes; }
    int RowCount() const { return int(m_notes.size()); }

    QString DateText(int row) const;
    QString Text(int row) const;

    static bool DeleteEnabled(int selectedRows) { return selectedRows >= 1; }
    static bool EditEnabled(int selectedRows) { return selectedRows == 1; }

    // Appends an edited new note; its row after sorting.
    int Add(const NoteRec& note);
    // The note of a row after the editor changed it; its row after sorting.
    int Replace(int row, const NoteRec& note);
    void Delete(std::vector<int> rows);

    enum class Confirmation { Confirm, Unconfirm, Plain };
    void SetConfirmation(const std::vector<int>& rows, Confirmation what);

private:
    int Sort(const NoteRec* follow);

    std::vector<NoteRec> m_notes;
};
