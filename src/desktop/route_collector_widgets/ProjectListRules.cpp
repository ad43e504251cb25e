/*
 * Works out what the project list shows, without needing a widget: row contents, sort order and
 * column widths. MakeProjectRows takes a snapshot of each project's texts and state, so later
 * changes to a project appear only when its row is made again. ProjectSortState turns header
 * clicks into the column and direction that SortProjects applies to the caller's vector. Text
 * measuring comes in as a function, which keeps the width rules free of fonts and windows.
 */
#include "route_collector_widgets/ProjectListRules.h"

#include "instruments/Instrument.h"
#include "instruments/StrInstr.h"

#include <algorithm>

QString ProjectTypeText(int type)
{
    switch (type) {
    case 0: return g_strInstr.Route;
    case 1: return g_strInstr.OffRoute;
    case 2: return g_strInstr.Runup;
    case 3: return g_strInstr.Balancer;
    default: return QStringLiteral("<?>");
    }
}

std::vector<QString> ProjectTypeTexts()
{
    return {ProjectTypeText(0), ProjectTypeText(1), ProjectTypeText(2), ProjectTypeText(3)};
}

int ProjectStatusBitmap(int status)
{
    switch (status) {
    case 1: return 388;
    case 2:
    case 4: return 361;
    case 3: return 359;
    case 5: return 360;
    default: return 0;
    }
}

// The project must not be null; MakeProjectRows filters for that.
ProjectRow MakeProjectRow(CInstrumentProject* project)
{
    ProjectRow row;
    row.project = project;
    row.name = project->GetName();
    row.type = ProjectTypeText(project->GetType());
    row.date = project->GetDateText();
    row.statusBitmap = ProjectStatusBitmap(project->GetStatus());
    // Only type 0 can turn grey: a project of type 1 without data keeps the normal text colour.
    row.grey = project->GetType() == 0 && !project->HasData();
    return row;
}

std::vector<ProjectRow> MakeProjectRows(const std::vector<CInstrumentProject*>& projects)
{
    std::vector<ProjectRow> rows;
    rows.reserve(projects.size());
    for (CInstrumentProject* project : projects)
        if (project)
            rows.push_back(MakeProjectRow(project));
    return rows;
}

void ProjectSortState::Click(int column)
{
    // The old column must be compared before it is overwritten. Clicks on 3, 3, 0 give ascending,
    // descending, ascending; the starting value -1 matches no column, so the first click always
    // sorts ascending.
    m_descending = column == m_column ? !m_descending : false;
    m_column = column;
}

namespace {

// Code unit by code unit, letter case counts: -1, 0 or 1.
int CompareUnits(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString ColumnText(CInstrumentProject* project, int column)
{
    switch (column) {
    case ProjectColumnType: return ProjectTypeText(project->GetType());
    // The status column shows a picture; its text is empty for every row.
    case ProjectColumnStatus: return QString();
    case ProjectColumnDate: return project->GetDateText();
    default: return project->GetName();
    }
}

} // namespace

void SortProjects(std::vector<CInstrumentProject*>& projects, int column, bool descending)
{
    std::stable_sort(projects.begin(), projects.end(), [column, descending](CInstrumentProject* a,
                                                                             CInstrumentProject* b) {
        int c = CompareUnits(ColumnText(a, column), ColumnText(b, column));
        // All status texts are empty and therefore tie, so sorting by status comes out as sorting
        // by name.
        if (c == 0 && column != ProjectColumnName)
            c = CompareUnits(a->GetName(), b->GetName());
        // Equal entries give false in both directions, as std::stable_sort requires, and so keep
        // their present order.
        return descending ? c > 0 : c < 0;
    });
}

ProjectColumnWidths ComputeProjectColumnWidths(int clientWidth, const std::vector<QString>& dateTexts,
                                               const std::function<int(const QString&)>& measure,
                                               int& widestType)
{
    ProjectColumnWidths w;
    // Calling an empty std::function would throw. A client width of 300 gives 74 per column here,
    // and widestType stays unmeasured.
    if (!measure) {
        const int quarter = clientWidth / 4 - 1;
        w.name = w.type = w.status = w.date = quarter;
        return w;
    }
    // The result goes back to the caller through the reference, so the next call skips this block.
    if (widestType < 0) {
        widestType = 0;
        for (const QString& text : ProjectTypeTexts())
            widestType = std::max(widestType, measure(text));
        // A translated heading may be longer than every type text.
        widestType = std::max(widestType, measure(g_strInstr.Type));
    }
    const int type = widestType + 8;
    const int status = std::max(measure(g_strInstr.Status), 15) + 5;
    int date = measure(g_strInstr.Date) + 7;
    for (const QString& text : dateTexts)
        date = std::max(date, measure(text));
    w.type = type - 1;
    w.status = status - 1;
    w.date = date - 1;
    // For a client width of 300, a widest type of 60, a status heading of 30, a date heading of 25
    // and dates up to 55, the raw widths are type 68, status 35 and date 55. The name gets 300 -
    // 55 - 35 - 68 - 1 = 141, and the others come out as 67, 34 and 54.
    w.name = std::max(0, clientWidth - date - status - type - 1);
    return w;
}
