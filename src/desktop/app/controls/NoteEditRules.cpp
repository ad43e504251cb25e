/*
 * Converts between a note's FILETIME and a picked date and time of day, creates plain notes, and
 * decides what OK does to a note. SplitNoteTime gives the pickers their values; ApplyOk turns them
 * back through CombineNoteTime before storing them. SplitNoteTime and ApplyOk write to the
 * caller's variables only after their checks have passed.
 */
#include "app/controls/NoteEditRules.h"

#include "common/TextHelpers.h"

namespace NoteEditRules {

bool SplitNoteTime(const FILETIME& time, QDate& date, QTime& timeOfDay)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(time, st))
        return false;
    const QDate d(st.wYear, st.wMonth, st.wDay);
    const QTime t(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    if (!d.isValid() || !t.isValid())
        return false;
    date = d;
    timeOfDay = t;
    return true;
}

bool CombineNoteTime(const QDate& date, const QTime& timeOfDay, FILETIME& time)
{
    if (!date.isValid() || !timeOfDay.isValid())
        return false;
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(date.year());
    st.wMonth = static_cast<std::uint16_t>(date.month());
    st.wDay = static_cast<std::uint16_t>(date.day());
    st.wHour = static_cast<std::uint16_t>(timeOfDay.hour());
    st.wMinute = static_cast<std::uint16_t>(timeOfDay.minute());
    st.wSecond = static_cast<std::uint16_t>(timeOfDay.second());
    st.wMilliseconds = static_cast<std::uint16_t>(timeOfDay.msec());
    // FILETIME counts from 1 January 1601, so an earlier year has no value to convert to.
    if (date.year() < 1601)
        return false;
    return SystemTimeToFileTime(st, time);
}

NoteRec NewPlainNote(int ownerId, const FILETIME& now)
{
    NoteRec note;
    note.ID = 0;
    note.OwnerId = ownerId;
    note.Time = now;
    note.ConfirmTime = now;
    note.Type = kTypePlain;
    note.Confirm = 0;
    return note;
}

bool ApplyOk(NoteRec& note, const QDate& date, const QTime& timeOfDay, const QString& text)
{
    if (IsBlankText(text))
        return false;
    NoteRec edited = note;
    // A stored alarm-confirmation note keeps both times and ignores the pickers. A new one (ID 0)
    // takes the picked time but still keeps its type and its Confirm value.
    const bool keepTimes = note.Type == kTypeAlarmConfirmation && !IsNewNote(note);
    if (!keepTimes) {
        FILETIME picked;
        if (!CombineNoteTime(date, timeOfDay, picked))
            return false;
        edited.Time = picked;
        edited.ConfirmTime = picked;
    }
    if (note.Type != kTypeAlarmConfirmation) {
        edited.Confirm = 0;
        edited.Type = kTypePlain;
    }
    edited.Text = text;
    if (edited.Text.size() > kMaxNoteLength)
        edited.Text.truncate(kMaxNoteLength);
    note = edited;
    return true;
}

} // namespace NoteEditRules
