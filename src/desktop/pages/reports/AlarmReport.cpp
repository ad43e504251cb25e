/*
 * Builds an HTML report of the static cells in alarm, for the machines that the chosen items
 * belong to or contain. SetItems reduces the items to a list of distinct machines, and both build
 * methods then walk that list, letting CollectAlarmCellsByPoint pick and group the cells of each
 * machine. BuildHtml writes one table per measuring point, BuildHtmlGrouped a single table with
 * machine rows. Both share AppendCellRow and the severity abbreviations, which PrepareAbbrevs must
 * fill before the legend and rows are written.
 */
#include "pages/reports/AlarmReport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "pages/reports/ReportTexts.h"

#include <algorithm>

CBranch* FindParentMachineOf(const I_DB_TreeItem* item)
{
    // Starts at the parent, so a machine passed in is not its own result; the machine above it, if
    // there is one, is.
    for (I_DB_TreeItem* up = item ? item->GetParent() : nullptr; up; up = up->GetParent()) {
        if (up->GetItemClass() == kItemClassBranch && static_cast<CBranch*>(up)->Type == kBranchMachine)
            return static_cast<CBranch*>(up);
    }
    return nullptr;
}

void CAlarmReport::SetItems(const std::vector<I_DB_TreeItem*>& items)
{
    HTMLReport::SetItems(items);
    // Machines from an earlier selection are dropped; otherwise they would appear in the new
    // report.
    m_machines.clear();
    for (I_DB_TreeItem* item : items)
        CollectMachines(item);
}

// Keeps the order of first arrival and ignores null and repeats, so two chosen cells of one
// machine give that machine one section.
void CAlarmReport::AddMachine(CBranch* machine)
{
    if (machine && std::find(m_machines.begin(), m_machines.end(), machine) == m_machines.end())
        m_machines.push_back(machine);
}

// Looks upward first and downward last: a cell or a branch inside a machine stands for that whole
// machine, while a branch above the machines is searched child by child. Choosing one measuring
// point therefore reports the alarms of its entire machine. A cell without a machine above it adds
// nothing.
void CAlarmReport::CollectMachines(I_DB_TreeItem* item)
{
    if (!item)
        return;
    if (item->GetItemClass() == kItemClassCell) {
        AddMachine(FindParentMachineOf(item));
        return;
    }
    if (item->GetItemClass() != kItemClassBranch)
        return;
    auto* branch = static_cast<CBranch*>(item);
    if (branch->Type == kBranchMachine) {
        AddMachine(branch);
        // Stops at the machine, so machines nested below it are not listed separately by this
        // walk.
        return;
    }
    CBranch* machine = nullptr;
    if (branch->FindParentMachine(machine)) {
        AddMachine(machine);
        return;
    }
    for (unsigned i = 0; i < branch->GetChildCount(); ++i)
        CollectMachines(branch->GetChild(i));
}

bool CollectAlarmCellsByPoint(std::vector<PointCellGroup>& groups, CBranch* machine)
{
    groups.clear();
    if (!machine || machine->GetSeverityId() == 0)
        return false;
    std::vector<CDataCell*> cells;
    // The qualified name calls the base class version directly, without virtual dispatch.
    machine->I_DB_TreeItem::CollectCells(cells);
    for (CDataCell* cell : cells) {
        // Severity ids 0 and 1 are left out: of cells with ids 0, 1, 2 and 3, the last two can be
        // listed, if they are static.
        if (cell->GetSeverityId() <= 1 || !cell->IsStatic())
            continue;
        CBranch* point = cell->GetMeasPointAbove();
        // Groups stand in the order their first cell is met. Cells without a measuring point share
        // one group whose point is null.
        auto group = std::find_if(groups.begin(), groups.end(), [point](const PointCellGroup& g) { return g.point == point; });
        if (group == groups.end())
            groups.push_back({point, {cell}});
        else
            group->cells.push_back(cell);
    }
    return !groups.empty();
}

void CAlarmReport::PrepareAbbrevs()
{
    m_abbrevs.clear();
    // The abbreviations come from the database of the first item and serve the whole report.
    if (!m_items.empty() && m_items.front())
        BuildSeverityAbbrevs(m_abbrevs, m_items.front()->GetDb());
}

QString CAlarmReport::HeaderRow() const
{
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const QString cells = HtmlHeaderCell(t.Alarm_DataCellName, QStringLiteral("width = \"23%\"")) +
                          HtmlHeaderCell(t.Alarm_DataCellType, QStringLiteral("width = \"24%\"")) +
                          HtmlHeaderCell(t.Alarm_Unit, QStringLiteral("width = \"5%\"")) +
                          HtmlHeaderCell(t.Alarm_LastValue, QStringLiteral("width = \"6%\"")) +
                          HtmlHeaderCell(t.Alarm_PrevValue, QStringLiteral("width = \"6%\"")) +
                          HtmlHeaderCell(t.Alarm_PctLastPrev, QStringLiteral("width = \"12%\"")) +
                          HtmlHeaderCell(t.Alarm_LastValTime, QStringLiteral("width = \"19%\"")) +
                          HtmlHeaderCell(t.Basic_Alarm, QStringLiteral("width = \"5%\""));
    return HtmlRow(cells);
}

