#pragma once

#include "common/SDStructure.h"
#include "common/Units.h"

#include <QString>

#include <cstdint>

// Graph settings a data cell remembers (Tbl_Cell.GraphView); also nested in the
// graph parameters of page layouts. Every default (no unit, 0, -1, -1.0, empty)
// means "not set": a record with all defaults makes the graph windows use the
// user's global graph settings, and resetting a cell's view stores exactly such
// a record. The codes of the display choices belong to the graph windows.
// Member names, order and defaults are the stored form and must not change.
class GraphView final : public ISDStructure
{
public:
    GraphView();

    UnitDesc ViewUnit;      // unit the cell's values are shown in
    int32_t ViewDetectTp;   // detector of the shown values
    UnitDesc ViewSpeedUnit; // unit of speed values
    int32_t ViewType;
    int32_t Grid;
    int32_t PhaseType;
    int32_t AxeXUnit;
    int32_t ScaleType;
    int32_t WaterfallAxeZ;
    int32_t OrderType;
    double WaterfallAngle;
    double WaterfallOverlap;
    int32_t BandViewType;
    int32_t LimitViewType;
    int32_t DisplayLabel;
    int32_t DisplayUserLabel;
    QString ActivBearingLbl;
    int32_t LegendPos;
    int32_t SpecAxeTypeX;
    int32_t SpecAxeTypeY;

protected:
    void DeclareMembers() override;
};
