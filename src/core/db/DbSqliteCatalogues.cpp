/*
 * Keeps the sensor and bearing catalogues, and what is placed of them on tree branches, as rows of
 * four tables. Catalogues and tree bearings are counted first and then read in one SELECT into an
 * array of that size; their records are updated when they have a positive ID and inserted
 * otherwise. Placed sensors can be read as a batch: between BeginTreeSensorBatch and
 * EndTreeSensorBatch the first ReadTreeSensors loads the whole table, and later calls find their
 * branch's set in memory. Code that needs both locks takes ConnectionLock before
 * m_sensorBatchMutex.
 */
#include "db/DbSqlite.h"

#include "db/DbSqliteRows.h"

#include "model/Branch.h"
#include "model/SensorRec.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

const QString kSensorTable = QStringLiteral("Tbl_Sensors");
const QString kTreeSensorTable = QStringLiteral("Tbl_Tree_Sensors");
// A placement row as both readers bind it (the batch adds the branch first).
const QString kTreeSensorColumns =
    QStringLiteral("ID, TreePos, Channel, SensorId, Type, K, Q, Unit, Powering, Pos, Angle");
const QString kBearingTable = QStringLiteral("Tbl_Bearings");
const QString kTreeBearingTable = QStringLiteral("Tbl_Tree_Bearings");

using dbrows::SensorRow;
using dbrows::TreeSensorRow;
using dbrows::UnitBytes;

// The binding points at the bytes inside the caller's UnitBytes, so that object has to live until
// the statement has run; the save methods hold it in a local across the call.
SqlBind UnitBind(const UnitBytes& unit) { return SqlBind::Blob(unit.bytes, UnitDesc::kStoredSize); }

// The new row's id. The collection service writes the same file, so the
// largest id of the table need not be ours; the connection's own last insert is.
std::int32_t NewRowId(const CSqliteDb& db)
{
    // SQLite row ids are 64 bits wide while the records keep 32: 2147483647 is passed on,
    // 2147483648 becomes 0.
    const std::int64_t id = db.GetLastInsertRowId();
    return id > 0 && id <= INT32_MAX ? static_cast<std::int32_t>(id) : 0;
}

bool CountRows(CSqliteDb& db, const QString& sql, std::int32_t& count)
{
    count = 0;
    return db.SelectOne(sql, {count});
}

// Lists where a bearing row is read to, in the column order of the two SELECTs: 11 targets without
// the tree columns, 13 with TreeId second and Fixed last. Values are matched by position, so a
// column added to a SELECT needs its target here. The targets refer to members of r, which must
// not move before the read is done.
std::vector<SqlBind> BearingTargets(BearingRec& r, bool withTree)
{
    std::vector<SqlBind> targets = {r.ID};
    if (withTree)
        targets.push_back(r.TreeId);
    targets.insert(targets.end(), {r.Name, r.NB, r.BD, r.PD, r.CA, r.FTF, r.BSF, r.BPFO, r.BPFI, r.Ver});
    if (withTree)
        targets.push_back(r.Fixed);
    return targets;
}

} // namespace

bool DB_SQLite::ReadSensors()
{
    // Emptied before the first query, so after a failed read, or with an empty table, the cache
    // holds no sensors of an earlier read.
    SensorCache.clear();
    std::int32_t count = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(kSensorTable), count))
        return false;
    if (count <= 0)
        return true;

    std::vector<SensorRow> rows(static_cast<std::size_t>(count));
    // The bindings name the members of the first row, and sizeof(SensorRow) is the step from one
    // row to the next. The vector must not be resized while SelectRows fills it.
    SensorRow& r = rows.front();
    // Goes in as the room in the array and comes back as the number of rows read, which can be
    // lower if another writer deleted rows after the count.
    int read = count;
    if (!SelectRows(QStringLiteral("SELECT ID, Name, Type, K, Q, Unit, Powering FROM %1 ORDER BY Id ASC;")
                        .arg(kSensorTable),
                    read, sizeof(SensorRow), nullptr, QString(),
                    {r.ID, r.Name, r.Type, r.K, r.Q, SqlBind::Blob(r.Unit.bytes, UnitDesc::kStoredSize), r.Powering}))
        return false;
    SensorCache.reserve(static_cast<std::size_t>(read));
    for (int i = 0; i < read; ++i)
        SensorCache.push_back(dbrows::ToSensor(rows[static_cast<std::size_t>(i)]));
    return true;
}

