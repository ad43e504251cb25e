/*
 * Turns stored readings into the rows of the data list, picks the columns those rows need, and
 * produces cell texts and column widths. The three row builders empty the output first, convert
 * times, values and speeds, and leave the rows in ascending time order, which the binary search by
 * time depends on. Missing data travels inside the row as markers (a negative speed, the largest
 * double as second value, a non-zero top byte in the alarm colour), and column choice and
 * formatting test those same markers. No state survives a call; the colour cache lives for one
 * build.
 */
#include "dbwindow/DataListRows.h"

#include "common/NumberText.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/RecordRow.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks an absent second value. It is assigned and compared exactly, so it must not pass through a
// factor or offset on the way into a row.
constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr double kDegreesPerRadian = 57.29577951308232;

// Severity ids repeat from reading to reading: ask the lookup once per run of
// equal ids.
class ColourCache
{
public:
    explicit ColourCache(const SeverityColourLookup& lookup) : m_lookup(lookup) {}

    uint32_t Get(int severityId)
    {
        // Ids of zero or less stop here, so the initial m_lastId of 0 cannot be taken for a cached
        // answer.
        if (severityId <= 0 || !m_lookup)
            return kDataListNoAlarm;
        if (severityId != m_lastId) {
            uint32_t colour = 0;
            // The mask clears the top byte because HasAlarmColour reads a non-zero one as "no
            // alarm". A failed lookup is remembered too, so a run of unknown ids asks once.
            m_lastColour = m_lookup(severityId, colour) ? (colour & 0x00FFFFFFu) : kDataListNoAlarm;
            m_lastId = severityId;
        }
        return m_lastColour;
    }

private:
    // Held by reference: the lookup has to outlive the cache.
    const SeverityColourLookup& m_lookup;
    int m_lastId = 0;
    uint32_t m_lastColour = kDataListNoAlarm;
};

// Zero counts as a measured speed (a standing machine); negative numbers, the no-value marker and
// NaN do not.
bool HasReadingSpeed(double speedHz)
{
    return speedHz >= 0.0 && speedHz < kNoValue;
}

// A phase in degrees within the range of the phase type, as the phase trends
// draw it: [0, 360) for type 1, [-180, 180) for type 2.
double PhaseInRange(double degrees, int phaseType)
{
    // fmod keeps the sign of its input: -450 gives -90, which becomes 270 for type 1 and goes back
    // to -90 for type 2.
    double phase = std::fmod(degrees, 360.0);
    if (phase < 0.0)
        phase += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the
    // half-open range.
    if (phase >= 360.0)
        phase -= 360.0;
    if (phaseType == 2 && phase >= 180.0)
        phase -= 360.0;
    return phase;
}

// Input already in order costs one pass and no moves; otherwise the stable sort keeps entries of
// equal time in their given order.
template <class Entry, class Time>
void SortByTime(Entry* entries, int count, Time timeOf)
{
    auto earlier = [&](const Entry& a, const Entry& b) { return timeOf(a) < timeOf(b); };
    if (!std::is_sorted(entries, entries + count, earlier))
        std::stable_sort(entries, entries + count, earlier);
}

} // namespace

void BuildStaticRows(StatValue* values, int count, const DataListConversion& conversion,
                     const SeverityColourLookup& colours, std::vector<DataListRow>& rows)
{
    rows.clear();
    if (!values || count <= 0)
        return;
    SortByTime(values, count, [](const StatValue& v) { return v.Time; });
    rows.resize(size_t(count));
    ColourCache cache(colours);
    const double speedScale = conversion.tachoFactor * conversion.speedFactor;
    for (int i = 0; i < count; ++i) {
        const StatValue& v = values[i];
        DataListRow& row = rows[size_t(i)];
        // The key is an index into the caller's array as just sorted, so it holds only while that
        // array keeps this order.
        row.key = i;
        row.time = v.GetTimeValue();
        // Centre-line readings carry two channels in the same unit, so both get factor and offset.
        // Otherwise the second value is a phase, which is left unscaled and exists only when the
        // phasor flag is set: Value 0 with Value2 -1 gives -90 degrees, shown as 270 for phase
        // type 1.
        if (conversion.centreLine) {
            row.value = v.DcA * conversion.factor + conversion.offset;
            row.secondValue = v.DcB * conversion.factor + conversion.offset;
        } else {
            row.value = v.GetMagnitude() * conversion.factor + conversion.offset;
            row.secondValue = (v.Flags & StatValue::kFlagPhasor)
                                  ? PhaseInRange(std::atan2(v.Value2, v.Value) * kDegreesPerRadian, conversion.phaseType)
                                  : kNoValue;
        }
        row.alarmColour = cache.Get(v.AlarmId);
        // A reading of 25 Hz with tacho factor 2 and speed factor 60 shows 3000. Statics do not
        // fall back on the machine's fixed speed.
        row.speed = HasReadingSpeed(v.SpeedHz) ? v.SpeedHz * speedScale : -1.0;
        row.speedDerived = 0;
        row.instrument = v.Mark;
    }
}

