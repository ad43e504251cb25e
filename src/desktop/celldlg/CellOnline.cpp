/*
 * Edits how cells take part in online measurement: the enable flag for one or more cells, and for
 * a single-value cell the current loop and relay outputs. OnlineSettingsRows holds the page's
 * state as display texts, read from the cells in its constructor, and CellOnline binds its widgets
 * directly to those strings. Choosing a relay can swap in the settings of another cell that
 * already uses it. Check validates the texts and Apply parses them back into the cells'
 * parameters, so nothing is stored while the user edits.
 */
#include "celldlg/CellOnline.h"

#include "celldlg/CellDlgPageHooks.h"
#include "celldlg/CellParamText.h"
#include "celldlg/DataCellDlg.h"

#include "common/NumberText.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace {

// Output numbers are stored as 0 to 15 and shown as 1 to 16.
constexpr int kOutputs = 16;
constexpr int kDigits = 10;

QString MilliampereSymbol() { return GetUnitText(UnitDesc(UR_Ampere, UP_Milli)); }

QStringList Currents(std::initializer_list<double> values)
{
    QStringList list;
    for (double value : values)
        list << OnlineSettingsRows::CurrentText(value);
    return list;
}

// The first entry that begins with the stored current's text, or none.
QString PickCurrent(const QStringList& choices, double stored)
{
    // The text includes the unit, so a stored 2 gives "2 mA" and does not match "20 mA". A stored
    // 5 is in none of the lists and gives an empty text, which CurrentValue later takes as "keep
    // the stored current".
    const QString text = OnlineSettingsRows::CurrentText(stored);
    for (const QString& choice : choices) {
        if (choice.startsWith(text))
            return choice;
    }
    return QString();
}

// The current of a list text ("3.5 mA"); the stored one when no entry is chosen.
double CurrentValue(const QString& text, double stored)
{
    if (text.isEmpty())
        return stored;
    QString number = text;
    number.remove(QStringLiteral(" ") + MilliampereSymbol());
    return ParseDouble(number);
}

QString OutputText(const QString& prefix, int number) { return prefix + QStringLiteral(" ") + QString::number(number); }

} // namespace

bool OnlineSettingsRows::LoopControlsEnabled() const { return OutputNumber(loop, g_strCellDlg.Loop_Loop) >= 0; }

bool OnlineSettingsRows::RelayControlsEnabled() const { return OutputNumber(relay, g_strCellDlg.Relay_Relay) >= 0; }

QString OnlineSettingsRows::CurrentText(double milliampere)
{
    return FormatNumber(milliampere, kDigits) + QStringLiteral(" ") + MilliampereSymbol();
}

// Turns a list text back into the stored zero-based number: with the prefix "Loop", "Loop 3" gives
// 2. The result is -1, no output, for a "not assigned" text, another prefix, or a number that does
// not parse or is below 1. OutputText builds the texts read here, so the two must keep the same
// form.
int OnlineSettingsRows::OutputNumber(const QString& text, const QString& prefix)
{
    if (text == g_strCellDlg.Loop_NotAssigned || text == g_strCellDlg.Relay_NotAssigned || !text.startsWith(prefix))
        return -1;
    int number = 0;
    if (!TryParseInt(text.mid(prefix.size()).trimmed(), number) || number < 1)
        return -1;
    return number - 1;
}