// Writes eight cells on every path, to match HeaderRow. The prefix goes out as it is, so the
// caller must have escaped it; the cell's own texts are escaped here.
void CAlarmReport::AppendCellRow(QString& html, RowContext& context, CDataCell* cell, const QString& prefix)
{
    const ShownUnit& unit = context.units.Get(cell);
    html += QLatin1String("\n<tr>");
    AppendHtmlCell(html, prefix + HtmlEscape(cell->GetName()));
    AppendHtmlCell(html, HtmlEscape(cell->GetParamText()));
    AppendHtmlCell(html, HtmlEscape(unit.text));
    I_Db* db = cell->GetDb();
    StatValue* values = nullptr;
    int count = 0;
    // The tests run left to right, so the database is read only for a cell with a positive ID and
    // a database.
    const bool read = cell->ID > 0 && db && db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0);
    const QString blank = QStringLiteral("&nbsp");
    if (!read || count <= 0 || !values) {
        // Three cells are already written; five blanks complete the eight when there is no
        // reading.
        for (int i = 0; i < 5; ++i)
            AppendHtmlCell(html, blank);
    } else {
        SeverityCellCache& colours = context.SeverityCells(db);
        // The end of the array is taken as the latest reading. With count = 5, last is values[4]
        // and previous is values[3].
        const StatValue& last = values[count - 1];
        AppendHtmlColorCell(html, colours.Get(last.AlarmId), FormatShownValue(unit, last));
        if (count >= 2) {
            const StatValue& previous = values[count - 2];
            AppendHtmlColorCell(html, colours.Get(previous.AlarmId), FormatShownValue(unit, previous));
            const double previousMagnitude = GetReadingMagnitude(previous);
            // The change is relative to the previous magnitude, so a zero there leaves the cell
            // blank instead of dividing by it.
            AppendHtmlCell(html, previousMagnitude != 0.0
                                     ? FormatPercentChange(GetReadingMagnitude(last), previousMagnitude)
                                     : blank);
        } else {
            // A single reading has nothing to compare with: the previous value and the change both
            // stay blank.
            AppendHtmlCell(html, blank);
            AppendHtmlCell(html, blank);
        }
        AppendHtmlCell(html, FormatFileTime(last.GetFileTime()));
        AppendHtmlColorCell(html, colours.Get(cell->GetSeverityId()),
                            HtmlEscape(GetSeverityAbbrev(m_abbrevs, cell->GetSeverityId())));
    }
    // The array belongs to this method after the read. Deleting null is harmless, so the path
    // without readings needs no test.
    delete[] values;
    html += QLatin1String("</tr>");
}

SeverityCellCache& CAlarmReport::RowContext::SeverityCells(I_Db* db)
{
    for (SeverityCellCache& cache : colours) {
        if (cache.Db() == db)
            return cache;
    }
    // A deque does not move its elements when one is added at the end, so references handed out
    // earlier stay valid.
    return colours.emplace_back(db);
}

int CAlarmReport::BuildHtml(QString& out)
{
    QString html = HtmlHeading(1, g_strHTML_Protocol.Report_Alarm);
    PrepareAbbrevs();
    QString legend;
    if (BuildSeverityLegend(m_abbrevs, legend))
        html += QLatin1Char('\n') + legend;
    // The heading row is the same for each table, so it is built once and reused.
    const QString header = HeaderRow();
    RowContext context;
    int count = 0;
    std::vector<PointCellGroup> groups;
    for (CBranch* machine : m_machines) {
        if (!CollectAlarmCellsByPoint(groups, machine))
            continue;
        html += HtmlHeading(2, HtmlEscape(machine->GetName()));
        for (const PointCellGroup& group : groups) {
            ++count;
            html += HtmlHeading(3, group.point ? HtmlEscape(group.point->GetName()) : QStringLiteral("---"));
            html += QLatin1String("\n<table width = \"99%\">");
            html += header;
            for (CDataCell* cell : group.cells)
                AppendCellRow(html, context, cell, QString());
            html += QLatin1String("\n</table>");
        }
    }
    out = html;
    // The result is 1 when at least one group was listed, else 0; out is set in both cases, with
    // just the title and legend if nothing is in alarm.
    return count > 0 ? 1 : 0;
}

int CAlarmReport::BuildHtmlGrouped(QString& out)
{
    QString html = HtmlHeading(1, g_strHTML_Protocol.Report_Alarm);
    PrepareAbbrevs();
    QString legend;
    if (BuildSeverityLegend(m_abbrevs, legend))
        html += QLatin1Char('\n') + legend + HtmlLineBreak();
    html += QLatin1String("\n<table width = \"99%\">") + HeaderRow();
    RowContext context;
    int count = 0;
    std::vector<PointCellGroup> groups;
    for (CBranch* machine : m_machines) {
        if (!CollectAlarmCellsByPoint(groups, machine))
            continue;
        // An empty row across all eight columns separates the machines.
        html += HtmlRow(HtmlCellWithAttrs(QStringLiteral("colspan=\"%1\"").arg(8), QString()));
        html += HtmlRow(HtmlCellWithAttrs(QStringLiteral("colspan=\"%1\" class=\"hRow\"").arg(8),
                                          HtmlTag(QStringLiteral("b"), HtmlEscape(machine->GetName()))));
        for (const PointCellGroup& group : groups) {
            ++count;
            // The point name moves into the name column, since this layout has no point headings:
            // a cell Speed under the point Bearing reads "Bearing -> Speed", with the arrow's
            // bracket written as a plain character.
            const QString prefix = group.point ? HtmlEscape(group.point->GetName()) + QLatin1String(" -> ") : QString();
            for (CDataCell* cell : group.cells)
                AppendCellRow(html, context, cell, prefix);
        }
    }
    html += QLatin1String("\n</table>");
    out = html;
    return count > 0 ? 1 : 0;
}
