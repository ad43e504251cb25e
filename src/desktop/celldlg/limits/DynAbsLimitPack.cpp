/*
 * Edits the limits of one band in a modal dialog and saves the cell when the user confirms. The
 * constructor copies the band's pack, or starts an empty one, lets PrepareNewPack fill the gaps,
 * and points the controls and the levels editor at that copy. accept gathers the control values
 * into the copy, writes it into the cell and saves. If the save fails, the cell gets its former
 * packs back while the working copy keeps the input for another try. m_source decides between the
 * two ways of writing: set, the pack in the cell is overwritten; null, a new one is added.
 */
#include "celldlg/limits/DynAbsLimitPack.h"

#include "celldlg/limits/LimitPackHelpers.h"
#include "celldlg/limits/LimitsTool2.h"
#include "celldlg/limits/SpecPackList.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/DataCellDlgRules.h"

#include "app/DbErrorBox.h"
#include "app/controls/SmallControls.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "graph/GraphUnits.h"
#include "graph/LimitPackDialogHook.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace DynLimitPack {

// The result is not a copy: accept later writes through this pointer into the cell's own pack. The
// caller must not delete it.
LimitsPack* FindBandPack(const CDataCell* cell, const QString& bandGuid)
{
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, bandGuid, packs, true);
    return packs.empty() ? nullptr : packs.front();
}

// Each value is filled only where it is missing, so the dialog can run loaded packs through it as
// well as new ones. Without a cell the pack stays exactly as it came, even without a guid.
void PrepareNewPack(LimitsPack& pack, const CDataCell* cell, const QString& nowText, int firstLevelId)
{
    if (!cell)
        return;
    // Guid and name are set together, so a pack that already has a guid keeps its name, even an
    // empty one.
    if (pack.guid.isEmpty()) {
        pack.guid = CreateGuidString();
        pack.name = QStringLiteral("Default ") + nowText;
    }
    if (pack.bandGuid.isEmpty()) {
        BandList own;
        cell->GetBands(own, true);
        if (!own.empty())
            pack.bandGuid = own.front()->guid;
    }
    const GraphView* view = cell->GetGraphView();
    // A unit in the saved view wins over the display unit, and a unit already in the pack wins
    // over both.
    if (IsNoUnitDesc(pack.unit)) {
        UnitDesc unit;
        if (view && !IsNoUnitDesc(view->ViewUnit))
            unit = view->ViewUnit;
        else
            GetCellDisplayUnit(cell, unit);
        pack.unit = unit;
    }
    // Only 1 to 7 count as a detector. A pack with 0 takes 5 from a view showing 5, but 1 from a
    // view showing 9; without a view the 0 stays.
    if ((pack.detectTp < 1 || pack.detectTp > 7) && view)
        pack.detectTp = view->ViewDetectTp >= 1 && view->ViewDetectTp <= 7 ? view->ViewDetectTp : 1;
    // One alarm id and no values describe a single level without a boundary. A pack that has
    // either values or ids is left alone.
    if (pack.limits.GetCount() == 0 && pack.alarmId.GetCount() == 0 && firstLevelId >= 1)
        pack.alarmId.Add(new SDS_INT(firstLevelId));
}

std::vector<CStringPair> ListBands(CDataCell* cell)
{
    std::vector<CStringPair> bands;
    BandList list;
    CollectEffectiveBands(cell, list, 1, 0);
    for (const auto& band : list) {
        if (band)
            bands.emplace_back(band->name, band->guid);
    }
    return bands;
}

// If several rows carry the guid, the last one wins.
int BandRow(const std::vector<CStringPair>& bands, const QString& bandGuid)
{
    int row = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].second == bandGuid)
            row = int(i);
    }
    return row;
}

} // namespace DynLimitPack

