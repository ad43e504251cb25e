// Sensor and bearing catalogues, sensor placements and bearings of branches on
// the server back ends.
#include "db_server/DbMsSql.h"

#include "db/DbSqliteRows.h"

#include "db_server/ServerBind.h"
#include "db_server/ServerRows.h"
#include "model/Branch.h"
#include "model/SensorRec.h"

#include <cstdint>
#include <vector>

using srv::WithId;

namespace {

const QString kSensors = QStringLiteral("Tbl_Sensors");
const QString kTreeSensors = QStringLiteral("Tbl_Tree_Sensors");
const QString kBearings = QStringLiteral("Tbl_Bearings");
const QString kTreeBearings = QStringLiteral("Tbl_Tree_Bearings");

using dbrows::SensorRow;
using dbrows::TreeSensorRow;
using dbrows::UnitBytes;

std::vector<ColumnBinding> SensorColumns(SensorRow& r)
{
    return {srv::IntCol(r.ID),  srv::TextCol(r.Name), srv::IntCol(r.Type),      srv::RealCol(r.K),
            srv::RealCol(r.Q),  srv::BytesCol(r.Unit.bytes, UnitDesc::kStoredSize), srv::IntCol(r.Powering)};
}

std::vector<ColumnBinding> TreeSensorColumns(TreeSensorRow& r)
{
    return {srv::IntCol(r.ID),   srv::IntCol(r.TreePos), srv::IntCol(r.Channel), srv::IntCol(r.SensorId),
            srv::IntCol(r.Type), srv::RealCol(r.K),      srv::RealCol(r.Q),
            srv::BytesCol(r.Unit.bytes, UnitDesc::kStoredSize), srv::IntCol(r.Powering), srv::TextCol(r.Pos),
            srv::RealCol(r.Angle)};
}

std::vector<ColumnBinding> BearingColumns(BearingRec& b, bool branch)
{
    std::vector<ColumnBinding> c = {srv::IntCol(b.ID)};
    if (branch)
        c.push_back(srv::IntCol(b.TreeId));
    for (ColumnBinding col : {srv::TextCol(b.Name), srv::RealCol(b.NB), srv::RealCol(b.BD), srv::RealCol(b.PD),
                              srv::RealCol(b.CA), srv::RealCol(b.FTF), srv::RealCol(b.BSF), srv::RealCol(b.BPFO),
                              srv::RealCol(b.BPFI), srv::IntCol(b.Ver)})
        c.push_back(col);
    if (branch)
        c.push_back(srv::IntCol(b.Fixed));
    return c;
}
std::vector<ColumnBinding> LibraryBearingColumns(BearingRec& b) { return BearingColumns(b, false); }
std::vector<ColumnBinding> BranchBearingColumns(BearingRec& b) { return BearingColumns(b, true); }

// The coefficients go in as doubles: no text form to lose digits or follow a locale.
std::vector<ParamBinding> BearingParams(const BearingRec& b, const std::int32_t* treeId, bool withFixed)
{
    std::vector<ParamBinding> p;
    if (treeId)
        p.push_back(srv::Int(*treeId));
    for (ParamBinding v : {srv::Text(b.Name), srv::Real(b.NB), srv::Real(b.BD), srv::Real(b.PD), srv::Real(b.CA),
                           srv::Real(b.FTF), srv::Real(b.BSF), srv::Real(b.BPFO), srv::Real(b.BPFI), srv::Int(b.Ver)})
        p.push_back(v);
    if (withFixed)
        p.push_back(srv::Int(b.Fixed));
    return p;
}

} // namespace

bool DB_MsSql_2008::ReadSensors()
{
    SensorCache.clear();
    const QString table = GetQualifiedTableName(kSensors);
    std::vector<SensorRow> rows;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table),
                      QStringLiteral("SELECT ID, Name, Type, K, Q, Unit, Powering FROM %1 ORDER BY Id ASC;").arg(table),
                      SensorColumns, rows))
        return false;
    for (const SensorRow& row : rows)
        SensorCache.push_back(dbrows::ToSensor(row));
    return true;
}

