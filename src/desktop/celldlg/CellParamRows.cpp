/*
 * Turns the measurement parameters of a cell selection into editable rows and writes the edited
 * ones back. FillRows asks AddRow for each parameter in display order, and AddRow compares the
 * cells' texts and keeps what the row shows in m_states, keyed by kind, input and coupling. m_rows
 * is only a rebuilt view of those states, so SetText and ApplyTemplate change the states first and
 * then call FillRows. Validate and ApplyChanges compare a state's text with its first text to find
 * what has to be written. The quantity is the exception: its unit lives in m_chosenUnit, and
 * m_unitChosen marks it as changed.
 */
#include "celldlg/CellParamRows.h"

#include "common/NumberText.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/dbinterface/SubTypeRec.h"
#include "platform/CodePage.h"
#include "settings/EnumTexts.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Digits of the Fmin, Fmax and Range texts and of the lists of frequency choices; the demodulation
// pair is formatted with 3 instead.
constexpr int kTemplateDigits = CellParamText::kDigits;
// Frequency clamps and fallbacks of the edit checks, in Hz.
constexpr double kDemodMinLow = 5.0;
constexpr double kDemodMinHigh = 12800.0;
// Besides bounding DemodFmax, these two are the replacements when an edit crosses the pair: the
// low one goes into DemodFmin, the high one into DemodFmax.
constexpr double kDemodMaxLow = 200.0;
constexpr double kDemodMaxHigh = 25600.0;
constexpr double kBandLow = 10.0;
constexpr double kBandHigh = 200000.0;
// Put into Fmax when an edited Fmin reaches or passes it.
constexpr double kBandFmaxReset = 25600.0;
constexpr int kMaxAverages = CellParamText::kMaxAverages;
// Exclusive bound: a fixed phase-shift frequency must lie above 0 and below this.
constexpr double kPhaseShiftMaxHz = 500000.0;

// Suggestions for the Fmax and Range lists, not limits: a typed Fmax may go up to kBandHigh.
const double kFmaxChoicesHz[] = {100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 90000};

} // namespace

// Reads what the selection has in common once; later edits work on the rows and leave the cells
// alone until ApplyChanges.
CellParamRows::CellParamRows(const CDataCellSelection& cells) : m_cells(cells)
{
    m_anyData = m_cells.AnyHasData();
    m_kind = m_cells.GetCommonKind();
    if (!m_cells.GetCommonSubType(m_templateId))
        m_templateId = -1;
    UnitDesc unit;
    // The common unit is only a starting value. m_unitChosen stays false, so ApplyChanges does not
    // write it unless a unit is picked, adapted or loaded from a template.
    if (m_cells.GetCommonUnit(unit))
        m_chosenUnit = unit;
}

CellParamRows::RowState* CellParamRows::State(ParamRowKind kind, int input, bool ac)
{
    // A null result means that the row was never built or, as with CaptureTime, keeps no state;
    // callers use this to skip such rows.
    const auto it = m_states.find(Key(kind, input, ac));
    return it == m_states.end() ? nullptr : &it->second;
}

const CellParamRows::RowState* CellParamRows::State(ParamRowKind kind, int input, bool ac) const
{
    const auto it = m_states.find(Key(kind, input, ac));
    return it == m_states.end() ? nullptr : &it->second;
}

// Changes the stored text only; the visible row follows at the next FillRows. firstText is left
// alone, so the new text counts as an edit when it differs from it. A row without a state is
// ignored.
void CellParamRows::SetRowText(ParamRowKind kind, const QString& text)
{
    if (RowState* state = State(kind))
        state->text = text;
}

int CellParamRows::FindRow(ParamRowKind kind, int input, bool ac) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == kind && m_rows[i].input == input && m_rows[i].ac == ac)
            return int(i);
    return -1;
}

// Reads the row as last built, so a state changed since then does not show here. A missing row
// gives an empty text.
QString CellParamRows::RowText(ParamRowKind kind, int input, bool ac) const
{
    const int row = FindRow(kind, input, ac);
    return row < 0 ? QString() : m_rows[size_t(row)].text;
}

