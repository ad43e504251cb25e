/*
 * Turns typed settings into the text of an INI file and back, one key per value. The typed calls
 * end in ReadString and WriteString, which go to the set document if there is one and otherwise to
 * the file named by IniFilePath. A typed read first fetches the text, stores the caller's default
 * when that text is absent or empty, and only then parses it. Colours, fonts, units and dates have
 * static parse and format partners that need no file. Reals also depend on a marker key in the
 * same file, so the marker has to be in place before the first real is written.
 */
#include "settings/IniRW.h"

#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "common/Units.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <system_error>

namespace {

// Values are read whole: no setting comes near this length, and a cut value
// would silently lose data (paths, lists of names).
constexpr int kWholeValueChars = 1 << 20;

// The position in this table is the style number, so the order must stay. Both pen style methods
// bound their index with a literal 7, which has to change along with the table.
const char* const kPenStyleNames[] = {
    "PS_SOLID", "PS_DASH", "PS_DOT", "PS_DASHDOT", "PS_DASHDOTDOT", "PS_NULL", "PS_INSIDEFRAME",
};

// The C library's wide-text-to-integer conversion: blanks, sign, digits.
int WideToInt(const QString& text)
{
    // Text without digits gives 0, and whatever follows the digits is ignored.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    long long v = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        // Digits stop being added once v is past 2147483648, so a long run cannot overflow v. For
        // "99999999999" v stops at 9999999999 and the clamp below gives 2147483647.
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (text[i].unicode() - u'0');
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

const QString kFormatSection = QStringLiteral("FileFormat_v2");
const QString kNumberFormatKey = QStringLiteral("NumberFormat");
const QString kCNumberFormat = QStringLiteral("C");
// Significant digits of the locale form of reals in older files.
constexpr int kLocaleFormDigits = 4;

// The C form of reals in a marked file; the whole text must be the number.
bool ParseCFormFloat(const QString& text, float& value)
{
    // The parse does not depend on the user's locale. It takes no leading blank or plus sign, and
    // value is set only on success.
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    float v = 0.0f;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // A number followed by anything else is refused: "1,5" stops at the comma, so res.ptr is not
    // last. A number outside the range of float fails through res.ec.
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    value = v;
    return true;
}

// Without a precision argument to_chars gives the shortest text that from_chars turns back into
// the same float, so 0.1f is written as "0.1" and not as a long expansion.
QString FormatCFormFloat(float value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ec == std::errc() ? res.ptr - buf : 0);
}

// One end of a date range. On false, out is untouched. A day and month within their plain limits
// that do not exist together, such as 31.2., still count as read and give 0.0.
bool ReadDateEnd(const QString& piece, TimeValue openValue, TimeValue& out)
{
    if (piece == QLatin1String("-")) {
        out = openValue;
        return true;
    }
    SYSTEMTIME date;
    if (!cIniRW::ParseDate(piece, date))
        return false;
    FILETIME ft;
    out = SystemTimeToFileTime(date, ft) ? FileTimeToTimeValue(ft) : 0.0;
    return true;
}

} // namespace

// Asked for anew on each access that has no document, so an override redirects all reads and
// writes of the object.
QString cIniRW::IniFilePath() const
{
    return GetCfgIniPath();
}

void cIniRW::ReadFromOneParse(const std::function<void(const cIniRW&)>& reader)
{
    // A document that is already set serves the reader too, so nested calls share one parse and
    // the outer owner keeps its document.
    if (m_document) {
        reader(*this);
        return;
    }
    platform::ProfileDocument document(IniFilePath());
    SetDocument(&document);
    reader(*this);
    // The document is a local of this call, so the pointer must be cleared before it goes out of
    // scope. It is not saved here, which is why a write made by the reader is lost.
    SetDocument(nullptr);
}

bool cIniRW::ReadString(const QString& section, const QString& key, QString& field, const QString& def) const
{
    // The lookup uses an empty default so that an absent key can be told from a present one. The
    // caller's default is applied below, and the result stays false even when that default is not
    // empty.
    const QString text = m_document ? m_document->ReadString(section, key, QString(), kWholeValueChars)
                                    : platform::ReadProfileString(IniFilePath(), section, key, QString(), kWholeValueChars);
    if (text.isEmpty()) {
        field = def;
        return false;
    }
    field = text;
    return true;
}

bool cIniRW::WriteString(const QString& section, const QString& key, const QString& value) const
{
    // A null text would delete the key; an empty value is written as such.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    return m_document ? m_document->WriteString(section, key, text)
                      : platform::WriteProfileString(IniFilePath(), section, key, text);
}

