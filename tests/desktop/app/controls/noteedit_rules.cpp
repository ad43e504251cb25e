/*
 * Checks what happens to a note when its editor is confirmed: which notes keep their times, how
 * type and confirmation are rewritten, and how a file time is split into date and time and joined
 * again. ApplyOk changes the record in place, and a refusal for blank text leaves it as it was.
 * Two helpers build times and notes for the tests.
 */
#include "app/controls/NoteEditRules.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because an ASSERT macro cannot stand in a function that returns a value.
FILETIME At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    FILETIME ft;
    EXPECT_TRUE(NoteEditRules::CombineNoteTime(QDate(y, mo, d), QTime(h, mi, s, ms), ft));
    return ft;
}

// Owner, text and second text get marker values, so a test can tell which fields were changed and
// which were left alone.
NoteRec Note(int id, int type, int confirm, const FILETIME& time)
{
    NoteRec n;
    n.ID = id;
    n.OwnerId = 7;
    n.Time = time;
    n.ConfirmTime = time;
    n.Text = QStringLiteral("old");
    n.Type = type;
    n.Confirm = confirm;
    n.Text2 = QStringLiteral("kept");
    return n;
}

} // namespace

TEST(NoteEditRules, OkSetsTimesTypeAndConfirmByKindOfNote)
{
    const FILETIME stored = At(2024, 3, 1, 8, 0);
    // The same moment that is handed to ApplyOk below, and thus the expected time wherever the
    // pickers count.
    const FILETIME picked = At(2025, 6, 2, 14, 30, 5, 250);
    struct Case
    {
        const char* what;
        int id, type, confirm;
        bool pickersEnabled;
        FILETIME time;
        int type2, confirm2;
    };
    // Types 0 and 1 both end as an unconfirmed note of type 1, while type 2 keeps its type and
    // confirmation. A type 2 note keeps its stored times with id 12, but ids 0 and -1 count as new
    // and take the picked time.
    const Case cases[] = {
        {"new plain note", 0, 1, 0, true, picked, 1, 0},
        {"stored plain note", 12, 1, 0, true, picked, 1, 0},
        {"confirmed note that needed confirmation", 12, 0, 1, true, picked, 1, 0},
        {"unconfirmed note that needs confirmation", 12, 0, 0, true, picked, 1, 0},
        {"new alarm confirmation", 0, 2, 1, true, picked, 2, 1},
        {"new alarm confirmation, negative id", -1, 2, 1, true, picked, 2, 1},
        {"stored alarm confirmation keeps its times", 12, 2, 1, false, stored, 2, 1},
    };
    for (const Case& c : cases) {
        NoteRec n = Note(c.id, c.type, c.confirm, stored);
        EXPECT_EQ(NoteEditRules::TimePickersEnabled(n), c.pickersEnabled) << c.what;
        // Date and time are passed even when the pickers are disabled, so ApplyOk itself has to
        // ignore them for a stored alarm confirmation.
        ASSERT_TRUE(NoteEditRules::ApplyOk(n, QDate(2025, 6, 2), QTime(14, 30, 5, 250), QStringLiteral("new")))
            << c.what;
        // FILETIME is a plain struct without a comparison operator, so both sides are turned into
        // tick counts.
        EXPECT_EQ(FileTimeToTicks(n.Time), FileTimeToTicks(c.time)) << c.what;
        EXPECT_EQ(FileTimeToTicks(n.ConfirmTime), FileTimeToTicks(c.time)) << c.what;
        EXPECT_EQ(n.Type, c.type2) << c.what;
        EXPECT_EQ(n.Confirm, c.confirm2) << c.what;
        EXPECT_EQ(n.Text, "new") << c.what;
        EXPECT_EQ(n.ID, c.id) << c.what;
        EXPECT_EQ(n.OwnerId, 7) << c.what;
        EXPECT_EQ(n.Text2, "kept") << c.what;
    }
}

TEST(NoteEditRules, BlankTextIsRefusedAndTheNoteStaysAsItWas)
{
    const FILETIME stored = At(2024, 3, 1, 8, 0);
    for (const char* blank : {"", " ", "\t\r\n  ", "\n"}) {
        // A successful OK would turn this note into type 1, unconfirmed. Finding 0 and 1
        // afterwards shows that the text is checked before anything is written.
        NoteRec n = Note(12, 0, 1, stored);
        EXPECT_FALSE(NoteEditRules::ApplyOk(n, QDate(2025, 1, 1), QTime(1, 2), QString::fromUtf8(blank)));
        EXPECT_EQ(n.Type, 0);
        EXPECT_EQ(n.Confirm, 1);
        EXPECT_EQ(n.Text, "old");
        EXPECT_EQ(FileTimeToTicks(n.Time), FileTimeToTicks(stored));
    }
}

TEST(NoteEditRules, TimeSplitsAndCombinesWithMilliseconds)
{
    // All parts differ from their defaults, so a lost or swapped one would show, down to the
    // millisecond.
    const FILETIME ft = At(2019, 12, 31, 23, 59, 58, 999);
    QDate d;
    QTime t;
    ASSERT_TRUE(NoteEditRules::SplitNoteTime(ft, d, t));
    EXPECT_EQ(d, QDate(2019, 12, 31));
    EXPECT_EQ(t, QTime(23, 59, 58, 999));
    // A tick count with the top bit set cannot be shown: the pickers keep theirs.
    d = QDate(2000, 1, 1);
    // On failure the outputs stay untouched, so a caller can set them beforehand and rely on that
    // value.
    EXPECT_FALSE(NoteEditRules::SplitNoteTime(TicksToFileTime(~0ULL), d, t));
    EXPECT_EQ(d, QDate(2000, 1, 1));
}

TEST(NoteEditRules, NewNoteIsAnUnconfirmedPlainNoteOfNow)
{
    const FILETIME now = At(2026, 1, 2, 3, 4);
    const NoteRec n = NoteEditRules::NewPlainNote(5, now);
    // ID 0 marks a note that is not stored yet.
    EXPECT_EQ(n.ID, 0);
    EXPECT_EQ(n.OwnerId, 5);
    EXPECT_EQ(n.Type, 1);
    EXPECT_EQ(n.Confirm, 0);
    EXPECT_TRUE(n.Text.isEmpty());
    EXPECT_EQ(FileTimeToTicks(n.Time), FileTimeToTicks(now));
    EXPECT_TRUE(NoteEditRules::TimePickersEnabled(n));
}