OnlineSettingsRows::OnlineSettingsRows(const std::vector<CDataCell*>& cells, const std::vector<OutputAssignment>& uses)
    : m_uses(uses)
{
    showEnable = !cells.empty();
    if (showEnable) {
        // One cell that differs from the first is enough for the mixed state, which Apply later
        // leaves untouched in the cells.
        const bool first = cells.front()->GetEnableInOnline() != 0;
        enable = first ? kChecked : kUnchecked;
        for (const CDataCell* cell : cells) {
            if ((cell->GetEnableInOnline() != 0) != first)
                enable = kMixed;
        }
    }
    secondSymbol = GetUnitText(UnitDesc(UR_Second, UP_None));
    // Loop and relay belong to one cell's parameters, so they are offered only for a single
    // selected cell that holds single values and has parameters. Otherwise m_cell is not set, and
    // the methods below test for that.
    showOutputs = cells.size() == 1 && cells.front()->IsSingleValue() && cells.front()->GetCellParams();
    if (!showOutputs)
        return;

    m_cell = cells.front();
    if (CBranch* point = m_cell->GetMeasPointAbove())
        m_instrument = point->GetOnlineInstrumentGuid();
    m_cell->GetUnit(m_measUnit);
    m_displayUnit = m_cell->GetDisplayUnit(true);
    unitSymbol = GetUnitText(m_displayUnit);
    const XmlCellParams& params = *m_cell->GetCellParams();

    loopChoices << g_strCellDlg.Loop_NotAssigned;
    for (int number = 0; number < kOutputs; ++number) {
        // A loop carries one cell's value, so numbers used by other cells on the same instrument
        // are left out. If another cell there uses number 2, "Loop 3" is missing from the list.
        // The cell's own loop does not count as taken.
        const bool taken = std::any_of(m_uses.begin(), m_uses.end(), [&](const OutputAssignment& use) {
            return use.Cell != m_cell && use.InstrumentGuid == m_instrument && use.LoopNumber == number;
        });
        if (!taken)
            loopChoices << OutputText(g_strCellDlg.Loop_Loop, number + 1);
    }
    const int loopNumber = params.Loop.LoopNumber;
    loop = loopNumber >= 0 && loopNumber < kOutputs ? OutputText(g_strCellDlg.Loop_Loop, loopNumber + 1)
                                                   : g_strCellDlg.Loop_NotAssigned;
    // The stored loop can be missing from the list when another cell uses it too; the cell then
    // starts as not assigned, and Apply stores it so.
    if (!loopChoices.contains(loop))
        loop = g_strCellDlg.Loop_NotAssigned;
    // The m_shown copies remember the text as first displayed. Apply compares against them so that
    // an untouched field keeps its stored value instead of one rounded by formatting and unit
    // conversion.
    val4ma = m_shown4ma = FormatNumber(ToDisplay(params.Loop.Val_4ma), kDigits);
    val20ma = m_shown20ma = FormatNumber(ToDisplay(params.Loop.Val_20ma), kDigits);
    lowerChoices = Currents({3.75, 4.0});
    higherChoices = Currents({20.0, 22.0});
    overloadChoices = Currents({3.5, 4.0, 20.0, 24.0});
    icpChoices = overloadChoices;
    lower = PickCurrent(lowerChoices, params.Loop.Val_Lower);
    higher = PickCurrent(higherChoices, params.Loop.Val_Higher);
    overload = PickCurrent(overloadChoices, params.Loop.Val_OverLoad);
    icp = PickCurrent(icpChoices, params.Loop.Val_ICP);

    relayChoices << g_strCellDlg.Relay_NotAssigned;
    // Unlike loops, relays in use by other cells stay in the list, because several cells may share
    // one.
    for (int number = 1; number <= kOutputs; ++number)
        relayChoices << OutputText(g_strCellDlg.Relay_Relay, number);
    const int relayNumber = params.Relay.RelayNumber;
    relay = relayNumber >= 0 && relayNumber < kOutputs ? OutputText(g_strCellDlg.Relay_Relay, relayNumber + 1)
                                                     : g_strCellDlg.Relay_NotAssigned;
    relayValue = m_shownRelayValue = FormatNumber(ToDisplay(params.Relay.Val), kDigits);
    // Fills the state, delays and latch and decides whether the relay is shared. It needs m_cell
    // and m_instrument, so it comes after they are set.
    OnRelayChanged(relay);
}

// Converts from the unit the cell measures in to the one shown. With factor 1.8 and offset 32, a
// stored 100 is shown as 212. Without a conversion between the units the value passes unchanged.
double OnlineSettingsRows::ToDisplay(double value) const
{
    double factor = 1.0, offset = 0.0;
    if (!GetUnitConversion(m_measUnit, m_displayUnit, factor, offset))
        return value;
    return value * factor + offset;
}

