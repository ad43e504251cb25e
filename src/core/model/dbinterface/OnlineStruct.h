#pragma once

#include "common/SDStructure.h"

#include <QString>

#include <cstdint>
#include <vector>

// The parameters of an online unit, kept as text in Tbl_OnlineUnits.Params.
class OnlineStruct final : public ISDStructure
{
public:
    OnlineStruct();

    QString GUID;
    QString Name;
    QString NetId;            // IP address or computer name; empty: the name is the host
    QString Comment;
    std::vector<int32_t> Cells; // kept with the parameters only
    int32_t Type = 0;         // 1: a unit reached over the two TCP channels
    QString TypeParams;
    int32_t Enable = 1;       // 0: skipped by data collection

protected:
    void DeclareMembers() override;
};
