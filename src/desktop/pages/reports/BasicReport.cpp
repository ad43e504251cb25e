/*
 * Builds an HTML report of the stored readings of static cells within a chosen time span. SetItems
 * files the cells by machine and measuring point, and both build methods walk those groups,
 * reading each cell through ReadSpanValues and freeing the array afterwards. BuildHtml gives each
 * cell its own table under machine and point headings, while BuildHtmlGrouped puts all readings
 * into one table. PrepareTitle must run before the readings are written, because it also fills the
 * severity abbreviations they show.
 */
#include "pages/reports/BasicReport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "pages/reports/ReportTexts.h"

#include <algorithm>

void CBasicReport::SetItems(const std::vector<I_DB_TreeItem*>& items)
{
    HTMLReport::SetItems(items);
    for (I_DB_TreeItem* item : items)
        CollectCells(item);
}

void CBasicReport::CollectCells(I_DB_TreeItem* item)
{
    if (!item)
        return;
    if (item->GetItemClass() == kItemClassCell) {
        AddCell(static_cast<CDataCell*>(item));
    } else if (item->GetItemClass() == kItemClassBranch) {
        std::vector<CDataCell*> cells;
        // The base class version is called by its qualified name, which bypasses virtual dispatch;
        // AddCell then filters what it gathers.
        item->I_DB_TreeItem::CollectCells(cells);
        for (CDataCell* cell : cells)
            AddCell(cell);
    }
}

// Finds or creates the machine group, then the point group inside it, and files the cell there.
// Cells that are not static or hold no data are dropped. A null machine or point is a valid key,
// so cells without one are kept together in a group of their own.
void CBasicReport::AddCell(CDataCell* cell)
{
    if (!cell || !cell->IsStatic() || !cell->HasData())
        return;
    CBranch* machine = FindParentMachineOf(cell);
    CBranch* point = cell->GetMeasPointAbove();
    auto group = std::find_if(m_groups.begin(), m_groups.end(),
                              [machine](const MachineGroup& g) { return g.machine == machine; });
    if (group == m_groups.end()) {
        m_groups.push_back({machine, {}});
        // The push may move the groups in memory and invalidate iterators, so the new group is
        // looked up again from the end.
        group = std::prev(m_groups.end());
    }
    auto pointGroup = std::find_if(group->points.begin(), group->points.end(),
                                   [point](const PointCellGroup& g) { return g.point == point; });
    if (pointGroup == group->points.end()) {
        group->points.push_back({point, {}});
        pointGroup = std::prev(group->points.end());
    }
    // A cell chosen both directly and through its branch is filed once.
    if (std::find(pointGroup->cells.begin(), pointGroup->cells.end(), cell) == pointGroup->cells.end())
        pointGroup->cells.push_back(cell);
}

// Gives the caller either null and 0, or an array with at least one reading that the caller must
// release with delete[]. A failed read, an unusable span and a span without readings all look the
// same to the caller.
void CBasicReport::ReadSpanValues(CDataCell* cell, StatValue*& values, int& count) const
{
    values = nullptr;
    count = 0;
    if (!cell || cell->ID <= 0 || !cell->GetDb())
        return;
    StatValue* all = nullptr;
    int total = 0;
    if (!cell->GetDb()->ReadAllStatValues(cell, all, total, nullptr, 0.0, 100.0) || !all || total <= 0) {
        delete[] all;
        return;
    }
    // The kept readings are moved to the front of the same array. kept never passes i, so no
    // reading is overwritten before it has been tested: if the second and third of three readings
    // match, they move to places 0 and 1 and kept ends at 2.
    int kept = 0;
    switch (m_span.mode) {
    case FromTo: {
        FILETIME from;
        FILETIME to;
        // If either end cannot be converted, kept stays 0 and the cell counts as having no
        // readings.
        const bool fromOk = SystemTimeToFileTime(m_span.from, from);
        const bool toOk = SystemTimeToFileTime(m_span.to, to);
        if (!fromOk || !toOk)
            break;
        for (int i = 0; i < total; ++i) {
            const FILETIME t = all[i].GetFileTime();
            // Both ends belong to the span: a reading exactly at from or to is kept.
            if (CompareFileTimes(t, from) >= 0 && CompareFileTimes(t, to) <= 0)
                all[kept++] = all[i];
        }
        break;
    }
    case LastDays: {
        // A nonzero m_now replaces the clock as the end from which the days are counted back.
        const TimeValue base = m_now != 0.0 ? m_now : GetNowTimeValue();
        // Time values count in milliseconds, 86400000 to a day, so 7 days reach back 604800000.
        // These are full 24-hour spans from the base time, not calendar days, and there is no
        // upper limit on the reading's time.
        const TimeValue threshold = base - double(m_span.days) * 86400000.0;
        const FILETIME limit = TimeValueToFileTime(threshold);
        for (int i = 0; i < total; ++i) {
            if (CompareFileTimes(all[i].GetFileTime(), limit) >= 0)
                all[kept++] = all[i];
        }
        break;
    }
    case LastRecord:
        // The last element counts as the latest reading; total is above 0 here, so it exists.
        all[0] = all[total - 1];
        kept = 1;
        break;
    default:
        break;
    }
    if (kept == 0) {
        delete[] all;
        return;
    }
    values = all; // the kept readings stand at the front
    count = kept;
}

