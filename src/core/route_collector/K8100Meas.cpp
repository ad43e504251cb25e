/*
 * Keeps the measurement kinds, points and machines of a collector project and links them to the
 * plant tree. A constant table describes the 28 kinds, and a small class for each kind passes its
 * row to the base class. A point creates one object per row and from then on moves these objects
 * between its spare and assigned lists. Downloaded records and plant-tree cells both reach their
 * measurement through FindMeas, which compares table codes and assigns the hit. Sort ids come from
 * the open plant database, found by name hash and searched for the linked cell or branch.
 */
#include "route_collector/K8100Meas.h"

#include "db/DbRegistry.h"
#include "instruments/Instrument.h"
#include "route_collector/StrK8100Text.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrManager.h"

#include <algorithm>

namespace {

using F = K8100MeasInfo;
using S = strK8100Text;

constexpr UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);
constexpr UnitDesc kG(UR_G, UP_None);
constexpr UnitDesc kMicrometre(UR_Meter, UP_Micro);
constexpr UnitDesc kCelsius(UR_Celsius, UP_None);
constexpr UnitDesc kHz(UR_Hz, UP_None);
constexpr UnitDesc kVolt(UR_Volt, UP_None);

// index, name, family, code, setup byte, setup bits, group, detector, unit,
// sensor, quantity, offered, speed. Rows 25 to 27 are the oil-condition classes.
const K8100MeasInfo kTable[kK8100MeasCount] = {
    {0, &S::Vel_RMS, F::Static, 0, 0, 1, 0, 1, kMmPerS, 255, 1, F::Both, false},
    {1, &S::Vel_PEAK, F::Static, 1, 0, 2, 0, 2, kMmPerS, 255, 1, F::Both, false},
    {2, &S::Acc_RMS, F::Static, 2, 1, 1, 0, 1, kG, 255, 3, F::Both, false},
    {3, &S::Acc_PEAK, F::Static, 3, 1, 2, 0, 2, kG, 255, 3, F::Type1, false},
    {4, &S::Disp_RMS, F::Static, 4, 6, 1, 5, 1, kMicrometre, 255, 7, F::Type1, false},
    {5, &S::Disp_0P, F::Static, 5, 6, 2, 5, 2, kMicrometre, 255, 7, F::Type1, false},
    {6, &S::Disp_PP, F::Static, 6, 6, 4, 5, 3, kMicrometre, 255, 7, F::Type1, false},
    {7, &S::Demod_RMS, F::Static, 7, 5, 1, 3, 1, kG, 3, 3, F::Type1, false},
    {8, &S::Demod_PEAK, F::Static, 8, 5, 2, 3, 2, kG, 3, 3, F::Type1, false},
    {9, &S::Acc_Time, F::Time, 13, 3, 0, 4, 0, kG, 2, 3, F::Type1, false},
    {10, &S::Vel_FFT, F::Spectrum, 11, 2, 0, 2, 0, kMmPerS, 0, 1, F::Type1, false},
    {11, &S::Acc_FFT, F::Spectrum, 14, 3, 0, 4, 0, kG, 2, 3, F::Type1, false},
    {12, &S::Vel_Time, F::Time, 12, 2, 0, 2, 0, kMmPerS, 0, 1, F::Type1, false},
    {13, &S::Demod_Time, F::Time, 16, 4, 0, 3, 0, kG, 3, 3, F::Type1, false},
    {14, &S::Demod_FFT, F::Spectrum, 15, 4, 0, 3, 0, kG, 3, 3, F::Type1, false},
    {15, &S::Temp, F::Static, 9, 7, 1, 7, 1, kCelsius, 255, 4, F::Both, false},
    {16, &S::Speed, F::Static, 10, 8, 1, 0, 1, kHz, 255, 6, F::Never, false},
    {17, &S::Prox_RMS, F::Static, 4, 10, 1, 10, 1, kMicrometre, 255, 7, F::Type1, true},
    {18, &S::Prox_0P, F::Static, 5, 10, 2, 10, 2, kMicrometre, 255, 7, F::Type1, true},
    {19, &S::Prox_PP, F::Static, 6, 10, 4, 10, 3, kMicrometre, 255, 7, F::Type1, true},
    {20, &S::Prox_VDC, F::Static, 17, 9, 1, 9, 1, kVolt, 255, 17, F::Type1, true},
    {21, &S::Prox_Speed, F::Static, 10, 8, 1, 13, 1, kHz, 255, 6, F::Never, true},
    {22, &S::Prox_Time_REV, F::Time, 18, 12, 0, 13, 0, kMicrometre, 4, 7, F::Type1, true},
    {23, &S::Prox_FFT_200, F::Spectrum, 19, 11, 0, 12, 0, kMicrometre, 4, 7, F::Type1, true},
    {24, &S::Prox_FFT_2k5, F::Spectrum, 19, 11, 0, 11, 0, kMicrometre, 4, 7, F::Type1, true},
    {25, &S::Vel_RMS, F::Static, 0, 0, 1, 7, 1, kMmPerS, 255, 1, F::Both, false},
    {26, &S::Vel_PEAK, F::Static, 1, 0, 2, 7, 2, kMmPerS, 255, 1, F::Both, false},
    {27, &S::Acc_RMS, F::Static, 2, 1, 1, 7, 1, kG, 255, 3, F::Both, false},
};