// The inverse of ToDisplay: with factor 1.8 and offset 32, 212 gives (212 - 32) / 1.8 = 100. The
// test for a zero factor prevents a division by zero.
double OnlineSettingsRows::FromDisplay(double value) const
{
    double factor = 1.0, offset = 0.0;
    if (!GetUnitConversion(m_measUnit, m_displayUnit, factor, offset) || factor == 0.0)
        return value;
    return (value - offset) / factor;
}

// Mixed goes to unchecked, just as checked does; no click leads back to mixed.
void OnlineSettingsRows::ClickEnable() { enable = enable == kUnchecked ? kChecked : kUnchecked; }

// Takes the settings that belong to the relay itself, not the switching value, which stays with
// the edited cell. The owner must have cell parameters; OnRelayChanged ensures that.
void OnlineSettingsRows::ShowRelaySettings(const CDataCell* owner)
{
    const XmlRelay& shared = owner->GetCellParams()->Relay;
    lowerState = shared.LowerState != 0 ? g_strCellDlg.Relay_Deenergized : g_strCellDlg.Relay_Energized;
    actDelay = FormatInteger(shared.sec_ToAlarm);
    deactDelay = FormatInteger(shared.sec_ToDealarm);
    latch = shared.Latch != 0;
}

// Decides whose relay settings are shown. The first entry in m_uses with this instrument and relay
// number counts: if it is another cell with parameters, its settings are shown and relayShared
// locks them. Otherwise the edited cell's stored settings are shown. Each change reloads the
// state, delays and latch, replacing what was typed there, while relayValue is kept.
void OnlineSettingsRows::OnRelayChanged(const QString& text)
{
    relay = text;
    relayShared = false;
    if (!m_cell)
        return;
    const int number = OutputNumber(text, g_strCellDlg.Relay_Relay);
    const CDataCell* owner = m_cell;
    if (number >= 0) {
        const auto it = std::find_if(m_uses.begin(), m_uses.end(), [&](const OutputAssignment& use) {
            return use.InstrumentGuid == m_instrument && use.RelayNumber == number;
        });
        if (it != m_uses.end() && it->Cell != m_cell && it->Cell && it->Cell->GetCellParams()) {
            owner = it->Cell;
            relayShared = true;
        }
    }
    ShowRelaySettings(owner);
}

// Tests only fields that are enabled, so a leftover text under an unassigned loop or relay does
// not block the user. It stops at the first bad field and sets message only when it returns false.
bool OnlineSettingsRows::Check(QString& message) const
{
    if (!showOutputs)
        return true;
    // Pairs the name for the message with a pointer to the text, so the chosen fields go through
    // one loop in page order.
    std::vector<std::pair<QString, const QString*>> numbers;
    if (LoopControlsEnabled()) {
        numbers.emplace_back(CurrentText(4.0), &val4ma);
        numbers.emplace_back(CurrentText(20.0), &val20ma);
    }
    if (RelayControlsEnabled())
        numbers.emplace_back(g_strCellDlg.Relay_Value, &relayValue);
    for (const auto& [name, text] : numbers) {
        double value = 0.0;
        if (!TryParseFieldDouble(*text, value)) {
            message = FormatPrintf(g_strCommon.NotNumberFmt, {name});
            return false;
        }
    }
    // The delays of a shared relay come from another cell and cannot be edited here, so they are
    // not tested.
    if (RelayControlsEnabled() && !relayShared) {
        for (const auto& [name, text] : {std::pair{g_strCellDlg.Relay_ActDelay, &actDelay},
                                         std::pair{g_strCellDlg.Relay_DeActDelay, &deactDelay}}) {
            int value = 0;
            if (!TryParseFieldInt(*text, value)) {
                message = FormatPrintf(g_strCommon.NotNumberFmt, {name});
                return false;
            }
            // A delay counts seconds: none is below 0.
            if (value < 0) {
                message = CellParamText::InvalidValue(*text, name);
                return false;
            }
        }
    }
    return true;
}

