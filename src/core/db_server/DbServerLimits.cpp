// Old limit groups and levels on the server back ends.
#include "db_server/DbMsSql.h"

#include "db_server/ServerBind.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/TreeItem.h"
#include "common/SharedBuffer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using srv::WithId;

namespace {

const QString kGroups = QStringLiteral("Tbl_LimitGroups");
const QString kLevels = QStringLiteral("Tbl_LimitLevels");
// Joined to the levels to sort them by severity; AlertType of a level refers to Id here.
const QString kSeverity = QStringLiteral("Tbl_Severity");

// One group as read: the unit and the mask arrive as bytes, filled first from a
// new record so that a shorter value leaves the rest as constructed.
struct GroupRow
{
    // Both byte fields must be filled from rec here, because ReadGroupRows copies them back into
    // rec for each row it returns.
    GroupRow()
    {
        rec.UnitId.WriteTo(unit);
        valid[0] = rec.LimitsValid;
    }
    LimitGroupRec rec;
    // Stored form of rec.UnitId. It sits inside the row, as rec does, so that one step size
    // reaches the targets of all columns.
    unsigned char unit[UnitDesc::kStoredSize];
    unsigned char valid[1];
};

// Both level queries must select these ten columns in this order. l is the first row of the array,
// and the later rows are reached by the size of LimitLevelRec.
std::vector<ColumnBinding> LevelColumns(LimitLevelRec& l)
{
    return {srv::IntCol(l.ID),     srv::IntCol(l.LimitGroupId), srv::IntCol(l.AlertType), srv::IntCol(l.L3DownEnable),
            srv::IntCol(l.L3ToL2), srv::IntCol(l.L2ToL1),       srv::IntCol(l.L1ToH1),    srv::IntCol(l.H1ToH2),
            srv::IntCol(l.H2ToH3), srv::IntCol(l.H3Up)};
}

} // namespace

// Replaces the content of groups with the matching rows in order of Id. condition is empty or
// begins with a space and WHERE; it is used for the count and for the read, so that the count fits
// the rows. No match is a success with an empty list.
bool DB_MsSql_2008::ReadGroupRows(const QString& condition, std::vector<LimitGroupRec>& groups)
{
    groups.clear();
    const QString table = GetQualifiedTableName(kGroups);
    std::int32_t count = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(table, condition), {srv::IntCol(count)}) != 1)
        return false;
    if (count <= 0)
        return true;
    std::vector<GroupRow> rows(static_cast<std::size_t>(count));
    // The bindings point into the first row. rows must not grow after this, since that would move
    // its memory and leave them dangling.
    GroupRow& r = rows.front();
    LimitGroupRec& f = r.rec;
    // Room in the array on the way in, rows read on the way out; the loop below uses the second
    // value.
    int read = count;
    if (!SelectWithProgress(QStringLiteral("SELECT ID, Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, "
                                           "L2Val, L1Val, H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, "
                                           "LimitGType, DetectType, LimitDetectTp FROM %1%2 ORDER BY Id ASC;")
                                .arg(table, condition),
                            read, int(sizeof(GroupRow)), nullptr, QString(),
                            {srv::IntCol(f.ID), srv::TextCol(f.Name), srv::IntCol(f.BandId), srv::IntCol(f.StateId),
                             srv::BytesCol(r.unit, UnitDesc::kStoredSize), srv::RealCol(f.OneLastValId),
                             srv::IntCol(f.LastValCnt), srv::RealCol(f.L3Val), srv::RealCol(f.L2Val),
                             srv::RealCol(f.L1Val), srv::RealCol(f.H1Val), srv::RealCol(f.H2Val), srv::RealCol(f.H3Val),
                             srv::BytesCol(r.valid, 1), srv::IntCol(f.ChangeType), srv::IntCol(f.DataCellId),
                             srv::IntCol(f.LimitGType), srv::IntCol(f.DetectType), srv::IntCol(f.LimitDetectTp)},
                            0, 0))
        return false;
    groups.reserve(std::size_t(read));
    for (int i = 0; i < read; ++i) {
        GroupRow& row = rows[std::size_t(i)];
        // The select filled the byte arrays and not these two fields of rec, so they are converted
        // before the record is copied out.
        row.rec.UnitId = UnitDesc::ReadFrom(row.unit);
        row.rec.LimitsValid = row.valid[0];
        groups.push_back(row.rec);
    }
    return true;
}

// A kind below 4 filters by LimitGType, any other value returns the groups of all kinds. Kind 2
// for cell 42 gives " WHERE DataCellId = 42 AND LimitGType = 2"; kind 4 drops the second part.
bool DB_MsSql_2008::ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups)
{
    const QString condition = kind < 4 ? QStringLiteral(" WHERE DataCellId = %1 AND LimitGType = %2").arg(cellId).arg(kind)
                                       : QStringLiteral(" WHERE DataCellId = %1").arg(cellId);
    return ReadGroupRows(condition, groups);
}

