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

class CBuffer_KRYL;
class CRecKRYL;
class CKRYLRecVector;
class CSpecCalcBase;
class CScale;

// View types of a KRYL graph: the current record, the records of the stacked
// window, or the record with the spectrum of its envelope. Stacked and spectrum
// codes are the other way round than the time graph's.
inline constexpr int kKRYLViewCurrent = 1;
inline constexpr int kKRYLViewStacked = 2;
inline constexpr int kKRYLViewWithSpectrum = 3;

// The view's ViewType when 1 to 3, else the user's KRYL_Graph_v2 ViewType.
int GetKRYLViewType(const GraphView* view);

// The line of one stored KRYL record: two channels taken together, as floats in
// the record's current unit. The data block (IFreeAbleMemory) holds the count
// values of the first channel, then the count values of the second. x is in ms,
// the first sample at 0. The common value slots keep the interface defaults:
// the channel slots take their place.
class CKRYLRecLine : public TWaveRecLine<IProviderKRYLLine, CKRYLRecLine>
{
public:
    explicit CKRYLRecLine(CRecKRYL* record);
    ~CKRYLRecLine() override;

    // Only the speed of the record; empty when the machine has none.
    void GetLegendText(QString& text) override;
    void GetStackText(QString& text) override;
    int GetLabelKind() override;

    // Both channels, reloaded first when the view unit changed; false without data.
    bool GetChannels(std::vector<float>& first, std::vector<float>& second) override;
    // The two channel values at the sample x / step (truncated toward zero); both
    // 0 and false without a step or outside the samples.
    bool GetValuesAtX(double x, double& first, double& second) override;
    // Point cursors (single, periodic) only.
    bool GetValuesAtCursor(ICCursor* cursor, double& first, double& second) override;

    CBuffer_KRYL* GetBuffer();
    CDataCell* GetRecordCell();
    CRecKRYL* GetRecord() const { return m_record; }

protected:
    bool LoadMemory() override;

private:
    CRecKRYL* m_record = nullptr;
};

// One stored KRYL record of a cell.
class CRecKRYL : public CWaveRec<CBuffer_KRYL, CKRYLRecVector, CKRYLRecLine>
{
public:
    CRecKRYL(const RecIndexItem& item, CBuffer_KRYL* buffer, CKRYLRecVector* vector);
    ~CRecKRYL() override;

    // Reads both channels and converts them from the cell's unit into the
    // buffer's view unit; the line's block and the current unit follow. The
    // sample count is the number of items the read delivered.
    bool LoadData();

    CBuffer_KRYL* GetKRYLBuffer() const { return m_buffer; }
};

class CKRYLRecVector : public CSparseRecVector<CRecKRYL, CBuffer_KRYL, CKRYLRecVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

// The records of a KRYL graph. View types 1 and 3: the current record (3 with
// its spectrum); 2: the stacked window.
class CBuffer_KRYL
    : public TWaveBuffer<CRecKRYL, CKRYLRecVector, CDataCellKRYL, CBuffer_KRYL, kKRYLViewStacked,
                         kKRYLViewWithSpectrum>
{
public:
    using TWaveBuffer::TWaveBuffer;

    // False for a view type outside 1 to 3.
    bool GetProviderLines(std::vector<IProviderLine*>& lines);
    int GetViewType();
};
