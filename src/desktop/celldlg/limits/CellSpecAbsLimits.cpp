/*
 * Edits the limit packs of one cell: a ticked list of packs and, for the selected pack, its
 * quantity, unit, detector and levels editor. The working packs live in m_list, and row i of the
 * list widget stands for pack i, so the widget is refilled after packs are added or deleted.
 * Selecting a row drives the rest: the old levels editor is written to its pack, then
 * UpdateControls builds a new one. Handlers stay idle until OnInitDialog has loaded the packs, and
 * ApplyChanges hands them to the cell.
 */
#include "celldlg/limits/CellSpecAbsLimits.h"

#include "celldlg/limits/LimitPackHelpers.h"
#include "celldlg/limits/LimitsTool2.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/DataCellDlg.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/SmallControls.h"
#include "graph/GraphUnits.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// One chooser shared by all pages of this class; while it is empty, OnAdd shows its own combo
// dialog.
CellSpecAbsLimits::BandChooser& Chooser()
{
    static CellSpecAbsLimits::BandChooser chooser;
    return chooser;
}

} // namespace

// Only the pointer to the cell list is kept, so the list must outlive the page. The widgets stay
// empty until OnInitDialog.
CellSpecAbsLimits::CellSpecAbsLimits(CDataCellDlg& dialog, const std::vector<CDataCell*>* cells, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_cells(cells)
{
    m_packList = new QTreeWidget(this);
    m_packList->setRootIsDecorated(false);
    m_packList->setHeaderHidden(true);
    m_packList->setColumnCount(2);
    m_packList->setHeaderLabels({QStringLiteral("Use"), QStringLiteral("Name of Limits Pack")});
    m_packList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_packList->header()->setStretchLastSection(true);
    m_packList->header()->resizeSection(0, 30);
    m_add = new QPushButton(g_strCommon.Add, this);
    m_delete = new QPushButton(g_strCommon.Delete, this);
    m_quantityLabel = new QLabel(g_strCommon.Quantity, this);
    m_quantity = new QComboBox(this);
    m_unitLabel = new QLabel(g_strCommon.Unit, this);
    m_unit = new CComboboxDtUnit(this);
    m_detectorLabel = new QLabel(g_strCommon.DetectType, this);
    m_detector = new QComboBox(this);
    m_placeholder = new QWidget(this);
    // The levels editor fills it and follows its size.
    (new QVBoxLayout(m_placeholder))->setContentsMargins(0, 0, 0, 0);
    m_placeholder->setMinimumHeight(60);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(g_strBands.Bands, this), 0, 0, 1, 2);
    grid->addWidget(m_packList, 1, 0, 3, 2);
    grid->addWidget(m_add, 4, 0);
    grid->addWidget(m_delete, 4, 1);
    grid->addWidget(m_quantityLabel, 0, 2);
    grid->addWidget(m_quantity, 1, 2);
    grid->addWidget(m_unitLabel, 0, 3);
    grid->addWidget(m_unit, 1, 3);
    grid->addWidget(m_detectorLabel, 0, 4);
    grid->addWidget(m_detector, 1, 4);
    grid->addWidget(m_placeholder, 2, 2, 1, 4);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnMinimumWidth(1, 90);

    connect(m_add, &QPushButton::clicked, this, &CellSpecAbsLimits::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CellSpecAbsLimits::OnDelete);
    // Filling the list also raises itemChanged, which m_filling mutes. The tick is the inverse of
    // the stored flag: checked gives ignore 0, unchecked gives 1.
    connect(m_packList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || !m_initialised || column != 0)
            return;
        LimitsPack* pack = m_list.PackAt(m_packList->indexOfTopLevelItem(item));
        if (!pack)
            return;
        pack->ignore = item->checkState(0) == Qt::Checked ? 0 : 1;
        if (pack == SelectedPack())
            EnableEditors(pack->ignore == 0);
    });
    // By now SelectedPack returns the new pack while m_tool still edits the previous one. Writing
    // first keeps the typed levels, since UpdateControls throws that editor away.
    connect(m_packList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_filling || !m_initialised)
            return;
        WriteTool();
        UpdateControls();
    });
    connect(m_quantity, &QComboBox::activated, this, [this] { FillUnits(); });
    connect(m_unit, &QComboBox::activated, this, [this] {
        LimitsPack* pack = SelectedPack();
        const UnitDesc unit = m_unit->GetSelectedUnit();
        // The values keep their numbers: a unit change is no conversion.
        if (pack && !IsNoUnitDesc(unit))
            pack->unit = unit;
    });
    connect(m_detector, &QComboBox::activated, this, [this] {
        if (LimitsPack* pack = SelectedPack())
            pack->detectTp = m_detector->currentData().toInt();
    });
}

CellSpecAbsLimits::~CellSpecAbsLimits() = default;

void CellSpecAbsLimits::SetBandChooser(BandChooser chooser)
{
    Chooser() = std::move(chooser);
}

