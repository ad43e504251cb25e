/*
 * Reads the stored values of one static cell, converts them into the view's unit and hands them to
 * the line objects a graph draws. The cell's kind decides in the constructor which lines exist;
 * Load then runs ReadValues, fills the value lines and rebuilds the label overlays, while combined
 * and polar lines are built on top of the value lines. Nine label lists, indexed by label kind
 * minus one, tie each line to its overlays. Label commands change such a list first, then
 * StoreLabels merges it into a copy of the cell's labels and saves the cell. View options are only
 * remembered by their setters, so a new amplitude unit or detector reaches the values at the next
 * Load.
 */
#include "lines/NTrendGen.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/NTrendBuffer.h"
#include "lines/NTrendProvider.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

CMovableLabel* AsLabel(IMovable* movable)
{
    return dynamic_cast<CMovableLabel*>(movable);
}

bool IsPolarKind(int kind)
{
    return kind == kNLabelAmpPhasePolar || kind == kNLabelCentreLine;
}

// Label kinds whose stored form converts both axes; the other kinds convert only the y value when
// they are stored.
bool HasTwoUnits(int kind)
{
    return kind == kNLabelSpeedAmp || kind == kNLabelSpeedPhase || kind == kNLabelCentreLine;
}

// Only line index 0 exists; the output is cleared first.
bool PickLine(int index, bool supported, INTrendProvider* member, INTrendProvider*& line)
{
    line = nullptr;
    if (index != 0 || !supported || !member)
        return false;
    line = member;
    return true;
}

} // namespace

INTrendGen::~INTrendGen() = default;
int INTrendGen::GetLineCount() { return 0; }
bool INTrendGen::SupportsPhase() { return false; }
bool INTrendGen::SupportsSpeed() { return false; }
bool INTrendGen::SupportsDC() { return false; }
bool INTrendGen::GetAmplitudeUnit(UnitDesc&, bool) { return false; }
// Goes through the virtual amplitude getter, so a subclass that overrides only that one gets a
// matching answer here.
bool INTrendGen::GetValuesUnit(UnitDesc& unit) { return GetAmplitudeUnit(unit, false); }
bool INTrendGen::GetSpeedUnit(UnitDesc&, bool) { return false; }
int INTrendGen::GetPhaseType(bool) { return 0; }
int INTrendGen::GetDetectorType(bool) { return 0; }
bool INTrendGen::Load(int) { return false; }
INTrendProvider* INTrendGen::GetActiveLine() { return nullptr; }
QString INTrendGen::GetCellName() { return QString(); }
MovableList* INTrendGen::GetLineLabels(INTrendProvider*) { return nullptr; }
bool INTrendGen::SaveLineLabels(INTrendProvider*) { return false; }
bool INTrendGen::AddLabel(INTrendProvider*, const QString&, double, double, int, int, int) { return false; }
bool INTrendGen::AddLabelAt(INTrendProvider*, const QString&, int, double, double, double, double) { return false; }
bool INTrendGen::DeleteLabel(INTrendProvider*, const QString&) { return false; }
CDataCell* INTrendGen::GetCell() { return nullptr; }

