/*
 * Turns a text file of time lines and text lines into tree notes of a branch. ReadNotices loads
 * the lines and the branch's present notes, then walks the lines with one notice open at a time. A
 * line that ParseNoticeTime accepts opens a notice, other lines add text to it, and the next time
 * line, a fourth text line or the end of the file saves it. A failure before the walk leaves the
 * database unchanged.
 */
#include "analyser/NoticesReader.h"

#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/NoteRec.h"

#include <QFile>

#include <climits>

namespace {

constexpr int kMaxTextLines = 3;

// The scan of six numbers, each pair separated by exactly one character.
bool ScanSixNumbers(const QString& line, int (&v)[6])
{
    qsizetype pos = 0;
    const qsizetype size = line.size();
    for (int k = 0; k < 6; ++k) {
        if (k > 0) {
            if (pos >= size)
                return false;
            ++pos; // the one separating character, whatever it is
        }
        // Spaces before a number are skipped after the separator is consumed, so "1/ 2" reads like
        // "1/2". What follows the sixth number is not looked at, which lets "a.m." or "p.m." stand
        // there.
        while (pos < size && line[pos].isSpace())
            ++pos;
        qsizetype start = pos;
        if (pos < size && (line[pos] == QLatin1Char('+') || line[pos] == QLatin1Char('-')))
            ++pos;
        const qsizetype digits = pos;
        while (pos < size && line[pos] >= QLatin1Char('0') && line[pos] <= QLatin1Char('9'))
            ++pos;
        if (pos == digits)
            return false;
        bool ok = false;
        const qlonglong n = line.mid(start, pos - start).toLongLong(&ok);
        // The range is checked on the 64-bit value, because narrowing first would hide an
        // overflow.
        if (!ok || n < INT_MIN || n > INT_MAX)
            return false;
        v[k] = int(n);
    }
    return true;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

} // namespace

bool ReadTextLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString current;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes go through uint8_t because a signed char of 0x80 or more would spread its sign
        // into the other half. The bytes 0x41 0x00 give 0x0041; an odd last byte is ignored.
        const char16_t c = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        if (c == 0xFEFF)
            continue;
        if (c == 13 || c == 10) {
            // Between CR and LF the current line is empty, so the pair ends one line and adds no
            // blank one.
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
            continue;
        }
        current.append(QChar(c));
    }
    if (!current.isEmpty())
        lines.append(current);
    return true;
}

bool ParseNoticeTime(const QString& line, SYSTEMTIME& time)
{
    if (line.count(QLatin1Char(':')) != 2)
        return false;
    int v[6];
    if (!ScanSixNumbers(line, v))
        return false;
    int year, month, day;
    const int hourIndex = 3;
    int hour = v[hourIndex];
    if (line.count(QLatin1Char('/')) == 2) {
        const qsizetype am = line.indexOf(QLatin1String("a.m."), 1);
        const qsizetype pm = line.indexOf(QLatin1String("p.m."), 1);
        if (am >= 1 || pm >= 1) {
            month = v[0];
            day = v[1];
            year = v[2];
            // 2 p.m. becomes 14, while 12 p.m. stays 12.
            if (pm >= 1 && hour >= 1 && hour <= 11)
                hour += 12;
            else if (pm < 1 && hour == 12)
                hour = 0;
        } else {
            year = v[0];
            month = v[1];
            day = v[2];
        }
    } else if (line.count(QLatin1Char('.')) == 2) {
        day = v[0];
        month = v[1];
        year = v[2];
    } else {
        return false;
    }
    // Fields beyond what a time can hold would wrap in the 16-bit fields.
    if (!InRange(year, 1601, 30827) || !InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(hour, 0, 23) ||
        !InRange(v[4], 0, 59) || !InRange(v[5], 0, 59))
        return false;
    SYSTEMTIME st;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(v[4]);
    st.wSecond = uint16_t(v[5]);
    st.wMilliseconds = 0;
    FILETIME ft;
    // The ranges above allow day 31 in every month, so the conversion is the last test. The
    // caller's time is written only after it, and a refused line leaves it untouched.
    if (!SystemTimeToFileTime(st, ft))
        return false;
    time = st;
    return true;
}

bool NoteTimeExists(const std::vector<NoteRec>& notes, const SYSTEMTIME& time)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(time, ft))
        return false;
    const TimeValue wanted = FileTimeToTimeValue(ft);
    for (const NoteRec& note : notes) {
        if (FileTimeToTimeValue(note.Time) == wanted)
            return true;
    }
    return false;
}

void ReadNotices(CBranch* branch, const QString& path)
{
    if (!branch || !branch->GetDb())
        return;
    I_Db* db = branch->GetDb();
    QStringList lines;
    if (!ReadTextLines(path, lines))
        return;
    std::vector<NoteRec> existing;
    // Without the present notes a repeated notice could not be recognised, so nothing is saved.
    if (!db->ReadTreeNotes(branch, existing))
        return;

    bool open = false;
    SYSTEMTIME time;
    QString text;
    int textLines = 0;
    // A time line without text gives no note. The notice is closed whether or not it was saved.
    auto save = [&] {
        if (textLines > 0 && !NoteTimeExists(existing, time)) {
            const DbTimestamp stamp = SystemTimeToTimestamp(time);
            db->SaveTreeNote(branch, 0, stamp, stamp, text, 1, true);
        }
        open = false;
    };
    for (const QString& line : lines) {
        SYSTEMTIME lineTime;
        if (ParseNoticeTime(line, lineTime)) {
            if (open)
                save();
            open = true;
            time = lineTime;
            text.clear();
            textLines = 0;
            continue;
        }
        // Lines before the first time line have no notice to belong to and are dropped.
        if (!open)
            continue;
        if (textLines < kMaxTextLines) {
            // Text lines are joined directly, with no separator between them.
            text += line;
            ++textLines;
        } else {
            // A fourth line closes the notice; it and the rest up to the next time are dropped.
            save();
        }
    }
    if (open)
        save();
}
