/*
 * Declares the stored form of an alarm-limit pack and of the list of packs a cell owns.
 */
#include "model/LimitsPack.h"

LimitsPack::LimitsPack() : ISDStructure(QStringLiteral("LimitsPack"))
{
    DeclareMembers();
}

void LimitsPack::DeclareMembers()
{
    AddText("guid", guid);
    AddText("name", name);
    AddText("bandGuid", bandGuid);
    AddText("stateGuid", stateGuid);
    AddBlob("unit", unit, UnitDesc());
    AddInt("detectTp", detectTp, 0);
    // Stored as two separate lists; a new pack has 0 limits and 0 ids, so HasValidRanges is false
    // until it is filled.
    AddList("limits", limits);
    AddList("alarmId", alarmId);
    AddInt("ignore", ignore, 0);
}

LimPackVect::LimPackVect() : ISDStructure(QStringLiteral("LimPackVect"))
{
    DeclareMembers();
}

void LimPackVect::DeclareMembers()
{
    AddList("limVect", limVect);
}