CINTrendGen_StaticDC::CINTrendGen_StaticDC(CBufferNTrendCells* buffer, CDataCell* cell)
    : m_cell(cell), m_buffer(buffer)
{
    // Keeps the stamp the cell has now, so TakeModified reports only changes made after this
    // point.
    if (cell)
        m_modified = cell->Modified;
    const GraphView* view = cell ? cell->GetGraphView() : nullptr;
    // The view's unit is taken only if the cell reports a display unit of its own; otherwise
    // GetCellDisplayUnit supplies one. The speed unit below follows the same pattern, with the
    // user's setting as the fallback.
    if (cell && cell->GetDisplayUnit(true).row != UR_None)
        m_amplitudeUnit = view ? view->ViewUnit : UnitDesc();
    else
        GetCellDisplayUnit(cell, m_amplitudeUnit);
    if (cell && cell->GetDisplaySpeedUnit(true).row != UR_None)
        m_speedUnit = view ? view->ViewSpeedUnit : UnitDesc();
    else
        m_speedUnit = GetUserSettings().Speed;
    // The buffer's graph-wide choice wins. Without a buffer only APS cells take the user's
    // setting; the others keep 0, which GetPhaseType treats as unset.
    if (m_buffer)
        m_phaseType = m_buffer->GetPhaseType();
    else
        m_phaseType = CellKind() == kCellKindAPS ? GetUserSettings().PhaseType : 0;
    m_detectorType = view && view->ViewDetectTp != 0 ? view->ViewDetectTp : GetUserSettings().DetectType;

    const int kind = CellKind();
    // Amplitude exists for each kind. APS adds phase, speed, their two combinations and the
    // amplitude-phase polar; phase-shift adds phase, that polar, both DC lines and the centre
    // line; centre-line adds the DC lines and the centre line. The rest stay null, so users of
    // these members must test them.
    m_amplitude = std::make_unique<CNTrendProvider_Ampl>(this);
    if (SupportsPhase())
        m_phase = std::make_unique<CNTrendProvider_Phase>(this);
    // Built after its two sources because it receives their raw pointers; the combined lines and
    // the centre line follow the same order.
    if (SupportsPhase())
        m_ampPhase = std::make_unique<CAPNTrendPolarProvider>(this, m_amplitude.get(), m_phase.get());
    if (kind == kCellKindAPS) {
        m_speed = std::make_unique<CNTrendProvider_Speed>(this);
        m_speedAmp = std::make_unique<CNTrendProvider_Combined>(this, m_speed.get(), m_amplitude.get());
        // m_phase is not null here, since SupportsPhase covers the APS kind.
        m_speedPhase = std::make_unique<CNTrendProvider_Combined>(this, m_speed.get(), m_phase.get());
    }
    if (SupportsDC()) {
        m_dcA = std::make_unique<CNTrendProvider_DC_A>(this);
        m_dcB = std::make_unique<CNTrendProvider_DC_B>(this);
        m_centreLine = std::make_unique<CCLNTrendPolarProvider>(this, m_dcA.get(), m_dcB.get());
    }
    m_active = m_amplitude.get();
}

CINTrendGen_StaticDC::~CINTrendGen_StaticDC()
{
    // Dependants before their sources.
    m_ampPhase.reset();
    m_speedAmp.reset();
    m_speedPhase.reset();
    m_centreLine.reset();
    m_amplitude.reset();
    m_phase.reset();
    m_speed.reset();
    m_dcA.reset();
    m_dcB.reset();
    DeleteLabels();
}

int CINTrendGen_StaticDC::CellKind() const { return m_cell ? m_cell->GetKind() : 0; }

bool CINTrendGen_StaticDC::SupportsPhase()
{
    return CellKind() == kCellKindAPS || CellKind() == kCellKindPhaseShift;
}

bool CINTrendGen_StaticDC::SupportsSpeed() { return CellKind() == kCellKindAPS; }

bool CINTrendGen_StaticDC::SupportsDC()
{
    return CellKind() == kCellKindCentreLine || CellKind() == kCellKindPhaseShift;
}

bool CINTrendGen_StaticDC::GetAmplitudeLine(int index, INTrendProvider*& line)
{
    return PickLine(index, true, m_amplitude.get(), line);
}

bool CINTrendGen_StaticDC::GetPhaseLine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsPhase(), m_phase.get(), line);
}

bool CINTrendGen_StaticDC::GetSpeedLine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsSpeed(), m_speed.get(), line);
}

bool CINTrendGen_StaticDC::GetSpeedAmpLine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsSpeed(), m_speedAmp.get(), line);
}

bool CINTrendGen_StaticDC::GetSpeedPhaseLine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsSpeed() && SupportsPhase(), m_speedPhase.get(), line);
}