CDynAbsLimitPack::CDynAbsLimitPack(const QString& bandGuid, CDataCell* cell, QWidget* parent)
    : QDialog(parent), m_cell(cell)
{
    // The band's pack is edited even when switched off: a band keeps one pack.
    m_source = DynLimitPack::FindBandPack(cell, bandGuid);
    if (m_source) {
        m_pack = CopyLimitsPack(*m_source);
    } else {
        m_pack = std::make_unique<LimitsPack>();
        m_pack->bandGuid = bandGuid;
    }
    std::vector<SeverityRec> levels;
    if (cell && cell->GetDb())
        cell->GetDb()->GetSeverities(levels);
    // With no cell, no database or no severities, the level id is 0 and a pack without levels
    // stays without them.
    DynLimitPack::PrepareNewPack(*m_pack, cell, FormatFileTimeMs(TimeValueToFileTime(GetNowTimeValue())),
                                 levels.empty() ? 0 : levels.front().ID);

    setWindowTitle(QStringLiteral("#Pack of Limits"));
    m_band = new QComboBox(this);
    m_state = new QComboBox(this);
    m_quantity = new QComboBox(this);
    m_unit = new CComboboxDtUnit(this);
    m_detector = new QComboBox(this);
    auto* placeholder = new QWidget(this);
    placeholder->setMinimumSize(480, 56);
    auto* placeLayout = new QVBoxLayout(placeholder);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    auto* ok = new QPushButton(QStringLiteral("#OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("#Cancel"), this);
    ok->setDefault(true);

    auto* state = new QLabel(QStringLiteral("#State:"), this);
    state->setEnabled(false);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("#Band:"), this), 0, 0, 1, 2);
    grid->addWidget(m_band, 1, 0, 1, 2);
    grid->addWidget(state, 0, 2, 1, 2);
    grid->addWidget(m_state, 1, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("#Quantity:"), this), 2, 0);
    grid->addWidget(m_quantity, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("#Unit:"), this), 2, 1);
    grid->addWidget(m_unit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("#Detect Type:"), this), 2, 2);
    grid->addWidget(m_detector, 3, 2);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(placeholder, 1);
    layout->addLayout(buttons);

    m_bands = DynLimitPack::ListBands(cell);
    for (const CStringPair& band : m_bands)
        m_band->addItem(band.first);
    // An empty list selects nothing. The band box is disabled below, so the user sees the band but
    // cannot move the pack to another.
    m_band->setCurrentIndex(m_bands.empty() ? -1 : DynLimitPack::BandRow(m_bands, m_pack->bandGuid));
    m_band->setEnabled(false);
    m_state->setEnabled(false);

    const int quantity = m_pack->unit.GetQuantity();
    FillUnits(quantity);
    std::vector<std::pair<QString, int>> quantities;
    FillQuantityList(quantities);
    for (const auto& [text, code] : quantities)
        m_quantity->addItem(text, code);
    // findData returns -1 for a quantity that is not listed; the maximum turns that into the first
    // row.
    m_quantity->setCurrentIndex(std::max(0, m_quantity->findData(quantity)));
    std::vector<std::pair<QString, int>> detectors;
    FillDetectorList(detectors);
    for (const auto& [text, value] : detectors)
        m_detector->addItem(text, value);
    m_detector->setCurrentIndex(DetectorChoiceIndex(m_pack->detectTp));

    // The editor works on the raw pointer to the copy, so m_pack must not be replaced while the
    // dialog is open.
    m_tool = new CLimitsTool2(placeholder->rect(), m_pack.get(), cell ? cell->GetDb() : nullptr, placeholder);
    placeLayout->addWidget(m_tool);

    // activated reports user choices only, so the selections made above do not reset the unit.
    connect(m_quantity, &QComboBox::activated, this, &CDynAbsLimitPack::OnQuantityChosen);
    connect(ok, &QPushButton::clicked, this, &CDynAbsLimitPack::accept);
    connect(cancel, &QPushButton::clicked, this, &CDynAbsLimitPack::reject);
}

// Needs the full LimitsPack type, which the header only forward-declares.
CDynAbsLimitPack::~CDynAbsLimitPack() = default;