// Writes the state into the cells' parameters. It does not rely on Check having run: a field that
// does not parse leaves the stored value as it is.
void OnlineSettingsRows::Apply(const std::vector<CDataCell*>& cells) const
{
    if (!showEnable)
        return;
    // Mixed means the user did not touch the box, so each cell keeps its own flag.
    if (enable != kMixed) {
        for (CDataCell* cell : cells)
            cell->SetEnableInOnline(enable == kChecked ? 1 : 0);
    }
    if (!showOutputs || !m_cell || !m_cell->GetCellParams())
        return;
    XmlCellParams& params = *m_cell->GetCellParams();
    XmlLoop& out = params.Loop;
    // With no loop chosen this stores -1, while the currents and limits below are still written,
    // so they are there when a loop is assigned later.
    out.LoopNumber = OutputNumber(loop, g_strCellDlg.Loop_Loop);
    out.Name = loop;
    double value = 0.0;
    if (val4ma != m_shown4ma && TryParseFieldDouble(val4ma, value))
        out.Val_4ma = FromDisplay(value);
    if (val20ma != m_shown20ma && TryParseFieldDouble(val20ma, value))
        out.Val_20ma = FromDisplay(value);
    // Must follow both assignments, as either field may have changed alone. Entering 100 for 4 mA
    // and 20 for 20 mA stores 20 and 100, so the lower value ends up at the lower current.
    if (out.Val_4ma > out.Val_20ma)
        std::swap(out.Val_4ma, out.Val_20ma);
    // An empty text means that the stored current matched no list entry and none was chosen; the
    // current value passed as second argument then stays.
    out.Val_Lower = CurrentValue(lower, out.Val_Lower);
    out.Val_Higher = CurrentValue(higher, out.Val_Higher);
    out.Val_OverLoad = CurrentValue(overload, out.Val_OverLoad);
    out.Val_ICP = CurrentValue(icp, out.Val_ICP);

    XmlRelay& relayOut = params.Relay;
    relayOut.RelayNumber = OutputNumber(relay, g_strCellDlg.Relay_Relay);
    relayOut.Name = relay;
    if (relayValue != m_shownRelayValue && TryParseFieldDouble(relayValue, value))
        relayOut.Val = FromDisplay(value);
    // Mirrors ShowRelaySettings, where 0 is shown as energized and other values as de-energized.
    // For a shared relay this and the lines below copy the other cell's settings into this one,
    // which keeps the two in step.
    relayOut.LowerState = lowerState == g_strCellDlg.Relay_Energized ? 0 : 1;
    int seconds = 0;
    if (TryParseFieldInt(actDelay, seconds) && seconds >= 0)
        relayOut.sec_ToAlarm = seconds;
    if (TryParseFieldInt(deactDelay, seconds) && seconds >= 0)
        relayOut.sec_ToDealarm = seconds;
    relayOut.Latch = latch ? 1 : 0;
}

namespace {

// Collects the output assignments from the whole tree of the first cell's database. Without a
// database or a root the list is empty, so no loop counts as taken and no relay as shared.
std::vector<OutputAssignment> OutputsOfDatabase(const std::vector<CDataCell*>& cells)
{
    std::vector<OutputAssignment> uses;
    I_Db* db = cells.empty() || !cells.front() ? nullptr : cells.front()->GetDb();
    if (CBranch* root = db ? db->TreeRoot.Get() : nullptr)
        root->CollectOutputAssignments(uses);
    return uses;
}

} // namespace

