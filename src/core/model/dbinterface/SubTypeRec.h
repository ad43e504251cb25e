#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Size of a measurement-condition block: int32 cell kind, then the kind's
// 2048-byte parameter block (the form of a cell's MeasConditions).
inline constexpr int kMeasConditionsSize = 2052;
using MeasConditionsBlock = std::array<unsigned char, kMeasConditionsSize>;

// One row of Tbl_SubTypes: a named template of measurement conditions.
struct SubTypeRec
{
    int32_t ID = 0; // -1 for a template not yet stored
    QString Name;
    MeasConditionsBlock Data{};
};