// The registered, open database of that name hash with its tree, or null.
CBranch* TreeOf(int32_t dbKey)
{
    I_Db* db = FindRegisteredDbByHash(dbKey);
    // A closed database and one without a tree are treated like an unknown hash, so the sort ids
    // fall back to their defaults instead of touching a null root.
    if (!db || !db->IsOpen() || !db->TreeRoot)
        return nullptr;
    return db->TreeRoot.Get();
}

// Depth-first search that tests a branch before its children, so the first match in tree order
// wins. The root is dereferenced at once and must not be null; the callers test it first.
CBranch* FindBranch(CBranch* root, int32_t id)
{
    if (root->ID == id)
        return root;
    for (I_DB_TreeItem* child : root->GetChildren()) {
        // This class test is what makes the static_cast below valid. Data cells and other items
        // are skipped together with anything under them.
        if (child->GetItemClass() != kItemClassBranch)
            continue;
        if (CBranch* found = FindBranch(static_cast<CBranch*>(child), id))
            return found;
    }
    return nullptr;
}

// The detector group of a downloaded record's type byte: its top three bits.
int DetectorGroup(int typeByte)
{
    // 160 is 5 << 5, so a larger or equal byte would index past the five entries below. The 0
    // returned instead equals no static row's detector, and the record finds no measurement.
    if (typeByte >= 160)
        return 0;
    // Translates the three bits into the detector numbers of the table: 0x21 >> 5 is 1 and gives 2
    // (peak), 0x81 >> 5 is 4 and gives 3 (peak-to-peak). Entries 2 and 3 give 4 and 5, which no
    // table row has.
    static constexpr int kGroups[5] = {1, 2, 4, 5, 3};
    return kGroups[(typeByte >> 5) & 7];
}

} // namespace

// An index outside 0 to 27 is clamped to the first or last row, so the reference is valid for any
// argument.
const K8100MeasInfo& GetK8100MeasInfo(int index) { return kTable[std::clamp(index, 0, kK8100MeasCount - 1)]; }

CK8100Value::~CK8100Value() = default;

CK8100Meas::CK8100Meas(const K8100MeasInfo& info, CK8100MeasPoint* point) : m_info(info), m_point(point) {}

CK8100Meas::~CK8100Meas() = default;

QString CK8100Meas::GetName() const { return Name.isEmpty() ? GetDefaultName() : Name; }

// The table holds a pointer to the text member, not the text, so the name is read from
// g_strK8100Text at each call and follows whatever that object holds then.
QString CK8100Meas::GetDefaultName() const { return g_strK8100Text.*m_info.nameKey; }

int CK8100Meas::GetLevel() const { return m_point ? m_point->GetLevel() + 1 : 0; }

I_TreeItem* CK8100Meas::GetParent() const { return m_point; }

// Searched anew at each call, unlike the machine's number, which is cached. A missing database,
// tree or cell gives 0.
int CK8100Meas::GetSortId() const
{
    CBranch* root = TreeOf(DbKey);
    if (!root)
        return 0;
    CDataCell* cell = FindDataCellById(root, LinkedCellId);
    return cell ? cell->GetNestedIndex(root) : 0;
}