CellOnline::CellOnline(CDataCellDlg& dialog, const std::vector<CDataCell*>& cells, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_cells(cells), m_rows(cells, OutputsOfDatabase(cells))
{
}

CellOnline::~CellOnline() = default;

// Builds the widgets from m_rows, which the constructor has already filled. Repeated calls do
// nothing. The widgets keep pointers to strings inside m_rows, so it must stay in place as long as
// they exist.
void CellOnline::OnInitDialog()
{
    if (m_built)
        return;
    m_built = true;
    auto* grid = new QGridLayout(this);
    m_enable = new QCheckBox(g_strCellDlg.EnableInOnln, this);
    m_enable->setTristate(m_rows.enable == OnlineSettingsRows::kMixed);
    m_enable->setCheckState(m_rows.enable == OnlineSettingsRows::kChecked ? Qt::Checked
                            : m_rows.enable == OnlineSettingsRows::kMixed ? Qt::PartiallyChecked
                                                                          : Qt::Unchecked);
    m_enable->setVisible(m_rows.showEnable);
    // The box cycles only between checked and unchecked once clicked.
    connect(m_enable, &QCheckBox::clicked, this, [this]() {
        // Qt has already moved the box to its next state when clicked arrives, so the state is
        // taken from m_rows and set again. Setting it does not emit clicked, so this does not
        // repeat.
        m_rows.ClickEnable();
        m_enable->setTristate(false);
        m_enable->setCheckState(m_rows.enable == OnlineSettingsRows::kChecked ? Qt::Checked : Qt::Unchecked);
    });
    grid->addWidget(m_enable, 0, 0, 1, 7);
    if (!m_rows.showOutputs) {
        grid->setRowStretch(1, 1);
        return;
    }

    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto combo = [this](const QStringList& items, QString* bound) {
        auto* box = new QComboBox(this);
        box->addItems(items);
        // A text that is not in the list gives index -1, an empty box. The signal is connected
        // only afterwards: addItems selects the first entry on its own, and that would otherwise
        // overwrite the bound string.
        box->setCurrentIndex(int(items.indexOf(*bound)));
        connect(box, &QComboBox::currentTextChanged, this, [bound](const QString& text) { *bound = text; });
        return box;
    };
    auto edit = [this](QString* bound) {
        auto* line = new QLineEdit(*bound, this);
        // textEdited fires for typing but not for setText, so ShowRelay can refill a field without
        // this running.
        connect(line, &QLineEdit::textEdited, this, [bound](const QString& text) { *bound = text; });
        return line;
    };

    // The loop rows left, the relay rows right: in one column the thirteen
    // rows do not fit the dialog's page at their text height.
    constexpr int kRelay = 4; // first grid column of the relay rows
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(kRelay + 1, 1);
    int row = 1;
    grid->addWidget(label(g_strCellDlg.Loop_Txt), row, 0);
    m_loop = combo(m_rows.loopChoices, &m_rows.loop);
    // Connected after the binding in combo, and Qt runs slots in connection order, so m_rows.loop
    // already holds the new text when UpdateEnabled reads it.
    connect(m_loop, &QComboBox::currentTextChanged, this, [this]() { UpdateEnabled(); });
    grid->addWidget(m_loop, row++, 1, 1, 2);
    const std::pair<double, QString*> values[] = {{4.0, &m_rows.val4ma}, {20.0, &m_rows.val20ma}};
    for (const auto& [current, bound] : values) {
        QLabel* name = label(OnlineSettingsRows::CurrentText(current));
        QLineEdit* value = edit(bound);
        QLabel* unit = label(m_rows.unitSymbol);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(unit, row++, 2);
        m_loopControls.insert(m_loopControls.end(), {name, value, unit});
    }
    const std::tuple<QString, const QStringList*, QString*> currents[] = {
        {g_strCellDlg.Loop_Lower, &m_rows.lowerChoices, &m_rows.lower},
        {g_strCellDlg.Loop_Higher, &m_rows.higherChoices, &m_rows.higher},
        {g_strCellDlg.Loop_OverLoad, &m_rows.overloadChoices, &m_rows.overload},
        {g_strCellDlg.Loop_ICP, &m_rows.icpChoices, &m_rows.icp},
    };
    for (const auto& [text, choices, bound] : currents) {
        QLabel* name = label(text);
        QComboBox* list = combo(*choices, bound);
        grid->addWidget(name, row, 0);
        grid->addWidget(list, row++, 1);
        m_loopControls.insert(m_loopControls.end(), {name, list});
    }
    const int loopEnd = row;

    row = 1;
    grid->addWidget(label(g_strCellDlg.Relay_Txt), row, kRelay);
    m_relay = combo(m_rows.relayChoices, &m_rows.relay);
    connect(m_relay, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The rows must take the new relay first, since ShowRelay copies what OnRelayChanged
        // loaded.
        m_rows.OnRelayChanged(text);
        ShowRelay();
    });
    grid->addWidget(m_relay, row++, kRelay + 1, 1, 2);
    QLabel* valueName = label(g_strCellDlg.Relay_Value);
    m_relayValue = edit(&m_rows.relayValue);
    QLabel* valueUnit = label(m_rows.unitSymbol);
    grid->addWidget(valueName, row, kRelay);
    grid->addWidget(m_relayValue, row, kRelay + 1);
    grid->addWidget(valueUnit, row++, kRelay + 2);
    QLabel* stateName = label(g_strCellDlg.Relay_LowerValue);
    m_lowerState = combo({g_strCellDlg.Relay_Deenergized, g_strCellDlg.Relay_Energized}, &m_rows.lowerState);
    grid->addWidget(stateName, row, kRelay);
    grid->addWidget(m_lowerState, row++, kRelay + 1);
    QLabel* actName = label(g_strCellDlg.Relay_ActDelay);
    m_actDelay = edit(&m_rows.actDelay);
    QLabel* actUnit = label(m_rows.secondSymbol);
    grid->addWidget(actName, row, kRelay);
    grid->addWidget(m_actDelay, row, kRelay + 1);
    grid->addWidget(actUnit, row++, kRelay + 2);
    QLabel* deactName = label(g_strCellDlg.Relay_DeActDelay);
    m_deactDelay = edit(&m_rows.deactDelay);
    QLabel* deactUnit = label(m_rows.secondSymbol);
    grid->addWidget(deactName, row, kRelay);
    grid->addWidget(m_deactDelay, row, kRelay + 1);
    grid->addWidget(deactUnit, row++, kRelay + 2);
    m_latch = new QCheckBox(g_strCellDlg.Relay_Latch, this);
    connect(m_latch, &QCheckBox::toggled, this, [this](bool on) { m_rows.latch = on; });
    grid->addWidget(m_latch, row++, kRelay + 1);
    // The free height goes to the row below the longer side. The loop side ends at row 8 and the
    // relay side at 7, so row 8 stretches.
    grid->setRowStretch(std::max(row, loopEnd), 1);
    m_relayControls = {valueName, m_relayValue, valueUnit, stateName, m_lowerState, actName, m_actDelay,
                       actUnit,   deactName,    m_deactDelay, deactUnit, m_latch};
    // These are also in m_relayControls; UpdateEnabled handles them a second time because a shared
    // relay locks them.
    m_sharedControls = {m_lowerState, m_actDelay, m_deactDelay, m_latch};
    ShowRelay();
    UpdateEnabled();
}

