/*
 * Fills a Qt table model with the stored readings of one data cell and keeps its selected row tied
 * to the time of a bound graph. ShowCell does the rebuilding: it clears the rows and columns,
 * picks a loader by the cell's kind and then selects the last row. ShowGraph and Refresh both lead
 * to it, and each loader turns an array read for the cell into rows, then derives the columns from
 * them. The bound graph must be set before a load, because phase type and display unit are asked
 * of it first. In the other direction, OnRowChosen sends the selected row's time to the graph.
 */
#include "dbwindow/LBDataList.h"

#include "common/Units.h"
#include "graph/IGraphWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"
#include "model/dbinterface/StatValue.h"
#include "settings/UserGlobalSettings.h"

#include <QColor>

#include <memory>

namespace {

// The item class is checked before the static_cast, so a null cell, a missing parent or a parent
// of another class gives null.
CBranch* ParentBranch(CDataCell* cell)
{
    I_DB_TreeItem* parent = cell ? cell->GetParent() : nullptr;
    return parent && parent->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(parent) : nullptr;
}

SeverityColourLookup ColoursOf(I_Db* db)
{
    if (!db)
        return {};
    // The lookup captures the raw db pointer and must not outlive it; the loaders use it only
    // while building rows. A failed lookup leaves colour untouched.
    return [db](int id, uint32_t& colour) {
        int value = 0;
        if (!db->GetSeverityColor(id, value))
            return false;
        colour = uint32_t(value);
        return true;
    };
}

} // namespace

CLBDataList::CLBDataList(QObject* parent) : QAbstractTableModel(parent) {}

CLBDataList::~CLBDataList() = default;

bool CLBDataList::ShowCell(CDataCell* cell, bool force)
{
    // Cells are compared by pointer, so new readings in the same cell appear only with force.
    if (cell == m_cell && !force)
        return false;
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    // No real width equals -1, so the view's next resize fits the columns again.
    m_lastFittedWidth = -1;
    m_selected = -1;
    m_cell = cell;
    // Emptying the list also drops the graph binding. A cell that is none of the three kinds keeps
    // its binding but leaves rows and columns empty.
    if (!cell)
        m_graph = nullptr;
    else if (cell->IsStatic())
        LoadStatic(cell);
    else if (cell->IsDynamic())
        LoadDynamic(cell);
    else if (cell->IsRecord())
        LoadRecords(cell);
    endResetModel();
    // Sent after the reset has ended, so the view measures the new rows, and before the selection,
    // so the columns are fitted when the view scrolls to the row.
    Q_EMIT CellShown();
    if (!m_rows.empty())
        SelectRow(int(m_rows.size()) - 1);
    else
        Q_EMIT SelectedRowChanged(-1);
    return true;
}

void CLBDataList::ShowGraph(IGraphWnd* graph, bool force)
{
    if (graph != m_graph || force) {
        m_graph = graph;
        ShowCell(graph ? graph->GetCurrentCell() : nullptr, force);
        return;
    }
    // The same graph may have moved on to another cell since the last call.
    if (graph && graph->GetCurrentCell() != m_cell)
        ShowCell(graph->GetCurrentCell(), false);
}

bool CLBDataList::Refresh()
{
    if (m_graph) {
        ShowCell(m_graph->GetCurrentCell(), true);
        TimeValue time = 0.0;
        if (m_graph->GetCurrentRecordTime(time))
            SelectTimeRow(time);
        return true;
    }
    if (!m_cell)
        return false;
    ShowCell(m_cell, true);
    return true;
}

int CLBDataList::SelectTimeRow(TimeValue time)
{
    const int row = FindRowByTime(m_rows, 0, int(m_rows.size()), time);
    if (row >= 0)
        SelectRow(row);
    return row;
}

int CLBDataList::FindRowByTime(const std::vector<DataListRow>& rows, int first, int count, TimeValue time)
{
    return FindDataListRowByTime(rows, first, count, time);
}

void CLBDataList::SelectRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_selected = row;
    Q_EMIT SelectedRowChanged(row);
}

void CLBDataList::SetSelectedFromView(int row)
{
    // Unlike SelectRow, a row out of range clears the selection, and no signal goes out, which
    // would come straight back to the view.
    m_selected = row >= 0 && row < int(m_rows.size()) ? row : -1;
}

void CLBDataList::OnRowChosen()
{
    if (!m_graph || m_selected < 0 || m_selected >= int(m_rows.size()))
        return;
    const TimeValue time = m_rows[size_t(m_selected)].time;
    m_graph->GoToRecordTime(time);
    // The bound graph now stands at the time; it hands it on to its page.
    if (GetUserSettings().AlignTime)
        m_graph->SendTimeToPage();
}

QString CLBDataList::GetItemText(int row, int column) const
{
    if (!m_cell || row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_columns.size()))
        return QString();
    return FormatDataListText(m_rows[size_t(row)], row, m_columns[size_t(column)].content);
}