// Must run before the first FillRows: AddRow puts m_chosenUnit into the Quantity text only while
// it creates the state, and a state that exists keeps its text.
void CellParamRows::AdaptNewCellUnits()
{
    bool anyNew = false;
    // One new cell in the selection is enough; cells with an ID below 1 count as new.
    for (const CDataCell* cell : m_cells)
        anyNew = anyNew || cell->ID < 1;
    UnitDesc unit;
    if (!anyNew || !m_cells.GetCommonUnit(unit) || GetUserUnitsSystem() != US_Imperial)
        return;
    // A unit that belongs to both systems, or to neither, has nothing to convert and is kept.
    if (unit.IsInSystem(US_Metric) == unit.IsInSystem(US_Imperial))
        return;
    // The order matters because the first symbol of the right quantity wins: where two symbols
    // share a quantity, as "in" and "mil" do for a length, the earlier one is taken.
    for (const char* symbol : {"g", "m/s^2", "in/s", "in", "mil", "V", "mV", "mA"}) {
        UnitDesc imperial;
        if (FindUnitDescBySymbol(QString::fromLatin1(symbol), imperial) &&
            imperial.GetQuantity() == unit.GetQuantity()) {
            m_chosenUnit = imperial;
            m_unitChosen = true;
            return;
        }
    }
}

