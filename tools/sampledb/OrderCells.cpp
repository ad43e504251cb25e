/*
 * Fills the sample database with order records computed from fixed formulas, so the same speeds
 * give the same amplitudes and phases on each build. The cell is created, hung under its point and
 * saved first, and the loop then stores the records against it. A failing step ends the work with
 * false, and nothing here undoes the steps before it.
 */
#include "OrderCells.h"

#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "common/TimeValue.h"
#include "model/DataCellFactory.h"

#include <cmath>
#include <vector>

bool AddOrderRunUp(DB_SQLite& db, CBranch* point, double endTime)
{
    if (!point)
        return false;
    CDataCell* cell = CreateDataCell(DCK_Order, &db, point);
    if (!cell)
        return false;
    cell->Name = QStringLiteral("Run-up orders");
    cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    point->AddChild(cell);
    if (!cell->SaveToDb())
        return false;
    constexpr int kRecords = 12;
    constexpr int kOrders = 10;
    // A first-order resonance near 35 Hz, a second order from a slight
    // misalignment, and small half orders of a rub that starts at speed.
    for (int r = 0; r < kRecords; ++r) {
        const double speedHz = 5.0 + 40.0 * r / (kRecords - 1);
        // The 0.04 keeps the root above zero: at 35 Hz the gain is 1 / sqrt(0.04) = 5.
        const double resonance = 1.0 / std::sqrt(std::pow(1.0 - std::pow(speedHz / 35.0, 2), 2) + 0.04);
        std::vector<OrderItem> items(kOrders);
        for (int o = 0; o < kOrders; ++o) {
            // Halves are exact in binary, so the == tests below hold; o = 1 gives order 1.0 and o
            // = 9 gives 5.0.
            const double order = 0.5 * (o + 1);
            double amplitude = 0.05;
            if (order == 1.0)
                amplitude = 0.6 * resonance * speedHz / 45.0;
            else if (order == 2.0)
                amplitude = 0.4 * speedHz / 45.0;
            else if (order == 0.5 || order == 1.5)
                amplitude = speedHz > 30.0 ? 0.25 : 0.03;
            else
                amplitude = 0.1 / order;
            items[size_t(o)].Frequency = float(order);
            items[size_t(o)].Amplitude = float(amplitude);
            // The speed part climbs to 90 degrees at 35 Hz and is 180 above it; o = 9 then gives
            // 360 + 180 = 540, wrapped to 180.
            items[size_t(o)].Phase = float(std::fmod(40.0 * o + (speedHz > 35.0 ? 180.0 : 90.0 * speedHz / 35.0), 360.0));
        }
        DynRecordHeader header;
        header.DataLength = kOrders;
        header.Speed_Hz = speedHz;
        int id = 0;
        const double time = endTime - (kRecords - 1 - r) * 60000.0;
        if (!db.SaveOrderRecord(cell, id, TimeValueToFileTime(time), header, items.data()))
            return false;
    }
    return true;
}
