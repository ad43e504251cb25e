/*
 * Keeps limit groups and their levels in two SQLite tables, where a level points to its group
 * through LimitGroupId. A read counts the rows, selects them into an array of that size and copies
 * them to the caller's vector; finding nothing is a success with an empty vector. Group rows pass
 * through a temporary vector, as their unit and mask travel as bytes, while level rows pass
 * through the shared buffer under its lock. A save chooses between update and insert by the ID and
 * puts a new row id into the record. The groups of a cell are deleted together with their levels.
 */
#include "db/DbSqlite.h"

#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/TreeItem.h"
#include "common/SharedBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

const QString kGroupsTable = QStringLiteral("Tbl_LimitGroups");
const QString kLevelsTable = QStringLiteral("Tbl_LimitLevels");
const QString kSeverityTable = QStringLiteral("Tbl_Severity");

// SQLite accepts no parameter for a table name, so the name is put into the text here, while
// values stay as '?' and are bound. Each %s gets the same table; the join in ReadLevelRows needs
// two names and is therefore built with arg().
QString Sql(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

// Ids of this connection's rows fit in 32 bits.
std::int32_t LastRowId(const CSqliteDb& db) { return static_cast<std::int32_t>(db.GetLastInsertRowId()); }

// One group as read: the unit and the mask arrive as byte images, filled first
// from a new record so that a shorter blob leaves the rest as constructed.
struct GroupRow
{
    GroupRow()
    {
        rec.UnitId.WriteTo(unit);
        valid[0] = rec.LimitsValid;
    }
    LimitGroupRec rec;
    // Raw targets for the two blobs. They are turned into UnitId and LimitsValid after the select;
    // until then rec holds its constructed values.
    unsigned char unit[UnitDesc::kStoredSize];
    unsigned char valid[1];
};

// The group columns written by a save, in the order of the statements below.
struct GroupImage
{
    // Holds the bytes that the blob binds point to, so it must outlive the statement that uses
    // them.
    explicit GroupImage(const LimitGroupRec& g)
    {
        g.UnitId.WriteTo(unit);
        valid[0] = g.LimitsValid;
    }
    unsigned char unit[UnitDesc::kStoredSize];
    unsigned char valid[1];
};

// condition: a WHERE clause with '?' placeholders for params, or empty.
bool ReadGroupRows(DB_SQLite& db, const QString& condition, SqlBindList params, std::vector<LimitGroupRec>& groups)
{
    groups.clear();
    std::int32_t count = 0;
    // The count and the select must use the same condition and params, because the count sets the
    // size of the row array.
    if (!db.SelectOne(Sql("SELECT COUNT(*) FROM %s", kGroupsTable) + condition + QLatin1Char(';'), {count}, params))
        return false;
    if (count <= 0)
        return true;
    // Constructing the rows also seeds their byte images. The vector must not grow after this,
    // since f and the blob targets point into it.
    std::vector<GroupRow> rows(static_cast<std::size_t>(count));
    LimitGroupRec& f = rows.front().rec;
    int read = count;
    // The 19 columns and 19 targets pair up by position. The targets lie in the first row, and
    // sizeof(GroupRow) is the step to the same members of the next, so a new target has to be a
    // member of GroupRow.
    if (!db.SelectRows(Sql("SELECT ID, Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, L2Val, L1Val, "
                           "H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, LimitGType, DetectType, "
                           "LimitDetectTp FROM %s",
                           kGroupsTable) +
                           condition + QStringLiteral(" ORDER BY ID ASC;"),
                       read, sizeof(GroupRow), nullptr, QString(),
                       {f.ID, f.Name, f.BandId, f.StateId,
                        SqlBind::Blob(rows.front().unit, UnitDesc::kStoredSize), f.OneLastValId, f.LastValCnt,
                        f.L3Val, f.L2Val, f.L1Val, f.H1Val, f.H2Val, f.H3Val, SqlBind::Blob(rows.front().valid, 1),
                        f.ChangeType, f.DataCellId, f.LimitGType, f.DetectType, f.LimitDetectTp},
                       0.0, 100.0, params))
        return false;
    groups.reserve(static_cast<std::size_t>(read));
    // read now holds the number of rows filled, and the loop must stop there rather than at count.
    for (int i = 0; i < read; ++i) {
        GroupRow& row = rows[static_cast<std::size_t>(i)];
        row.rec.UnitId = UnitDesc::ReadFrom(row.unit);
        row.rec.LimitsValid = row.valid[0];
        groups.push_back(row.rec);
    }
    return true;
}

// withSeverity: only levels whose AlertType names a severity, least severe first;
// otherwise every level of the group in table order.
bool ReadLevelRows(DB_SQLite& db, int groupId, bool withSeverity, std::vector<LimitLevelRec>& levels)
{
    levels.clear();
    // Row ids start at 1, so a lower group id can own no levels; the answer is an empty list
    // without a query.
    if (groupId < 1)
        return true;
    const std::int32_t id = groupId;
    std::int32_t count = 0;
    if (!db.SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE LimitGroupId = ?;", kLevelsTable), {count}, {id}))
        return false;
    if (count <= 0)
        return true;
    // Multiplied in 64 bits so that the limit is tested before the size is narrowed. If a record
    // took 40 bytes, 200000000 rows would need 8000000000 bytes, which 32 bits would cut to
    // 3705032704.
    const std::uint64_t bytes = std::uint64_t(count) * sizeof(LimitLevelRec);
    if (bytes > CSharedBuffer::kSharedBufferLimit)
        return false;
    // The records live in this buffer, so the lock has to last until they have been copied to
    // levels.
    CSharedBufferLock scratch(GetSharedBuffer(), static_cast<std::uint32_t>(bytes), false, __FILE__, __LINE__);
    if (!scratch.Data())
        return false;
    auto* rows = static_cast<LimitLevelRec*>(scratch.Data());
    // Begins the lifetime of the records in the raw bytes. Members without a default initialiser
    // have no defined value until the select writes them, so rows beyond read must not be used.
    std::uninitialized_default_construct_n(rows, count);
    // The inner join drops levels whose AlertType has no row in the severity table, so fewer rows
    // can come back than were counted: 5 levels, one of them without a severity, give a read of 4.
    // The ten columns keep the same order in both texts because they share one target list.
    const QString sql =
        withSeverity
            ? QStringLiteral("SELECT l.ID, l.LimitGroupId, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, "
                             "l.L1ToH1, l.H1ToH2, l.H2ToH3, l.H3Up FROM %1 l INNER JOIN %2 s ON l.AlertType = s.Id "
                             "WHERE l.LimitGroupId = ? ORDER BY s.Severity ASC;")
                  .arg(kLevelsTable, kSeverityTable)
            : Sql("SELECT ID, LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up "
                  "FROM %s WHERE LimitGroupId = ?;",
                  kLevelsTable);
    LimitLevelRec& f = rows[0];
    int read = count;
    if (!db.SelectRows(sql, read, sizeof(LimitLevelRec), nullptr, QString(),
                       {f.ID, f.LimitGroupId, f.AlertType, f.L3DownEnable, f.L3ToL2, f.L2ToL1, f.L1ToH1, f.H1ToH2,
                        f.H2ToH3, f.H3Up},
                       0.0, 100.0, {id}))
        return false;
    levels.assign(rows, rows + read);
    return true;
}

} // namespace

bool DB_SQLite::ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups)
{
    const std::int32_t id = cellId;
    const std::int32_t type = kind;
    // A kind of 4 or more means no filter by kind: kind 2 reads the groups of the cell with
    // LimitGType 2, kind 4 reads all its groups.
    if (kind >= 4)
        return ReadGroupRows(*this, QStringLiteral(" WHERE DataCellId = ?"), {id}, groups);
    return ReadGroupRows(*this, QStringLiteral(" WHERE DataCellId = ? AND LimitGType = ?"), {id, type}, groups);
}

