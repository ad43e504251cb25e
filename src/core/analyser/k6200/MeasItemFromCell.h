#pragma once

#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"

#include <QString>

#include <cstdint>

class CDataCell;
struct DynRecordEntry;
struct TreeSensorRec;
struct FILETIME;

namespace k6200 {
struct RecordIndexEntry;
}

// Translation between data cells and measurement definitions, in both
// directions. Stateless: any thread may call these (the route builder on the
// user-interface thread, the collection service on its worker); only the
// default parameter records are shared, and they are only read.

// Instrument types with rules of their own.
constexpr int kInstrumentK6200 = 2;  // the portable analyser
constexpr int kInstrumentK6100 = 6;  // its older model
constexpr int kInstrumentOnline = 7; // an online unit

// Builds the parameters of setup (which holds its defaults) from the cell of
// kind index kind (kind id - 1); error receives the message of a failed channel
// lookup or binary-input check. False when no definition can be built.
bool FillMeasItemFromCell(CDataCell* cell, k6200::MeasSetup& setup, int instrumentType, QString& error,
                          int kindIndex);
// Sets the kind settings of a new cell, placed under its measuring point, from a
// measured definition's parameters. False when they are not of the cell's kind.
bool FillCellFromMeasItem(CDataCell* cell, k6200::MeasParams params);
// Writes one sensor placement into row (channel mod rows) of the measuring place.
void SetMeasItemChannelSensor(k6200::MeasPlace& place, int rows, const TreeSensorRec& placement);

// The input channel of the cell's first (0) or second (1) sensor position.
bool GetCellChannel(CDataCell* cell, int which, uint8_t& channel);
// The sensor position (1 to 6) that has channel under the cell's point; 0 when none.
int GetChannelPosition(CDataCell* cell, int channel);

// Samples for a highest frequency (Hz) and a duration (s): a power of two, 64 to 2,097,152.
uint32_t ComputeSampleCount(double upperFrequency, double duration);
// The first of 25, 50, 100, ... 102,400 Hz that is at least hz; 65,536 beyond.
float SpectrumRangeFor(double hz);
// Seconds between values of a record of the index.
double GetSampleInterval(const k6200::RecordIndexEntry& entry);
// FFT window type of the definition's analysis option; 0 without one.
int GetMeasWindowType(const k6200::MeasParams& params);

bool DetectorFromDetectType(int detectType, uint32_t& valueKind);
bool DetectTypeFromDetector(uint32_t valueKind, int& detectType);
int PhaseDividerFromCode(int code);
int PhaseDividerCode(int divider);
uint32_t DisplayDetectionCode(int detectType);
uint8_t OverlapCode(double percent);
bool OrdersFromRange(int range, uint8_t& option, uint8_t& count);
int RangeFromOrders(uint8_t option, uint8_t count);
