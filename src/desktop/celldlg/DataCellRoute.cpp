#include "celldlg/DataCellRoute.h"

#include "celldlg/CellDlgPageHooks.h"
#include "celldlg/DataCellDlg.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "model/DataCell.h"
#include "model/DataCellSelection.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Various() { return g_strCellDlg.VariousVal; }
QString Blank() { return g_strCommon.PrevValues; }

bool IsMarker(const QString& text) { return text == Various() || text == Blank(); }

// The list with "< Various >" first when the text shows it.
QStringList WithVarious(QStringList choices, const QString& text)
{
    if (text == Various())
        choices.prepend(Various());
    return choices;
}

} // namespace

RouteSettingsRows::RouteSettingsRows(const std::vector<CDataCell*>& cells)
{
    const CDataCellSelection selection(cells);
    const bool single = cells.size() == 1;
    const bool singleNew = single && cells.front()->ID <= 0;
    const cUserGlobalSettings& settings = GetUserSettings();

    int toRoute = 0;
    showTransfer = selection.GetCommonToRoute(toRoute);
    transfer = toRoute == 1 ? g_strCellDlg.RouteOn : toRoute == 2 ? g_strCellDlg.RouteOff : Various();
    transferChoices = WithVarious({g_strCellDlg.RouteOn, g_strCellDlg.RouteOff}, transfer);

    int interval = -1;
    int intervalType = 0;
    showInterval = selection.GetCommonInterval(interval);
    selection.GetCommonIntervalType(intervalType);
    if (showInterval && singleNew) {
        interval = settings.RouteIntSize;
        intervalType = settings.RouteIntType;
    }
    count = interval == -1 ? Various() : FormatInteger(interval);
    switch (intervalType) {
    case 0: unit = Various(); break;
    case 2: unit = g_strCellDlg.Interval_Week; break;
    case 3: unit = g_strCellDlg.Interval_Month; break;
    default: unit = g_strCellDlg.Interval_Day; break;
    }
    unitChoices = WithVarious({g_strCellDlg.Interval_Day, g_strCellDlg.Interval_Week, g_strCellDlg.Interval_Month}, unit);

    int entry = 1;
    showManual = selection.GetCommonRouteEntry(entry);
    if (showManual && singleNew)
        entry = 2;
    manual = entry == 0 || entry == 2 ? g_strCommon.No : entry == 3 ? g_strCommon.Yes : Various();
    manualChoices = WithVarious({g_strCommon.No, g_strCommon.Yes}, manual);

    showLastReading = single;
    if (single) {
        // A zero year means no reading; the cell's own field stays as it is.
        const SYSTEMTIME& last = cells.front()->LastMeasured;
        const TimeValue time = last.wYear == 0 ? 0.0 : TimestampToTimeValue(SystemTimeToTimestamp(last));
        lastReading = time > 0.0 ? FormatTimeValue(time) : g_strCellDlg.NoMeas;
    }
}

void RouteSettingsRows::EndCountEdit(const QString& text)
{
    if (text == Blank()) {
        count = text;
        return;
    }
    int value = 0;
    if (!TryParseFieldInt(text, value)) {
        count = text;
        return;
    }
    count = FormatInteger(std::clamp(value, 0, kMaxInterval));
}

bool RouteSettingsRows::Check(QString& message) const
{
    int value = 0;
    if (showInterval && !IsMarker(count) && !TryParseFieldInt(count, value)) {
        message = FormatPrintf(g_strCommon.NotNumberFmt, {g_strCellDlg.Interval});
        return false;
    }
    return true;
}

int RouteSettingsRows::UnitCode() const
{
    if (IsMarker(unit))
        return 0;
    if (unit == g_strCellDlg.Interval_Week)
        return 2;
    if (unit == g_strCellDlg.Interval_Month)
        return 3;
    return 1;
}

void RouteSettingsRows::Apply(const std::vector<CDataCell*>& cells) const
{
    int interval = -1;
    const bool intervalSet = showInterval && !IsMarker(count) && TryParseFieldInt(count, interval) && interval != -1;
    const int unitCode = showInterval ? UnitCode() : 0;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (intervalSet)
            cell->Interval = interval;
        if (unitCode != 0)
            cell->IntervalType = unitCode;
        if (showTransfer) {
            if (transfer == g_strCellDlg.RouteOn)
                cell->ToRoute = 1;
            else if (transfer == g_strCellDlg.RouteOff)
                cell->ToRoute = 2;
        }
        if (showManual) {
            if (manual == g_strCommon.Yes)
                cell->RouteEntry = 3;
            else if (manual == g_strCommon.No)
                cell->RouteEntry = 2;
        }
    }
}

CDataCellRoute::CDataCellRoute(CDataCellDlg& dialog, const std::vector<CDataCell*>& cells, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_cells(cells), m_rows(cells)
{
}

CDataCellRoute::~CDataCellRoute() = default;

void CDataCellRoute::AddComboRow(const QString& name, const QStringList& choices, QString* bound)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(name));
    auto* combo = new QComboBox(m_table);
    combo->addItems(choices);
    combo->setCurrentIndex(int(choices.indexOf(*bound)));
    connect(combo, &QComboBox::currentTextChanged, this, [bound](const QString& text) { *bound = text; });
    m_table->setCellWidget(row, 1, combo);
}

void CDataCellRoute::OnInitDialog()
{
    if (m_table)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({g_strCommon.Type, QString(), QString()});
    m_table->setColumnWidth(0, 140);
    m_table->setColumnWidth(1, 140);
    m_table->setColumnWidth(2, 70);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(true);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);

    if (m_rows.showTransfer)
        AddComboRow(g_strCellDlg.TransferToRoute, m_rows.transferChoices, &m_rows.transfer);
    if (m_rows.showInterval) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(g_strCellDlg.Interval));
        auto* edit = new QLineEdit(m_rows.count, m_table);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit]() {
            m_rows.EndCountEdit(edit->text());
            edit->setText(m_rows.count);
        });
        m_table->setCellWidget(row, 1, edit);
        auto* unit = new QComboBox(m_table);
        unit->addItems(m_rows.unitChoices);
        unit->setCurrentIndex(int(m_rows.unitChoices.indexOf(m_rows.unit)));
        connect(unit, &QComboBox::currentTextChanged, this, [this](const QString& text) { m_rows.unit = text; });
        m_table->setCellWidget(row, 2, unit);
    }
    if (m_rows.showManual)
        AddComboRow(g_strCellDlg.ManualEntry, m_rows.manualChoices, &m_rows.manual);
    if (m_rows.showLastReading) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(g_strCellDlg.LastMeasTime));
        m_table->setItem(row, 1, new QTableWidgetItem(m_rows.lastReading));
        m_table->setSpan(row, 1, 1, 2);
    }
}

bool CDataCellRoute::CheckPage()
{
    QString message;
    if (m_rows.Check(message))
        return true;
    QMessageBox::critical(this, g_strCommon.Error, message);
    return false;
}

void CDataCellRoute::ApplyChanges() { m_rows.Apply(m_cells); }

QWidget* CreateRoutePage(CDataCellDlg& dlg, QWidget* parent, CDataCellRoute*& page)
{
    page = new CDataCellRoute(dlg, dlg.GetCells(), parent);
    return page;
}

void ApplyRoutePage(CDataCellRoute* page)
{
    if (page)
        page->ApplyChanges();
}
