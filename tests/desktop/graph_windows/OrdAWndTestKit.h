/*
 * Builds an order-analysis plant whose stored values follow a formula, so a test can compute what
 * a window should show. Open fills the plant first; NewParams then picks from the cells it kept,
 * in creation order.
 */
#pragma once

// A counting order-analysis window and a plant of order cells, shared by the
// order-window tests.
#include "GraphWndTestKit.h"

#include "lines/OrdARec.h"
#include "graph_windows/GraphWndOrdA.h"
#include "model/dbinterface/DynRecordHeader.h"

#include <memory>
#include <vector>

namespace ordakit {

using PassWnd = graphkit::Counted<GraphWnd_OrdA>;

// A plant with order cells in mm/s; record r of cell c holds orders 1..8
// with amplitude (c + 1) * (r + 1) / order.
class OrderPlant : public graphkit::PlantRoot
{
public:
    // An ASSERT leaves only this function, so a caller has to check for fatal failure itself
    // before using the cells.
    void Open(const QString& folder, int cells, int records)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoot(folder));
        auto* point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Turbine");
        point->Speed_Hz = 50.0;
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        for (int c = 0; c < cells; ++c) {
            auto* cell = new CDataCellOrder(db.get(), point);
            cell->Name = QStringLiteral("Orders %1").arg(c + 1);
            cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
            point->AddChild(cell);
            ASSERT_TRUE(cell->SaveToDb());
            for (int r = 0; r < records; ++r) {
                std::vector<OrderItem> items(8);
                for (int o = 0; o < 8; ++o) {
                    items[size_t(o)].Frequency = float(o + 1);
                    // Cell index 1, record index 2 at order 4 gives 2 * 3 / 4 = 1.5.
                    items[size_t(o)].Amplitude = float((c + 1) * (r + 1)) / float(o + 1);
                    items[size_t(o)].Phase = float(30 * o);
                }
                DynRecordHeader header;
                header.DataLength = 8;
                header.Speed_Hz = 20.0 + 5.0 * r;
                int id = 0;
                ASSERT_TRUE(db->SaveOrderRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, items.data()));
            }
            // The parameter hides the member, hence this->. A cell is listed only once its records
            // are saved.
            this->cells.push_back(cell);
        }
    }
    // Asking for more cells than exist yields just those present. The object is new on each call
    // and not kept here.
    GraphParams* NewParams(int viewType, int cellCount = 1) const
    {
        auto* params = new GraphParams;
        for (int c = 0; c < cellCount && c < int(cells.size()); ++c)
            params->AddCell(cells[size_t(c)]);
        params->ViewParams.ViewType = viewType;
        return params;
    }

    std::vector<CDataCellDynamic*> cells;
};

} // namespace ordakit