// Adds one row, or none when a cell lacks the parameter or the values cannot be shown together.
// The switch sets title, choices and editor; the code after it takes the text from the stored
// state, so a rebuild does not lose an edit.
void CellParamRows::AddRow(ParamRowKind kind, int input, bool ac)
{
    const std::vector<CDataCell*>& cells = m_cells.GetCells();
    for (const CDataCell* cell : cells)
        if (!CellParamText::Supports(*cell, kind))
            return;
    const QString first = m_text.CellText(*cells.front(), kind, input, ac);
    // Texts are compared, not stored numbers, so values that format alike count as equal.
    bool differ = false;
    for (const CDataCell* cell : cells)
        differ = differ || m_text.CellText(*cell, kind, input, ac) != first;
    // A chosen unit will replace the unit of every cell, so their present differences no longer
    // matter.
    if (kind == ParamRowKind::Quantity && m_unitChosen)
        differ = false;
    // Differing averages get no row at all. Quantity and detection type are dropped only if a cell
    // also has data, because they are read-only then and could show nothing but the marker.
    if (differ && (kind == ParamRowKind::Averages ||
                   ((kind == ParamRowKind::Quantity || kind == ParamRowKind::DetectType) && m_anyData)))
        return;

    ParamRow row;
    row.kind = kind;
    row.input = input;
    row.ac = ac;
    auto nums = [](std::initializer_list<double> values, auto format) {
        QStringList list;
        for (double v : values)
            list << format(v);
        return list;
    };
    auto freq = [this](double hz) { return m_text.FreqText(hz, kTemplateDigits); };
    bool markerFirst = true;
    switch (kind) {
    case ParamRowKind::Quantity: {
        row.title = g_strCommon.Quantity;
        std::vector<UnitDesc> units;
        m_text.QuantityChoices(m_kind, row.choices, units);
        // The unit is locked for speed cells and as soon as one cell has data. Otherwise DC cells
        // may also type a unit of their own, which SetText turns into a user unit.
        row.editor = m_kind == DCK_Speed ? ParamEditor::ReadOnly
                     : m_anyData         ? ParamEditor::ReadOnly
                     : m_kind == DCK_DC  ? ParamEditor::Typed
                                         : ParamEditor::List;
        break;
    }
    case ParamRowKind::Input:
    case ParamRowKind::InputA:
    case ParamRowKind::InputB: {
        int type = 0;
        const bool oneType = m_cells.GetCommonParentType(type);
        int channel = 0;
        const bool sameInput = m_cells.GetCommonChannel(kind == ParamRowKind::InputB ? 1 : 0, channel);
        // The single input row is left out when all cells share both the channel and parent type
        // 3.
        if (kind == ParamRowKind::Input && sameInput && oneType && type == 3)
            return;
        // The A and B rows need a common parent type of 4 or 5; with mixed parent types neither
        // appears.
        if (kind != ParamRowKind::Input && !(oneType && (type == 4 || type == 5)))
            return;
        row.title = kind == ParamRowKind::Input    ? g_strCommon.Input
                    : kind == ParamRowKind::InputA ? g_strCommon.InputA
                                                   : g_strCommon.InputB;
        // Input lists start with the marker whether or not the cells differ, which is why the code
        // after the switch leaves input rows out when it adds the marker.
        row.choices << m_text.Marker();
        // Input offers channel codes 1 to 6, InputA and InputB only 2 to 6.
        for (int code = kind == ParamRowKind::Input ? 1 : 2; code <= 6; ++code)
            row.choices << GetChannelName(code);
        // Cells with different inputs show the marker and cannot be edited here.
        row.editor = differ ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    }
    case ParamRowKind::Channel:
        row.title = g_strCommon.Channel;
        row.choices = QStringList{"1", "2", "3", "4"};
        row.editor = ParamEditor::List;
        // Here and for Length, a needed marker goes to the end of the list instead of the front.
        markerFirst = false;
        break;
    case ParamRowKind::Length:
        row.title = g_strCommon.Length_s;
        row.choices =
            nums({0.1, 0.125, 0.25, 0.5, 1}, [](double v) { return CellParamText::RowNumber(v, 3); });
        row.editor = ParamEditor::Typed;
        markerFirst = false;
        break;
    case ParamRowKind::Fmin:
        row.title = m_text.FreqTitle(g_strCommon.BandFmin);
        row.choices << g_strCommon.None << nums({1, 10}, freq);
        // Spectrum and envelope spectrum cells get just None, 1 and 10 Hz; the higher limits are
        // offered to the other kinds.
        if (!CellParamText::IsKindIn(m_kind, {DCK_Spec, DCK_EnvSpec}))
            row.choices << nums({500, 1000, 5000}, freq);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
        row.title = m_text.FreqTitle(kind == ParamRowKind::Fmax ? g_strCommon.BandFmax : g_strCommon.Range);
        for (double hz : kFmaxChoicesHz)
            row.choices << freq(hz);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Lines:
        row.title = g_strCommon.Lines;
        // Doubling from 25 ends exactly at 1638400 (25 * 65536), which makes 17 choices.
        for (int lines = 25; lines <= 1638400; lines *= 2)
            row.choices << QString::number(lines);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::WindowType:
        row.title = g_strCommon.WindowType;
        row.choices = QStringList{g_strCommon.WT_Hanning, g_strCommon.WT_Rect};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
        row.title = m_text.FreqTitle(kind == ParamRowKind::DemodFmin ? g_strCommon.EnvFmin : g_strCommon.EnvFmax);
        row.editor = ParamEditor::Edit;
        break;
    case ParamRowKind::KRYLFs:
        row.title = g_strCommon.KRYLFs;
        row.choices = nums({64, 128, 256, 512, 1024, 2048, 4096, 8192}, freq);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::FS:
        row.title = m_text.FreqTitle(g_strCommon.SamplingFrequencyFmt);
        for (int hz = 64; hz <= 65536; hz *= 2)
            row.choices << freq(hz);
        // This is 3 * 65536, which the doubling from 64 never reaches, so it is added by hand.
        row.choices << freq(196608);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::DetectType:
        row.title = g_strCommon.DetectType;
        // The codes stand in display order: for wideband cells, 5 comes before 4.
        for (int code : m_kind == DCK_Wideband ? std::vector<int>{1, 2, 3, 5, 4, 6} : std::vector<int>{1, 2, 3})
            row.choices << GetDetectTypeName(code);
        row.editor = m_anyData ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    case ParamRowKind::AveragingType:
        row.title = g_strCommon.AveragingType;
        row.choices = QStringList{g_strOrdaTexts.OrderAverLin, g_strOrdaTexts.OrderAverPH};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Averages:
        row.title = g_strCommon.Averages;
        row.choices = QStringList{g_strCommon.Avg_Off, "2", "4", "8", "16", "32"};
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Overlap:
        row.title = g_strCommon.Overlap;
        row.choices = QStringList{"0%", "25%", "50%", "75%"};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Orders:
        row.title = g_strCommon.Orders;
        for (int code : {3, 4, 1, 2})
            row.choices << CellParamText::OrderText(code);
        // Differing orders are locked only when a cell has data; without data they can be set to
        // one common value.
        row.editor = differ && m_anyData ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    case ParamRowKind::Frequency:
        row.title = g_strCommon.Freq + QStringLiteral(" [Hz]");
        row.choices = QStringList{g_strDataType.Speed, CellParamText::RowNumber(1500, 10),
                                  CellParamText::RowNumber(13.1, 10)};
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Resolution:
        row.title = g_strCommon.Resolution;
        for (int code = 1; code <= 5; ++code)
            row.choices << CellParamText::ResolutionText(code);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Coupling:
        row.title = QStringLiteral("%1%2").arg(ac ? "AC" : "DC").arg(input + 1);
        row.choices = QStringList{g_strCommon.On, g_strCommon.Off};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::CaptureTime:
        // The estimate is shown for a single cell only.
        if (cells.size() != 1)
            return;
        row.title = g_strCommon.EstimDdtaCaptTm;
        row.editor = ParamEditor::ReadOnly;
        row.text = CaptureTimeText();
        // Added without a state, so SetText, Validate and ApplyChanges pass over this row. It is
        // recalculated at each rebuild.
        m_rows.push_back(row);
        return;
    }

    // Only the first build fills the state. Later calls find it and keep its text, which is how
    // edits and template values survive FillRows.
    auto [it, added] = m_states.try_emplace(Key(kind, input, ac));
    if (added) {
        it->second.text = differ ? m_text.Marker() : first;
        if (kind == ParamRowKind::Quantity && m_unitChosen)
            it->second.text = m_text.QuantityText(m_chosenUnit);
        // firstText records what the cells hold, even if the Quantity row already shows an adapted
        // unit.
        it->second.firstText = differ ? m_text.Marker() : first;
    }
    const bool isInput = kind == ParamRowKind::Input || kind == ParamRowKind::InputA || kind == ParamRowKind::InputB;
    const bool onlyShown = kind == ParamRowKind::Frequency || kind == ParamRowKind::Resolution;
    // Offering the marker lets the user go back to "leave as is": ApplyChanges skips a row whose
    // text is the marker. Frequency and Resolution rows may show it but do not list it.
    if (differ && !isInput && !onlyShown && !row.choices.contains(m_text.Marker())) {
        if (markerFirst)
            row.choices.prepend(m_text.Marker());
        else
            row.choices.append(m_text.Marker());
    }
    // From the second build on this is the edited text, not the text just read from the cells.
    row.text = it->second.text;
    m_rows.push_back(row);
}

