/*
 * Turns texts, colours and cell readings into the HTML pieces that make up a report. The tag
 * helpers wrap finished strings from the inside out, cells into rows for example, and insert
 * content as given, so foreign text has to be escaped beforehand. A reading passes through
 * GetShownUnit for its conversion and then FormatShownValue for its text. The two caches keep
 * units and coloured cell starts for one build and search their entries in sequence.
 */
#include "pages/reports/HtmlMarkup.h"

#include "common/NumberText.h"
#include "common/Units.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

// Nothing is escaped here: content may be markup already, and a raw name with '<' in it would
// break the element.
QString HtmlTagWithAttrs(const QString& tag, const QString& attrs, const QString& content)
{
    return QLatin1Char('<') + tag + QLatin1Char(' ') + attrs + QLatin1Char('>') + content + QLatin1String("</") + tag +
           QLatin1Char('>');
}

QString HtmlTag(const QString& tag, const QString& content)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + content + QLatin1String("</") + tag + QLatin1Char('>');
}

QString HtmlCell(const QString& content)
{
    QString cell;
    AppendHtmlCell(cell, content);
    return cell;
}

QString HtmlCellWithAttrs(const QString& attrs, const QString& content)
{
    return HtmlTagWithAttrs(QStringLiteral("td"), attrs, content);
}

