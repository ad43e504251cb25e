/*
 * Builds two measuring points with one cell each under a machine and stores twelve computed
 * records in each cell. AddPoint and AddCell return the saved object, or null on failure, and
 * AddKRYL and AddOrbit chain them so that a null point skips the cell. Records follow once the
 * cell is saved, oldest first, and the first failed save stops the run.
 */
#include "RecordCells.h"

#include "common/TimeValue.h"
#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/SensorRec.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShaftHz = 24.75;
constexpr double kMonthMs = 30.0 * 86400000.0;

CBranch* AddPoint(DB_SQLite& db, CBranch* parent, int type, const QString& name)
{
    auto* point = new CBranch(&db, parent, type);
    point->Name = name;
    point->Speed_Hz = kShaftHz;
    parent->AddChild(point);
    if (type == kBranchMeasPoint2D) {
        for (int pos : {2, 3}) {
            TreeSensorRec* sensor = point->Sensors.GetPos(pos);
            sensor->SensorId = kSensorIdUser;
            sensor->Angle = pos == 2 ? 45.0 : 135.0;
        }
    }
    // AddChild has already run, so on a null result the point still hangs under its parent.
    return point->SaveToDb() ? point : nullptr;
}

template <class Cell>
Cell* AddCell(DB_SQLite& db, CBranch* point, const QString& name, const UnitDesc& unit)
{
    auto* cell = new Cell(&db, point);
    cell->Name = name;
    cell->SetUnit(unit);
    point->AddChild(cell);
    return cell->SaveToDb() ? cell : nullptr;
}

// Twelve monthly KRYL records of a gear mesh: the lower and upper values of each
// tooth pass, one tooth wearing more every month.
bool AddKRYL(DB_SQLite& db, CBranch* machine, double endTime)
{
    CBranch* point = AddPoint(db, machine, kBranchMeasPoint1D, QStringLiteral("Output shaft"));
    auto* cell = point ? AddCell<CDataCellKRYL>(db, point, QStringLiteral("Gear mesh KRYL"),
                                                UnitDesc(UR_MeterPerSec, UP_Milli))
                       : nullptr;
    if (!cell)
        return false;
    constexpr int kSamples = 800;
    constexpr int kTeeth = 40;
    for (int month = 0; month < 12; ++month) {
        std::vector<PairItem> items(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            // 800 / 40 = 20 samples make one tooth, so this runs from 0 to 0.95 and mesh is a half
            // sine that starts from zero on each tooth.
            const double tooth = double(i % (kSamples / kTeeth)) / (kSamples / kTeeth);
            const double mesh = std::sin(kPi * tooth);
            // i / 20 is the tooth number, so tooth 7 covers samples 140 to 159.
            const bool worn = (i / (kSamples / kTeeth)) % kTeeth == 7;
            // The worn tooth grows in equal steps, from 1.0 in month 0 to 1 + 0.15 * 11 = 2.65 in
            // month 11.
            const double wear = worn ? 1.0 + 0.15 * month : 1.0;
            const double level = (1.2 + 0.3 * std::sin(2.0 * kPi * i / kSamples)) * mesh * wear;
            items[size_t(i)].Value1 = float(-0.6 * level);
            items[size_t(i)].Value2 = float(level);
        }
        DynRecordHeader header;
        header.DataLength = kSamples;
        // About 0.0505 ms between samples; deriving it from kSamples keeps the record one turn
        // long when that count changes.
        header.DataStep = 1000.0 / (kShaftHz * kSamples); // one turn
        header.Speed_Hz = kShaftHz;
        int id = 0;
        // Month 11 lands on endTime and month 0 lies 330 days before it, as a month here is a
        // fixed 30 days.
        const double time = endTime - (11 - month) * kMonthMs;
        if (!db.SaveKRYLRecord(cell, id, TimeValueToFileTime(time), header, items.data()))
            return false;
    }
    return true;
}

// Twelve monthly orbits of a journal whose unbalance grows: a 1x ellipse with a
// little 2x, seen by probes at 45 and 135 degrees.
bool AddOrbit(DB_SQLite& db, CBranch* machine, double endTime)
{
    CBranch* point = AddPoint(db, machine, kBranchMeasPoint2D, QStringLiteral("Journal bearing"));
    auto* cell = point ? AddCell<CDataCellOrbit>(db, point, QStringLiteral("Shaft orbit"), UnitDesc(UR_Meter, UP_Micro))
                       : nullptr;
    if (!cell)
        return false;
    cell->SetChannel(2, 0);
    cell->SetChannel(3, 1);
    // AddCell saved the cell before its channels were set, so it is saved again to store them.
    if (!cell->SaveToDb())
        return false;
    constexpr int kSamples = 2048;
    constexpr double kStepMs = 0.25;
    for (int month = 0; month < 12; ++month) {
        const double unbalance = 25.0 + 4.0 * month;
        std::vector<PairItem> items(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            // i * kStepMs is in milliseconds, hence the division by 1000; the 2048 samples cover
            // 512 ms, about 12.7 turns.
            const double phase = 2.0 * kPi * kShaftHz * i * kStepMs / 1000.0;
            // The shaft's path in x and y, seen along each probe's direction.
            const double x = unbalance * std::cos(phase) + 5.0 * std::cos(2.0 * phase + 0.3);
            const double y = 0.55 * unbalance * std::sin(phase) + 3.0 * std::sin(2.0 * phase);
            const double a = x * std::cos(kPi / 4.0) + y * std::sin(kPi / 4.0);
            // The second probe looks along (cos 135, sin 135), which equals (-sin 45, cos 45);
            // that is where the minus sign comes from.
            const double b = -x * std::sin(kPi / 4.0) + y * std::cos(kPi / 4.0);
            items[size_t(i)].Value1 = float(a);
            items[size_t(i)].Value2 = float(b);
        }
        DynRecordHeader header;
        header.DataLength = kSamples;
        header.DataStep = kStepMs;
        header.Speed_Hz = kShaftHz;
        int id = 0;
        const double time = endTime - (11 - month) * kMonthMs + 3600000.0;
        if (!db.SaveOrbitRecord(cell, id, TimeValueToFileTime(time), header, items.data()))
            return false;
    }
    return true;
}

} // namespace

bool AddRecordWindowCells(DB_SQLite& db, CBranch* machine, double endTime)
{
    return machine && AddKRYL(db, machine, endTime) && AddOrbit(db, machine, endTime);
}