bool DB_SQLite::SaveSensorRow(SensorRec& sensor)
{
    const UnitBytes unit(sensor.Unit);
    if (sensor.ID > 0) {
        return ExecuteBound(
            QStringLiteral("UPDATE %1 SET Name = ?, Type = ?, K = ?, Q = ?, Unit = ?, Powering = ? WHERE Id = %2;")
                .arg(kSensorTable)
                .arg(sensor.ID),
            {sensor.Name, sensor.Type, sensor.K, sensor.Q, UnitBind(unit), sensor.Powering});
    }
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Type, K, Q, Unit, Powering) VALUES(?, ?, ?, ?, ?, ?);")
                          .arg(kSensorTable),
                      {sensor.Name, sensor.Type, sensor.K, sensor.Q, UnitBind(unit), sensor.Powering}))
        return false;
    sensor.ID = NewRowId(*this);
    return true;
}

// Removes the sensor first and then detaches its placements: their rows stay, with their own Type,
// K, Q and Unit, and get SensorId 0.
bool DB_SQLite::DeleteSensorRow(int id)
{
    if (!Execute(QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(kSensorTable).arg(id)))
        return false;
    // A failed count would leave placements linked to a sensor that is gone.
    std::int32_t users = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SensorId = %2;").arg(kTreeSensorTable).arg(id),
                   users))
        return false;
    if (users <= 0)
        return true;
    return Execute(
        QStringLiteral("UPDATE %1 SET SensorId = 0 WHERE SensorId = %2;").arg(kTreeSensorTable).arg(id));
}

bool DB_SQLite::ReadBearings()
{
    std::int32_t count = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(kBearingTable), count))
        return false;
    if (count <= 0)
        return true;

    std::vector<BearingRec> rows(static_cast<std::size_t>(count));
    int read = count;
    if (!SelectRows(QStringLiteral("SELECT ID, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver FROM %1 ORDER BY Id ASC;")
                        .arg(kBearingTable),
                    read, sizeof(BearingRec), nullptr, QString(), BearingTargets(rows.front(), false)))
        return false;
    // Cuts off array elements that no row filled, which would otherwise enter the cache as empty
    // bearings.
    rows.resize(static_cast<std::size_t>(read));
    // Replaced only once the read has succeeded, so a failing query leaves the former list in
    // place.
    BearingCache = std::move(rows);
    BearingCacheLoaded = 1;
    return true;
}

bool DB_SQLite::SaveBearing(BearingRec& bearing)
{
    // One list serves both statements, so the UPDATE and the INSERT have to name their columns in
    // this order. The Id is not among the values; it is written into the text of the UPDATE.
    const std::vector<SqlBind> values = {bearing.Name, bearing.NB,  bearing.BD,   bearing.PD,   bearing.CA,
                                         bearing.FTF,  bearing.BSF, bearing.BPFO, bearing.BPFI, bearing.Ver};
    if (bearing.ID > 0) {
        return ExecuteBound(QStringLiteral("UPDATE %1 SET Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, FTF = ?, BSF = ?, "
                                           "BPFO = ?, BPFI = ?, Ver = ? WHERE Id = %2;")
                                .arg(kBearingTable)
                                .arg(bearing.ID),
                            values);
    }
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                          .arg(kBearingTable),
                      values))
        return false;
    bearing.ID = NewRowId(*this);
    return true;
}