bool CINTrendGen_StaticDC::GetDCALine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsDC(), m_dcA.get(), line);
}

bool CINTrendGen_StaticDC::GetDCBLine(int index, INTrendProvider*& line)
{
    return PickLine(index, SupportsDC(), m_dcB.get(), line);
}

bool CINTrendGen_StaticDC::GetAmpPhasePolar(int index, IProviderPolar*& line)
{
    line = nullptr;
    if (index != 0 || !SupportsPhase() || !m_ampPhase)
        return false;
    line = m_ampPhase.get();
    return true;
}

bool CINTrendGen_StaticDC::GetCentreLinePolar(int index, IProviderPolar*& line)
{
    line = nullptr;
    if (index != 0 || !SupportsDC() || !m_centreLine)
        return false;
    line = m_centreLine.get();
    return true;
}

// Smallest range that covers the lines; null lines and lines without a range are skipped. Ranges
// 10 to 50 and 5 to 40 give 5 to 50. Without any range scale stays untouched.
bool CINTrendGen_StaticDC::UnionRange(const std::vector<INTrendProvider*>& lines, bool y, CScale& scale)
{
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (INTrendProvider* line : lines) {
        CScale range;
        if (!line || !(y ? line->GetRangeY(range) : line->GetRangeX(range)))
            continue;
        low = std::min(low, range.min);
        high = std::max(high, range.max);
    }
    // The start values are inverted, high far below low, so this holds when no line contributed a
    // range.
    if (!(high >= low))
        return false;
    scale.min = low;
    scale.max = high;
    scale.isAuto = 0;
    return true;
}

// The amplitude line must have a range; the phase line can only widen it, never stand in for it.
// Cells without phase pass a null, which UnionRange skips.
bool CINTrendGen_StaticDC::GetRangeX(CScale& scale)
{
    CScale probe;
    if (!m_amplitude || !m_amplitude->GetRangeX(probe))
        return false;
    return UnionRange({m_amplitude.get(), m_phase.get()}, false, scale);
}

bool CINTrendGen_StaticDC::GetRangeYAmplitude(CScale& scale) { return UnionRange({m_amplitude.get()}, true, scale); }

bool CINTrendGen_StaticDC::GetRangeYPhase(CScale& scale) { return UnionRange({m_phase.get()}, true, scale); }

bool CINTrendGen_StaticDC::GetRangeYSpeed(CScale& scale) { return UnionRange({m_speed.get()}, true, scale); }

// Values already loaded are not converted here; ReadValues picks the unit up.
bool CINTrendGen_StaticDC::SetAmplitudeUnit(const UnitDesc& unit)
{
    m_amplitudeUnit = unit;
    return true;
}

bool CINTrendGen_StaticDC::SetPhaseType(int type)
{
    m_phaseType = type;
    return true;
}

bool CINTrendGen_StaticDC::SetSpeedUnit(const UnitDesc& unit)
{
    m_speedUnit = unit;
    return true;
}

bool CINTrendGen_StaticDC::SetDetectorType(int type)
{
    m_detectorType = type;
    return true;
}

// With flag set the stored choice is returned even when it is unset, which saving a view relies
// on. Otherwise an unset choice falls back to the cell's display unit.
bool CINTrendGen_StaticDC::GetAmplitudeUnit(UnitDesc& unit, bool flag)
{
    if (m_amplitudeUnit.row != UR_None || flag)
        unit = m_amplitudeUnit;
    else
        GetCellDisplayUnit(m_cell, unit);
    return true;
}

bool CINTrendGen_StaticDC::GetValuesUnit(UnitDesc& unit)
{
    // Set by the last ReadValues when a phase-shift cell's values stayed in the cell's own unit;
    // labelling them with the view unit would then be wrong.
    if (m_unconverted && m_cell) {
        m_cell->GetUnit(unit, 0);
        return true;
    }
    return GetAmplitudeUnit(unit, false);
}