namespace {

// Relative luminance of a COLORREF as the web's contrast rules define it.
double Luminance(int colour)
{
    // The mask keeps one byte, so the shifted calls below need not clear the higher channels
    // themselves.
    const auto channel = [](int v) {
        const double c = (v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour >> 16);
}

// White text contrasts more with the colour than black does.
bool WhiteTextReadsBetterOn(int colour)
{
    // Compares the contrast ratios of white and black text. Pure red has luminance 0.2126: white
    // gives 1.05 / 0.2626, about 4.0, and black 0.2626 / 0.05, about 5.25, so the text is black.
    // The choice changes near a luminance of 0.18.
    const double l = Luminance(colour);
    return (1.0 + 0.05) / (l + 0.05) > (l + 0.05) / (0.0 + 0.05);
}

} // namespace

// A COLORREF holds red in its lowest byte while HTML writes red first, so 0x0000FF becomes
// "#FF0000". Plain white gets no style attribute and keeps the text colour and weight of the style
// sheet.
QString HtmlColorCellStart(int colour)
{
    const auto hex = [](int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    QString start = QStringLiteral("<td bgcolor=\"#") + hex(colour) + hex(colour >> 8) + hex(colour >> 16) +
                    QLatin1Char('"');
    // A severity colour (users choose their own) gets bold text in black or
    // white, whichever stands out more, set in the cell itself: thin black on
    // the saturated red of Danger blurs into a dark red, on screen and in print,
    // and a style sheet's text colour must not meet the alarm colours.
    if ((colour & 0xFFFFFF) != 0xFFFFFF)
        start += WhiteTextReadsBetterOn(colour) ? QLatin1String(" style=\"color:#FFFFFF;font-weight:bold\"")
                                                : QLatin1String(" style=\"color:#000000;font-weight:bold\"");
    return start + QLatin1Char('>');
}

QString HtmlColorCell(int colour, const QString& content)
{
    QString cell;
    AppendHtmlColorCell(cell, HtmlColorCellStart(colour), content);
    return cell;
}

void AppendHtmlCell(QString& out, const QString& content)
{
    out += QLatin1String("<td>");
    out += content;
    out += QLatin1String("</td>");
}

void AppendHtmlColorCell(QString& out, const QString& start, const QString& content)
{
    out += start;
    out += content;
    out += QLatin1String("</td>");
}

QString HtmlHeaderCell(const QString& content, const QString& attrs)
{
    return HtmlTagWithAttrs(QStringLiteral("th"), attrs, content);
}

QString HtmlRow(const QString& cells) { return HtmlTag(QStringLiteral("tr"), cells); }

// The level selects a class, not an h1 to h3 element; the style has to define myH1 to myH3 for
// headings to differ.
QString HtmlHeading(int level, const QString& text)
{
    return HtmlTagWithAttrs(QStringLiteral("div"), QStringLiteral("class=\"myH%1\"").arg(level), text);
}

QString HtmlLineBreak() { return QStringLiteral("<br />"); }

QString HtmlEscape(const QString& text)
{
    // Most names hold none of them: the text is shared, not copied.
    const auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == '&' || u == '<' || u == '>' || u == '"' || u == '\'';
    };
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the '&' of an entity just written is not escaped again.
    // Escaping a text twice would do that: "&lt;" would turn into "&amp;lt;".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Tries lengths 1, 2, 3 and so on until no two prefixes match. "Alert" and "Alarm" share "a" and
// "al" but differ at "ale" and "ala", so the answer is 3. An empty list or a single name gives 1.
int GetAbbrevLength(const std::vector<QString>& names)
{
    constexpr int kPasses = 1001;
    int n = 1;
    for (int pass = 1; pass <= kPasses; ++pass) {
        bool failed = false;
        for (size_t i = 0; i < names.size() && !failed; ++i) {
            const QString a = names[i].left(n).toLower();
            for (size_t j = i + 1; j < names.size(); ++j) {
                if (names[j].left(n).toLower() == a) {
                    failed = true;
                    break;
                }
            }
        }
        // Leaves before the increment, so names that never differ end at 1001, which for shorter
        // names means the whole name.
        if (!failed || pass == kPasses)
            break;
        ++n;
    }
    return n;
}

bool BuildSeverityAbbrevs(SeverityAbbrevs& abbrevs, I_Db* db)
{
    abbrevs.clear();
    if (!db)
        return false;
    std::vector<SeverityRec> levels;
    db->GetSeverities(levels);
    if (levels.empty())
        return false;
    std::vector<QString> names;
    names.reserve(levels.size());
    for (const SeverityRec& level : levels)
        names.push_back(level.Name);
    // The length is common to all levels; a name shorter than it is its own abbreviation. Letter
    // case is kept, though the comparison ignored it.
    const int n = GetAbbrevLength(names);
    for (const SeverityRec& level : levels)
        abbrevs.push_back({level.ID, level.Name, level.Name.left(n)});
    return true;
}

QString GetSeverityAbbrev(const SeverityAbbrevs& abbrevs, int severityId)
{
    for (const SeverityAbbrev& entry : abbrevs) {
        if (entry.severityId == severityId)
            return entry.abbrev;
    }
    return QString();
}

bool BuildSeverityLegend(const SeverityAbbrevs& abbrevs, QString& out)
{
    if (abbrevs.empty())
        return false;
    QString list;
    for (size_t i = 0; i < abbrevs.size(); ++i) {
        if (i)
            list += QLatin1String(", ");
        list += HtmlEscape(abbrevs[i].name) + QLatin1String(" - ") + HtmlEscape(abbrevs[i].abbrev);
    }
    // With "Alert" and "Alarm" the line reads "( Alert - Ale, Alarm - Ala )". The names are
    // escaped above, piece by piece, so this markup stays intact.
    out = HtmlTag(QStringLiteral("p"), QLatin1String("( ") + list + QLatin1String(" )"));
    return true;
}

ShownUnit GetShownUnit(const CDataCell* cell)
{
    ShownUnit shown;
    if (!cell)
        return shown;
    UnitDesc own;
    cell->GetUnit(own);
    UnitDesc display;
    GetUserDisplayUnit(&own, cell, display);
    // Row 0 marks that the user has chosen no display unit; the cell's own unit then stands on
    // both sides of the conversion.
    if (display.row == 0)
        display = own;
    double factor = 1.0;
    double offset = 0.0;
    // The results go through locals, so a failed conversion leaves factor 1 and offset 0 in place
    // whatever the call wrote.
    if (GetUnitConversion(own, display, factor, offset)) {
        shown.factor = factor;
        shown.offset = offset;
    }
    shown.row = display.row;
    shown.text = GetUnitText(display);
    return shown;
}

double GetReadingMagnitude(const StatValue& value)
{
    // A single component keeps its sign, so -2 stays -2, while two components give a length that
    // is never negative: 3 and 4 give 5.
    if (value.Value2 == 0.0)
        return value.Value;
    return std::sqrt(value.Value * value.Value + value.Value2 * value.Value2);
}

QString FormatShownValue(const ShownUnit& unit, const StatValue& value)
{
    // The magnitude is taken before the conversion, since an offset may be added only once. With
    // factor 1.8 and offset 32 a reading of 100 shows as 212.
    return FormatNumber(GetReadingMagnitude(value) * unit.factor + unit.offset, 3);
}

const ShownUnit& ShownUnitCache::Get(const CDataCell* cell)
{
    UnitDesc own;
    if (cell)
        cell->GetUnit(own);
    const bool speed = cell && cell->GetKind() == DCK_Speed;
    for (const Entry& entry : m_entries) {
        // Compares all bytes of the unit, so any difference leads to a new entry and not to
        // another unit's result. The speed flag is part of the key because the display unit is
        // chosen with the cell at hand, not from its unit alone.
        if (entry.speed == speed && std::memcmp(&entry.unit, &own, sizeof own) == 0)
            return entry.shown;
    }
    m_entries.push_back({own, speed, GetShownUnit(cell)});
    return m_entries.back().shown;
}

const QString& SeverityCellCache::Get(int severityId)
{
    for (const auto& [id, start] : m_starts) {
        if (id == severityId)
            return start;
    }
    // The colour is read from the database once per id; a colour changed afterwards shows only
    // with a new cache.
    m_starts.emplace_back(severityId, HtmlColorCellStart(GetReportSeverityColor(m_db, severityId)));
    return m_starts.back().second;
}

int GetReportSeverityColor(I_Db* db, int severityId)
{
    int colour = 0xFFFFFF;
    // The lookup fills a separate variable, so an unknown level cannot disturb the white default.
    if (db && severityId > 0) {
        int found = 0;
        if (db->GetSeverityColor(severityId, found))
            colour = found;
    }
    return colour;
}

QString FormatPercentChange(double last, double previous)
{
    // A last value of 75 after 100 gives -25. A previous value of 0 gives an infinity, which is
    // clamped below, or NaN when both are 0.
    const double p = last / previous * 100.0 - 100.0;
    // Beyond the 32-bit range (a tiny previous value) the text stays bounded.
    int32_t percent = 0;
    // NaN fails every comparison and would reach the cast at the end, where converting it or an
    // out-of-range value to an integer is undefined. Hence the tests come first.
    if (std::isnan(p))
        percent = 0;
    else if (p >= double(std::numeric_limits<int32_t>::max()))
        percent = std::numeric_limits<int32_t>::max();
    else if (p <= double(std::numeric_limits<int32_t>::min()))
        percent = std::numeric_limits<int32_t>::min();
    else
        percent = int32_t(p); // toward zero
    // The number brings its own minus sign; only the plus has to be added. Fractions are already
    // cut, so -0.5 counts as 0 and shows without a sign.
    if (percent < 0)
        return FormatInteger(percent) + QLatin1Char('%');
    if (percent == 0)
        return QStringLiteral("0%");
    return QLatin1Char('+') + FormatInteger(percent) + QLatin1Char('%');
}