// Sensor code 3 marks the four Demod rows, 7, 8, 13 and 14.
bool CK8100Meas::IsEnvelope() const { return m_info.sensor == 3; }

// Type1 kinds depend on the owner: the chain point, machine, instrument must be complete and end
// at instrument type 1. A CK8110Instrument reports 8, so Acc_PEAK, for example, is not offered
// there. A broken chain also gives false.
bool CK8100Meas::IsOffered() const
{
    switch (m_info.offered) {
    case K8100MeasInfo::Both:
        return true;
    case K8100MeasInfo::Never:
        return false;
    case K8100MeasInfo::Type1:
        break;
    }
    const CK8100Machine* machine = m_point ? m_point->GetMachine() : nullptr;
    const CInstrument* instrument = machine ? machine->GetInstrument() : nullptr;
    return instrument && instrument->GetInstrumentType() == 1;
}

// Takes the value appended last, without comparing times. On false the argument is left untouched;
// the loops over points and machines rely on that to keep a time found earlier.
bool CK8100Meas::GetLastTime(FILETIME& time) const
{
    if (Values.empty())
        return false;
    const CK8100Value* last = Values.back().get();
    // The common base class has no time member, so each concrete value class is tried in turn.
    if (auto* v = dynamic_cast<const CK8100StaticValue*>(last))
        time = v->Time;
    else if (auto* t = dynamic_cast<const CK8100TimeValue*>(last))
        time = t->Time;
    else if (auto* s = dynamic_cast<const CK8100SpecValue*>(last))
        time = s->Time;
    else
        return false;
    return true;
}

void CK8100StatMeas::AddStaticValue(const FILETIME& time, double value)
{
    auto stored = std::make_unique<CK8100StaticValue>();
    stored->Time = time;
    // The unit is stored beside the number and nothing is converted: 4.5 from a velocity row stays
    // 4.5 and is labelled mm/s.
    stored->Unit = GetUnit();
    stored->Value = value;
    Values.push_back(std::move(stored));
}

