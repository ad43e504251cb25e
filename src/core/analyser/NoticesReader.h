#pragma once

#include "common/TimeValue.h"

#include <QString>
#include <QStringList>

#include <vector>

class CBranch;
struct NoteRec;

// The notices the portable analyser keeps per route item: a UTF-16LE text file
// of time lines, each followed by one to three text lines. They become tree notes
// of the branch (type 1, confirmed).

// The non-empty lines of a UTF-16LE file (CR or LF end a line, U+FEFF is skipped
// wherever it stands); false when the file cannot be read.
bool ReadTextLines(const QString& path, QStringList& lines);

// "month/day/year h:m:s a.m.|p.m.", "year/month/day h:m:s" or "day.month.year h:m:s";
// exactly two ':' and six numbers each separated by one character. With p.m. the
// hours 1 to 11 gain 12; 12 a.m. is hour 0. No milliseconds.
bool ParseNoticeTime(const QString& line, SYSTEMTIME& time);

// True when one of the notes has that time (whole milliseconds).
bool NoteTimeExists(const std::vector<NoteRec>& notes, const SYSTEMTIME& time);

// Adds the file's notices to the branch's tree notes. A notice whose time one of
// the branch's notes already has is not saved again, so reading a file twice adds
// nothing. Nothing happens for a null branch, a branch without database or an
// unreadable file; a failing save is skipped.
void ReadNotices(CBranch* branch, const QString& path);
