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
    static constexpr double kFactors[] = {1.0,  1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0,
                                          1e3,  1e6,   1e9,   1e12,  1e15, 1e18, 0.1};
    return code >= 1 && code <= 14 ? kFactors[code] : 1.0;
}

namespace {

int HeaderPrefixCode(const unsigned char* header)
{
    return int(U32(header + 2) >> 8 & 0xF);
}

} // namespace

bool UnitOfCellHeader(const unsigned char* header, UnitDesc& unit)
{
    const int32_t id = I32(header + 6);
    if (id == 0) {
        // At most 19 characters of the zero-terminated text at 26.
        const char* text = reinterpret_cast<const char*>(header + 26);
        const int length = int(std::find(text, text + UnitDesc::kMaxTextLength, '\0') - text);
        unit.SetUserUnit(QByteArray(text, length), platform::CP_ACP);
        return true;
    }
    int prefix = UP_None;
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

bool CountRows(CPVX_DB& reader, const QString& table, int& count)
{
    int32_t n = 0;
    if (reader.SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table), {srv::IntCol(n)}) != 1)
        return false;
    count = std::max(0, n);
    return true;
}

// The old queries without their ORDER BY, for readers that sort themselves.
QString WithoutOrderBy(const QString& sql)
{
    const qsizetype at = sql.indexOf(QStringLiteral(" ORDER BY "));
    return at < 0 ? sql : sql.left(at) + QLatin1Char(';');
}

} // namespace

bool ReadTreeRows(CPVX_DB& reader, std::vector<TreeRow>& rows, bool& countRead)
{
    rows.clear();
    int count = 0;
    countRead = CountRows(reader, QStringLiteral("TreeTable"), count);
    if (!countRead || count == 0)
        return false;
    rows.resize(std::size_t(count));
    TreeRow& r = rows[0];
    const QString sql = QStringLiteral(
        "SELECT Ident, ParentId, SortId, Name, Mode, Status, TypeBmpId, MachineType, Rpm, Sensor, BearName, "
        "BearName_2, BearName_3, BearName_4, BearName_5 FROM TreeTable ORDER BY Ident, ParentId, SortId;");
    int read = count;
    if (!reader.SelectWithProgress(reader.SortsRowsItself() ? WithoutOrderBy(sql) : sql, read, int(sizeof(TreeRow)),
                                   nullptr, QString(),
                                   {srv::IntCol(r.Ident), srv::IntCol(r.ParentId), srv::IntCol(r.SortId),
                                    srv::TextCol(r.Name), srv::IntCol(r.Mode), srv::IntCol(r.Status),
                                    srv::IntCol(r.TypeBmpId), srv::IntCol(r.MachineType), srv::RealCol(r.Rpm),
                                    srv::BytesCol(r.Sensor, kTreeSensorSize), srv::TextCol(r.BearName[0]),
                                    srv::TextCol(r.BearName[1]), srv::TextCol(r.BearName[2]),
                                    srv::TextCol(r.BearName[3]), srv::TextCol(r.BearName[4])},
                                   0, 0)) {
        rows.clear();
        return false;
    }
    rows.resize(std::size_t(std::clamp(read, 0, count)));
    if (reader.SortsRowsItself())
        std::stable_sort(rows.begin(), rows.end(), [](const TreeRow& a, const TreeRow& b) {
            return std::tie(a.Ident, a.ParentId, a.SortId) < std::tie(b.Ident, b.ParentId, b.SortId);
        });
    return !rows.empty();
}

bool ReadCellRows(CPVX_DB& reader, std::vector<CellRow>& rows, bool& countRead)
{
    rows.clear();
    int count = 0;
    countRead = CountRows(reader, QStringLiteral("TreeBase"), count);
    if (!countRead || count == 0)
        return false;
    rows.resize(std::size_t(count));
    CellRow& r = rows[0];
    const QString sql = QStringLiteral(
        "SELECT Ident, TreeId, DataType, SortId, RefDataId, Name, Status,InstrumentType,SelectType,Header,"
        "MeasureConditions, StaticDataSize  FROM TreeBase ORDER BY Ident, SortId;");
    int read = count;
    if (!reader.SelectWithProgress(reader.SortsRowsItself() ? WithoutOrderBy(sql) : sql, read, int(sizeof(CellRow)),
                                   nullptr, QString(),
                                   {srv::IntCol(r.Ident), srv::IntCol(r.TreeId), srv::IntCol(r.DataType),
                                    srv::IntCol(r.SortId), srv::IntCol(r.RefDataId), srv::TextCol(r.Name),
                                    srv::IntCol(r.Status), srv::IntCol(r.InstrumentType), srv::IntCol(r.SelectType),
                                    srv::BytesCol(r.Header, kCellHeaderSize),
                                    srv::BytesCol(r.Cond, kCellConditionsSize), srv::IntCol(r.StaticDataSize)},
                                   0, 0)) {
        rows.clear();
        return false;
    }
    rows.resize(std::size_t(std::clamp(read, 0, count)));
    if (reader.SortsRowsItself())
        std::stable_sort(rows.begin(), rows.end(), [](const CellRow& a, const CellRow& b) {
            return std::tie(a.Ident, a.SortId) < std::tie(b.Ident, b.SortId);
        });
    return !rows.empty();
}

} // namespace olddb