bool CINTrendGen_StaticDC::GetSpeedUnit(UnitDesc& unit, bool flag)
{
    unit = m_speedUnit.row != UR_None || flag ? m_speedUnit : GetUserSettings().Speed;
    return true;
}

// Zero means unset: flag passes it through, otherwise the user's setting replaces it.
// GetDetectorType works alike.
int CINTrendGen_StaticDC::GetPhaseType(bool flag)
{
    if (m_phaseType != 0)
        return m_phaseType;
    return flag ? 0 : GetUserSettings().PhaseType;
}

int CINTrendGen_StaticDC::GetDetectorType(bool flag)
{
    if (m_detectorType != 0)
        return m_detectorType;
    return flag ? 0 : GetUserSettings().DetectType;
}

// The output is cleared first and filled only after the last check, so a false answer leaves it
// empty. Needs a cell with an ID of at least 1 and a database.
bool CINTrendGen_StaticDC::ReadValues(int lineIndex, std::vector<StatValue>& values)
{
    values.clear();
    if (!m_cell || lineIndex != 0 || m_cell->ID < 1 || !m_cell->GetDb())
        return false;
    StatValue* read = nullptr;
    int count = 0;
    if (!m_cell->GetDb()->ReadAllStatValues(m_cell, read, count, nullptr, 0.0, 100.0))
        return false;
    // The database call hands over an array that this function must free; taking it here covers
    // the early return further down.
    const std::unique_ptr<StatValue[]> owned(read);
    double c = 1.0;
    if (CellKind() == kCellKindAPS) {
        const int detector = GetDetectorType(false);
        // Only APS cells are scaled by detector: 2 gives the square root of two, 3 twice that,
        // others 1.
        c = detector == 2 ? kSqrt2 : detector == 3 ? 2.0 * kSqrt2 : 1.0;
    }
    UnitDesc source;
    m_cell->GetUnit(source, 0);
    UnitDesc target;
    GetAmplitudeUnit(target, false);
    double f = 1.0;
    double o = 0.0;
    // Reset on each read, so an earlier failed conversion does not leave GetValuesUnit answering
    // with the cell's unit.
    m_unconverted = false;
    // Units that cannot be converted end the read, except for phase-shift cells, which go on with
    // the raw numbers and factor 1, offset 0.
    if (!GetUnitConversion(source, target, f, o)) {
        if (CellKind() != kCellKindPhaseShift)
            return false;
        f = 1.0;
        o = 0.0;
        m_unconverted = true;
    }
    // A negative count is taken as empty, as the end pointer would otherwise lie before the start.
    values.assign(owned.get(), owned.get() + std::max(count, 0));
    // The detector factor scales the DC values too.
    for (StatValue& v : values) {
        // The offset is added before the detector factor. With f 1000, o 0 and detector 3, a
        // stored 0.01 becomes 10 and then about 28.28.
        v.Value = (v.Value * f + o) * c;
        v.Value2 = (v.Value2 * f + o) * c;
        v.DcA = (v.DcA * f + o) * c;
        v.DcB = (v.DcB * f + o) * c;
    }
    return true;
}

bool CINTrendGen_StaticDC::Load(int lineIndex)
{
    if (!m_cell || lineIndex != 0)
        return false;
    std::vector<StatValue> values;
    if (!ReadValues(lineIndex, values))
        return false;
    // Only the value lines are filled; the combined and polar lines were given pointers to these
    // and are not filled themselves. Lines the cell's kind lacks are null.
    CNTrendProvider* lines[] = {m_amplitude.get(), m_phase.get(), m_speed.get(), m_dcA.get(), m_dcB.get()};
    for (CNTrendProvider* line : lines) {
        if (line)
            line->Fill(values);
    }
    // Overlays depend on the view units, so they are rebuilt with the values. Their result is
    // ignored: missing labels do not fail the load.
    ReloadOverlays();
    return true;
}