// Safe to call repeatedly, but row indexes may shift, so look a row up again with FindRow after a
// rebuild.
void CellParamRows::FillRows()
{
    m_rows.clear();
    if (m_cells.IsEmpty())
        return;
    for (ParamRowKind kind :
         {ParamRowKind::Quantity, ParamRowKind::Input, ParamRowKind::InputA, ParamRowKind::InputB,
          ParamRowKind::Channel, ParamRowKind::Length, ParamRowKind::Fmin, ParamRowKind::Fmax, ParamRowKind::Range,
          ParamRowKind::Lines, ParamRowKind::WindowType, ParamRowKind::DemodFmin, ParamRowKind::DemodFmax,
          ParamRowKind::KRYLFs, ParamRowKind::FS, ParamRowKind::DetectType, ParamRowKind::AveragingType,
          ParamRowKind::Averages, ParamRowKind::Overlap, ParamRowKind::Orders, ParamRowKind::Frequency,
          ParamRowKind::Resolution}) {
        AddRow(kind);
    }
    // Coupling is the only kind with several rows: an AC and a DC one for each of four inputs,
    // titled AC1, DC1 up to AC4, DC4.
    for (int input = 0; input < 4; ++input) {
        AddRow(ParamRowKind::Coupling, input, true);
        AddRow(ParamRowKind::Coupling, input, false);
    }
    // Comes last because its text is worked out from the states of Lines, Range, Averages and
    // Overlap, which the calls above create on the first build.
    AddRow(ParamRowKind::CaptureTime);
}

double CellParamRows::CaptureTime(int lines, double rangeHz, int averages, double overlapPercent)
{
    const double range = rangeHz <= 0.0 ? 1.0 : rangeHz;
    double time = double(lines) / range;
    // With averaging off the count is 0 and the time of one spectrum stands: 800 lines over 400 Hz
    // give 2 s.
    if (averages > 0)
        time = double(averages - 1) * time + (100.0 - overlapPercent) / 100.0 * time;
    return time;
}

// Uses the edited texts, not the cells' values, so the estimate follows each edit. A parameter
// without a state counts as 0.
QString CellParamRows::CaptureTimeText() const
{
    const RowState* lines = State(ParamRowKind::Lines);
    const RowState* range = State(ParamRowKind::Range);
    const RowState* avg = State(ParamRowKind::Averages);
    const RowState* overlap = State(ParamRowKind::Overlap);
    int l = 0;
    double f = 0.0;
    int a = 0;
    int o = 0;
    if (lines)
        CellParamText::ReadInteger(lines->text, l);
    if (range)
        m_text.ReadFreq(range->text, f);
    // Off is a word, not a number, so it is left at 0 averages.
    if (avg && avg->text != g_strCommon.Avg_Off)
        CellParamText::ReadInteger(avg->text, a);
    if (overlap)
        CellParamText::ReadPercent(overlap->text, o);
    return CellParamText::RowNumber(CaptureTime(l, f, a, o), 3) + QStringLiteral(" s");
}

