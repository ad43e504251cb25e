/*
 * Reads the tree and cell tables of an old database into row vectors and decodes the unit, prefix
 * and instrument codes their rows carry. Both readers bind the columns to the fields of one local
 * row; each record overwrites that row, and ReadAllRows copies it into the vector. The order is
 * the same whether the statement's ORDER BY or the sort here makes it. The decoding functions keep
 * no state.
 */
#include "db_admin/OldDbFormat.h"

#include "db_admin/PvxDb.h"
#include "db_server/ServerBind.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <tuple>

namespace olddb {

int InstrumentIdOf(int instrumentType)
{
    switch (instrumentType) {
    case kOldK8100: return 1;
    case kOldK6200: return 2;
    case kOldK6100: return 3;
    case kOldK6001: return 4;
    case kOldK2200: return 5;
    default: return 0;
    }
}

// Codes 1, 2, 12, 13 and 14 have no index although PrefixFactorOfCode has a factor for them, so a
// header with such a code gives a scale but no legacy unit.
bool PrefixIndexOfCode(int code, int& index)
{
    switch (code) {
    case 0:
    case 7: index = UP_None; return true;
    case 3: index = UP_Tera; return true;
    case 4: index = UP_Giga; return true;
    case 5: index = UP_Mega; return true;
    case 6: index = UP_Kilo; return true;
    case 8: index = UP_Milli; return true;
    case 9: index = UP_Micro; return true;
    case 10: index = UP_Nano; return true;
    case 11: index = UP_Pico; return true;
    default: return false;
    }
}

double PrefixFactorOfCode(int code)
{
    // The factor is the inverse of the prefix: it turns a value in the base unit into the number
    // shown with the prefix. Code 6 (kilo) has 1e-3, so 1500 becomes 1.5; code 9 (micro) has 1e6.
    static constexpr double kFactors[] = {1.0,  1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0,
                                          1e3,  1e6,   1e9,   1e12,  1e15, 1e18, 0.1};
    return code >= 1 && code <= 14 ? kFactors[code] : 1.0;
}

namespace {

int HeaderPrefixCode(const unsigned char* header)
{
    // The word at 2 is little-endian, so bits 8 to 11 are the low half of byte 3: a byte 3 of 0x26
    // gives code 6.
    return int(U32(header + 2) >> 8 & 0xF);
}

} // namespace

bool UnitOfCellHeader(const unsigned char* header, UnitDesc& unit)
{
    const int32_t id = I32(header + 6);
    if (id == 0) {
        // At most 19 characters of the zero-terminated text at 26.
        const char* text = reinterpret_cast<const char*>(header + 26);
        // Text without a zero inside the limit is taken at full length; the search does not read
        // past it.
        const int length = int(std::find(text, text + UnitDesc::kMaxTextLength, '\0') - text);
        unit.SetUserUnit(QByteArray(text, length), platform::CP_ACP);
        return true;
    }
    int prefix = UP_None;
    // Checked before unit is assigned, so a failure leaves the caller's unit as it was. A user
    // unit has returned above without its prefix code being looked at.
    if (!PrefixIndexOfCode(HeaderPrefixCode(header), prefix))
        return false;
    unit = MakeUnitDescFromLegacyId(id, prefix);
    return true;
}

double CellValueFactor(const unsigned char* header)
{
    return PrefixFactorOfCode(HeaderPrefixCode(header));
}

namespace {

// Rows as the old queries' ORDER BY gave them. A reader whose driver sorts (a
// server) keeps its ORDER BY; the Access driver of this platform parses none,
// so the rows are sorted here, stably.
template <class Row, class Key>
bool ReadAllRows(CPVX_DB& reader, const QString& table, const QStringList& columns, const QString& order, Row& row,
                 const std::vector<ColumnBinding>& bindings, std::vector<Row>& rows, Key key)
{
    rows.clear();
    const auto add = [&] {
        rows.push_back(row);
        return true;
    };
    const bool ok = reader.SortsRowsItself()
        ? reader.SelectEachRow(table, columns, bindings, add)
        : reader.SelectEachRowSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(columns.join(QStringLiteral(", ")), table, order),
                                  bindings, add);
    if (!ok) {
        // A read that broke off may have added rows already; they are dropped so that the caller
        // does not work with half a table.
        rows.clear();
        return false;
    }
    if (reader.SortsRowsItself())
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
    return true;
}

} // namespace

bool ReadTreeRows(CPVX_DB& reader, std::vector<TreeRow>& rows, bool& tableRead)
{
    // The bindings fill the fields of r and match the column names by position, so a new column
    // goes to the same place in both lists.
    TreeRow r;
    tableRead = ReadAllRows(
        reader, QStringLiteral("TreeTable"),
        {QStringLiteral("Ident"), QStringLiteral("ParentId"), QStringLiteral("SortId"), QStringLiteral("Name"),
         QStringLiteral("Mode"), QStringLiteral("Status"), QStringLiteral("TypeBmpId"), QStringLiteral("MachineType"),
         QStringLiteral("Rpm"), QStringLiteral("Sensor"), QStringLiteral("BearName"), QStringLiteral("BearName_2"),
         QStringLiteral("BearName_3"), QStringLiteral("BearName_4"), QStringLiteral("BearName_5")},
        QStringLiteral("Ident, ParentId, SortId"), r,
        {srv::IntCol(r.Ident), srv::IntCol(r.ParentId), srv::IntCol(r.SortId), srv::TextCol(r.Name),
         srv::IntCol(r.Mode), srv::IntCol(r.Status), srv::IntCol(r.TypeBmpId), srv::IntCol(r.MachineType),
         srv::RealCol(r.Rpm), srv::BytesCol(r.Sensor, kTreeSensorSize), srv::TextCol(r.BearName[0]),
         srv::TextCol(r.BearName[1]), srv::TextCol(r.BearName[2]), srv::TextCol(r.BearName[3]),
         srv::TextCol(r.BearName[4])},
        rows, [](const TreeRow& a) { return std::tie(a.Ident, a.ParentId, a.SortId); });
    return !rows.empty();
}

bool ReadCellRows(CPVX_DB& reader, std::vector<CellRow>& rows, bool& tableRead)
{
    CellRow r;
    tableRead = ReadAllRows(
        reader, QStringLiteral("TreeBase"),
        {QStringLiteral("Ident"), QStringLiteral("TreeId"), QStringLiteral("DataType"), QStringLiteral("SortId"),
         QStringLiteral("RefDataId"), QStringLiteral("Name"), QStringLiteral("Status"),
         QStringLiteral("InstrumentType"), QStringLiteral("SelectType"), QStringLiteral("Header"),
         QStringLiteral("MeasureConditions"), QStringLiteral("StaticDataSize")},
        QStringLiteral("Ident, SortId"), r,
        {srv::IntCol(r.Ident), srv::IntCol(r.TreeId), srv::IntCol(r.DataType), srv::IntCol(r.SortId),
         srv::IntCol(r.RefDataId), srv::TextCol(r.Name), srv::IntCol(r.Status), srv::IntCol(r.InstrumentType),
         srv::IntCol(r.SelectType), srv::BytesCol(r.Header, kCellHeaderSize),
         srv::BytesCol(r.Cond, kCellConditionsSize), srv::IntCol(r.StaticDataSize)},
        rows, [](const CellRow& a) { return std::tie(a.Ident, a.SortId); });
    // False also for a table that was read but is empty; tableRead tells the two apart.
    return !rows.empty();
}

} // namespace olddb
