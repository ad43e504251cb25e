#include "model/BandXml.h"

#include <limits>

BandXml::BandXml() : ISDStructure(QStringLiteral("BandXml"))
{
    DeclareMembers();
}

void BandXml::DeclareMembers()
{
    AddText("guid", guid);
    AddText("name", name);
    AddDouble("min", min, std::numeric_limits<double>::min());
    AddDouble("max", max, std::numeric_limits<double>::max());
    AddInt("unit", unit, 0);
    AddInt("detectTp", detectTp, 0);
    AddInt("ignore", ignore, 0);
    AddInt("branchId", branchId, -1);
}

BandsXml::BandsXml() : ISDStructure(QStringLiteral("BandsXml"))
{
    DeclareMembers();
}

void BandsXml::DeclareMembers()
{
    AddList("BandVect", BandVect);
}
