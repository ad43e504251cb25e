#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CDataCell;

namespace k6200 {
class DataBuffer;
class MeasItem;
}

// The transfers of one measured analyser item into a static data cell: every
// valid record of the item's buffer becomes one 64-byte static value (FILETIME
// of the record, values in the cell's unit, speed in Hz or the no-value marker,
// the instrument type in the mark byte), added to the values the cell holds.
// The store keeps one value per time stamp, so a second transfer of the same
// project adds nothing. Run on the caller's thread; the definition, buffer and
// list stay the caller's. A refused transfer (its message in the list, when one
// is given) returns 0 and changes nothing; otherwise the result is that of the
// final store (1 or 0).
//
// CopyStaticValues: measurement types 1, 12, 15, 17, 20, 21, any static cell.
// CopySpeedValues: type 6, any static cell.
// CopyCentreLineValues: type 16 (a gaps buffer), a centre-line cell; the gaps
//   become values 3 and 4.
// CopyApsValues: type 10, an amplitude-and-phase cell; the amplitude converted
//   at the speed as frequency, stored as real and imaginary part (phasor flag).
// CopyPhaseShiftValues: type 24, a phase-shift cell; nothing converted, the
//   coherence becomes value 3.
int CopyStaticValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages);
int CopySpeedValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages);
int CopyCentreLineValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                         uint8_t instrumentType, QStringList* messages);
int CopyApsValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                  QStringList* messages);
int CopyPhaseShiftValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                         uint8_t instrumentType, QStringList* messages);