// Selects the first unit equal to the pack's. If none matches, row 0 is taken, and with no units
// at all the index is -1.
void CDynAbsLimitPack::FillUnits(int quantity)
{
    std::vector<UnitDesc> units;
    FilterUnitsByQuantity(quantity, units);
    m_unit->RemoveAllUnits();
    int selected = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        m_unit->AddUnit(units[i]);
        if (selected < 0 && units[i].IsEqual(m_pack->unit))
            selected = int(i);
    }
    m_unit->setCurrentIndex(selected < 0 && !units.empty() ? 0 : selected);
}

// FillUnits would pick the pack's old unit again when the user returns to its quantity. Setting
// row 0 afterwards makes every chosen quantity start with its first unit.
void CDynAbsLimitPack::OnQuantityChosen()
{
    FillUnits(m_quantity->currentData().toInt());
    if (m_unit->count() > 0)
        m_unit->setCurrentIndex(0);
}

// The order matters: check the right to write, gather the input, keep the stored state, change the
// cell, save. Every early return leaves the dialog open.
void CDynAbsLimitPack::accept()
{
    if (!m_cell)
        return;
    if (!HasWriteRight(RIGHT_DATA)) {
        GetCellDlgPrompts().Message(this, g_strCommon.Warning, g_strCommon.msgNoPremision,
                                    ICellDlgPrompts::Icon::Warning);
        return;
    }
    const int band = m_band->currentIndex();
    if (band >= 0 && band < int(m_bands.size()))
        m_pack->bandGuid = m_bands[size_t(band)].second;
    UnitDesc unit;
    // The unit is found again by its shown text; if the lookup fails, the pack keeps the unit it
    // had.
    if (FindUnitDescBySymbol(m_unit->currentText(), unit))
        m_pack->unit = unit;
    m_pack->detectTp = m_detector->currentData().toInt();
    m_tool->WriteToPack();
    // Written from here the pack is in use.
    m_pack->ignore = 0;
    // The cell's packs as stored, for a save the database does not take: the
    // cell keeps them and the dialog stays open with what was entered.
    const std::unique_ptr<LimPackVect> stored = CloneLimPackVect(m_cell);
    // Holds the old content by value, because the next step overwrites the source pack in place.
    LimitsPack storedSource;
    if (m_source) {
        m_source->CopyTo(&storedSource);
        m_pack->CopyTo(m_source);
    } else {
        // The new pack is added to a clone of the cell's packs, which is then set as a whole.
        // m_source stays null, so another try after a failed save adds the pack to the restored
        // list and not twice.
        std::unique_ptr<LimPackVect> packs = CloneLimPackVect(m_cell);
        auto added = std::make_unique<LimitsPack>();
        m_pack->CopyTo(added.get());
        packs->limVect.Add(added.release());
        SetLimPackVect(m_cell, *packs);
    }
    // Compared after a failed save: an unchanged count means the user has seen no message yet.
    const int errorsBefore = CountShownDbErrors();
    if (!m_cell->SaveToDb()) {
        // A pack changed in place gets its old content back, which keeps m_source valid for the
        // next try. An added pack disappears by restoring the earlier list.
        if (m_source)
            storedSource.CopyTo(m_source);
        else
            SetLimPackVect(m_cell, *stored);
        // The database layer names why; only when it said nothing does the dialog.
        if (CountShownDbErrors() == errorsBefore)
            GetCellDlgPrompts().Message(this, g_strCommon.Error, DataCellDlgRules::CellNotStoredText(),
                                        ICellDlgPrompts::Icon::Error);
        return;
    }
    QDialog::accept();
}

bool OpenDynLimitPackDialog(QWidget* parent, CDataCell* cell, const QString& bandGuid)
{
    if (!cell)
        return false;
    CDynAbsLimitPack dialog(bandGuid, cell, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The graph side receives a function pointer and so can open the dialog without knowing its class.
void RegisterDynLimitPackDialog()
{
    SetDynLimitPackOpener(&OpenDynLimitPackDialog);
}
