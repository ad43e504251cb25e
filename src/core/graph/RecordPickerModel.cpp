/*
 * Supplies the texts for a table of records and keeps track of which ones the user picks. Rows are
 * indexes into m_headers, and m_result holds one flag per row. GetPreselectedRows gives the rows
 * to mark at the start, Collect stores the selection, and GetChosen turns it back into records, so
 * it returns nothing before Collect has run.
 */
#include "graph/RecordPickerModel.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <set>

CDataSelectModel::CDataSelectModel(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                                   const std::vector<DynRecordEntry>& kept)
    : m_cell(cell), m_headers(headers), m_kept(kept), m_result(headers.size(), 0)
{
}

QString CDataSelectModel::GetCaption() const { return g_strCommon.DataSelect; }

QStringList CDataSelectModel::GetColumnTitles() const
{
    return {g_strCommon.Id, g_strCommon.Date,
            g_strUnits.Speed + QStringLiteral(" [") + GetUnitText(GetUserSettings().Speed) + QLatin1Char(']')};
}

// The columns take one, three and two sixths, less 20 pixels in the first: a width of 600 gives
// 80, 300 and 200.
std::vector<int> CDataSelectModel::GetColumnWidths(int w)
{
    return {w / 6 - 20, (w / 6) * 3, (w / 6) * 2};
}

QString CDataSelectModel::GetText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return QString();
    const DynRecordEntry& header = m_headers[size_t(row)];
    switch (column) {
    case 0:
        return FormatInteger(header.Id);
    case 1:
        return FormatFileTimeMs(TimestampToFileTime(header.Time));
    case 2: {
        const double hz = header.Header.Speed_Hz;
        // DBL_MAX marks a record without a speed and must be caught before the conversion, which
        // would turn it into a meaningless number.
        if (hz == DBL_MAX)
            return QStringLiteral("---");
        double factor = 1.0;
        double offset = 0.0;
        // Without a conversion to the user's unit the value is shown in Hz. Otherwise a factor of
        // 60 and an offset of 0 turn 50 into 3000.
        if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), GetUserSettings().Speed, factor, offset))
            return FormatNumber(hz, 4);
        return FormatNumber(hz * factor + offset, 4);
    }
    default:
        return QString();
    }
}

// Records are matched by Id and not by position, so kept records that are no longer in the list
// are passed over. The rows come out in ascending order.
std::vector<int> CDataSelectModel::GetPreselectedRows() const
{
    std::set<int32_t> ids;
    for (const DynRecordEntry& item : m_kept)
        ids.insert(item.Id);
    std::vector<int> rows;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (ids.count(m_headers[size_t(i)].Id))
            rows.push_back(i);
    }
    return rows;
}

void CDataSelectModel::Collect(const std::vector<int>& selectedRows)
{
    // Clearing first makes each call replace the earlier selection. Rows out of range are skipped
    // and repeated rows have no further effect.
    std::fill(m_result.begin(), m_result.end(), 0);
    for (int row : selectedRows) {
        if (row >= 0 && row < GetRowCount())
            m_result[size_t(row)] = 1;
    }
}

// The records come in the order of the list, not in the order in which they were selected.
std::vector<DynRecordEntry> CDataSelectModel::GetChosen() const
{
    std::vector<DynRecordEntry> chosen;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        if (m_result[i] == 1)
            chosen.push_back(m_headers[i]);
    }
    return chosen;
}