// Copies the relay settings from m_rows to the widgets. The box and the latch signal back into
// m_rows, but with the value just read from there. The switching value is left out, as it does not
// change with the relay.
void CellOnline::ShowRelay()
{
    // Null as long as the output controls have not been built, for instance when several cells are
    // edited.
    if (!m_relayValue)
        return;
    m_lowerState->setCurrentIndex(m_lowerState->findText(m_rows.lowerState));
    m_actDelay->setText(m_rows.actDelay);
    m_deactDelay->setText(m_rows.deactDelay);
    m_latch->setChecked(m_rows.latch);
    UpdateEnabled();
}

void CellOnline::UpdateEnabled()
{
    for (QWidget* control : m_loopControls)
        control->setEnabled(m_rows.LoopControlsEnabled());
    for (QWidget* control : m_relayControls)
        control->setEnabled(m_rows.RelayControlsEnabled());
    // Must come after the loop over m_relayControls, which enables the same widgets again whenever
    // a relay is chosen.
    for (QWidget* control : m_sharedControls)
        control->setEnabled(m_rows.RelayControlsEnabled() && !m_rows.relayShared);
}

// Shows the message for the first bad field; false tells the caller that the page cannot be
// accepted yet.
bool CellOnline::CheckPage()
{
    QString message;
    if (m_rows.Check(message))
        return true;
    QMessageBox::critical(this, g_strCommon.Error, message);
    return false;
}

// Needs no widgets, because the edits are already in m_rows.
void CellOnline::ApplyChanges() { m_rows.Apply(m_cells); }

// Returns the page as a plain widget and also through page, which ApplyOnlinePage takes later. The
// controls appear only once OnInitDialog is called.
QWidget* CreateOnlinePage(CDataCellDlg& dlg, QWidget* parent, CellOnline*& page)
{
    page = new CellOnline(dlg, dlg.GetCells(), parent);
    return page;
}

// A null page is allowed and means that there is nothing to store.
void ApplyOnlinePage(CellOnline* page)
{
    if (page)
        page->ApplyChanges();
}