bool CINTrendGen_StaticDC::HasData() { return m_cell && m_cell->HasData(); }

INTrendProvider* CINTrendGen_StaticDC::SetActiveLine(INTrendProvider* line)
{
    m_active = line;
    return line;
}

QString CINTrendGen_StaticDC::GetCellName() { return m_cell ? m_cell->Name : QString(); }

int CINTrendGen_StaticDC::KindOf(INTrendProvider* line) const
{
    // Needed because lines the cell lacks are null in the table: on a centre-line cell a null
    // argument would match m_phase and be taken for kind 2.
    if (!line)
        return 0;
    // The order must match NTrendLabelKind, as the position plus one is the kind: m_speed at index
    // 2 gives 3, kNLabelSpeed. LineOfKind holds the same table and must change with it.
    const INTrendProvider* lines[] = {m_amplitude.get(), m_phase.get(),    m_speed.get(),
                                      m_ampPhase.get(),  m_speedAmp.get(), m_speedPhase.get(),
                                      m_dcA.get(),       m_dcB.get(),      m_centreLine.get()};
    for (int i = 0; i < 9; ++i) {
        if (lines[i] == line)
            return i + 1;
    }
    return 0;
}

INTrendProvider* CINTrendGen_StaticDC::LineOfKind(int kind) const
{
    INTrendProvider* lines[] = {m_amplitude.get(), m_phase.get(),    m_speed.get(),
                                m_ampPhase.get(),  m_speedAmp.get(), m_speedPhase.get(),
                                m_dcA.get(),       m_dcB.get(),      m_centreLine.get()};
    return kind >= 1 && kind <= 9 ? lines[kind - 1] : nullptr;
}

// The list belongs to the generator, and ReloadOverlays deletes its labels, so callers must not
// keep pointers to them across a load.
MovableList* CINTrendGen_StaticDC::GetLineLabels(INTrendProvider* line)
{
    const int kind = KindOf(line);
    return kind ? &m_labels[kind - 1] : nullptr;
}

void CINTrendGen_StaticDC::DeleteLabels()
{
    for (MovableList& list : m_labels) {
        for (IMovable* overlay : list)
            delete overlay;
        list.clear();
    }
}

bool CINTrendGen_StaticDC::ReloadOverlays()
{
    // Old overlays go first, so each early return below leaves the lists empty, including those
    // that answer true because labels are switched off.
    DeleteLabels();
    if (!m_buffer)
        return false;
    const GraphParams* params = m_buffer->GetGraphParams();
    if (!params)
        return true;
    // The view decides with 0 (hide) or 1 (show); another value leaves it to the user's setting,
    // where 0 hides.
    const int own = params->ViewParams.DisplayUserLabel;
    if (own == 0 || (own != 1 && GetUserSettings().DisplayUserLabel == 0))
        return true;
    if (!m_cell || !m_cell->GetLabels())
        return false;
    // The overlays are made from a copy, so loading does not touch the cell's own labels.
    const std::unique_ptr<Labels> copy = m_cell->CloneLabels();
    UnitDesc amplitude;
    GetAmplitudeUnit(amplitude, false);
    UnitDesc speed;
    GetSpeedUnit(speed, false);
    const UnitDesc degree(UR_Degree, UP_None);
    bool all = true;
    for (int kind = 1; kind <= 9; ++kind) {
        INTrendProvider* line = LineOfKind(kind);
        if (!line)
            continue;
        MovableList* list = &m_labels[kind - 1];
        // Phase axes are in degrees whatever the view units; the speed line uses the speed unit,
        // the rest the amplitude unit.
        const UnitDesc y = kind == kNLabelPhase || kind == kNLabelSpeedPhase ? degree
                           : kind == kNLabelSpeed                            ? speed
                                                                             : amplitude;
        // The call stands left of && so that it runs even after an earlier kind has failed;
        // swapped, one failure would skip the remaining kinds.
        if (kind == kNLabelSpeedAmp || kind == kNLabelSpeedPhase)
            all = LoadLabelsNTrend2(copy.get(), list, line, speed, y, kind) && all;
        else if (IsPolarKind(kind))
            all = LoadLabelsPolar(copy.get(), list, line, amplitude, kind, nullptr) && all;
        else
            all = LoadLabelsNTrend(copy.get(), list, line, y, kind) && all;
    }
    return all;
}

