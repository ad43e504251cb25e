/*
 * Answers severity and cell state lookups from the in-memory lists Severities and CellStates, and
 * brings stored tree notes in line with an edited list. Several getters fill an empty list from
 * the database first, while the colour and name lookups use only what is already loaded.
 */
#include "model/dbinterface/I_Db.h"

#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/StrDb.h"
#include "model/TreeItem.h"

#include <algorithm>
#include <iterator>

namespace {

// The pointer leads into the cache and holds only until that vector changes; nullptr means an
// unknown id.
const SeverityRec* FindSeverity(const std::vector<SeverityRec>& cache, int id)
{
    for (const SeverityRec& rec : cache) {
        if (rec.ID == id)
            return &rec;
    }
    return nullptr;
}

// Times of notes are stored to the millisecond.
bool SameMillisecond(const FILETIME& a, const FILETIME& b)
{
    return FileTimeToTimeValue(a) == FileTimeToTimeValue(b);
}

// The ID is left out, since notes are paired by position. Comparing raw times would make an
// unchanged note look edited through digits that storage drops.
bool SameNote(const NoteRec& edited, const NoteRec& stored)
{
    return SameMillisecond(edited.Time, stored.Time) && edited.Text == stored.Text &&
           edited.Confirm == stored.Confirm && edited.Type == stored.Type &&
           SameMillisecond(edited.ConfirmTime, stored.ConfirmTime);
}

} // namespace

// Returns false and leaves color untouched while the cache is not loaded, even for an id the
// database has.
bool I_Db::GetSeverityColor(int id, int& color)
{
    const SeverityRec* rec = FindSeverity(Severities, id);
    if (!rec)
        return false;
    color = rec->Color;
    return true;
}

bool I_Db::GetSeverityName(int id, QString& name)
{
    const SeverityRec* rec = FindSeverity(Severities, id);
    if (!rec)
        return false;
    name = rec->Name;
    return true;
}

bool I_Db::GetSeverityLevel(int id, int& severity)
{
    if (Severities.empty())
        ReadSeverities();
    const SeverityRec* rec = FindSeverity(Severities, id);
    if (!rec)
        return false;
    severity = rec->Severity;
    return true;
}

bool I_Db::GetSeverity(int id, SeverityRec& severity)
{
    if (Severities.empty() && !ReadSeverities())
        return false;
    const SeverityRec* rec = FindSeverity(Severities, id);
    if (!rec)
        return false;
    severity = *rec;
    return true;
}

std::vector<SeverityRec>& I_Db::GetSeverities(std::vector<SeverityRec>& severities)
{
    if (Severities.empty())
        ReadSeverities();
    severities = Severities;
    return severities;
}

bool I_Db::DeleteSeverity(int id)
{
    // The default severities have the ids -1 to -4, so this keeps them from being deleted.
    if (id < 0)
        return false;
    if (!DeleteSeverityRow(id))
        return false;
    // Runs only once the row is gone, so a failed delete leaves the cache as it was.
    std::erase_if(Severities, [id](const SeverityRec& rec) { return rec.ID == id; });
    return true;
}

std::vector<CellStateRec> I_Db::GetCellStates(I_DB_TreeItem* cell)
{
    std::vector<CellStateRec> states;
    if (!cell)
        return states;
    if (CellStates.empty())
        ReadCellStates();
    const int cellId = cell->ID;
    std::copy_if(CellStates.begin(), CellStates.end(), std::back_inserter(states),
                 [cellId](const CellStateRec& state) { return state.CellId == cellId; });
    return states;
}

// In the colour layout below, 61695 is 0x00F0FF: blue 0, green 240, red 255, a yellow.
bool I_Db::CreateDefaultSeverities()
{
    // Colours are stored as 0x00BBGGRR.
    std::vector<SeverityRec> defaults = {
        {-1, g_strDb.Alert_def_Ok, 39168, 1},
        {-2, g_strDb.Alert_def_Warning, 61695, 2},
        {-3, g_strDb.Alert_def_Alert, 39423, 3},
        {-4, g_strDb.Alert_def_Danger, 255, 4},
    };
    const bool saved = SaveSeverities(defaults);
    if (saved)
        ReadSeverities();
    return saved;
}

// Pairs notes by index. With three stored and two edited notes of which the second changed, the
// first is skipped, the second is saved under the second stored ID and the third is deleted.
bool I_Db::SaveTreeNotes(I_DB_TreeItem* item, const std::vector<NoteRec>& notes)
{
    std::vector<NoteRec> stored;
    if (!ReadTreeNotes(item, stored))
        return false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const NoteRec& note = notes[i];
        // Stays 0 for a note beyond the stored ones, which has no row to take over.
        int id = 0;
        if (i < stored.size()) {
            if (SameNote(note, stored[i]))
                continue;
            id = stored[i].ID;
        }
        if (!SaveTreeNote(item, id, FileTimeToTimestamp(note.Time), FileTimeToTimestamp(note.ConfirmTime), note.Text,
                          note.Type, note.Confirm != 0))
            return false;
    }
    for (std::size_t i = notes.size(); i < stored.size(); ++i) {
        const int id = stored[i].ID;
        if (!DeleteTreeNotes(item, &id))
            return false;
    }
    return true;
}