void BuildDynamicRows(DynRecordEntry* entries, int count, const DataListConversion& conversion,
                      const SeverityColourLookup& colours, std::vector<DataListRow>& rows)
{
    rows.clear();
    if (!entries || count <= 0)
        return;
    rows.resize(size_t(count));
    ColourCache cache(colours);
    const double speedScale = conversion.tachoFactor * conversion.speedFactor;
    for (int i = 0; i < count; ++i) {
        const DynRecordEntry& e = entries[i];
        DataListRow& row = rows[size_t(i)];
        // The record id, unlike a position, still leads to the right record after the rows are
        // sorted below.
        row.key = e.Id;
        row.time = TimestampToTimeValue(e.Time);
        row.value = -1.0;
        row.secondValue = kNoValue;
        row.alarmColour = cache.Get(e.Header.MaxSeverityId);
        if (HasReadingSpeed(e.Header.Speed_Hz)) {
            row.speed = e.Header.Speed_Hz * speedScale;
        } else if (conversion.fixedSpeedHz >= 0.0) {
            // The fixed speed is the machine's own, so the tacho factor is left out: 25 Hz with
            // speed factor 60 gives 1500, and the flag makes the text end in " *".
            row.speed = conversion.fixedSpeedHz * conversion.speedFactor;
            row.speedDerived = 1;
        } else {
            row.speed = -1.0;
        }
        row.instrument = e.Header.Instrument;
    }
    // The rows are reordered here; the caller's entries stay as they were.
    SortByTime(rows.data(), count, [](const DataListRow& r) { return r.time; });
}

void BuildRecordRows(const RecordRow* records, int count, std::vector<DataListRow>& rows)
{
    rows.clear();
    if (!records || count <= 0)
        return;
    // The vector was emptied before, so every row starts from its member defaults; speed and alarm
    // colour are not set below and therefore stay "none".
    rows.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        DataListRow& row = rows[size_t(i)];
        row.key = records[i].ID;
        row.time = TimestampToTimeValue(records[i].Time);
        row.value = -1.0;
        row.secondValue = kNoValue;
        row.instrument = records[i].Instrument;
    }
    SortByTime(rows.data(), count, [](const DataListRow& r) { return r.time; });
}

std::vector<DataListColumn> BuildDataListColumns(DataListKind kind, const std::vector<DataListRow>& rows,
                                                 const QString& valueUnit, const QString& speedUnit)
{
    // One reading with the datum is enough to bring in its column; the other rows then show a dash
    // or their own text.
    bool anySpeed = false;
    bool anyAlarm = false;
    bool anyInstrument = false;
    for (const DataListRow& row : rows) {
        anySpeed = anySpeed || row.speed >= 0.0;
        anyAlarm = anyAlarm || HasAlarmColour(row);
        anyInstrument = anyInstrument || row.instrument > 0;
    }
    auto bracket = [](const QString& unit) { return unit.isEmpty() ? QString() : "[" + unit + "]"; };

    std::vector<DataListColumn> columns;
    columns.push_back({QStringLiteral("#"), DLC_RowNumber, kDataListLeft});
    columns.push_back({g_strHistory.DateTime, DLC_DateTime, kDataListCentre});
    if (kind == DataListKind::Static)
        columns.push_back({g_strHistory.Value + bracket(valueUnit), DLC_Value, kDataListCentre});
    if (kind != DataListKind::Record) {
        if (anySpeed)
            columns.push_back({g_strHistory.Speed + bracket(speedUnit), DLC_Speed, kDataListCentre});
        if (anyAlarm)
            columns.push_back({g_strHistory.Alert, DLC_Alarm, kDataListCentre});
    }
    if (anyInstrument)
        columns.push_back({g_strCommon.Instrument, DLC_Instrument, kDataListCentre});
    return columns;
}

