/*
 * Holds a copy of notes that is kept sorted by time, so a row is directly an index into m_notes.
 * SetNotes, Add and Replace end in Sort, and the latter two return the row where the note landed.
 * Deleting and confirming leave the times alone and need no new sort.
 */
#include "tree/itemdlg/TreeNotesModel.h"

#include <algorithm>

void TreeNotesModel::SetNotes(const std::vector<NoteRec>& notes)
{
    m_notes = notes;
    Sort(nullptr);
}

int TreeNotesModel::Sort(const NoteRec* follow)
{
    // Stable: notes of the same time keep their order; follow is found by address
    // before the sort and by its place in the sorted copy after it.
    std::vector<size_t> order(m_notes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indexes leaves the notes at their addresses, so follow can still be recognized
    // below. With times 10, 30 and an added 20 the order is 0, 2, 1 and the added note gets row 1.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return CompareFileTimes(m_notes[a].Time, m_notes[b].Time) < 0;
    });
    std::vector<NoteRec> sorted;
    sorted.reserve(m_notes.size());
    int row = -1;
    for (size_t i : order) {
        if (follow == &m_notes[i])
            row = int(sorted.size());
        sorted.push_back(m_notes[i]);
    }
    m_notes = std::move(sorted);
    return row;
}

QString TreeNotesModel::DateText(int row) const
{
    return row >= 0 && row < RowCount() ? FormatFileTimeDate(m_notes[size_t(row)].Time) : QString();
}

QString TreeNotesModel::Text(int row) const
{
    return row >= 0 && row < RowCount() ? m_notes[size_t(row)].Text : QString();
}

int TreeNotesModel::Add(const NoteRec& note)
{
    m_notes.push_back(note);
    // The address is taken after push_back, which may move the whole vector. Among equal times the
    // new note comes last.
    return Sort(&m_notes.back());
}

int TreeNotesModel::Replace(int row, const NoteRec& note)
{
    if (row < 0 || row >= RowCount())
        return -1;
    m_notes[size_t(row)] = note;
    return Sort(&m_notes[size_t(row)]);
}

void TreeNotesModel::Delete(std::vector<int> rows)
{
    // Highest row first and each once, so an erase never shifts a row still to come: 1, 3, 1
    // becomes 3, 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < RowCount())
            m_notes.erase(m_notes.begin() + row);
    }
}

void TreeNotesModel::SetConfirmation(const std::vector<int>& rows, Confirmation what)
{
    for (int row : rows) {
        if (row < 0 || row >= RowCount())
            continue;
        NoteRec& n = m_notes[size_t(row)];
        // Plain gives Type 1 and Confirm 0, Confirm gives 0 and 1, and any other choice clears
        // both.
        n.Type = what == Confirmation::Plain ? 1 : 0;
        n.Confirm = what == Confirmation::Confirm ? 1 : 0;
    }
}