// Makes the cell's stored labels of one kind match the overlay list, keyed by guid. Labels of
// other kinds pass through unchanged.
bool CINTrendGen_StaticDC::StoreLabels(int kind)
{
    if (!m_cell || !m_cell->GetLabels() || kind < 1 || kind > 9)
        return false;
    if (!CheckDataWriteRight())
        return false;
    // All edits go to a copy, which replaces the cell's labels only once it is complete.
    std::unique_ptr<Labels> copy = m_cell->CloneLabels();
    UnitDesc cellUnit;
    m_cell->GetUnit(cellUnit, 0);
    UnitDesc amplitude;
    GetAmplitudeUnit(amplitude, false);
    UnitDesc speed;
    GetSpeedUnit(speed, false);
    const UnitDesc degree(UR_Degree, UP_None);
    const UnitDesc hz(UR_Hz, UP_None);
    const bool phaseY = kind == kNLabelPhase || kind == kNLabelSpeedPhase;
    const UnitDesc shownY = phaseY ? degree : kind == kNLabelSpeed ? speed : amplitude;
    // Labels are stored independently of the view: speeds in hertz, phases in degrees and
    // amplitudes in the cell's own unit. A speed label is thus converted from the view's speed
    // unit to hertz.
    const UnitDesc storedY = phaseY ? degree : kind == kNLabelSpeed ? hz : cellUnit;
    // The centre line has amplitudes on both axes; the combined lines have speed on x.
    const UnitDesc shownX = kind == kNLabelCentreLine ? amplitude : speed;
    const UnitDesc storedX = kind == kNLabelCentreLine ? cellUnit : hz;

    // Collected first and removed in a second loop, because removing while iterating over vLabels
    // would disturb the iteration. From here until they are added back, work holds the only
    // pointers to these labels.
    std::vector<Label*> work;
    for (Label* label : copy->vLabels) {
        if (label && label->graphType == kind)
            work.push_back(label);
    }
    for (Label* label : work)
        copy->vLabels.Remove(label);
    const MovableList& overlays = m_labels[kind - 1];
    auto carried = [&overlays](const QString& guid) {
        return std::any_of(overlays.begin(), overlays.end(), [&guid](IMovable* movable) {
            CMovableLabel* label = AsLabel(movable);
            return label && label->GetGuid() == guid;
        });
    };
    // The overlay list decides: a stored label whose guid no overlay carries is dropped. This is
    // how DeleteLabel reaches the database.
    for (auto it = work.begin(); it != work.end();) {
        if (!carried((*it)->guid)) {
            delete *it;
            it = work.erase(it);
        } else {
            ++it;
        }
    }
    for (IMovable* movable : overlays) {
        CMovableLabel* overlay = AsLabel(movable);
        if (!overlay)
            continue;
        // An overlay with a known guid updates that label in place; an unknown guid gets a new
        // label, which joins work so that it is added below.
        Label* target = nullptr;
        for (Label* label : work) {
            if (label->guid == overlay->GetGuid())
                target = label;
        }
        const bool fresh = target == nullptr;
        if (fresh)
            target = new Label();
        if (HasTwoUnits(kind))
            UpdateStoredLabelNTrend2(overlay, target, m_cell->ID, nullptr, shownY, storedY, shownX, storedX);
        else
            UpdateStoredLabelNTrend(overlay, target, m_cell->ID, nullptr, shownY, storedY, 0, 0);
        target->graphType = kind;
        if (fresh)
            work.push_back(target);
    }
    // Hands ownership back to the copy, which then moves into the cell before the save.
    for (Label* label : work)
        copy->vLabels.Add(label);
    m_cell->UserLabels = std::move(copy);
    return m_cell->SaveToDb();
}

