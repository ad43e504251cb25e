#pragma once

#include "model/dbinterface/NoteRec.h"

#include <QDate>
#include <QString>
#include <QTime>

// What the note editor decides, without its window. The editor works on a copy of
// the note and hands it back only when OK succeeds, so a refused or cancelled edit
// leaves the caller's note as it was.
namespace NoteEditRules {

inline constexpr int kMaxNoteLength = 4096;
inline constexpr int kTypeNeedsConfirmation = 0;
inline constexpr int kTypePlain = 1;
inline constexpr int kTypeAlarmConfirmation = 2;

// A note without a database id yet.
inline bool IsNewNote(const NoteRec& note) { return note.ID <= 0; }

// The time of an alarm-confirmation note is fixed once it is stored.
inline bool TimePickersEnabled(const NoteRec& note)
{
    return note.Type != kTypeAlarmConfirmation || IsNewNote(note);
}

// The date and the time of day (with milliseconds) the pickers show; false and the
// pickers' values untouched when the time cannot be converted.
bool SplitNoteTime(const FILETIME& time, QDate& date, QTime& timeOfDay);
// The picked date with the picked time of day; false when no valid time results.
bool CombineNoteTime(const QDate& date, const QTime& timeOfDay, FILETIME& time);

// A new plain note: id 0, now as its time, empty text, no confirmation.
NoteRec NewPlainNote(int ownerId, const FILETIME& now);

// The OK of the editor on a copy of the note. A blank text (or a picked time that
// cannot be stored) is refused: false and the note untouched. Otherwise the note
// gets the text and, unless it is a stored alarm-confirmation note, the picked
// time as time and confirm time; an edited note of another type becomes an
// unconfirmed plain note.
bool ApplyOk(NoteRec& note, const QDate& date, const QTime& timeOfDay, const QString& text);

} // namespace NoteEditRules