// Each constructor ties its class to one row by position, so inserting or reordering rows in
// kTable means renumbering here as well.
CK8100StatMeas_Vel_RMS::CK8100StatMeas_Vel_RMS(CK8100MeasPoint* p) : CK8100StatMeas(kTable[0], p) {}
CK8100StatMeas_Vel_PEAK::CK8100StatMeas_Vel_PEAK(CK8100MeasPoint* p) : CK8100StatMeas(kTable[1], p) {}
CK8100StatMeas_Acc_RMS::CK8100StatMeas_Acc_RMS(CK8100MeasPoint* p) : CK8100StatMeas(kTable[2], p) {}
CK8100StatMeas_Acc_PEAK::CK8100StatMeas_Acc_PEAK(CK8100MeasPoint* p) : CK8100StatMeas(kTable[3], p) {}
CK8100StatMeas_Disp_RMS::CK8100StatMeas_Disp_RMS(CK8100MeasPoint* p) : CK8100StatMeas(kTable[4], p) {}
CK8100StatMeas_Disp_0P::CK8100StatMeas_Disp_0P(CK8100MeasPoint* p) : CK8100StatMeas(kTable[5], p) {}
CK8100StatMeas_Disp_PP::CK8100StatMeas_Disp_PP(CK8100MeasPoint* p) : CK8100StatMeas(kTable[6], p) {}
CK8100StatMeas_Demod_RMS::CK8100StatMeas_Demod_RMS(CK8100MeasPoint* p) : CK8100StatMeas(kTable[7], p) {}
CK8100StatMeas_Demod_PEAK::CK8100StatMeas_Demod_PEAK(CK8100MeasPoint* p) : CK8100StatMeas(kTable[8], p) {}
CK8100TimeMeas_Acc_Time::CK8100TimeMeas_Acc_Time(CK8100MeasPoint* p) : CK8100TimeMeas(kTable[9], p) {}
CK8100SpecMeas_Vel_FFT::CK8100SpecMeas_Vel_FFT(CK8100MeasPoint* p) : CK8100SpecMeas(kTable[10], p) {}
CK8100SpecMeas_Acc_FFT::CK8100SpecMeas_Acc_FFT(CK8100MeasPoint* p) : CK8100SpecMeas(kTable[11], p) {}
CK8100TimeMeas_Vel_Time::CK8100TimeMeas_Vel_Time(CK8100MeasPoint* p) : CK8100TimeMeas(kTable[12], p) {}
CK8100TimeMeas_Demod_Time::CK8100TimeMeas_Demod_Time(CK8100MeasPoint* p) : CK8100TimeMeas(kTable[13], p) {}
CK8100SpecMeas_Demod_FFT::CK8100SpecMeas_Demod_FFT(CK8100MeasPoint* p) : CK8100SpecMeas(kTable[14], p) {}
CK8100StatMeas_Temp::CK8100StatMeas_Temp(CK8100MeasPoint* p) : CK8100StatMeas(kTable[15], p) {}
CK8100StatMeas_Speed::CK8100StatMeas_Speed(CK8100MeasPoint* p) : CK8100StatMeas(kTable[16], p) {}
// The Prox static kinds derive from the Disp or Speed classes but hand their own row to the
// protected constructor. They share the base's type while reporting their own codes, here group 10
// instead of 5.
CK8100StatMeas_Prox_RMS::CK8100StatMeas_Prox_RMS(CK8100MeasPoint* p) : CK8100StatMeas_Disp_RMS(kTable[17], p) {}
CK8100StatMeas_Prox_0P::CK8100StatMeas_Prox_0P(CK8100MeasPoint* p) : CK8100StatMeas_Disp_0P(kTable[18], p) {}
CK8100StatMeas_Prox_PP::CK8100StatMeas_Prox_PP(CK8100MeasPoint* p) : CK8100StatMeas_Disp_PP(kTable[19], p) {}
CK8100StatMeas_Prox_VDC::CK8100StatMeas_Prox_VDC(CK8100MeasPoint* p) : CK8100StatMeas(kTable[20], p) {}
CK8100StatMeas_Prox_Speed::CK8100StatMeas_Prox_Speed(CK8100MeasPoint* p) : CK8100StatMeas_Speed(kTable[21], p) {}
CK8100TimeMeas_Prox_Time_REV::CK8100TimeMeas_Prox_Time_REV(CK8100MeasPoint* p) : CK8100TimeMeas_Prox_Time(kTable[22], p) {}
CK8100SpecMeas_Prox_FFT_200::CK8100SpecMeas_Prox_FFT_200(CK8100MeasPoint* p) : CK8100SpecMeas_Prox_FFT(kTable[23], p) {}
CK8100SpecMeas_Prox_FFT_2k5::CK8100SpecMeas_Prox_FFT_2k5(CK8100MeasPoint* p) : CK8100SpecMeas_Prox_FFT(kTable[24], p) {}
// The Slick rows repeat the codes and setup bits of rows 0 to 2 and differ in the group, 7 instead
// of 0.
CK8100StatMeas_Vel_RMS_Slick::CK8100StatMeas_Vel_RMS_Slick(CK8100MeasPoint* p) : CK8100StatMeas_Vel_RMS(kTable[25], p) {}
CK8100StatMeas_Vel_PEAK_Slick::CK8100StatMeas_Vel_PEAK_Slick(CK8100MeasPoint* p) : CK8100StatMeas_Vel_PEAK(kTable[26], p) {}
CK8100StatMeas_Acc_RMS_Slick::CK8100StatMeas_Acc_RMS_Slick(CK8100MeasPoint* p) : CK8100StatMeas_Acc_RMS(kTable[27], p) {}

