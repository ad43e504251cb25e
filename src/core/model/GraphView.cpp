/*
 * Binds each graph setting to its stored name and its "not set" value, in stored order.
 */
#include "model/GraphView.h"

GraphView::GraphView() : ISDStructure(QStringLiteral("GraphView"))
{
    // Called here because a virtual call from the base constructor would not reach this override.
    DeclareMembers();
}

void GraphView::DeclareMembers()
{
    AddBlob("ViewUnit", ViewUnit, UnitDesc());
    AddInt("ViewDetectTp", ViewDetectTp, 0);
    AddBlob("ViewSpeedUnit", ViewSpeedUnit, UnitDesc());
    AddInt("ViewType", ViewType, 0);
    AddInt("Grid", Grid, 0);
    AddInt("PhaseType", PhaseType, 0);
    AddInt("AxeXUnit", AxeXUnit, 0);
    AddInt("ScaleType", ScaleType, 0);
    AddInt("WaterfallAxeZ", WaterfallAxeZ, 0);
    AddInt("OrderType", OrderType, 0);
    // The angle and overlap use -1.0 as "not set", which leaves 0.0 free as a real setting.
    AddDouble("WaterfallAngle", WaterfallAngle, -1.0);
    AddDouble("WaterfallOverlap", WaterfallOverlap, -1.0);
    AddInt("BandViewType", BandViewType, 0);
    AddInt("LimitViewType", LimitViewType, 0);
    AddInt("DisplayLabel", DisplayLabel, 0);
    // Unlike the other display codes, 0 is a real choice here and -1 means "not set".
    AddInt("DisplayUserLabel", DisplayUserLabel, -1);
    AddText("ActivBearingLbl", ActivBearingLbl);
    AddInt("LegendPos", LegendPos, 0);
    AddInt("SpecAxeTypeX", SpecAxeTypeX, 0);
    AddInt("SpecAxeTypeY", SpecAxeTypeY, 0);
}
