#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

class I_DB_TreeItem;

// One note of a data cell (Tbl_CellNotes) or a tree item (Tbl_TreeNotes).
struct NoteRec
{
    int32_t ID = 0;
    int32_t OwnerId = 0;  // CellId or TreeId
    FILETIME Time;
    FILETIME ConfirmTime; // 0 for cell notes
    QString Text;
    int32_t Type = 0;     // 2: alarm-confirmation note; 0 for cell notes
    int32_t Confirm = 0;  // flag; 0 for cell notes
    QString Text2;        // left empty by the readers, for the notes page
    // The item the note belongs to (not owned); the notes page saves and
    // deletes through its database. Null from the readers.
    I_DB_TreeItem* Owner = nullptr;
};