bool cIniRW::ReadInt(const QString& section, const QString& key, int& field, int def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    // The default plays no part once a text is present, so a caller that ignores the result does
    // not get it for a malformed number.
    return TryParseInt(text, field);
}

bool cIniRW::WriteInt(const QString& section, const QString& key, int value) const
{
    return WriteString(section, key, QString::number(value));
}

bool cIniRW::ReadBool(const QString& section, const QString& key, int& field, int def) const
{
    QString text;
    int number = 0;
    // Unlike ReadInt, absent and malformed texts are treated alike, because the number goes into a
    // local first.
    if (!ReadString(section, key, text, QString()) || !TryParseInt(text, number)) {
        field = def;
        return false;
    }
    field = number == 1 ? 1 : 0;
    return true;
}

bool cIniRW::ReadBool(const QString& section, const QString& key, bool& field, bool def) const
{
    int value = def ? 1 : 0;
    // The default is passed by value, so using the same variable as field and default is sound. A
    // failed read leaves value at the default.
    const bool ok = ReadBool(section, key, value, value);
    field = value != 0;
    return ok;
}

bool cIniRW::WriteBool(const QString& section, const QString& key, int value) const
{
    return WriteString(section, key, value != 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

bool cIniRW::ReadFloat(const QString& section, const QString& key, float& field, float def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    float value = 0.0f;
    // The marker is looked up on each call, which without a document means one more access to the
    // file. The same text can mean different numbers: "1.000" is 1 in a marked file but 1000 in an
    // older one under a German locale.
    const bool ok = HasCNumberFormat() ? ParseCFormFloat(text, value) : TryParseFloat(text, value);
    field = ok ? value : def;
    return ok;
}

bool cIniRW::WriteFloat(const QString& section, const QString& key, float value) const
{
    // The form follows the file as it is now. Writing the marker after some reals would leave
    // those in the locale form, to be read later as C form.
    const QString text = HasCNumberFormat() ? FormatCFormFloat(value) : FormatNumberF(value, kLocaleFormDigits);
    return WriteString(section, key, text);
}

bool cIniRW::HasCNumberFormat() const
{
    QString marker;
    // The comparison is exact, so a missing marker or any value other than "C" means the older
    // locale form.
    return ReadString(kFormatSection, kNumberFormatKey, marker, QString()) && marker == kCNumberFormat;
}

bool cIniRW::WriteCNumberFormatMarker() const
{
    return WriteString(kFormatSection, kNumberFormatKey, kCNumberFormat);
}

bool cIniRW::ReadStringPair(const QString& section, const QString& key, CStringPair& field,
                            const CStringPair& def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    // Empty pieces are dropped and pieces after the second are ignored. The default is used only
    // when the whole key is absent, so for a text such as "a" the second member stays what the
    // caller had put there.
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (pieces.size() > 0)
        field.first = pieces[0];
    if (pieces.size() > 1)
        field.second = pieces[1];
    return true;
}

bool cIniRW::WriteStringPair(const QString& section, const QString& key, const CStringPair& value) const
{
    // The separator is not escaped, so a ';' inside a member would be taken as the boundary when
    // the pair is read.
    return WriteString(section, key, value.first + QLatin1Char(';') + value.second);
}

// The colour is stored even when the result is false. "RGB(10, 20)" gives the parts 10, 20 and the
// preset 255, hence 0xFF140A, and returns false because only two pieces were found. The "RGB("
// wrapper is optional, since it is merely removed.
bool cIniRW::ParseColor(const QString& text, COLORREF& color)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QStringLiteral("RGB("));
    t.remove(QLatin1Char(')'));
    const QStringList pieces = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    COLORREF parts[3] = {255, 255, 255};
    // The mask keeps each part in its own byte, so a larger number cannot spill into the next
    // colour: 300 becomes 44.
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        parts[i] = static_cast<COLORREF>(ParseInt(pieces[i])) & 0xFFu;
    color = parts[0] | (parts[1] << 8) | (parts[2] << 16);
    return pieces.size() >= 3;
}

QString cIniRW::FormatColor(COLORREF color)
{
    return QStringLiteral("RGB(%1,%2,%3)").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF);
}

bool cIniRW::ReadColor(const QString& section, const QString& key, COLORREF& field, COLORREF def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    // A text with fewer than three parts returns false but has already replaced the field with the
    // partly filled colour, not with def.
    return ParseColor(text, field);
}

bool cIniRW::WriteColor(const QString& section, const QString& key, COLORREF value) const
{
    return WriteString(section, key, FormatColor(value));
}