bool DB_MsSql_2008::ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) { return ReadGroupRows(QString(), groups); }

// Updates the row when g.ID is positive, otherwise inserts one and takes over its id. If the
// insert works but the id cannot be read, the call still succeeds and g.ID stays as it was.
bool DB_MsSql_2008::SaveLimitGroup(LimitGroupRec& g)
{
    // The unit is stored as a block of bytes of fixed size, the form that ReadGroupRows turns back
    // with ReadFrom. Changing the size or layout would make stored rows unreadable.
    unsigned char unit[UnitDesc::kStoredSize];
    g.UnitId.WriteTo(unit);
    // LimitsValid is stored as a single byte, so it is first put into a variable whose address can
    // be bound.
    const unsigned char valid = g.LimitsValid;
    // The same 18 values in the same order serve the update and the insert. The ID is not among
    // them; the update carries it in its text.
    const std::vector<ParamBinding> params = {
        srv::Text(g.Name),          srv::Int(g.BandId),     srv::Int(g.StateId),
        srv::Bytes(unit, UnitDesc::kStoredSize), srv::Real(g.OneLastValId), srv::Int(g.LastValCnt),
        srv::Real(g.L3Val),         srv::Real(g.L2Val),     srv::Real(g.L1Val),
        srv::Real(g.H1Val),         srv::Real(g.H2Val),     srv::Real(g.H3Val),
        srv::Bytes(&valid, 1),      srv::Int(g.ChangeType), srv::Int(g.DataCellId),
        srv::Int(g.LimitGType),     srv::Int(g.DetectType), srv::Int(g.LimitDetectTp)};
    const QString table = GetQualifiedTableName(kGroups);
    if (g.ID > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, BandId = ?, StateId = ?, UnitId = ?, "
                                                  "OneLastValId = ?, LastValCnt = ?, L3Val = ?, L2Val = ?, L1Val = ?, "
                                                  "H1Val = ?, H2Val = ?, H3Val = ?, LimitsValid = ?, ChangeType = ?, "
                                                  "DataCellId = ?, LimitGType = ?, DetectType = ?, LimitDetectTp = ? "
                                                  "WHERE ID = %2;"),
                                   table, g.ID),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, "
                                     "L2Val, L1Val, H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, "
                                     "LimitGType, DetectType, LimitDetectTp) "
                                     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);")
                          .arg(table),
                      params))
        return false;
    int id = 0;
    if (ReadLastInsertId(id))
        g.ID = id;
    return true;
}

// An empty table is a success and no DELETE is sent. The limit levels are not touched here;
// DeleteAllLimitLevels removes those.
bool DB_MsSql_2008::DeleteAllLimitGroups()
{
    const QString table = GetQualifiedTableName(kGroups);
    int count = 0;
    if (!CountRows(table, count))
        return false;
    return count == 0 || Execute(QStringLiteral("DELETE FROM %1").arg(table));
}

// A group that does not exist counts as deleted. Levels that refer to the group stay, so
// DeleteCellLimitGroups removes them beforehand.
bool DB_MsSql_2008::DeleteLimitGroup(int id)
{
    const QString table = GetQualifiedTableName(kGroups);
    std::int32_t count = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = %2;"), table, id), {srv::IntCol(count)}) != 1)
        return false;
    return count == 0 || Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), table, id));
}

// Removes the cell's groups together with their levels. The result says whether the groups could
// be read; the results of the single deletes are not passed on.
bool DB_MsSql_2008::DeleteCellLimitGroups(I_DB_TreeItem* cell)
{
    if (!cell)
        return false;
    std::vector<LimitGroupRec> groups;
    if (!ReadLimitGroups(cell->ID, groups))
        return false;
    for (const LimitGroupRec& group : groups) {
        std::vector<LimitLevelRec> levels;
        // Levels go before their group, so that no level is left pointing to a group that is
        // already gone. If the levels cannot be read, the group is deleted all the same.
        if (ReadLimitLevelsWithSeverity(group.ID, levels)) {
            for (const LimitLevelRec& level : levels)
                DeleteLimitLevel(level.ID);
        }
        DeleteLimitGroup(group.ID);
    }
    return true;
}

