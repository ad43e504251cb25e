#pragma once

#include "common/SDStructure.h"
#include "common/Units.h"

#include <QString>

#include <cstdint>

// Alarm-limit packs of a data cell (Tbl_Cell.Limits). Member names, order and
// defaults are the stored form and must not change.

// One set of alarm limits on the value of one band. With limits
// L0 < L1 < ... < Ln-1, alarmId[0] holds below L0, alarmId[i] from Li-1 to Li
// and alarmId[n] above Ln-1; a pack without limits has one alarm id for all
// values. The limits are in unit and detectTp; the evaluation converts them to
// the evaluated value's unit and detector before comparing.
class LimitsPack final : public ISDStructure
{
public:
    LimitsPack();

    // The pack's invariant: one alarm id more than limit values. Packs that
    // break it are refused when built.
    bool HasValidRanges() const { return alarmId.GetCount() == limits.GetCount() + 1; }

    QString guid;
    QString name;
    QString bandGuid;  // guid of the band whose value the pack evaluates
    QString stateGuid; // state the pack belongs to; empty for packs from old limit groups
    UnitDesc unit;     // unit of the limit values
    int32_t detectTp;  // 0 as measured, 1 RMS, 2 peak, 3 peak-to-peak
    ISDItemVect<SDS_DOUBLE> limits; // ascending
    ISDItemVect<SDS_INT> alarmId;   // Tbl_Severity IDs of the ranges between the limits
    int32_t ignore;    // 1: switched off

protected:
    void DeclareMembers() override;
};

// The limit packs of one data cell.
class LimPackVect final : public ISDStructure
{
public:
    LimPackVect();

    ISDItemVect<LimitsPack> limVect;

protected:
    void DeclareMembers() override;
};