bool DB_SQLite::ReadAllLimitGroups(std::vector<LimitGroupRec>& groups)
{
    return ReadGroupRows(*this, QString(), {}, groups);
}

bool DB_SQLite::SaveLimitGroup(LimitGroupRec& g)
{
    // Must stay in scope through both statements, as unit and valid refer to its bytes.
    const GroupImage image(g);
    const SqlBind unit = SqlBind::Blob(image.unit, UnitDesc::kStoredSize);
    const SqlBind valid = SqlBind::Blob(image.valid, 1);
    // The update binds the same 18 values as the insert, in the same order, followed by the ID for
    // the WHERE clause.
    if (g.ID > 0) {
        return ExecuteBound(Sql("UPDATE %s SET Name=?, BandId=?, StateId=?, UnitId=?, OneLastValId=?, LastValCnt=?, "
                                "L3Val=?, L2Val=?, L1Val=?, H1Val=?, H2Val=?, H3Val=?, LimitsValid=?, ChangeType=?, "
                                "DataCellId=?, LimitGType=?, DetectType=?, LimitDetectTp=? WHERE ID = ?;",
                                kGroupsTable),
                            {g.Name, g.BandId, g.StateId, unit, g.OneLastValId, g.LastValCnt, g.L3Val, g.L2Val,
                             g.L1Val, g.H1Val, g.H2Val, g.H3Val, valid, g.ChangeType, g.DataCellId, g.LimitGType,
                             g.DetectType, g.LimitDetectTp, g.ID});
    }
    if (!ExecuteBound(Sql("INSERT INTO %s(Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, L2Val, "
                          "L1Val, H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, LimitGType, DetectType, "
                          "LimitDetectTp) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                          kGroupsTable),
                      {g.Name, g.BandId, g.StateId, unit, g.OneLastValId, g.LastValCnt, g.L3Val, g.L2Val, g.L1Val,
                       g.H1Val, g.H2Val, g.H3Val, valid, g.ChangeType, g.DataCellId, g.LimitGType, g.DetectType,
                       g.LimitDetectTp}))
        return false;
    // Taken directly after the insert, since a further insert on this connection would replace it.
    // With the ID set, the next save of g becomes an update.
    g.ID = LastRowId(*this);
    return true;
}

// The statement names the group table alone; the levels are cleared by DeleteAllLimitLevels.
bool DB_SQLite::DeleteAllLimitGroups()
{
    return Execute(Sql("DELETE FROM %s;", kGroupsTable));
}

// Deletes the group row itself. To remove levels along with it, follow the order in
// DeleteCellLimitGroups.
bool DB_SQLite::DeleteLimitGroup(int id)
{
    const std::int32_t groupId = id;
    return ExecuteBound(Sql("DELETE FROM %s WHERE ID = ?;", kGroupsTable), {groupId});
}

bool DB_SQLite::DeleteCellLimitGroups(I_DB_TreeItem* cell)
{
    if (!cell)
        return false;
    std::vector<LimitGroupRec> groups;
    // The 4 selects groups of every kind.
    if (!ReadCellLimitGroups(cell->ID, 4, groups))
        return false;
    bool allDeleted = true;
    // A failure is remembered and the loop goes on, so a result of false can mean that part of the
    // rows is already deleted.
    for (const LimitGroupRec& group : groups) {
        // Every level goes, also one whose severity was deleted: left behind, it
        // would pass to a later group that gets the same id.
        std::vector<LimitLevelRec> levels;
        if (ReadLimitLevels(group.ID, levels)) {
            // The delete stands before the && so that it still runs after an earlier failure; with
            // allDeleted first, it would be skipped.
            for (const LimitLevelRec& level : levels)
                allDeleted = DeleteLimitLevel(level.ID) && allDeleted;
        } else {
            allDeleted = false;
        }
        allDeleted = DeleteLimitGroup(group.ID) && allDeleted;
    }
    return allDeleted;
}

bool DB_SQLite::SaveLimitLevel(LimitLevelRec& l, int groupId)
{
    if (groupId < 1)
        return false;
    const std::int32_t group = groupId;
    // Row ids start at 1, so an ID of 0 names no row and is saved as a new level.
    if (l.ID < 1) {
        if (!ExecuteBound(Sql("INSERT INTO %s(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, "
                              "H2ToH3, H3Up) VALUES(?,?,?,?,?,?,?,?,?);",
                              kLevelsTable),
                          {group, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, l.L1ToH1, l.H1ToH2, l.H2ToH3,
                           l.H3Up}))
            return false;
        l.ID = LastRowId(*this);
        return true;
    }
    // LimitGroupId is written too, so saving a level with another groupId moves it to that group.
    return ExecuteBound(Sql("UPDATE %s SET LimitGroupId=?, AlertType=?, L3DownEnable=?, L3ToL2=?, L2ToL1=?, "
                            "L1ToH1=?, H1ToH2=?, H2ToH3=?, H3Up=? WHERE ID = ?;",
                            kLevelsTable),
                        {group, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, l.L1ToH1, l.H1ToH2, l.H2ToH3, l.H3Up,
                         l.ID});
}

// Suited to evaluating or showing levels by severity, but not to deleting them, since levels
// without a known severity are missing from the result.
bool DB_SQLite::ReadLimitLevelsWithSeverity(int groupId, std::vector<LimitLevelRec>& levels)
{
    return ReadLevelRows(*this, groupId, true, levels);
}

bool DB_SQLite::ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels)
{
    return ReadLevelRows(*this, groupId, false, levels);
}

// Empties the level table and leaves the groups in place.
bool DB_SQLite::DeleteAllLimitLevels()
{
    return Execute(Sql("DELETE FROM %s;", kLevelsTable));
}

bool DB_SQLite::DeleteLimitLevel(int id)
{
    const std::int32_t levelId = id;
    return ExecuteBound(Sql("DELETE FROM %s WHERE ID = ?;", kLevelsTable), {levelId});
}