// Takes one edit through three stages: check or clamp the text, adjust the partner row if the pair
// now crosses, then store the text and rebuild. A refusal returns before anything is stored.
CellParamRows::EditResult CellParamRows::SetText(int index, const QString& typed)
{
    EditResult result;
    if (index < 0 || index >= int(m_rows.size()))
        return result;
    const ParamRow row = m_rows[size_t(index)];
    RowState* state = State(row.kind, row.input, row.ac);
    if (!state || row.editor == ParamEditor::ReadOnly)
        return result;
    QString text = typed;
    const bool marker = text == m_text.Marker();
    auto titleOf = [this](ParamRowKind kind) {
        const int i = FindRow(kind);
        return i < 0 ? QString() : m_rows[size_t(i)].title;
    };
    // False when the partner row has no state, shows the marker or cannot be read; the pair is not
    // compared then.
    auto otherHz = [this](ParamRowKind kind, double& hz) {
        const RowState* other = State(kind);
        return other && other->text != m_text.Marker() && m_text.ReadFreq(other->text, hz);
    };
    double hz = 0.0;
    double other = 0.0;
    switch (row.kind) {
    case ParamRowKind::Quantity: {
        QStringList texts;
        std::vector<UnitDesc> units;
        m_text.QuantityChoices(m_kind, texts, units);
        const int chosen = int(texts.indexOf(text));
        // texts and units run in parallel, so the position of the text picks the unit.
        if (chosen >= 0) {
            m_chosenUnit = units[size_t(chosen)];
            m_unitChosen = true;
        } else if (m_kind == DCK_DC && !marker && !text.isEmpty()) {
            UnitDesc user;
            // The unit name is handed over as bytes in the system's ANSI code page, not as
            // Unicode.
            user.SetUserUnit(platform::WideToMultiByte(text, platform::CP_ACP), 0);
            m_chosenUnit = user;
            m_unitChosen = true;
        }
        break;
    }
    case ParamRowKind::DemodFmin:
        if (marker)
            break;
        if (!m_text.ReadFreq(text, hz))
            return Refuse(result, text, row.title);
        // Clamped first, so the comparison below uses the value that will be stored: 3 Hz becomes
        // 5 Hz.
        hz = std::clamp(hz, kDemodMinLow, kDemodMinHigh);
        text = m_text.FreqText(hz, 3);
        // The edited row wins and its partner is reset with a message: a minimum of 3000 Hz
        // against a maximum of 2000 Hz puts 25600 Hz into DemodFmax.
        if (otherHz(ParamRowKind::DemodFmax, other) && hz >= other) {
            result.messages << QStringLiteral("%1 >= %2 !").arg(row.title, titleOf(ParamRowKind::DemodFmax));
            SetRowText(ParamRowKind::DemodFmax, m_text.FreqText(kDemodMaxHigh, 3));
        }
        break;
    case ParamRowKind::DemodFmax:
        if (marker)
            break;
        if (!m_text.ReadFreq(text, hz))
            return Refuse(result, text, row.title);
        hz = std::clamp(hz, kDemodMaxLow, kDemodMaxHigh);
        text = m_text.FreqText(hz, 3);
        if (otherHz(ParamRowKind::DemodFmin, other) && other >= hz) {
            result.messages << QStringLiteral("%1 >= %2 !").arg(titleOf(ParamRowKind::DemodFmin), row.title);
            SetRowText(ParamRowKind::DemodFmin, m_text.FreqText(kDemodMaxLow, 3));
        }
        break;
    case ParamRowKind::Fmax:
        if (marker)
            break;
        if (!m_text.ReadFreq(text, hz))
            return Refuse(result, text, row.title);
        hz = std::clamp(hz, kBandLow, kBandHigh);
        // The fraction is cut in the user's unit, not in Hz: at a factor of 1, 12.7 becomes 12.
        // The comparison with Fmin still uses the uncut value.
        text = CellParamText::RowNumber(std::trunc(hz * m_text.FreqFactor()), kTemplateDigits);
        // Unlike the demodulation pair, this reset gives no message: an Fmax of 500 Hz against an
        // Fmin of 1000 Hz sets Fmin to 10 Hz.
        if (otherHz(ParamRowKind::Fmin, other) && other >= hz)
            SetRowText(ParamRowKind::Fmin, m_text.FreqText(kBandLow, kTemplateDigits));
        break;
    case ParamRowKind::Fmin: {
        if (marker)
            break;
        // Stays 0 for None and for a typed 0, which means no lower limit, so Fmax is left alone in
        // these cases.
        double compare = 0.0;
        if (text == g_strCommon.None) {
            compare = 0.0;
        } else if (!m_text.ReadFreq(text, hz)) {
            return Refuse(result, text, row.title);
        } else if (hz == 0.0) {
            text = g_strCommon.None;
        } else if (hz < 0.0) {
            text = CellParamText::RowNumber(0.0, kTemplateDigits);
            compare = kBandLow;
        } else {
            hz = std::min(hz, kBandHigh);
            text = CellParamText::RowNumber(std::trunc(hz * m_text.FreqFactor()), kTemplateDigits);
            compare = hz;
        }
        // For example, an Fmin of 1000 Hz against an Fmax of 800 Hz sets Fmax to 25600 Hz, again
        // without a message.
        if (compare > 0.0 && otherHz(ParamRowKind::Fmax, other) && compare >= other)
            SetRowText(ParamRowKind::Fmax, m_text.FreqText(kBandFmaxReset, kTemplateDigits));
        break;
    }
    case ParamRowKind::Averages: {
        if (marker || text == g_strCommon.Avg_Off)
            break;
        int number = 0;
        // Fewer than one average means nothing: refused, not taken as Off.
        if (!CellParamText::ReadInteger(text, number) || number < 1)
            return Refuse(result, text, row.title);
        number = std::min(number, kMaxAverages);
        // One average is the same as no averaging, so 1 is kept as Off.
        text = number <= 1 ? g_strCommon.Avg_Off : QString::number(number);
        break;
    }
    case ParamRowKind::Frequency: {
        double value = 0.0;
        const bool fixed = CellParamText::ReadNumber(text, value) && value > 0.0 && value < kPhaseShiftMaxHz;
        // Nothing is refused here: a text that is neither the speed word nor a number in range,
        // such as 0 or 500000, falls back to the speed word.
        if (text != g_strDataType.Speed && !fixed)
            text = g_strDataType.Speed;
        break;
    }
    default:
        break;
    }
    // Only a taken edit detaches the cells from their template.
    if (row.kind != ParamRowKind::Frequency && row.kind != ParamRowKind::Resolution) {
        // With 0, ApplyChanges clears the cells' SubType; -1 would leave each cell its own.
        m_templateId = 0;
        result.detach = true;
    }
    state->text = text;
    // Needed even for a single change, since the edit may have altered a partner row and the
    // capture time.
    FillRows();
    return result;
}

