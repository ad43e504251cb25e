/*
 * Shows an export model's rows in a modal dialog and writes them to a file the user picks. A
 * constructor fills m_model, then Build makes the widgets and, when there is data, the combo
 * entries, column widths and unit handlers. ExportTableModel reads m_model through a plain pointer
 * and keeps no texts of its own. A unit change first converts the rows in m_model and then has the
 * table model announce them to the view. Export asks for a path and hands the same model to
 * RunExport, so it works on the converted rows.
 */
#include "graph_windows/ExportDataDlg.h"

#include "common/DataPaths.h"
#include "graph_windows/ExportWriters.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One chooser for the whole process, made on first use, so replacing it affects every dialog. An
// empty function means the ordinary file dialog.
ExportDataDlg::PathChooser& Chooser()
{
    static ExportDataDlg::PathChooser chooser;
    return chooser;
}

// Writes path and filter only when the dialog was accepted with a file; on cancel both stay as the
// caller passed them.
bool AskWithFileDialog(QWidget* owner, const QString& proposed, QString& path, QString& filter)
{
    QFileDialog dialog(owner, GraphWndText("Common", "Export", "Export"), proposed, ExportFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A bare name takes the suffix of the type chosen in the dialog, so the
    // overwrite question and the written format both follow that type.
    dialog.setDefaultSuffix(ExportDataDlg::SuffixOfFilter(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(ExportDataDlg::SuffixOfFilter(chosen)); });
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front();
    filter = dialog.selectedNameFilter();
    return true;
}

} // namespace

ExportTableModel::ExportTableModel(ExportModel* model, QObject* parent) : QAbstractTableModel(parent), m_model(model)
{
}

int ExportTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_model ? 0 : m_model->RowCount();
}

int ExportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_model ? 0 : m_model->ColumnCount();
}

QVariant ExportTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_model || !index.isValid())
        return QVariant();
    ++m_dataCalls;
    return m_model->CellText(index.row(), index.column());
}

QVariant ExportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display texts come from the model, read afresh on each call so that a header
    // shows the unit now in force.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_model)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_model->ColumnTitle(section);
}