QString CBasicReport::BuildCellTable(CDataCell* cell, const StatValue* values, int count) const
{
    if (!cell)
        return QString();
    // The cell's current severity decides the column for the whole table, header and rows alike,
    // so a reading's own AlarmId does not change the layout.
    const bool alarmColumn = cell->GetSeverityId() > 0;
    const ShownUnit unit = GetShownUnit(cell);
    // The unit goes into the heading in brackets, and only when the unit row is not 0.
    const QString suffix = unit.row != 0 ? QLatin1Char('[') + HtmlEscape(unit.text) + QLatin1Char(']') : QString();
    const strHTML_Protocol& t = g_strHTML_Protocol;
    QString header = HtmlHeaderCell(t.Basic_Date, QStringLiteral("width =\"49%\""));
    if (alarmColumn) {
        header += HtmlHeaderCell(t.Basic_Value + QLatin1Char(' ') + suffix, QStringLiteral("width =\"40%\""));
        header += HtmlHeaderCell(t.Basic_Alarm, QStringLiteral("width =\"10%\""));
    } else {
        // Without the alarm column its 10% goes to the value: 49 + 50 gives the same 99% as 49 +
        // 40 + 10.
        header += HtmlHeaderCell(t.Basic_Value + QLatin1Char(' ') + suffix, QStringLiteral("width =\"50%\""));
    }
    QString rows = HtmlRow(header);
    SeverityCellCache colours(cell->GetDb());
    for (int i = 0; i < count; ++i) {
        rows += QLatin1String("<tr>");
        AppendHtmlCell(rows, FormatFileTimeMs(values[i].GetFileTime()));
        AppendHtmlCell(rows, FormatShownValue(unit, values[i]));
        if (alarmColumn)
            AppendHtmlColorCell(rows, colours.Get(values[i].AlarmId),
                                HtmlEscape(GetSeverityAbbrev(m_abbrevs, values[i].AlarmId)));
        rows += QLatin1String("</tr>");
    }
    return QStringLiteral("<table width='99%'>") + rows + QLatin1String("</table>");
}

// Returns bare rows for the shared table of BuildHtmlGrouped. Unlike BuildCellTable it repeats the
// cell's name and unit in each row, because many cells follow one another there.
QString CBasicReport::BuildCellRows(CDataCell* cell, const StatValue* values, int count) const
{
    if (!cell)
        return QString();
    const bool alarmColumn = cell->GetSeverityId() > 0;
    const ShownUnit unit = GetShownUnit(cell);
    CBranch* point = cell->GetMeasPointAbove();
    const QString name = point ? HtmlEscape(point->GetName()) + QLatin1String(" -> ") + HtmlEscape(cell->GetName())
                               : HtmlEscape(cell->GetName());
    SeverityCellCache colours(cell->GetDb());
    const QString unitText = HtmlEscape(unit.text);
    QString rows;
    for (int i = 0; i < count; ++i) {
        rows += QLatin1String("<tr>");
        AppendHtmlCell(rows, name);
        AppendHtmlCell(rows, FormatFileTimeMs(values[i].GetFileTime()));
        AppendHtmlCell(rows, FormatShownValue(unit, values[i]));
        AppendHtmlCell(rows, unitText);
        // The alarm cell is written even when empty, since the shared table has five columns for
        // every cell.
        if (alarmColumn)
            AppendHtmlColorCell(rows, colours.Get(values[i].AlarmId),
                                HtmlEscape(GetSeverityAbbrev(m_abbrevs, values[i].AlarmId)));
        else
            AppendHtmlCell(rows, QString());
        rows += QLatin1String("</tr>");
    }
    return rows;
}