CellParamRows::EditResult CellParamRows::Refuse(EditResult& result, const QString& typed, const QString& title)
{
    // The row keeps the text it had, as every other field keeps its value.
    result.messages << CellParamText::InvalidValue(typed, title);
    return result;
}

bool CellParamRows::Validate(QString& message) const
{
    message.clear();
    for (const ParamRow& row : m_rows) {
        const RowState* state = State(row.kind, row.input, row.ac);
        if (!state || !CellParamText::IsNumericRow(row.kind) || row.text == m_text.Marker())
            continue;
        // The same test as in ApplyChanges: a value the user did not touch must not block OK, even
        // if it could not be stored again.
        if (state->text == state->firstText && !state->fromTemplate)
            continue;
        if (!m_text.IsStorable(row.kind, row.text)) {
            message = CellParamText::InvalidValue(row.text, row.title);
            return false;
        }
    }
    return true;
}

namespace {

// The parameters a template carries, in the order they are loaded.
const ParamRowKind kTemplateRows[] = {
    ParamRowKind::AveragingType, ParamRowKind::Averages,  ParamRowKind::Input,     ParamRowKind::InputA,
    ParamRowKind::InputB,        ParamRowKind::DetectType, ParamRowKind::DemodFmin, ParamRowKind::DemodFmax,
    ParamRowKind::Fmax,          ParamRowKind::Fmin,       ParamRowKind::Length,    ParamRowKind::Lines,
    ParamRowKind::Orders,        ParamRowKind::Overlap,    ParamRowKind::Range,     ParamRowKind::Quantity,
    ParamRowKind::WindowType,
};

} // namespace

