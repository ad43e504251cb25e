/*
 * Turns rows as read from the database into the records the program works with. Most functions
 * copy field by field and convert what is stored differently, such as timestamps, unit bytes and
 * flags. A route takes two steps: StartRouteRow settles the cell count and sizes the list, then
 * ReadRouteCells fills it from the stored bytes.
 */
#include "db/DbSqliteRows.h"

#include "common/SDStructure.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/RouteRow.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QtEndian>

#include <algorithm>

namespace dbrows {

SensorRec ToSensor(const SensorRow& row)
{
    SensorRec sensor;
    sensor.ID = row.ID;
    sensor.Name = row.Name;
    sensor.Type = row.Type;
    sensor.K = row.K;
    sensor.Q = row.Q;
    sensor.Unit = row.Unit.Get();
    sensor.Powering = row.Powering;
    return sensor;
}

// Fills just the sensor's type, factors, unit and powering; its name and own ID keep their
// defaults, and SensorId carries the link to the sensor.
void PlaceTreeSensor(const TreeSensorRow& row, TreeSensorSet& sensors)
{
    TreeSensorRec* target = sensors.GetPos(row.TreePos);
    if (!target)
        return;
    TreeSensorRec placement;
    placement.ID = row.ID;
    placement.TreePos = row.TreePos;
    placement.Channel = row.Channel;
    placement.SensorId = row.SensorId;
    placement.Sensor.Type = row.Type;
    placement.Sensor.K = row.K;
    placement.Sensor.Q = row.Q;
    placement.Sensor.Unit = row.Unit.Get();
    placement.Sensor.Powering = row.Powering;
    placement.Pos = row.Pos;
    placement.Angle = row.Angle;
    target->Assign(placement);
}

// Type, Confirm and ConfirmTime keep the defaults of NoteRec, as a cell note row has no such
// columns.
NoteRec ToCellNote(const CellNoteRow& row)
{
    NoteRec note;
    note.ID = row.ID;
    note.OwnerId = row.CellId;
    note.Time = TimestampToFileTime(row.Time);
    note.Text = row.Text;
    return note;
}

NoteRec ToTreeNote(const TreeNoteRow& row)
{
    NoteRec note;
    note.ID = row.ID;
    note.OwnerId = row.TreeId;
    note.Time = TimestampToFileTime(row.Time);
    note.ConfirmTime = TimestampToFileTime(row.ConfirmTime);
    note.Text = row.Text;
    note.Type = row.Type;
    note.Confirm = row.Confirm;
    return note;
}

// A stored ShowLine of 256 gives false because its low byte is 0, while 257 gives true.
GraphMarkRec ToGraphMark(const GraphMarkRow& row, int dataId)
{
    GraphMarkRec mark;
    mark.ID = row.ID;
    mark.IDGraph = row.IDGraph;
    mark.IDData = dataId;
    mark.IDUnitType = row.IDUnitType;
    mark.TextPosX = row.TextPosX;
    mark.TextPosY = row.TextPosY;
    mark.Text = row.Text;
    mark.ValueX = row.ValueX;
    mark.ValueY = row.ValueY;
    mark.OldType = row.OldType;
    // Only the low byte of the stored flag counts.
    mark.ShowLine = (row.ShowLine & 0xFF) != 0;
    return mark;
}

TreeMarkRec ToTreeMark(const TreeMarkRow& row)
{
    TreeMarkRec mark;
    mark.ID = row.ID;
    mark.Name = row.Name;
    mark.Value = row.Value;
    // The row's unit bytes start as zeros, so unlike in UnitBytes no default sensor unit stands in
    // for a missing value.
    mark.Unit = UnitDesc::ReadFrom(row.Unit);
    mark.IdGroup = row.IdGroup;
    return mark;
}

Protocol* ToTabTemplate(const TemplateRow& row)
{
    auto* tabTemplate = new Protocol;
    // Parsed before ID and Name are set, so the table's own columns win over anything the text may
    // put there.
    ReadSDStructureText(row.Params, *tabTemplate);
    tabTemplate->ID = row.ID;
    tabTemplate->Name = row.Name;
    return tabTemplate;
}

int StartRouteRow(const RouteHead& head, int maxListBytes, RouteRow& row)
{
    row.ID = head.ID;
    row.Name = head.Name;
    row.Guid = head.Guid;
    // With ListBytes 10 and a larger limit, 10 / 4 leaves 2 whole ids, so a CellCount of 5 is cut
    // to 2. Negative values become 0. The limit itself must not be negative, since std::clamp
    // needs its bounds in order.
    const int held = std::clamp(head.ListBytes, 0, maxListBytes) / 4;
    const int cells = std::clamp<int>(head.CellCount, 0, held);
    row.CellCount = cells;
    row.CellList.resize(std::size_t(cells));
    return cells;
}

void ReadRouteCells(const unsigned char* bytes, RouteRow& row)
{
    // The buffer must hold at least CellCount * 4 bytes. The bytes 02 01 00 00 give the id 258 on
    // any machine, and the buffer needs no alignment.
    for (int c = 0; c < row.CellCount; ++c)
        row.CellList[std::size_t(c)] = qFromLittleEndian<std::int32_t>(bytes + std::size_t(c) * 4);
}

} // namespace dbrows