int FindDataListRowByTime(const std::vector<DataListRow>& rows, int first, int count, TimeValue time)
{
    first = std::max(first, 0);
    // The sum is made in 64 bits, so a very large count cannot overflow; the result is cut to the
    // number of rows. A negative count gives an empty range and -1.
    const int end = int(std::min<long long>(static_cast<long long>(first) + std::max(count, 0),
                                            static_cast<long long>(rows.size())));
    if (first >= end)
        return -1;
    const auto begin = rows.begin() + first;
    const auto stop = rows.begin() + end;
    // lower_bound finds the first row not earlier than the time, so among equal times the first
    // wins. The time must match exactly, and the index returned counts from the start of rows, not
    // from first.
    const auto found =
        std::lower_bound(begin, stop, time, [](const DataListRow& row, TimeValue t) { return row.time < t; });
    return (found != stop && found->time == time) ? int(found - rows.begin()) : -1;
}

QString FormatDataListText(const DataListRow& row, int rowIndex, int content)
{
    switch (content) {
    case DLC_RowNumber:
        return FormatInteger(rowIndex + 1);
    case DLC_DateTime:
        return FormatTimeValue(row.time);
    case DLC_Value: {
        QString text = FormatNumber(row.value, 4);
        if (row.secondValue != kNoValue)
            text += "/" + FormatNumber(row.secondValue, 4);
        return text;
    }
    case DLC_Speed:
        if (row.speed < 0.0)
            return QStringLiteral("-");
        return FormatNumber(row.speed, 4) + (row.speedDerived ? QStringLiteral(" *") : QString());
    case DLC_Alarm:
        // A row with an alarm gets an empty text, as its datum is the colour; only rows without
        // one get the dash.
        return HasAlarmColour(row) ? QString() : QStringLiteral("-");
    case DLC_Instrument:
        return GetInstrumentTypeName(row.instrument);
    default:
        return QString();
    }
}

std::vector<int> FitDataListColumns(const std::vector<int>& contentWidths, int available,
                                    const std::vector<bool>& whole)
{
    std::vector<int> widths(contentWidths.size(), 0);
    if (widths.empty())
        return widths;
    available = std::max(available, 0);
    long long total = 0;
    long long wholeTotal = 0;
    for (size_t i = 0; i < contentWidths.size(); ++i) {
        const int w = std::max(contentWidths[i], 0);
        total += w;
        // The whole list may be shorter than the widths; columns beyond its end count as not
        // whole.
        if (i < whole.size() && whole[i])
            wholeTotal += w;
    }
    if (available > 0 && total > available && wholeTotal > 0) {
        // Narrower than the contents: the whole columns (record numbers, dates)
        // keep their width and the others share the rest; when even the whole
        // ones do not fit, every column keeps its width and the list scrolls.
        if (wholeTotal >= available) {
            for (size_t i = 0; i < widths.size(); ++i)
                widths[i] = std::max(contentWidths[i], 0);
            return widths;
        }
        // Widths 30, 120, 50, 100 with the first two whole and 200 available: 50 is left to share
        // over contents of 150, so the third gets 50 * 50 / 150 = 16 and the fourth the remaining
        // 34.
        const long long rest = available - wholeTotal;
        const long long shared = total - wholeTotal;
        int used = 0;
        size_t lastShared = widths.size();
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i < whole.size() && whole[i])
                widths[i] = std::max(contentWidths[i], 0);
            else
                lastShared = i;
        }
        for (size_t i = 0; i < widths.size(); ++i) {
            if ((i < whole.size() && whole[i]) || i == lastShared)
                continue;
            widths[i] = shared > 0 ? int(static_cast<long long>(std::max(contentWidths[i], 0)) * rest / shared) : 0;
            used += widths[i];
        }
        // The last shared column takes what truncation left over, so the widths add up to the
        // available width.
        if (lastShared < widths.size())
            widths[lastShared] = std::max(int(rest) - used, 0);
        return widths;
    }
    // Stretching, and shrinking when no column is whole: widths 10, 20, 30 in 100 become 16, 33
    // and the remaining 51. With no content at all, the last column gets everything.
    int used = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        widths[i] = total > 0 ? int(static_cast<long long>(std::max(contentWidths[i], 0)) * available / total) : 0;
        used += widths[i];
    }
    widths.back() = std::max(available - used, 0);
    return widths;
}