int CLBDataList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CLBDataList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CLBDataList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    const DataListColumn& column = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return GetItemText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int((column.format == kDataListLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    case ContentRole:
        return column.content;
    case AlarmColourRole: {
        const DataListRow& row = m_rows[size_t(index.row())];
        // An invalid value tells the delegate to draw no disc.
        if (column.content != DLC_Alarm || !HasAlarmColour(row))
            return {};
        // Red sits in the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255.
        const uint32_t c = row.alarmColour;
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    default:
        return {};
    }
}

QVariant CLBDataList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const QString& title = m_columns[size_t(section)].title;
        // The flags can be fewer than the columns or date from an earlier cell, so each title is
        // checked again. "Speed [rpm]" splits before the bracket, with "[rpm]" on the second line.
        if (size_t(section) < m_titleBreaks.size() && m_titleBreaks[size_t(section)] && CanBreakTitle(section)) {
            const qsizetype unit = title.indexOf(QLatin1Char('['));
            return title.left(unit) + QLatin1Char('\n') + title.mid(unit);
        }
        return title;
    }
    if (role == Qt::TextAlignmentRole)
        return int(m_columns[size_t(section)].format == kDataListLeft ? Qt::AlignLeft | Qt::AlignVCenter
                                                                      : Qt::AlignCenter);
    return {};
}

bool CLBDataList::CanBreakTitle(int column) const
{
    // Greater than 0, not just found: a title that begins with the bracket has no name to leave on
    // the first line.
    return column >= 0 && column < int(m_columns.size()) && m_columns[size_t(column)].title.indexOf(QLatin1Char('[')) > 0;
}

void CLBDataList::SetTitleBreaks(const std::vector<bool>& breaks)
{
    if (breaks == m_titleBreaks)
        return;
    m_titleBreaks = breaks;
    // Without columns the last section would be -1, which is no valid range to announce.
    if (!m_columns.empty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

DataListConversion CLBDataList::MakeConversion(CDataCell* cell) const
{
    DataListConversion conversion;
    // Phases as the bound graph shows them, else as the user's graphs do.
    int phaseType = 0;
    if (!m_graph || !m_graph->GetPhaseType(phaseType))
        phaseType = GetUserSettings().PhaseType;
    // Any value but 2 counts as 1, so 0 or 3 also gives 1.
    conversion.phaseType = phaseType == 2 ? 2 : 1;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), GetUserSettings().Speed, conversion.speedFactor, offset))
        conversion.speedFactor = 1.0;
    if (CBranch* branch = ParentBranch(cell)) {
        conversion.tachoFactor = branch->Tacho_Factor;
        int undefined = 0;
        const double fixed = branch->GetSpeedHz(undefined);
        // A negative speed marks that the branch has no defined fixed speed.
        conversion.fixedSpeedHz = undefined ? -1.0 : fixed;
    }
    return conversion;
}

QString CLBDataList::SpeedUnitText() const
{
    return GetUnitText(GetUserSettings().Speed);
}

void CLBDataList::LoadStatic(CDataCell* cell)
{
    // The display unit: the bound trend's, the speed unit for a speed cell,
    // else the user's unit for the cell's quantity.
    UnitDesc display;
    UnitDesc fromGraph;
    // A graph that reports a unit with row UR_None is passed over, and the choice falls to the
    // cell itself.
    if (m_graph && m_graph->GetStaticDisplayUnit(fromGraph) && fromGraph.row != UR_None)
        display = fromGraph;
    else if (cell->IsSpeed())
        display = GetUserSettings().Speed;
    else
        GetCellDisplayUnit(cell, display);

    DataListConversion conversion = MakeConversion(cell);
    conversion.centreLine = cell->IsCL();
    if (cell->HasDynamicUnit()) {
        const UnitDesc own = GetCellValueUnit(cell);
        double factor = 1.0;
        double offset = 0.0;
        // Factor and offset are copied only on success; otherwise the conversion keeps its
        // defaults.
        if (GetUnitConversion(own, display, factor, offset)) {
            conversion.factor = factor;
            conversion.offset = offset;
        }
    }

    I_Db* db = cell->GetDb();
    StatValue* values = nullptr;
    int count = 0;
    if (db && cell->ID >= 0 && db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0)) {
        // Takes over the array before the rows are built, so it is freed even if building throws.
        std::unique_ptr<StatValue[]> owned(values);
        BuildStaticRows(values, count, conversion, ColoursOf(db), m_rows);
    } else {
        // A failed read may still have left an array behind; delete[] on null does nothing.
        delete[] values;
    }
    // Comes after the rows, since the columns depend on them, and runs for an empty result too.
    m_columns = BuildDataListColumns(DataListKind::Static, m_rows,
                                     display.row != UR_None ? GetUnitText(display) : QString(), SpeedUnitText());
}

void CLBDataList::LoadDynamic(CDataCell* cell)
{
    // Null when the cell's class does not match its kind; the list then has no rows.
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (dynamic && dynamic->GetRecordHeaders(entries, count, nullptr, 0.0, 100.0)) {
        std::unique_ptr<DynRecordEntry[]> owned(entries);
        BuildDynamicRows(entries, count, MakeConversion(cell), ColoursOf(cell->GetDb()), m_rows);
    } else {
        delete[] entries;
    }
    m_columns = BuildDataListColumns(DataListKind::Dynamic, m_rows, QString(), SpeedUnitText());
}

void CLBDataList::LoadRecords(CDataCell* cell)
{
    I_Db* db = cell->GetDb();
    RecordRow* records = nullptr;
    int count = 0;
    if (db && db->ListRecordRows(cell, records, count)) {
        std::unique_ptr<RecordRow[]> owned(records);
        BuildRecordRows(records, count, m_rows);
    } else {
        delete[] records;
    }
    m_columns = BuildDataListColumns(DataListKind::Record, m_rows, QString(), QString());
}
