#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

class CBranch;
class CDataCell;
class CPVX_DB;

// What the import reads from a database of the previous generation: the rows
// of its tree table (TreeTable) and cell table (TreeBase) with their fixed byte
// blocks, and the old unit coding. The byte blocks come from an old file and
// are read only within their fixed sizes, little-endian.
namespace olddb {

inline uint32_t U32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t I32(const unsigned char* p) { return int32_t(U32(p)); }
inline uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t I16(const unsigned char* p) { return int16_t(U16(p)); }
inline float F32(const unsigned char* p)
{
    const uint32_t bits = U32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline double F64(const unsigned char* p)
{
    const uint64_t bits = uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Instrument models of the old InstrumentType column. The values are ours:
// the old files' own numbers were not at hand, so a real file may use others.
inline constexpr int kOldK8100 = 8100;
inline constexpr int kOldK6200 = 6200;
inline constexpr int kOldK6100 = 6100;
inline constexpr int kOldK6001 = 6001;
inline constexpr int kOldK2200 = 2200;
// Instrument id of the new stored values: 1 to 5 for the five models, else 0.
int InstrumentIdOf(int instrumentType);

// Old SI-prefix code (4 bits) to the prefix index of UnitDesc; false for codes
// that have none.
bool PrefixIndexOfCode(int code, int& index);
// The factor the code's values are multiplied by (1 for codes without one).
double PrefixFactorOfCode(int code);

inline constexpr int kTreeSensorSize = 42;
inline constexpr int kCellHeaderSize = 278;
inline constexpr int kCellConditionsSize = 72;

// One TreeTable row and the branches the conversion made for it.
struct TreeRow
{
    int32_t Ident = 0;
    int32_t ParentId = 0;
    int32_t SortId = 0;
    double Rpm = 0.0;
    int32_t Mode = 0;
    int32_t Status = 0;
    int32_t TypeBmpId = 0;
    int32_t MachineType = 0;
    unsigned char Sensor[kTreeSensorSize] = {};
    QString Name;
    QString BearName[5];
    CBranch* branch = nullptr;
    CBranch* channelBranch[3] = {}; // channels 2, 3 and 4
};

// One TreeBase row and the cell made from it.
struct CellRow
{
    int32_t Ident = 0;
    int32_t TreeId = 0;
    int32_t SortId = 0;
    int32_t DataType = 0;
    int32_t RefDataId = 0;
    int32_t InstrumentType = 0;
    int32_t SelectType = 0;
    int32_t Status = 0;
    QString Name;
    unsigned char Header[kCellHeaderSize] = {};
    unsigned char Cond[kCellConditionsSize] = {};
    int32_t StaticDataSize = 0;
    CDataCell* cell = nullptr;
    int channel = 0; // 0 to 3
};

// Mode bits of a tree row.
inline constexpr int32_t kModeMachine = 0x10;
inline constexpr int32_t kModeMeasPoint = 0x20;
inline constexpr int32_t kModeSpeedFactor = 0x100;
inline constexpr int32_t kBearingModeBits[5] = {0x80, 0x1000, 0x2000, 0x4000, 0x8000};
// Status bit of a cell row: its static values are in StaticTable.
inline constexpr int32_t kStatusStaticTable = 0x20000;

// The cell's unit from its header: a user unit (unit id 0), else the legacy
// unit id with the header's prefix. False, unit unchanged, for a prefix code
// without a prefix index.
bool UnitOfCellHeader(const unsigned char* header, UnitDesc& unit);
// The prefix factor of the cell header's prefix code.
double CellValueFactor(const unsigned char* header);

// Reads a whole table into rows in the order of the old queries (tree: Ident,
// ParentId, SortId; cells: Ident, SortId), one statement without a clause for
// the Access driver. tableRead: false when the table could not be read (rows
// then empty, the reason with the reader's error sink). True for some rows.
bool ReadTreeRows(CPVX_DB& reader, std::vector<TreeRow>& rows, bool& tableRead);
bool ReadCellRows(CPVX_DB& reader, std::vector<CellRow>& rows, bool& tableRead);

} // namespace olddb