CK8100MeasPoint::CK8100MeasPoint(const QString& name, CK8100Machine* machine) : Name(name), m_machine(machine)
{
    // Spare starts out in table order, and FindMeas takes the first fit, so the order of these
    // calls matters. Later moves append at the end, so a list position does not identify a kind;
    // Info().index does.
    Spare.reserve(kK8100MeasCount);
    Spare.push_back(std::make_unique<CK8100StatMeas_Vel_RMS>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Vel_PEAK>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Acc_RMS>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Acc_PEAK>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Disp_RMS>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Disp_0P>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Disp_PP>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Demod_RMS>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Demod_PEAK>(this));
    Spare.push_back(std::make_unique<CK8100TimeMeas_Acc_Time>(this));
    Spare.push_back(std::make_unique<CK8100SpecMeas_Vel_FFT>(this));
    Spare.push_back(std::make_unique<CK8100SpecMeas_Acc_FFT>(this));
    Spare.push_back(std::make_unique<CK8100TimeMeas_Vel_Time>(this));
    Spare.push_back(std::make_unique<CK8100TimeMeas_Demod_Time>(this));
    Spare.push_back(std::make_unique<CK8100SpecMeas_Demod_FFT>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Temp>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Speed>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Prox_RMS>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Prox_0P>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Prox_PP>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Prox_VDC>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Prox_Speed>(this));
    Spare.push_back(std::make_unique<CK8100TimeMeas_Prox_Time_REV>(this));
    Spare.push_back(std::make_unique<CK8100SpecMeas_Prox_FFT_200>(this));
    Spare.push_back(std::make_unique<CK8100SpecMeas_Prox_FFT_2k5>(this));
    // The Slick kinds come last, so on a new point a lookup without a group reaches rows 0 to 2
    // first. Group 7 selects the Slick ones.
    Spare.push_back(std::make_unique<CK8100StatMeas_Vel_RMS_Slick>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Vel_PEAK_Slick>(this));
    Spare.push_back(std::make_unique<CK8100StatMeas_Acc_RMS_Slick>(this));
}

CK8100MeasPoint::~CK8100MeasPoint() = default;

int CK8100MeasPoint::GetLevel() const { return m_machine ? m_machine->GetLevel() + 1 : 0; }

I_TreeItem* CK8100MeasPoint::GetParent() const { return m_machine; }

I_TreeItem* CK8100MeasPoint::GetChild(unsigned index) const
{
    return index < Assigned.size() ? Assigned[index].get() : nullptr;
}

int CK8100MeasPoint::GetSortId() const
{
    CBranch* root = TreeOf(DbKey);
    if (!root)
        return 0;
    CBranch* point = FindBranch(root, LinkedPointId);
    return point ? point->GetNestedIndex(root) : 0;
}

bool CK8100MeasPoint::GetLastTime(FILETIME& time) const
{
    bool any = false;
    // The call stands to the left of the || on purpose: with the operands swapped, the first hit
    // would stop further calls and the first time would be kept instead of the last.
    for (const auto& meas : Assigned)
        any = meas->GetLastTime(time) || any;
    return any;
}

namespace {

// Moves meas from one list to the end of the other; false when it is not in from.
bool MoveMeas(std::vector<std::unique_ptr<CK8100Meas>>& from, std::vector<std::unique_ptr<CK8100Meas>>& to,
              CK8100Meas* meas)
{
    const auto it = std::find_if(from.begin(), from.end(), [meas](const auto& m) { return m.get() == meas; });
    if (it == from.end())
        return false;
    // Only ownership moves; the object keeps its address, so raw pointers to the measurement stay
    // valid. The emptied slot is then erased from the old list.
    to.push_back(std::move(*it));
    from.erase(it);
    return true;
}

} // namespace

// Does nothing when the measurement is already assigned, so FindMeas can call it for a hit from
// either list without changing the display order.
void CK8100MeasPoint::Assign(CK8100Meas* meas) { MoveMeas(Spare, Assigned, meas); }

void CK8100MeasPoint::Unassign(CK8100Meas* meas) { MoveMeas(Assigned, Spare, meas); }

void CK8100MeasPoint::Prune(bool unlinkedOnly)
{
    // Runs backwards because Unassign erases entry i, which shifts only entries already visited; a
    // forward loop would skip the one after each removal. The test precedes the decrement, so an
    // empty list ends at once despite the unsigned index.
    for (size_t i = Assigned.size(); i-- > 0;) {
        CK8100Meas* meas = Assigned[i].get();
        // The two modes are independent: unlinkedOnly ignores values, and the other mode also
        // drops linked measurements that hold none. An unassigned measurement keeps its values,
        // link and name.
        if (unlinkedOnly ? meas->LinkedCellId <= 0 : !meas->HasValues())
            Unassign(meas);
    }
}