bool DB_MsSql_2008::SaveSensorRow(SensorRec& sensor)
{
    const QString table = GetQualifiedTableName(kSensors);
    const UnitBytes unit(sensor.Unit);
    const std::vector<ParamBinding> params = {srv::Text(sensor.Name), srv::Int(sensor.Type),   srv::Real(sensor.K),
                                              srv::Real(sensor.Q),    srv::Bytes(unit.bytes, UnitDesc::kStoredSize),
                                              srv::Int(sensor.Powering)};
    if (sensor.ID > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Type = ?, K = ?, Q = ?, Unit = ?, "
                                                  "Powering = ? WHERE Id = %2;"),
                                   table, sensor.ID),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Type, K, Q, Unit, Powering) VALUES(?,?,?,?,?,?);").arg(table),
                      params))
        return false;
    int id = 0;
    if (ReadLastInsertId(id))
        sensor.ID = id;
    return true;
}

bool DB_MsSql_2008::DeleteSensorRow(int id)
{
    if (!Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), GetQualifiedTableName(kSensors), id)))
        return false;
    const QString placements = GetQualifiedTableName(kTreeSensors);
    std::int32_t users = 0;
    SelectRow(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SensorId = %2;"), placements, id), {srv::IntCol(users)});
    if (users == 0)
        return true;
    // The placements keep their copy of the sensor; only the link goes.
    return Execute(WithId(QStringLiteral("UPDATE %1 SET SensorId = 0 WHERE SensorId = %2;"), placements, id));
}

bool DB_MsSql_2008::ReadBearings()
{
    const QString table = GetQualifiedTableName(kBearings);
    std::vector<BearingRec> rows;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table),
                      QStringLiteral("SELECT ID, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver FROM %1 ORDER BY Id ASC;")
                          .arg(table),
                      LibraryBearingColumns, rows))
        return false;
    // An empty library leaves the list as it was, so the next use reads again.
    if (rows.empty())
        return true;
    BearingCache = std::move(rows);
    BearingCacheLoaded = 1;
    return true;
}

bool DB_MsSql_2008::SaveBearing(BearingRec& bearing)
{
    const QString table = GetQualifiedTableName(kBearings);
    const std::vector<ParamBinding> params = BearingParams(bearing, nullptr, false);
    if (bearing.ID > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, FTF = ?, "
                                                  "BSF = ?, BPFO = ?, BPFI = ?, Ver = ? WHERE Id = %2;"),
                                   table, bearing.ID),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver) "
                                     "VALUES(?,?,?,?,?,?,?,?,?,?);")
                          .arg(table),
                      params))
        return false;
    int id = 0;
    if (ReadLastInsertId(id))
        bearing.ID = id;
    return true;
}

bool DB_MsSql_2008::DeleteRowIfPresent(const QString& table, int id)
{
    std::int32_t count = 0;
    SelectRow(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = %2;"), table, id), {srv::IntCol(count)});
    if (count == 0)
        return true;
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), table, id));
}

bool DB_MsSql_2008::DeleteBearing(const int* id)
{
    return id && DeleteRowIfPresent(GetQualifiedTableName(kBearings), *id);
}

bool DB_MsSql_2008::ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings)
{
    if (!branch)
        return false;
    std::vector<BearingRec> rows;
    const QString table = GetQualifiedTableName(kTreeBearings);
    if (!ReadRowArray(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TreeId = %2;"), table, branch->ID),
                      WithId(QStringLiteral("SELECT ID, TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed  "
                                            "FROM %1 WHERE TreeId = %2 ORDER BY Name ASC;"),
                             table, branch->ID),
                      BranchBearingColumns, rows))
        return false;
    // No rows is an empty list, not a failure (see the SQLite back end).
    bearings = std::move(rows);
    return true;
}

