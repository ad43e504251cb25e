#pragma once

#include "calc/DynBuffer.h"
#include "calc/DynRec.h"
#include "calc/ProviderLine.h"
#include "calc/RecVector.h"
#include "lines/WaveRec.h"
#include "common/MemLimiter.h"
#include "common/Units.h"
#include "model/DataCellDynamic.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class CBuffer_Time;
class CSpecCalcBase;
class CRecTime;
class CTimeRecVector;
class CScale;

// View types of a time graph: the current waveform, the waveform with its
// computed spectrum, or the waveforms of the stacked window.
inline constexpr int kTimeViewCurrent = 1;
inline constexpr int kTimeViewWithSpectrum = 2;
inline constexpr int kTimeViewStacked = 3;

// The view's ViewType when 1 to 3, else the user's Timed_Graph_v2 ViewType.
int GetTimeViewType(const GraphView* view);

// The sample span rule of the time lines (shared with the orbit's time lines):
// sample positions of x1..x2 (swapped when reversed), clamped to 0..count-1.
// False when the span misses the samples.
bool GetSampleSpan(double x1, double x2, double step, int count, int& first, int& last);
// The interpolated sample at x: a position within 0.05 of a sample is that
// sample; 0 without samples, a step of 0 or outside the samples.
double GetSampleAtX(const float* samples, int count, double step, double x);

// The line of one stored time waveform: its samples as floats in the record's
// current unit (the data block of IFreeAbleMemory, loaded on demand, dropped
// by the memory limiter, reloaded when the view unit changes), its user labels
// and its computed spectrum. x is in ms, the first sample at 0.
class CTimeRecLine : public TWaveRecLine<IProviderTimeLine, CTimeRecLine>
{
public:
    explicit CTimeRecLine(CRecTime* record);
    ~CTimeRecLine() override;

    bool GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points) override;
    bool GetValues(std::vector<float>& values) override;
    // Over the whole line.
    void GetLegendText(QString& text) override;
    // shown: the x range on screen, null for the whole line.
    void GetLegendText(QString& text, const CScale* shown);
    void GetStackText(QString& text) override;
    double GetValueAtX(double x) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    int GetLabelKind() override;
    double GetSpeed(const UnitDesc& unit) override;

    CBuffer_Time* GetBuffer();
    CDataCell* GetRecordCell();
    // RMS of the samples of x1..x2 (ms); false when the span misses them.
    bool GetRmsInRange(double x1, double x2, float& rms);
    CRecTime* GetRecord() const { return m_record; }

protected:
    bool LoadMemory() override;

private:
    // The samples (a copy); false without data.
    bool CopySamples(std::vector<float>& samples);

    CRecTime* m_record = nullptr;
};

// One stored time waveform of a cell.
class CRecTime : public CWaveRec<CBuffer_Time, CTimeRecVector, CTimeRecLine>
{
public:
    CRecTime(const RecIndexItem& item, CBuffer_Time* buffer, CTimeRecVector* vector);
    ~CRecTime() override;

    // Reads the samples and converts them from the cell's unit into the
    // buffer's view unit; the line's block and the current unit follow.
    bool LoadData();

    CBuffer_Time* GetTimeBuffer() const { return m_buffer; }
};

class CTimeRecVector : public CSparseRecVector<CRecTime, CBuffer_Time, CTimeRecVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

// The records of a time graph (time and envelope time cells). View types 1
// and 2: the current record (2 with its spectrum); 3: the stacked window.
class CBuffer_Time : public TWaveBuffer<CRecTime, CTimeRecVector, CDataCellTimeType, CBuffer_Time,
                                        kTimeViewStacked, kTimeViewWithSpectrum>
{
public:
    using TWaveBuffer::TWaveBuffer;

    int GetViewType();
};
