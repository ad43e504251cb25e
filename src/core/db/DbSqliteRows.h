#pragma once

// The row layouts of the catalogue, note, mark, route and template tables and
// their turning into records. The SQLite and the server back ends read the
// same columns into the same rows; each keeps its own SQL texts and bindings.
#include "common/TimeValue.h"
#include "model/SensorRec.h"

#include <QString>

#include <cstdint>

class Protocol;
struct GraphMarkRec;
struct NoteRec;
struct RouteRow;
struct TreeMarkRec;

namespace dbrows {

// A unit as its 36 stored bytes, filled from the default sensor's unit so that
// a row without a unit value keeps the default unit.
struct UnitBytes
{
    UnitBytes() { SensorRec().Unit.WriteTo(bytes); }
    explicit UnitBytes(const UnitDesc& unit) { unit.WriteTo(bytes); }
    UnitDesc Get() const { return UnitDesc::ReadFrom(bytes); }
    unsigned char bytes[UnitDesc::kStoredSize];
};

struct SensorRow
{
    std::int32_t ID = 0;
    QString Name;
    std::int32_t Type = 0;
    double K = 0.0;
    double Q = 0.0;
    UnitBytes Unit;
    std::int32_t Powering = 0;
};

struct TreeSensorRow
{
    std::int32_t ID = 0;
    std::int32_t TreePos = 0;
    std::int32_t Channel = 0;
    std::int32_t SensorId = 0;
    std::int32_t Type = 0;
    double K = 0.0;
    double Q = 0.0;
    UnitBytes Unit;
    std::int32_t Powering = 0;
    QString Pos;
    double Angle = 0.0;
};

struct CellNoteRow
{
    std::int32_t ID = 0;
    std::int32_t CellId = 0;
    DbTimestamp Time;
    QString Text;
};

struct TreeNoteRow
{
    std::int32_t ID = 0;
    std::int32_t TreeId = 0;
    DbTimestamp Time;
    QString Text;
    std::int32_t Type = 0;
    std::int32_t Confirm = 0;
    DbTimestamp ConfirmTime;
};

struct TreeMarkRow
{
    std::int32_t ID = 0;
    QString Name;
    double Value = 0.0;
    unsigned char Unit[UnitDesc::kStoredSize] = {};
    std::int32_t IdGroup = 0;
};

struct GraphMarkRow
{
    std::int32_t ID = 0;
    std::int32_t IDGraph = 0;
    std::int32_t IDUnitType = 0;
    double TextPosX = 0.0;
    double TextPosY = 0.0;
    QString Text;
    double ValueX = 0.0;
    double ValueY = 0.0;
    std::int32_t OldType = 0;
    std::int32_t ShowLine = 0;
};

// The describing columns of a route row; the cell list is read on its own,
// sized by what the stored list really holds.
struct RouteHead
{
    std::int32_t ID = 0;
    QString Name;
    QString Guid;
    std::int32_t CellCount = 0;
    std::int32_t ListBytes = 0;
};

struct TemplateRow
{
    std::int32_t ID = 0;
    QString Name;
    QString Params;
};

SensorRec ToSensor(const SensorRow& row);
// Puts the placement into the set at its TreePos; a position the set does not
// have is passed over.
void PlaceTreeSensor(const TreeSensorRow& row, TreeSensorSet& sensors);
NoteRec ToCellNote(const CellNoteRow& row);
NoteRec ToTreeNote(const TreeNoteRow& row);
// dataId: the record the marks were asked for (the row does not carry it).
GraphMarkRec ToGraphMark(const GraphMarkRow& row, int dataId);
TreeMarkRec ToTreeMark(const TreeMarkRow& row);
// A new template (the caller owns it) from the stored structure text.
Protocol* ToTabTemplate(const TemplateRow& row);

// Fills the route's describing fields and sizes its cell list; the number of
// cells is bounded by what listBytes (at most maxListBytes) hold, so a larger
// count never hands out ids that were not stored. Returns that number.
int StartRouteRow(const RouteHead& head, int maxListBytes, RouteRow& row);
// The cell ids from the stored list's little-endian 32-bit values.
void ReadRouteCells(const unsigned char* bytes, RouteRow& row);

} // namespace dbrows