void CBasicReport::PrepareTitle(QString& html, bool lineBreakAfterLegend)
{
    // Cleared before the early return, so abbreviations of an earlier build do not remain when
    // there is no first item.
    m_abbrevs.clear();
    if (m_items.empty() || !m_items.front())
        return;
    I_Db* db = m_items.front()->GetDb();
    html += QLatin1String("</br>");
    html += HtmlHeading(2, g_strHTML_Protocol.TreeName + QLatin1String(" &nbsp ") +
                               HtmlEscape(db ? db->GetName() : QString()));
    html += QLatin1String("</br>");
    BuildSeverityAbbrevs(m_abbrevs, db);
    QString legend;
    if (BuildSeverityLegend(m_abbrevs, legend)) {
        html += QLatin1Char('\n') + legend;
        if (lineBreakAfterLegend)
            html += HtmlLineBreak();
    }
}

// Builds from the inside out: a point heading is added only once its body has text, and a machine
// heading only once one of its points has. Cells without readings in the span therefore leave no
// empty headings behind.
int CBasicReport::BuildHtml(QString& out)
{
    QString html = HtmlHeading(1, g_strHTML_Protocol.Report_Basic);
    PrepareTitle(html, false);
    int counted = 0;
    for (const MachineGroup& group : m_groups) {
        const QString machineHeading =
            group.machine ? HtmlHeading(2, HtmlEscape(group.machine->GetPath(false))) : QStringLiteral("---");
        QString machineBody;
        for (const PointCellGroup& points : group.points) {
            QString pointHeading;
            // The path starts below the machine, whose own path already stands in the heading
            // above; without a machine the point's own path is used.
            if (points.point)
                pointHeading = HtmlHeading(3, HtmlEscape(group.machine ? points.point->GetPathFrom(group.machine)
                                                                       : points.point->GetPath(false)));
            QString pointBody;
            for (CDataCell* cell : points.cells) {
                // The title is the path from the nearest heading: below the point, else below the
                // machine, else the cell's own path.
                QString title;
                if (points.point)
                    title = cell->GetPathFrom(points.point);
                else if (group.machine)
                    title = cell->GetPathFrom(group.machine);
                else
                    title = cell->GetPath(false);
                title = HtmlEscape(title);
                const QString params = cell->GetParamText();
                if (!params.isEmpty())
                    title += QLatin1String("&nbsp&nbsp&nbsp") + HtmlTag(QStringLiteral("i"), HtmlEscape(params));
                StatValue* values = nullptr;
                int count = 0;
                ReadSpanValues(cell, values, count);
                QString table;
                if (count > 0) {
                    ++counted;
                    table = BuildCellTable(cell, values, count);
                }
                // The table text is complete by now, so the readings can go; the pointer is null
                // when there were none.
                delete[] values;
                if (!table.isEmpty())
                    pointBody += title + table;
            }
            if (!pointBody.isEmpty())
                machineBody += pointHeading + pointBody;
        }
        if (!machineBody.isEmpty())
            html += machineHeading + machineBody;
    }
    out = html;
    // Counts cells with readings, not the readings: the result is 1 as soon as one cell had some,
    // else 0, and out is set either way.
    return counted > 0 ? 1 : 0;
}

int CBasicReport::BuildHtmlGrouped(QString& out)
{
    QString html = HtmlHeading(1, g_strHTML_Protocol.Report_Basic);
    PrepareTitle(html, true);
    const strHTML_Protocol& t = g_strHTML_Protocol;
    html += QLatin1String("\n<table width = \"99%\">");
    html += HtmlHeaderCell(t.Alarm_DataCellName, QString()) + HtmlHeaderCell(t.Basic_Date, QString()) +
            HtmlHeaderCell(t.Basic_Value, QString()) + HtmlHeaderCell(t.Alarm_Unit, QString()) +
            HtmlHeaderCell(t.Basic_Alarm, QString());
    int counted = 0;
    for (const MachineGroup& group : m_groups) {
        // The spacer and the machine's name are written before any cell is read, so a machine
        // without readings in the span still gets both rows, unlike in BuildHtml.
        html += HtmlRow(HtmlCellWithAttrs(QStringLiteral("colspan=\"%1\"").arg(5), QString()));
        html += HtmlRow(HtmlCellWithAttrs(
            QStringLiteral("colspan=\"%1\" class=\"hRow\"").arg(5),
            HtmlTag(QStringLiteral("b"), group.machine ? HtmlEscape(group.machine->GetName()) : QStringLiteral("---"))));
        for (const PointCellGroup& points : group.points) {
            for (CDataCell* cell : points.cells) {
                StatValue* values = nullptr;
                int count = 0;
                ReadSpanValues(cell, values, count);
                if (count > 0) {
                    ++counted;
                    html += BuildCellRows(cell, values, count);
                }
                delete[] values;
            }
        }
    }
    html += QLatin1String("\n</table>");
    out = html;
    return counted > 0 ? 1 : 0;
}