bool cIniRW::ReadPenStyle(const QString& section, const QString& key, int& field, int def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    // Style 0 is set before the search, so a name missing from the table reads as PS_SOLID, and
    // the result is still true because the key was present.
    field = 0;
    for (int i = 0; i < 7; ++i) {
        if (text == QLatin1String(kPenStyleNames[i])) {
            field = i;
            break;
        }
    }
    return true;
}

bool cIniRW::WritePenStyle(const QString& section, const QString& key, int style) const
{
    // A number outside 0 to 6 is stored as "UNDEF", which is not in the table and so reads back as
    // 0.
    const QString name = style >= 0 && style < 7 ? QLatin1String(kPenStyleNames[style]) : QLatin1String("UNDEF");
    return WriteString(section, key, name);
}

bool cIniRW::ParseLogFont(const QString& text, LOGFONT& font)
{
    QStringList pieces;
    // The piece count is checked before the record is touched, so a refused text leaves font
    // whole.
    if (!SplitText(QStringLiteral(","), text, pieces) || pieces.size() != 14)
        return false;
    int n[13];
    for (int i = 0; i < 13; ++i)
        n[i] = ParseInt(pieces[i]);
    font.lfHeight = n[0];
    font.lfWidth = n[1];
    font.lfEscapement = n[2];
    font.lfOrientation = n[3];
    font.lfWeight = n[4];
    // The byte-sized members keep only the low 8 bits of their number.
    font.lfItalic = static_cast<std::uint8_t>(n[5] & 0xFF);
    font.lfUnderline = static_cast<std::uint8_t>(n[6] & 0xFF);
    font.lfStrikeOut = static_cast<std::uint8_t>(n[7] & 0xFF);
    font.lfCharSet = static_cast<std::uint8_t>(n[8] & 0xFF);
    font.lfOutPrecision = static_cast<std::uint8_t>(n[9] & 0xFF);
    font.lfClipPrecision = static_cast<std::uint8_t>(n[10] & 0xFF);
    font.lfQuality = static_cast<std::uint8_t>(n[11] & 0xFF);
    font.lfPitchAndFamily = static_cast<std::uint8_t>(n[12] & 0xFF);
    // A longer face name is cut to what the record holds.
    const QString face = pieces[13].left(LOGFONT::kFaceSize - 1);
    // Clearing the whole array supplies the terminator, because at most 31 of the 32 characters
    // are copied in afterwards.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    for (qsizetype i = 0; i < face.size(); ++i)
        font.lfFaceName[i] = face[i].unicode();
    return true;
}

QString cIniRW::FormatLogFont(const LOGFONT& font)
{
    QString face;
    // The size bound also ends the loop for a name that fills the array without a terminator.
    for (int i = 0; i < LOGFONT::kFaceSize && font.lfFaceName[i]; ++i)
        face += QChar(font.lfFaceName[i]);
    QStringList parts;
    // The order must match the indexes 0 to 12 in ParseLogFont. The casts give the braced list one
    // element type, which its members of different widths would not.
    for (const long long v : {static_cast<long long>(font.lfHeight), static_cast<long long>(font.lfWidth),
                              static_cast<long long>(font.lfEscapement), static_cast<long long>(font.lfOrientation),
                              static_cast<long long>(font.lfWeight), static_cast<long long>(font.lfItalic),
                              static_cast<long long>(font.lfUnderline), static_cast<long long>(font.lfStrikeOut),
                              static_cast<long long>(font.lfCharSet), static_cast<long long>(font.lfOutPrecision),
                              static_cast<long long>(font.lfClipPrecision), static_cast<long long>(font.lfQuality),
                              static_cast<long long>(font.lfPitchAndFamily)})
        parts << QString::number(v);
    parts << face;
    return parts.join(QStringLiteral(", "));
}

bool cIniRW::ReadLogFont(const QString& section, const QString& key, LOGFONT& field, const LOGFONT& def) const
{
    QString text;
    if (!ReadString(section, key, text, QString())) {
        field = def;
        return false;
    }
    // The default serves only an absent key. After a malformed text the caller has to look at the
    // result, since field then still holds its earlier value.
    return ParseLogFont(text, field);
}

bool cIniRW::WriteLogFont(const QString& section, const QString& key, const LOGFONT& value) const
{
    return WriteString(section, key, FormatLogFont(value));
}