// Record mode picks static measurements from the type byte: the low five bits are the quantity
// code and the top three the detector. For example, 0x87 with group 5 means quantity 7 and
// detector 3, which is Disp_PP. Kinds 8 and 9 ignore the type byte and need sensor and group to
// match exactly; another kind finds nothing.
CK8100Meas* CK8100MeasPoint::FindMeas(bool byRecord, int kind, int sensor, int typeByte, int group)
{
    const int detectorGroup = DetectorGroup(typeByte);
    // The group is read as a signed byte, so 0xFF becomes -1. Values below 2, negative ones
    // included, switch the group comparison off.
    const int signedGroup = int(static_cast<signed char>(group & 0xFF));
    auto fits = [&](const CK8100Meas& m) {
        if (byRecord) {
            // The sensor narrows the choice only when it is 3, which then demands an envelope row;
            // other sensor values are not compared.
            return m.GetQuantityCode() == (typeByte & 0x1F) && m.IsStatic() && m.GetDetector() == detectorGroup &&
                   (sensor != 3 || m.GetSensorCode() == 3) && (signedGroup < 2 || m.GetGroup() == group);
        }
        if (kind == 8)
            return m.IsTime() && m.GetSensorCode() == sensor && m.GetGroup() == group;
        if (kind == 9)
            return m.IsSpectrum() && m.GetSensorCode() == sensor && m.GetGroup() == group;
        return false;
    };
    // Assigned measurements are searched before spare ones, so a measurement already in use is
    // preferred when several fit.
    for (auto* list : {&Assigned, &Spare}) {
        for (const auto& m : *list) {
            if (fits(*m)) {
                // The raw pointer is taken first because Assign may move this entry out of the
                // list being walked. That invalidates m and the loop's iterators, hence the
                // immediate return.
                CK8100Meas* found = m.get();
                Assign(found);
                return found;
            }
        }
    }
    return nullptr;
}

// The cell's kind, unit quantity, band and detector mode are turned into FindMeas arguments. A hit
// is assigned to the point as a side effect; linking it to the cell is not done here.
CK8100Meas* CK8100MeasPoint::MatchCellToMeas(CDataCell* cell)
{
    if (!cell || (cell->IsStatic() && cell->RouteEntry == 3))
        return nullptr;
    UnitDesc unit;
    cell->GetUnit(unit);
    const int quantity = unit.GetQuantity();
    CK8100Meas* found = nullptr;
    // 700 lines or more select 0x20, 300 to 699 select 0x10, and fewer leave the flags as they
    // were. The spectrum's setter replaces the old flags and adds bit 2, so 800 lines store 0x22
    // and 400 store 0x12.
    auto lineFlags = [&] {
        if (!found)
            return;
        const int lines = cell->GetLines();
        if (lines >= 700)
            found->SetSetupFlags(0x20);
        else if (lines >= 300)
            found->SetSetupFlags(0x10);
    };
    switch (cell->GetKind()) {
    case DCK_Wideband: {
        const float low = cell->GetFmin();
        const float high = cell->GetBandFmax();
        const int mode = cell->GetDetectType();
        // The velocity band must match exactly; a cell from 2 to 1000 finds nothing.
        if (quantity == UQ_Velocity && low == 10.0f && high == 1000.0f) {
            // The mode becomes the top bits of the type byte over quantity code 1. Mode 3 gives
            // 0x81, for which the table has no velocity row, so the result stays null.
            if (mode >= 1 && mode <= 3)
                found = FindMeas(true, 0, 0, mode == 1 ? 0x01 : mode == 2 ? 0x21 : 0x81, 0);
        } else if (quantity == UQ_Acceleration && low == 500.0f && high >= 16000.0f) {
            // Mode 3 is left out; the table has no peak-to-peak row for acceleration.
            if (mode == 1 || mode == 2)
                found = FindMeas(true, 0, 9, mode == 1 ? 0x03 : 0x23, 0);
        } else if (quantity == UQ_Displacement && low <= 10.0f && high == 100.0f) {
            // Group 5 restricts the hit to the Disp rows; the Prox rows have the same quantity and
            // detectors but group 10.
            if (mode >= 1 && mode <= 3)
                found = FindMeas(true, 0, 4, mode == 1 ? 0x07 : mode == 2 ? 0x27 : 0x87, 5);
        }
        break;
    }
    case DCK_EnvWideband: {
        const int mode = cell->GetEnvDetectType();
        // Sensor 3 and group 3 together restrict the hit to the Demod rows: mode 1 gives Demod_RMS
        // and mode 2 Demod_PEAK.
        if (quantity == UQ_Acceleration && cell->GetDemodFmin() == 500.0f && cell->GetDemodFmax() >= 16000.0f &&
            (mode == 1 || mode == 2))
            found = FindMeas(true, 0, 3, mode == 1 ? 0x03 : 0x23, 3);
        break;
    }
    case DCK_DC:
        if (quantity == UQ_Temperature)
            found = FindMeas(true, 0, 7, 0x04, 7);
        break;
    case DCK_Speed:
        // 0xFF switches the group comparison off; taken literally, it would match no row.
        if (quantity == UQ_Frequency)
            found = FindMeas(true, 0, 6, 0x06, 0xFF);
        break;
    case DCK_Spec:
        // Velocity is recognised by quantity, but acceleration by comparison with two units, g and
        // m/s² without a prefix.
        if (quantity == UQ_Velocity)
            found = FindMeas(false, 9, 0, 0, 2);
        else if (unit.IsEqual(UnitDesc(UR_G, UP_None)) || unit.IsEqual(UnitDesc(UR_MeterPerSec2, UP_None)))
            found = FindMeas(false, 9, 2, 0, 4);
        lineFlags();
        break;
    case DCK_EnvSpec:
        if (quantity == UQ_Acceleration)
            found = FindMeas(false, 9, 3, 0, 3);
        lineFlags();
        break;
    case DCK_Time:
        if (quantity == UQ_Acceleration)
            found = FindMeas(false, 8, 2, 0, 4);
        else if (quantity == UQ_Velocity)
            found = FindMeas(false, 8, 0, 0, 2);
        // The setter adds bit 1, so a matched waveform stores 0x21 whatever its length. The test
        // is needed because other quantities leave found null.
        if (found)
            found->SetSetupFlags(0x20);
        break;
    case DCK_EnvTime:
        if (quantity == UQ_Acceleration)
            found = FindMeas(false, 8, 3, 0, 3);
        if (found)
            found->SetSetupFlags(0x20);
        break;
    default:
        break;
    }
    // Also renames a measurement that was already in use, so the cell matched last gives the name.
    if (found)
        found->SetName(cell->Name);
    return found;
}

