#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CDataCell;
class I_InfoWnd;

namespace k6200 {
class DataBuffer;
class MeasItem;
}

// The transfers of one measured analyser item into a dynamic data cell: every
// valid record of the buffer whose time the cell does not hold yet becomes one
// stored record, its values packed as floats in the cell's unit. Records
// flagged 0x4 or 0x8 are skipped. The cell's record list is read once before
// the run, so two records of one project with equal time are both stored
// unless the database's skip-equal-time flag is set.
//
// The run commits every tenth record (CDbCommiter). With a progress sink every
// record shows "%2.1f%% - <cell path>" and its position, from start towards end
// in equal steps. The result is 1 when the run was made (failed stores are
// reported and the run goes on), 0 when the transfer was refused.
//
// CopyTimeRecords: types 2 and 14 into time waveform cells.
// CopyKrylRecords: type 7 into KRYL cells.
// CopySpectrumRecords: types 4 and 13 into spectrum cells; amplitude and phase
//   (degrees in [0, 360)) converted line by line, also by integration.
// CopyOrbitRecords: type 3 into orbit cells.
// CopyOrderRecords: type 9 into order-analysis cells; records of speed 0 skipped.
int CopyTimeRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent);
int CopyKrylRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent);
int CopySpectrumRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                        uint8_t instrumentType, QStringList* messages, I_InfoWnd* progress,
                        double startPercent, double endPercent);
int CopyOrbitRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent);
int CopyOrderRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent);

// A double as a stored float: NaN and magnitudes below the smallest normal float
// give 0; magnitudes above the largest float give it with the input's sign (so
// the no-value marker becomes the largest float).
float ToStoredFloat(double value);