// Sets only row, prefix, text and code page, and nothing unless there are exactly four pieces. The
// numbers go through WideToInt, so a piece without digits becomes 0 instead of failing the unit.
bool cIniRW::ParseUnit(const QString& text, UnitDesc& unit)
{
    QStringList pieces;
    if (!SplitText(QStringLiteral(","), text, pieces) || pieces.size() != 4)
        return false;
    unit.row = WideToInt(pieces[0]);
    unit.prefix = WideToInt(pieces[1]);
    std::memset(unit.text, 0, sizeof unit.text);
    const QString& userText = pieces[2];
    // A '?' may stand for a character that did not convert, so such a text is dropped and the unit
    // keeps an empty one. The length limit counts bytes after conversion, not characters.
    if (!userText.contains(QLatin1Char('?'))) {
        const QByteArray bytes = platform::WideToMultiByte(userText, platform::CP_ACP)
                                     .left(UnitDesc::kMaxTextLength);
        std::memcpy(unit.text, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    unit.codePage = WideToInt(pieces[3]);
    return true;
}

QString cIniRW::FormatUnit(const UnitDesc& unit)
{
    QString userText = platform::MultiByteToWide(unit.UserText(), platform::CP_ACP);
    // A byte that did not convert would not read back as written.
    if (userText.contains(QLatin1Char('?')) || userText.contains(QChar(0xFFFD)))
        userText.clear();
    // One pass, so a "%" in the user text is not taken for a placeholder.
    return QStringLiteral("%1, %2, %3, %4")
        .arg(QString::number(unit.row), QString::number(unit.prefix), userText,
             QString::number(static_cast<std::uint32_t>(unit.codePage)));
}

bool cIniRW::ReadUnit(const QString& section, const QString& key, UnitDesc& field, const UnitDesc& def) const
{
    field = def;
    QString text;
    if (!ReadString(section, key, text, QString()))
        return false;
    // Parsing works on a copy of the default, so members that ParseUnit does not set come from
    // def, and field changes only on success.
    UnitDesc parsed = def;
    if (!ParseUnit(text, parsed))
        return false;
    field = parsed;
    return true;
}

bool cIniRW::WriteUnit(const QString& section, const QString& key, const UnitDesc& value) const
{
    return WriteString(section, key, FormatUnit(value));
}

// Resets date first, so after a false result it holds zeros and not the earlier value. The checks
// are coarse: 31.2.2020 passes here and is left for the later time conversion to refuse. A year
// such as 70000 becomes 0, as a plain cast to 16 bits would turn it into the believable year 4464.
bool cIniRW::ParseDate(const QString& text, SYSTEMTIME& date)
{
    date = SYSTEMTIME{};
    QStringList pieces;
    if (!SplitText(QStringLiteral("."), text, pieces) || pieces.size() != 3)
        return false;
    const int day = ParseInt(pieces[0]);
    const int month = ParseInt(pieces[1]);
    const int year = ParseInt(pieces[2]);
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1)
        return false;
    // A year past the field's range is kept as one the calendar refuses.
    date.wYear = static_cast<std::uint16_t>(year > 0xFFFF ? 0 : year);
    date.wMonth = static_cast<std::uint16_t>(month);
    date.wDay = static_cast<std::uint16_t>(day);
    return true;
}

QString cIniRW::FormatDate(const SYSTEMTIME& date)
{
    return QStringLiteral("%1.%2.%3").arg(date.wDay).arg(date.wMonth).arg(date.wYear);
}

bool cIniRW::ReadDateRange(const QString& section, const QString& key, TimeValue& from, TimeValue& to,
                           TimeValue defFrom, TimeValue defTo) const
{
    // Both ends start at their defaults, which covers an absent key and a text without exactly two
    // pieces.
    from = defFrom;
    to = defTo;
    QString text;
    if (!ReadString(section, key, text, QString()))
        return false;
    QStringList pieces;
    if (!SplitText(QStringLiteral(";"), text, pieces) || pieces.size() != 2)
        return false;
    if (!ReadDateEnd(pieces[0], -DBL_MAX, from)) {
        from = defFrom;
        return false;
    }
    // By now the start is stored. When just the end is malformed, the call returns false with the
    // start from the file and the default end.
    if (!ReadDateEnd(pieces[1], DBL_MAX, to)) {
        to = defTo;
        return false;
    }
    return true;
}

bool cIniRW::WriteDateRange(const QString& section, const QString& key, TimeValue from, TimeValue to) const
{
    // The limits ReadDateRange gives for open ends are turned back into "-", so a range open on
    // both sides is stored as "-;-". They must not reach the date conversion, having no calendar
    // date.
    const QString start = from > -DBL_MAX ? FormatDate(TimeValueToSystemTime(from)) : QStringLiteral("-");
    const QString end = to < DBL_MAX ? FormatDate(TimeValueToSystemTime(to)) : QStringLiteral("-");
    return WriteString(section, key, start + QLatin1Char(';') + end);
}