bool DB_MsSql_2008::SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings)
{
    if (!branch)
        return false;
    const QString table = GetQualifiedTableName(kTreeBearings);
    const std::int32_t treeId = branch->ID;
    for (BearingRec& b : bearings) {
        const std::vector<ParamBinding> params = BearingParams(b, &treeId, true);
        if (b.ID > 0) {
            if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET TreeId = ?, Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, "
                                                    "FTF = ?, BSF = ?, BPFO = ?, BPFI = ?, Ver = ?, Fixed = ? WHERE "
                                                    "Id = %2;"),
                                     table, b.ID),
                              params))
                return false;
            b.TreeId = treeId;
            continue;
        }
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed) "
                                         "VALUES(?,?,?,?,?,?,?,?,?,?,?,?);")
                              .arg(table),
                          params))
            return false;
        int id = 0;
        if (ReadLastInsertId(id))
            b.ID = id;
        b.TreeId = treeId;
    }
    return true;
}

bool DB_MsSql_2008::DeleteTreeBearing(CBranch*, const int* id)
{
    return id && DeleteRowIfPresent(GetQualifiedTableName(kTreeBearings), *id);
}

bool DB_MsSql_2008::ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors)
{
    sensors.Reset();
    if (!branch)
        return false;
    const QString table = GetQualifiedTableName(kTreeSensors);
    std::vector<TreeSensorRow> rows;
    if (!ReadRowArray(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TreeId = %2;"), table, branch->ID),
                      WithId(QStringLiteral("SELECT ID, TreePos, Channel, SensorId, Type, K, Q, Unit, Powering, Pos, "
                                            "Angle FROM %1 WHERE TreeId = %2"),
                             table, branch->ID),
                      TreeSensorColumns, rows)
        || rows.empty())
        return false;
    for (const TreeSensorRow& row : rows)
        dbrows::PlaceTreeSensor(row, sensors);
    return true;
}

bool DB_MsSql_2008::SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors)
{
    if (!branch || branch->ID < 1)
        return false;
    const QString table = GetQualifiedTableName(kTreeSensors);
    const std::int32_t treeId = branch->ID;
    TreeSensorSet stored;
    if (ReadTreeSensors(branch, stored)) {
        for (int k = 1; k <= TreeSensorSet::kCount; ++k) {
            const TreeSensorRec* p = sensors.GetPos(k);
            if (p->SensorId >= kSensorIdIgnore)
                continue;
            const UnitBytes unit(p->Sensor.Unit);
            if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET TreeId = ?, Channel = ?, SensorId = ?, Type = ?, "
                                                    "K = ?, Q = ?, Unit = ?, Powering = ?, Pos = ?, Angle = ? WHERE "
                                                    "ID = %2;"),
                                     table, p->ID),
                              {srv::Int(treeId), srv::Int(p->Channel), srv::Int(p->SensorId), srv::Int(p->Sensor.Type),
                               srv::Real(p->Sensor.K), srv::Real(p->Sensor.Q),
                               srv::Bytes(unit.bytes, UnitDesc::kStoredSize), srv::Int(p->Sensor.Powering),
                               srv::Text(p->Pos), srv::Real(p->Angle)}))
                return false;
        }
        return true;
    }
    for (int k = 1; k <= TreeSensorSet::kCount; ++k) {
        TreeSensorRec* p = sensors.GetPos(k);
        const std::int32_t pos = k;
        const UnitBytes unit(p->Sensor.Unit);
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, "
                                         "Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?);")
                              .arg(table),
                          {srv::Int(pos), srv::Int(treeId), srv::Int(p->SensorId), srv::Int(p->Channel),
                           srv::Int(p->Sensor.Type), srv::Real(p->Sensor.K), srv::Real(p->Sensor.Q),
                           srv::Bytes(unit.bytes, UnitDesc::kStoredSize), srv::Int(p->Sensor.Powering),
                           srv::Text(p->Pos), srv::Real(p->Angle)}))
            return false;
        int id = 0;
        ReadLastInsertId(id);
        p->ID = id;
    }
    branch->Sensors.Assign(sensors);
    branch->SensorsLoaded = 1;
    return true;
}