CK8100Machine::CK8100Machine(CInstrument* instrument) : m_instrument(instrument) {}

CK8100Machine::~CK8100Machine() = default;

I_TreeItem* CK8100Machine::GetChild(unsigned index) const
{
    if (index >= Points.size())
        return nullptr;
    // A map has no random access, so the iterator is stepped forward index times. Children
    // therefore appear in ascending key order.
    auto it = Points.begin();
    std::advance(it, index);
    return it->second.get();
}

int CK8100Machine::GetSortId() const
{
    // Only a positive number counts as cached; after a failed search the next call tries again. A
    // cached number is not refreshed when LinkedBranchId or DbKey changes, so set both before the
    // first call.
    if (m_cachedNumber > 0)
        return m_cachedNumber;
    CBranch* root = TreeOf(DbKey);
    if (!root)
        return -1;
    CBranch* branch = FindBranch(root, LinkedBranchId);
    if (!branch)
        return -1;
    m_cachedNumber = branch->GetNestedIndex(root);
    return m_cachedNumber;
}

bool CK8100Machine::GetLastTime(FILETIME& time) const
{
    bool any = false;
    // Points are visited in ascending key order and a later hit overwrites the time, so the
    // highest key with values decides, not the latest date.
    for (const auto& [key, point] : Points)
        any = point->GetLastTime(time) || any;
    return any;
}

CK8100MeasPoint* CK8100Machine::GetOrCreatePoint(int32_t key)
{
    // operator[] inserts a null slot for a new key, and the reference lets the point be created in
    // place. Keys count from 0 and names from 1: key 0 puts 1 into the name.
    auto& slot = Points[key];
    if (!slot)
        slot = std::make_unique<CK8100MeasPoint>(FormatPrintf(g_strK8100Text.PointFmt, {int(key + 1)}), this);
    return slot.get();
}

// Looks at assigned measurements only; values held by a spare one do not count.
bool CK8100Machine::HasValues() const
{
    for (const auto& [key, point] : Points)
        for (const auto& meas : point->Assigned)
            if (meas->HasValues())
                return true;
    return false;
}

void CK8100Machine::PruneEmpty()
{
    // Points stay in the map even when no assigned measurement is left, so the number of children
    // does not change.
    for (auto& [key, point] : Points)
        point->Prune(false);
}