// With several cells this is null, which hides the pack's editors and makes OnAdd do nothing.
CDataCell* CellSpecAbsLimits::SingleCell() const
{
    return m_cells && m_cells->size() == 1 ? m_cells->front() : nullptr;
}

void CellSpecAbsLimits::OnInitDialog()
{
    if (!m_cells || m_cells->empty())
        return;
    // The bands are fetched on each call, not just the first, because their names or Used ticks
    // may have changed on the bands page meanwhile.
    std::vector<CStringPair> bands;
    if (m_dialog.GetUsedBands(bands))
        m_list.SetBands(std::move(bands));
    // A later call keeps the working packs and renews only their names; loading again would
    // discard pending edits. The counts are compared first so that each row has its pack.
    if (m_initialised) {
        if (m_packList->topLevelItemCount() == m_list.Count()) {
            m_list.RefreshNames();
            m_filling = true;
            for (int i = 0; i < m_list.Count(); ++i)
                m_packList->topLevelItem(i)->setText(1, m_list.PackAt(i)->name);
            m_filling = false;
        }
        m_packList->setFocus();
        UpdateControls();
        return;
    }
    UnitDesc display;
    const bool hasDisplay = m_dialog.GetLimitsDisplayUnit(display);
    m_list.Load(SingleCell(), hasDisplay ? &display : nullptr);
    FillList();
    // Set before the first row is selected, as the selection handler returns early without it. The
    // closing UpdateControls covers an empty list, where no selection signal comes.
    m_initialised = true;
    if (m_packList->topLevelItemCount() > 0)
        m_packList->topLevelItem(0)->setSelected(true);
    UpdateControls();
}