namespace {

// A count that cannot be read is a failure: reporting success would leave the
// row in place while the caller believes it gone.
bool DeleteRowIfPresent(CSqliteDb& db, const QString& table, const int* id)
{
    // A null id is refused, while an id without a row counts as deleted, so deleting the same
    // bearing twice succeeds both times.
    if (!id)
        return false;
    std::int32_t count = 0;
    if (!CountRows(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = %2;").arg(table).arg(*id), count))
        return false;
    if (count <= 0)
        return true;
    return db.Execute(QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(table).arg(*id));
}

} // namespace

bool DB_SQLite::DeleteBearing(const int* id) { return DeleteRowIfPresent(*this, kBearingTable, id); }

// The branch plays no part: the row's own id identifies the bearing, and the list the branch keeps
// in memory is not changed.
bool DB_SQLite::DeleteTreeBearing(CBranch*, const int* id) { return DeleteRowIfPresent(*this, kTreeBearingTable, id); }

bool DB_SQLite::ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings)
{
    if (!branch)
        return false;
    std::int32_t count = 0;
    if (!CountRows(*this,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TreeId = %2;").arg(kTreeBearingTable).arg(branch->ID),
                   count))
        return false;
    // A branch without bearings is not a failure: the inherited lists of its
    // children must still merge the branches above it.
    if (count <= 0) {
        bearings.clear();
        return true;
    }

    std::vector<BearingRec> rows(static_cast<std::size_t>(count));
    int read = count;
    if (!SelectRows(QStringLiteral("SELECT ID, TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed FROM %1 "
                                   "WHERE TreeId = %2 ORDER BY Name ASC;")
                        .arg(kTreeBearingTable)
                        .arg(branch->ID),
                    read, sizeof(BearingRec), nullptr, QString(), BearingTargets(rows.front(), true)))
        return false;
    rows.resize(static_cast<std::size_t>(read));
    // Until this point the caller's list keeps its content, so a failed count or read returns
    // false with bearings unchanged.
    bearings = std::move(rows);
    return true;
}

// Writes what is in the list and deletes nothing: the row of a bearing that has left the list
// stays until DeleteTreeBearing removes it. The list may mix stored and new bearings, since update
// or insert is chosen for each one.
bool DB_SQLite::SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings)
{
    if (!branch)
        return false;
    const std::int32_t treeId = branch->ID;
    for (BearingRec& b : bearings) {
        const std::vector<SqlBind> values = {treeId, b.Name, b.NB,   b.BD,   b.PD,  b.CA,
                                             b.FTF,  b.BSF,  b.BPFO, b.BPFI, b.Ver, b.Fixed};
        if (b.ID > 0) {
            if (!ExecuteBound(QStringLiteral("UPDATE %1 SET TreeId = ?, Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, "
                                             "FTF = ?, BSF = ?, BPFO = ?, BPFI = ?, Ver = ?, Fixed = ? WHERE Id = %2;")
                                  .arg(kTreeBearingTable)
                                  .arg(b.ID),
                              values))
                return false;
        } else {
            if (!ExecuteBound(QStringLiteral("INSERT INTO %1(TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, "
                                             "Fixed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                                  .arg(kTreeBearingTable),
                              values))
                return false;
            b.ID = NewRowId(*this);
        }
        b.TreeId = treeId;
    }
    return true;
}

// Batches nest by depth. After Begin, Begin, End the depth is 1 and the batch still exists; the
// second End frees it. Nothing is read here, that waits for the first ReadTreeSensors.
void DB_SQLite::BeginTreeSensorBatch()
{
    std::lock_guard lock(ConnectionLock());
    if (m_sensorBatchDepth++ == 0) {
        // The batch is changed with both locks held, so holding either one is enough to look at
        // it: LoadTreeSensorBatch does so under ConnectionLock, FindInSensorBatch under this mutex
        // alone.
        std::lock_guard batchLock(m_sensorBatchMutex);
        m_sensorBatch = std::make_unique<TreeSensorBatch>();
    }
}

void DB_SQLite::EndTreeSensorBatch()
{
    std::lock_guard lock(ConnectionLock());
    if (m_sensorBatchDepth > 0 && --m_sensorBatchDepth == 0) {
        std::lock_guard batchLock(m_sensorBatchMutex);
        m_sensorBatch.reset();
    }
}

void DB_SQLite::LoadTreeSensorBatch()
{
    std::lock_guard lock(ConnectionLock());
    if (!m_sensorBatch || m_sensorBatch->read)
        return;
    // Every row in the table's order, as each branch's own read finds them.
    std::map<std::int32_t, TreeSensorSet> sets;
    TreeSensorRow r;
    std::int32_t treeId = 0;
    const bool ok = SelectEach(
        QStringLiteral("SELECT TreeId, %1 FROM %2").arg(kTreeSensorColumns, kTreeSensorTable),
        {treeId, r.ID, r.TreePos, r.Channel, r.SensorId, r.Type, r.K, r.Q,
         SqlBind::Blob(r.Unit.bytes, UnitDesc::kStoredSize), r.Powering, r.Pos, r.Angle},
        [&] {
            // The rows of a branch need not follow one another: with TreeIds 7, 3, 7 the third row
            // finds the set made for the first, and Reset runs once per set.
            auto [at, added] = sets.try_emplace(treeId);
            if (added)
                at->second.Reset();
            dbrows::PlaceTreeSensor(r, at->second);
            // Cleared in place, because the bindings refer to the members of this very object for
            // the next row too.
            r = TreeSensorRow{};
        });
    // The table is read into a local map and this mutex is taken just to hand it over, so lookups
    // are not blocked while the SELECT runs.
    std::lock_guard batchLock(m_sensorBatchMutex);
    // Set after a failure as well, so an unreadable table is not tried again for each branch; with
    // ok false the branches are queried one by one instead.
    m_sensorBatch->read = true;
    m_sensorBatch->ok = ok;
    if (ok)
        m_sensorBatch->sets = std::move(sets);
}

// Gives three answers: no value means that the batch cannot tell and the caller has to query,
// false that the table was read and has no row for this branch, true that sensors was filled.
std::optional<bool> DB_SQLite::FindInSensorBatch(std::int32_t treeId, TreeSensorSet& sensors)
{
    std::lock_guard batchLock(m_sensorBatchMutex);
    if (!m_sensorBatch || !m_sensorBatch->read || !m_sensorBatch->ok)
        return std::nullopt;
    const auto at = m_sensorBatch->sets.find(treeId);
    if (at == m_sensorBatch->sets.end())
        return false;
    // Done under the mutex, because another thread's EndTreeSensorBatch could free this set once
    // it is released.
    sensors.Assign(at->second);
    return true;
}

// False also stands for a branch without placements, whether the answer comes from the batch or
// from the branch's own query.
bool DB_SQLite::ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors)
{
    sensors.Reset();
    if (!branch)
        return false;
    // This first lookup does without the connection lock, so a loaded batch can answer while
    // another thread is using the connection.
    if (const std::optional<bool> found = FindInSensorBatch(branch->ID, sensors))
        return *found;
    std::lock_guard lock(ConnectionLock());
    // Another thread may have loaded the batch while this one waited, hence the second lookup.
    // LoadTreeSensorBatch takes ConnectionLock again, so that lock has to admit a thread that
    // already holds it.
    LoadTreeSensorBatch();
    if (const std::optional<bool> found = FindInSensorBatch(branch->ID, sensors))
        return *found;
    TreeSensorRow r;
    // The id is bound, so one compiled statement serves every branch (a set-up
    // build reads the placements of every point), and the rows are read in one pass.
    bool any = false;
    const bool ok = SelectEach(
        QStringLiteral("SELECT %1 FROM %2 WHERE TreeId = ?").arg(kTreeSensorColumns, kTreeSensorTable),
        {r.ID, r.TreePos, r.Channel, r.SensorId, r.Type, r.K, r.Q, SqlBind::Blob(r.Unit.bytes, UnitDesc::kStoredSize),
         r.Powering, r.Pos, r.Angle},
        [&] {
            dbrows::PlaceTreeSensor(r, sensors);
            any = true;
            // A shorter or empty column of the next row must not keep this row's bytes.
            r = TreeSensorRow{};
        },
        {branch->ID});
    return ok && any;
}

