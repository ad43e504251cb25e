/*
 * Builds limit packs from plain vectors and reads their values and ids back as plain vectors, so
 * tests can compare them in one expression. The pack owns the objects added to it, and the caller
 * owns the pack. FourLevels supplies the severities whose ids the packs refer to.
 */
#pragma once

// Packs and severity lists of the limit-editor tests.

#include "model/LimitsPack.h"
#include "model/dbinterface/SeverityRec.h"

#include <memory>
#include <vector>

namespace limitstest {

// The guid follows from the name, so packs of equal name differ in nothing but the arguments. The
// number of ids is not checked against the limits, which lets tests build uneven packs.
inline std::unique_ptr<LimitsPack> Pack(const QString& name, std::vector<double> limits, std::vector<int> ids,
                                       UnitDesc unit = UnitDesc(UR_MeterPerSec, UP_Milli), int ignore = 0)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = QStringLiteral("guid-") + name;
    pack->name = name;
    pack->unit = unit;
    pack->detectTp = 1;
    pack->ignore = ignore;
    for (double v : limits)
        pack->limits.Add(new SDS_DOUBLE(v));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

inline std::vector<double> Limits(const LimitsPack& pack)
{
    std::vector<double> out;
    for (const SDS_DOUBLE* v : pack.limits)
        out.push_back(v->dVal);
    return out;
}

inline std::vector<int> Ids(const LimitsPack& pack)
{
    std::vector<int> out;
    for (const SDS_INT* v : pack.alarmId)
        out.push_back(v->iVal);
    return out;
}

// Ok 11, Warning 12, Alert 13, Danger 14 with ranks 1 to 4.
inline std::vector<SeverityRec> FourLevels()
{
    return {{11, QStringLiteral("Ok"), 0x009900, 1},
            {12, QStringLiteral("Warning"), 0x00F0FF, 2},
            {13, QStringLiteral("Alert"), 0x0099FF, 3},
            {14, QStringLiteral("Danger"), 0x0000FF, 4}};
}

} // namespace limitstest
