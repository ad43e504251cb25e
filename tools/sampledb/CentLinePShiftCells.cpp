// The sample database's shaft centre-line and phase-shift cells: a sleeve
// bearing whose shaft lifts and moves across the clearance as the compressor
// runs up, and the phase difference, amplitude ratio and coherence of two
// probes over the same run.

#include "CentLinePShiftCells.h"

#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRunValues = 240;

CDataCell* AddCell(DB_SQLite& db, CBranch* parent, int kind, const char* name, const UnitDesc& unit)
{
    CDataCell* cell = CreateDataCell(kind, &db, parent);
    if (!cell)
        return nullptr;
    cell->Name = QString::fromUtf8(name);
    cell->SetUnit(unit);
    parent->AddChild(cell);
    return cell->SaveToDb() ? cell : nullptr;
}

// 0 at standstill to 1 at full speed, the run taking the first two thirds.
double RunUp(int i)
{
    const double t = std::min(1.0, double(i) / (kRunValues * 2.0 / 3.0));
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

bool AddCentLinePShiftCells(DB_SQLite& db, CBranch* parent, double startTime)
{
    if (!parent)
        return false;
    CDataCell* centre = AddCell(db, parent, DCK_CL, "Shaft centre line", UnitDesc(UR_Meter, UP_Micro));
    CDataCell* shift = AddCell(db, parent, DCK_PhaseShift, "Phase shift A-B", UnitDesc(UR_Meter, UP_Micro));
    if (!centre || !shift)
        return false;

    // One value every 30 s. Gaps of two probes at 45 and 135 degrees in a
    // bearing of 300 um clearance: the shaft rises from the bottom and moves
    // towards the side of rotation as the oil film builds up.
    std::vector<StatValue> gaps(kRunValues);
    std::vector<StatValue> phases(kRunValues);
    for (int i = 0; i < kRunValues; ++i) {
        const double time = startTime + 30000.0 * i;
        const double r = RunUp(i);
        const double x = 60.0 * r + 2.0 * std::sin(0.7 * i);
        const double y = -140.0 + 100.0 * r + 1.5 * std::cos(0.5 * i);
        const double a45 = kPi / 4.0;
        const double a135 = 3.0 * kPi / 4.0;
        StatValue& g = gaps[size_t(i)];
        g.SetTimeValue(time);
        g.DcA = 400.0 - (x * std::cos(a45) + y * std::sin(a45));
        g.DcB = 400.0 - (x * std::cos(a135) + y * std::sin(a135));
        g.Value = std::hypot(x, y);
        g.SpeedHz = 50.0 * r;

        // Across the resonance near 60 % of the run the phase of B against A
        // swings by about 150 degrees and the coherence dips.
        const double d = (r - 0.6) / 0.08;
        const double phase = -20.0 - 150.0 / (1.0 + std::exp(-d));
        const double ratio = 0.8 + 0.9 * std::exp(-d * d);
        StatValue& p = phases[size_t(i)];
        p.SetTimeValue(time);
        p.Value = ratio * std::cos(phase * kPi / 180.0);
        p.Value2 = ratio * std::sin(phase * kPi / 180.0);
        p.Flags = StatValue::kFlagPhasor;
        p.DcA = 0.97 - 0.35 * std::exp(-d * d) - 0.02 * std::fabs(std::sin(1.3 * i));
        p.SpeedHz = 50.0 * r;
    }
    int count = kRunValues;
    if (!db.SaveStatValues(centre, gaps.data(), count, nullptr, 0.0, 100.0))
        return false;
    count = kRunValues;
    return db.SaveStatValues(shift, phases.data(), count, nullptr, 0.0, 100.0);
}