// Rebuilding leaves no row selected and runs no handler, so OnAdd and OnDelete select a row
// afterwards to bring the editors back.
void CellSpecAbsLimits::FillList()
{
    m_filling = true;
    m_packList->clear();
    for (const auto& pack : m_list.Packs()) {
        auto* item = new QTreeWidgetItem(m_packList, {QString(), pack->name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, pack->ignore == 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Null unless exactly one row is selected, so callers have to test the result.
LimitsPack* CellSpecAbsLimits::SelectedPack() const
{
    const QList<QTreeWidgetItem*> selected = m_packList->selectedItems();
    if (selected.size() != 1)
        return nullptr;
    return m_list.PackAt(m_packList->indexOfTopLevelItem(selected.front()));
}

void CellSpecAbsLimits::WriteTool()
{
    if (m_tool)
        m_tool->WriteToPack();
}

void CellSpecAbsLimits::UpdateControls()
{
    CDataCell* cell = SingleCell();
    LimitsPack* pack = SelectedPack();
    const bool used = pack && pack->ignore == 0;
    const bool showPack = cell && pack;
    m_quantityLabel->setVisible(showPack);
    m_quantity->setVisible(showPack);
    m_quantity->clear();
    if (showPack) {
        std::vector<QuantityListEntry> quantities;
        FillCellQuantityList(cell, quantities);
        const int quantity = pack->unit.GetQuantity();
        for (const QuantityListEntry& entry : quantities)
            m_quantity->addItem(entry.text, entry.quantity);
        // A quantity the cell does not offer gives index -1, and FillUnits then hides the unit
        // box. The quantity box must therefore be filled before FillUnits reads it.
        m_quantity->setCurrentIndex(m_quantity->findData(quantity));
    }
    FillUnits();
    m_detectorLabel->setVisible(showPack);
    m_detector->setVisible(showPack);
    m_detector->clear();
    if (showPack) {
        std::vector<std::pair<QString, int>> detectors;
        FillDetectorList(detectors);
        for (const auto& [text, value] : detectors)
            m_detector->addItem(text, value);
        m_detector->setCurrentIndex(DetectorChoiceIndex(pack->detectTp));
    }
    // The old editor goes without WriteTool being called here; handlers that change the selection
    // or delete packs write it beforehand.
    m_tool.reset();
    if (showPack) {
        m_tool = std::make_unique<CLimitsTool2>(m_placeholder->rect(), pack, cell->GetDb(), m_placeholder);
        m_placeholder->layout()->addWidget(m_tool.get());
    }
    // Runs after the new editor is created, so that it too is greyed when the pack is unticked.
    EnableEditors(used);
    m_delete->setEnabled(!m_packList->selectedItems().isEmpty());
    m_add->setEnabled(m_list.CanAdd());
}

void CellSpecAbsLimits::FillUnits()
{
    LimitsPack* pack = SelectedPack();
    const bool show = SingleCell() && pack && m_quantity->currentIndex() >= 0;
    m_unitLabel->setVisible(show);
    m_unit->setVisible(show);
    m_unit->RemoveAllUnits();
    if (!show)
        return;
    const CSpecPackList::UnitChoice choice = CSpecPackList::ChooseUnit(*pack, m_quantity->currentData().toInt());
    for (const UnitDesc& unit : choice.units)
        m_unit->AddUnit(unit);
    // The index refers to choice.units, which is why the box is emptied first and filled in that
    // order.
    m_unit->setCurrentIndex(choice.selected);
    // Repeated from EnableEditors because a change of quantity calls this method alone.
    m_unitLabel->setEnabled(pack->ignore == 0);
    m_unit->setEnabled(pack->ignore == 0);
}

void CellSpecAbsLimits::EnableEditors(bool used)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_quantityLabel, m_quantity, m_unitLabel, m_unit,
                                                      m_detectorLabel, m_detector})
        w->setEnabled(used);
    if (m_tool)
        m_tool->setEnabled(used);
}

bool CellSpecAbsLimits::CheckPage()
{
    WriteTool();
    return true;
}

bool CellSpecAbsLimits::ApplyChanges()
{
    if (!m_cells || m_cells->empty())
        return false;
    // A page that was never opened is loaded first, so Apply does not run on a list that was never
    // filled.
    if (!m_initialised)
        OnInitDialog();
    WriteTool();
    // Dropped after its last write so that no editor holds a pack pointer while the list is
    // applied.
    m_tool.reset();
    const bool changed = m_list.Apply(SingleCell());
    if (changed)
        FillList();
    return changed;
}

void CellSpecAbsLimits::OnAdd()
{
    CDataCell* cell = SingleCell();
    if (!cell || !cell->IsSpectrum())
        return;
    if (m_list.Bands().empty()) {
        GetCellDlgPrompts().Message(this, g_strCommon.Warning, g_strLimitsPack.Msg_NotFoundBands,
                                    ICellDlgPrompts::Icon::Warning);
        return;
    }
    UnitDesc unit;
    cell->GetUnit(unit);
    const std::vector<CStringPair> free = m_list.FreeBands();
    if (free.empty())
        return;
    int index = 0;
    if (Chooser()) {
        // An index outside the list counts as a cancel: with three free bands, 0 to 2 are accepted
        // and 3 ends here.
        if (!Chooser()(this, free, index) || index < 0 || index >= int(free.size()))
            return;
    } else {
        std::vector<std::pair<QString, int>> pairs;
        // Each entry carries its position in free, so the dialog's value can be used as the index
        // directly.
        for (size_t i = 0; i < free.size(); ++i)
            pairs.emplace_back(free[i].first, int(i));
        OneParamComboStrIntDlg dlg(g_strLimitsPack.SelectBand, g_strBands.Band, &pairs, 0, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        index = dlg.value;
    }
    const QList<QTreeWidgetItem*> selected = m_packList->selectedItems();
    // Without a selection first is -1, and InsertPosition decides where the pack goes.
    const int first = selected.isEmpty() ? -1 : m_packList->indexOfTopLevelItem(selected.front());
    const int at = m_list.InsertPosition(first);
    std::vector<SeverityRec> levels;
    if (cell->GetDb())
        cell->GetDb()->GetSeverities(levels);
    // A new pack needs a severity for its first level, so without a database or severities nothing
    // is added.
    if (levels.empty())
        return;
    WriteTool();
    if (!m_list.AddPack(free[size_t(index)], at, unit, levels.front().ID, GetUserSettings().DetectType))
        return;
    FillList();
    m_packList->clearSelection();
    // Selecting the new row fires the selection handler, which builds the editors for the new
    // pack.
    m_packList->topLevelItem(at)->setSelected(true);
    m_packList->scrollToItem(m_packList->topLevelItem(at));
    m_packList->setFocus();
}

void CellSpecAbsLimits::OnDelete()
{
    const QList<QTreeWidgetItem*> selected = m_packList->selectedItems();
    if (selected.isEmpty())
        return;
    if (!GetCellDlgPrompts().AskYesNo(this, g_strCommon.Warning, g_strLimitsPack.Msg_DeleteLimPck,
                                      ICellDlgPrompts::Icon::Warning))
        return;
    // The editor points into a pack that may be about to go. If it survived, the selection handler
    // below would write through it after the deletion.
    WriteTool();
    m_tool.reset();
    // Row numbers are taken before FillList destroys the items.
    std::vector<int> rows;
    for (QTreeWidgetItem* item : selected)
        rows.push_back(m_packList->indexOfTopLevelItem(item));
    const int next = m_list.DeletePacks(rows);
    FillList();
    // With no row left to select no signal follows, so the controls are refreshed by hand.
    if (next < 0) {
        UpdateControls();
        return;
    }
    m_packList->topLevelItem(next)->setSelected(true);
    m_packList->setFocus();
}

void CellSpecAbsLimits::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && m_packList->hasFocus()) {
        OnDelete();
        return;
    }
    // Enter stops here; passed on, it could reach the dialog and press its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QWidget::keyPressEvent(event);
}