bool DB_SQLite::SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors)
{
    // Rows of a branch that has no row itself would belong to no branch.
    if (!branch || branch->ID < 1)
        return false;
    const std::int32_t treeId = branch->ID;
    // A batch's read does not hold what is written here.
    struct DropBatchRead
    {
        DB_SQLite& db;
        ~DropBatchRead()
        {
            // Runs on every way out of SaveTreeSensors, also after a failed statement, when
            // earlier positions may already be written. The next ReadTreeSensors within the batch
            // then loads the table anew.
            std::lock_guard lock(db.ConnectionLock());
            std::lock_guard batchLock(db.m_sensorBatchMutex);
            if (db.m_sensorBatch)
                db.m_sensorBatch->read = false;
        }
    } dropBatchRead{*this};
    TreeSensorSet stored;
    const bool hasRows = ReadTreeSensors(branch, stored);

    // Positions count from 1 up to and including kCount, the numbering that GetPos takes and
    // TreePos stores.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n) {
        TreeSensorRec& p = *sensors.GetPos(n);
        // An ignored position is passed over: a row it has stays as it is, and none is inserted
        // for it.
        if (p.SensorId == kSensorIdIgnore)
            continue;
        const SensorRec& s = p.Sensor;
        const UnitBytes unit(s.Unit);
        if (hasRows) {
            // TreePos is not among the updated columns, so a row keeps the position it was
            // inserted with.
            if (!ExecuteBound(QStringLiteral("UPDATE %1 SET  TreeId = ?, Channel = ?, SensorId=?, Type=?, K=?, Q=?, "
                                             "Unit=?, Powering=?, Pos=?, Angle=? WHERE ID = %2;")
                                  .arg(kTreeSensorTable)
                                  .arg(p.ID),
                              {treeId, p.Channel, p.SensorId, s.Type, s.K, s.Q, UnitBind(unit), s.Powering, p.Pos,
                               p.Angle}))
                return false;
            continue;
        }
        const std::int32_t treePos = n;
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, "
                                         "Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?);")
                              .arg(kTreeSensorTable),
                          {treePos, treeId, p.SensorId, p.Channel, s.Type, s.K, s.Q, UnitBind(unit), s.Powering, p.Pos,
                           p.Angle}))
            return false;
        p.ID = NewRowId(*this);
    }
    // After an insert the branch takes the set with the row ids just assigned and counts as
    // loaded.
    if (!hasRows) {
        branch->Sensors.Assign(sensors);
        branch->SensorsLoaded = 1;
    }
    return true;
}