// A negative ID marks a new level here, whereas SaveLimitGroup also inserts for 0. groupId must be
// positive in both cases, but the two paths use it differently: the insert links the level to
// groupId, the update writes l.LimitGroupId and uses groupId for the check alone.
bool DB_MsSql_2008::SaveLimitLevel(LimitLevelRec& l, int groupId)
{
    if (groupId <= 0)
        return false;
    const QString table = GetQualifiedTableName(kLevels);
    if (l.ID < 0) {
        const std::int32_t group = groupId;
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, "
                                         "H1ToH2, H2ToH3, H3Up) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?);")
                              .arg(table),
                          {srv::Int(group), srv::Int(l.AlertType), srv::Int(l.L3DownEnable), srv::Int(l.L3ToL2),
                           srv::Int(l.L2ToL1), srv::Int(l.L1ToH1), srv::Int(l.H1ToH2), srv::Int(l.H2ToH3),
                           srv::Int(l.H3Up)}))
            return false;
        // The level is stored by now, so an id that cannot be read does not turn the save into a
        // failure.
        int id = 0;
        if (ReadLastInsertId(id))
            l.ID = id;
        return true;
    }
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET LimitGroupId = ?, AlertType = ?, L3DownEnable = ?, "
                                              "L3ToL2 = ?, L2ToL1 = ?, L1ToH1 = ?, H1ToH2 = ?, H2ToH3 = ?, H3Up = ? "
                                              "WHERE Id = %2;"),
                               table, l.ID),
                        {srv::Int(l.LimitGroupId), srv::Int(l.AlertType), srv::Int(l.L3DownEnable), srv::Int(l.L3ToL2),
                         srv::Int(l.L2ToL1), srv::Int(l.L1ToH1), srv::Int(l.H1ToH2), srv::Int(l.H2ToH3),
                         srv::Int(l.H3Up)});
}

// Runs the given select for one group and appends the rows to levels, which is not cleared first.
// select must return the columns of LevelColumns and no rows beyond those of groupId, because the
// count of that group sizes the buffer. A group without levels succeeds and adds nothing.
bool DB_MsSql_2008::ReadLevelRows(int groupId, const QString& select, std::vector<LimitLevelRec>& levels)
{
    if (groupId <= 0)
        return false;
    std::int32_t count = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LimitGroupId = %2;"),
                         GetQualifiedTableName(kLevels), groupId),
                  {srv::IntCol(count)})
        != 1)
        return false;
    if (count <= 0)
        return true;
    // Computed in 64 bits so that a large count cannot wrap round to a small size and pass the
    // limit check below.
    const std::uint64_t bytes = std::uint64_t(count) * sizeof(LimitLevelRec);
    if (bytes > CSharedBuffer::kSharedBufferLimit) {
        ReportText(QStringLiteral("DBase : error while getting data"));
        return false;
    }
    CSharedBufferLock buffer(GetSharedBuffer(), std::uint32_t(bytes), false, __FILE__, __LINE__);
    if (!buffer.Data())
        return false;
    // The shared buffer is used as an array of records, which avoids an allocation for each read.
    // The rows are valid as long as the lock is held.
    auto* rows = static_cast<LimitLevelRec*>(buffer.Data());
    // The buffer holds whatever its last user left there, so each record is constructed in place
    // before the query writes into it.
    for (int i = 0; i < count; ++i)
        new (&rows[i]) LimitLevelRec();
    int read = count;
    if (!SelectWithProgress(select, read, int(sizeof(LimitLevelRec)), nullptr, QString(), LevelColumns(rows[0]), 0, 0))
        return false;
    // Copies the records out before the lock ends with the method. Only the rows read are taken;
    // the constructed ones behind them are ignored.
    levels.insert(levels.end(), rows, rows + read);
    return true;
}

// Returns the levels by ascending Severity. The inner join leaves out a level whose AlertType has
// no row in the severity table, so fewer rows may be read than were counted: with 4 levels and one
// such AlertType, room is made for 4 and 3 are added.
bool DB_MsSql_2008::ReadLimitLevelsWithSeverity(int groupId, std::vector<LimitLevelRec>& levels)
{
    return ReadLevelRows(groupId,
                         QStringLiteral("SELECT l.ID, l.LimitGroupId, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, "
                                        "l.L1ToH1, l.H1ToH2, l.H2ToH3, l.H3Up FROM %1 l INNER JOIN %2 s ON l.AlertType = "
                                        "s.Id WHERE l.LimitGroupId = %3 ORDER BY s.Severity ASC;")
                             .arg(GetQualifiedTableName(kLevels), GetQualifiedTableName(kSeverity))
                             .arg(groupId),
                         levels);
}

// Reads the levels from their own table alone, so a level is returned whether or not its severity
// exists. No order is requested.
bool DB_MsSql_2008::ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels)
{
    return ReadLevelRows(groupId,
                         WithId(QStringLiteral("SELECT ID, LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, "
                                               "H1ToH2, H2ToH3, H3Up FROM %1 WHERE LimitGroupId = %2;"),
                                GetQualifiedTableName(kLevels), groupId),
                         levels);
}

bool DB_MsSql_2008::DeleteAllLimitLevels()
{
    return Execute(QStringLiteral("DELETE FROM %1").arg(GetQualifiedTableName(kLevels)));
}

// Removes one level by its Id and leaves its group in place.
bool DB_MsSql_2008::DeleteLimitLevel(int id)
{
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), GetQualifiedTableName(kLevels), id));
}