// Announces changed contents, not a changed shape. The checks keep an empty table from building an
// index of row or column -1. With 3 rows and 4 columns the range runs from (0, 0) to (2, 3).
void ExportTableModel::RefreshAll()
{
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

ExportDataDlg::ExportDataDlg(QWidget* parent, CDataCellStatic* cell, const UnitDesc& dataUnit) : QDialog(parent)
{
    // The load comes before Build, which decides by HasData what to set up. With a null cell the
    // model stays as constructed.
    if (cell)
        m_model.LoadCellValues(cell, dataUnit, GetUserSettings().Speed);
    Build();
}

ExportDataDlg::ExportDataDlg(QWidget* parent, IProviderTrend* line, const UnitDesc& dataUnit) : QDialog(parent)
{
    if (line)
        m_model.LoadTrendLine(line, dataUnit, GetUserSettings().Speed);
    Build();
}

ExportDataDlg::ExportDataDlg(QWidget* parent, const ExportModel& model) : QDialog(parent), m_model(model)
{
    Build();
}

// Runs once, as the last step of each constructor. Without data it still creates every widget, so
// the accessors return real objects, but the combos stay empty and no unit handler is connected.
void ExportDataDlg::Build()
{
    const bool data = m_model.HasData();
    setWindowTitle(data ? GraphWndText("Common", "Export", "Export") : QStringLiteral("#Export"));
    auto* dataLabel = new QLabel(data ? GraphWndText("Common", "Unit", "Unit") + QLatin1Char(':')
                                      : QStringLiteral("#Data Unit:"),
                                 this);
    m_dataCombo = new QComboBox(this);
    m_speedLabel = new QLabel(data ? GraphWndText("Units", "Speed", "Speed") + QLatin1Char(':')
                                   : QStringLiteral("#Speed Unit:"),
                              this);
    m_speedCombo = new QComboBox(this);
    m_openFolder = new QCheckBox(data ? GraphWndText("Common", "OpenDirAfExp", "Open folder after export")
                                      : QStringLiteral("#Open folder after export"),
                                 this);
    m_openFolder->setChecked(true);
    auto* exportButton = new QPushButton(data ? GraphWndText("Common", "Export", "Export") : QStringLiteral("#Export"),
                                         this);
    auto* closeButton = new QPushButton(data ? GraphWndText("Common", "Close", "Close") : QStringLiteral("#Close"),
                                        this);

    m_table = new ExportTableModel(&m_model, this);
    m_view = new QTableView(this);
    m_view->setModel(m_table);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setShowGrid(true);
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform rows: the view never measures rows it does not show.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->installEventFilter(this);

    auto* units = new QHBoxLayout;
    auto* dataBox = new QVBoxLayout;
    dataBox->addWidget(dataLabel);
    dataBox->addWidget(m_dataCombo);
    auto* speedBox = new QVBoxLayout;
    speedBox->addWidget(m_speedLabel);
    speedBox->addWidget(m_speedCombo);
    units->addLayout(dataBox);
    units->addLayout(speedBox);
    units->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);
    units->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(units);
    layout->addWidget(m_openFolder);
    layout->addWidget(m_view, 1);
    resize(800, 480);

    connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    if (!data)
        return;
    FillCombos();
    // The speed combo exists either way and is only hidden when the rows have no speed column;
    // FillCombos leaves it empty then.
    if (!m_model.HasColumn(ECK_Speed)) {
        m_speedLabel->hide();
        m_speedCombo->hide();
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // The view is not laid out yet, so its width is estimated from the size set above less the
    // left margin taken twice. A margin of 11 gives 800 - 22 = 778.
    m_model.CreateColumns(width() - 2 * layout->contentsMargins().left(), scrollBar);
    for (int i = 0; i < m_model.ColumnCount(); ++i)
        m_view->setColumnWidth(i, int(m_model.Columns()[size_t(i)].width));
    // Connected only after FillCombos: the first item added to an empty combo becomes current, and
    // a handler connected by then would convert the rows to that unit before the right entry is
    // selected.
    connect(m_dataCombo, &QComboBox::currentIndexChanged, this, &ExportDataDlg::OnDataUnitChanged);
    connect(m_speedCombo, &QComboBox::currentIndexChanged, this, &ExportDataDlg::OnSpeedUnitChanged);
}

void ExportDataDlg::FillCombos()
{
    int index = 0;
    m_model.OfferedDataUnits(m_dataUnits, index);
    // Each item carries its place in m_dataUnits as its data, which is how the handler finds the
    // unit again, so the list must not change after this.
    for (size_t i = 0; i < m_dataUnits.size(); ++i)
        m_dataCombo->addItem(GetUnitText(m_dataUnits[i]), int(i));
    m_dataCombo->setCurrentIndex(index);
    if (!m_model.HasColumn(ECK_Speed))
        return;
    m_model.OfferedSpeedUnits(m_speedUnits, index);
    for (size_t i = 0; i < m_speedUnits.size(); ++i)
        m_speedCombo->addItem(GetUnitText(m_speedUnits[i]), int(i));
    m_speedCombo->setCurrentIndex(index);
}

void ExportDataDlg::OnDataUnitChanged(int index)
{
    const int entry = m_dataCombo->itemData(index).toInt();
    if (entry < 0 || entry >= int(m_dataUnits.size()))
        return;
    // True only when the rows were converted, so picking the current unit or one without a
    // conversion repaints nothing.
    if (m_model.ApplyDataUnit(m_dataUnits[size_t(entry)]))
        m_table->RefreshAll();
}

void ExportDataDlg::OnSpeedUnitChanged(int index)
{
    const int entry = m_speedCombo->itemData(index).toInt();
    if (entry < 0 || entry >= int(m_speedUnits.size()))
        return;
    if (m_model.ApplySpeedUnit(m_speedUnits[size_t(entry)]))
        m_table->RefreshAll();
}

std::vector<int> ExportDataDlg::GetSelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model does not promise list order; rows picked as 5, 2, 4 come back as 2, 4,
    // 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ExportDataDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The test is for the Ctrl bit alone, so Ctrl+Shift+A matches too. Returning true ends the
        // event before the view sees it.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            m_view->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ExportDataDlg::SetPathChooser(PathChooser chooser) { Chooser() = std::move(chooser); }

QString ExportDataDlg::SuffixOfFilter(const QString& filter)
{
    return ExportFormatOfFilter(filter) == ExportFormat::Html ? QStringLiteral("html") : QStringLiteral("csv");
}

QString ExportDataDlg::ProposedPath()
{
    // Documents may be unset or name a folder that does not exist; both cases fall back to the
    // data folder. The name carries no suffix, so the save dialog adds one.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = GetDataFolder();
    return QDir(folder).filePath(GraphWndText("Common", "Export", "Export"));
}

bool ExportDataDlg::Export()
{
    QString path;
    QString filter;
    // A chooser that was set replaces the dialog entirely and must itself fill path and filter; an
    // accepted but empty path counts as a cancel.
    const bool chosen = Chooser() ? Chooser()(this, ProposedPath(), path, filter)
                                  : AskWithFileDialog(this, ProposedPath(), path, filter);
    if (!chosen || path.isEmpty())
        return false;
    return RunExport(m_model, GetSelectedRows(), path, ExportFormatOfFilter(filter), m_openFolder->isChecked());
}

bool RunExportDialog(QWidget* parent, CDataCellStatic* cell, const UnitDesc& dataUnit)
{
    ExportDataDlg dialog(parent, cell, dataUnit);
    // A cell whose values have no unit to show (a phase shift) would open an
    // empty dialog whose Export writes nothing: say so instead.
    if (!dialog.Model().HasData()) {
        GetGraphPrompts()->ShowInfo(parent, GraphWndText("Common", "Export", "Export"),
                                    GraphWndText("Common", "NoData", "No Data"));
        return false;
    }
    // The result tells that the dialog was shown, not that a file was written; closing it without
    // an export still gives true.
    dialog.exec();
    return true;
}