bool CINTrendGen_StaticDC::StoreAllLabels()
{
    bool all = true;
    // StoreLabels comes first in the expression so that a failing kind does not keep the later
    // ones from being stored. Each successful kind saves the cell, up to nine times in all.
    for (int kind = 1; kind <= 9; ++kind)
        all = StoreLabels(kind) && all;
    return all;
}

bool CINTrendGen_StaticDC::SaveLineLabels(INTrendProvider* line)
{
    if (!line || !m_cell)
        return false;
    const int kind = KindOf(line);
    if (!kind)
        return false;
    if (kind == kNLabelSpeedAmp && (!m_speed || m_speed->GetUnit().GetQuantity() != 7))
        return false;
    return StoreLabels(kind);
}

bool CINTrendGen_StaticDC::AddLabel(INTrendProvider* line, const QString& text, double x, double y, int flag,
                                    int offsetX, int offsetY)
{
    // The offsets move only the box, in value units: x 1000 with offsetX 20 puts the box at 1020
    // and leaves the anchor at 1000.
    return AddLabelAt(line, text, flag, x + offsetX, y + offsetY, x, y);
}

bool CINTrendGen_StaticDC::AddLabelAt(INTrendProvider* line, const QString& text, int flag, double labelX,
                                      double labelY, double anchorX, double anchorY)
{
    if (!line || !m_cell)
        return false;
    const int kind = KindOf(line);
    // The right is checked before the overlay is made, so a refused call leaves no unsaved label
    // in the list.
    if (!kind || !CheckDataWriteRight())
        return false;
    // The label class follows the line: polar lines need the polar form. A nonzero flag selects
    // the framed style.
    CMovableLabel* label = IsPolarKind(kind) ? static_cast<CMovableLabel*>(new CMovableLabelPolar(line))
                                             : static_cast<CMovableLabel*>(new CMovableLabelNStat(line));
    label->Set(CreateGuidString(), text, flag ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly,
               CMovableLabel::kTypeUser, kind, labelX, labelY, anchorX, anchorY);
    // The list takes ownership here. It has to happen before StoreLabels, which writes only what
    // the list holds.
    m_labels[kind - 1].push_back(label);
    return StoreLabels(kind);
}

bool CINTrendGen_StaticDC::DeleteLabel(INTrendProvider* line, const QString& guid)
{
    if (guid.isEmpty() || !line || !m_cell)
        return false;
    const int kind = KindOf(line);
    if (!kind)
        return false;
    MovableList& list = m_labels[kind - 1];
    const auto found = std::find_if(list.begin(), list.end(), [&guid](IMovable* movable) {
        CMovableLabel* label = AsLabel(movable);
        return label && label->GetGuid() == guid;
    });
    // Both checks come before the delete, so an unknown guid or a missing right leaves the list as
    // it was.
    if (found == list.end() || !CheckDataWriteRight())
        return false;
    // Freed before the erase, since the list holds raw pointers and erasing would lose the last
    // one.
    delete *found;
    list.erase(found);
    return StoreLabels(kind);
}

// Any difference in the stamp counts, earlier or later. Since the new stamp is kept, a second call
// without another change answers false.
bool CINTrendGen_StaticDC::TakeModified()
{
    if (!m_cell || std::memcmp(&m_cell->Modified, &m_modified, sizeof m_modified) == 0)
        return false;
    m_modified = m_cell->Modified;
    return true;
}

bool CINTrendGen_StaticDC::IsCurrent() { return m_buffer && m_buffer->IsCurrent(this); }

void CINTrendGen_StaticDC::MakeCurrent()
{
    if (m_buffer)
        m_buffer->MakeCurrent(this);
}