// Lets a copy of the first cell take the template and reads the row texts back from it, so the
// edited cells stay unchanged until ApplyChanges.
bool CellParamRows::ApplyTemplate(const SubTypeRec* rec)
{
    if (!rec || m_cells.IsEmpty()) {
        m_templateId = 0;
        return false;
    }
    const CDataCell* first = m_cells.GetCells().front();
    std::unique_ptr<CDataCell> probe(first->Clone(first->GetDb(), nullptr));
    CellMeasDef def;
    def.ReadFrom(rec->Data.data());
    // If the copy does not accept the definition, the rows and the template id stay as they were.
    if (!probe || !probe->SetMeasConditions(def))
        return false;
    for (ParamRowKind kind : kTemplateRows) {
        // Parameters without a state, or which the copy does not support under this template, keep
        // their present text.
        RowState* state = State(kind);
        if (!state || !CellParamText::Supports(*probe, kind))
            continue;
        if (kind == ParamRowKind::Quantity) {
            UnitDesc unit;
            probe->GetUnit(unit, 0);
            m_chosenUnit = unit;
            m_unitChosen = true;
        }
        state->text = m_text.CellText(*probe, kind, 0, false);
        // Makes ApplyChanges write the row even if the template's text equals the first one. The
        // flag stays set when the user edits the row later.
        state->fromTemplate = true;
    }
    m_templateId = rec->ID;
    FillRows();
    return true;
}

// The reverse of ApplyTemplate: the rows are written into a copy of the first cell and its
// definition is read out. The edited cells are not touched.
void CellParamRows::CollectConditions(CellMeasDef& def, QStringList& messages) const
{
    def = CellMeasDef();
    if (m_cells.IsEmpty())
        return;
    const CDataCell* first = m_cells.GetCells().front();
    std::unique_ptr<CDataCell> probe(first->Clone(first->GetDb(), nullptr));
    if (!probe)
        return;
    CellMeasDef empty;
    empty.kind = m_kind;
    // Empties the copy first, so the first cell's own values do not slip into the definition where
    // no row supplies one.
    probe->SetMeasConditions(empty);
    for (ParamRowKind kind : kTemplateRows) {
        const RowState* state = State(kind);
        if (!state || FindRow(kind) < 0 || !CellParamText::Supports(*probe, kind))
            continue;
        // A text that cannot be written is reported only for numeric rows; the others are passed
        // over silently.
        if (m_text.WriteRow(*probe, kind, 0, false, state->text, m_chosenUnit) ||
            !CellParamText::IsNumericRow(kind))
            continue;
        const int row = FindRow(kind);
        messages << CellParamText::InvalidValue(state->text, m_rows[size_t(row)].title);
        // The fallback for numeric rows other than Length, Lines and Range.
        QString fallback = QStringLiteral("0");
        if (kind == ParamRowKind::Length)
            fallback = QStringLiteral("1");
        else if (kind == ParamRowKind::Lines)
            fallback = QStringLiteral("25600");
        else if (kind == ParamRowKind::Range)
            fallback = m_text.FreqText(25600, kTemplateDigits);
        m_text.WriteRow(*probe, kind, 0, false, fallback, m_chosenUnit);
    }
    probe->GetMeasConditions(def);
    // Sets the common kind again, so that it does not depend on what the copy reported.
    def.kind = m_kind;
}

void CellParamRows::ApplyChanges()
{
    for (CDataCell* cell : m_cells) {
        for (const ParamRow& row : m_rows) {
            const RowState* state = State(row.kind, row.input, row.ac);
            if (!state || state->text == m_text.Marker())
                continue;
            // The unit is judged by m_unitChosen, because m_chosenUnit, not the row's text, holds
            // the choice.
            const bool changed = row.kind == ParamRowKind::Quantity
                                     ? m_unitChosen
                                     : state->text != state->firstText || state->fromTemplate;
            if (changed)
                m_text.WriteRow(*cell, row.kind, row.input, row.ac, state->text, m_chosenUnit);
        }
        // Written even if no row changed, so picking a template or detaching from one takes effect
        // by itself.
        if (m_templateId != -1)
            cell->SubType = m_templateId;
    }
}
