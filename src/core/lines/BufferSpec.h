#pragma once

#include "calc/DynBuffer.h"
#include "calc/RecVector.h"
#include "lines/RecSpec.h"
#include "lines/TrendGenerator.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/StatValue.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CBufferTrendGenData;

class IMovable;

// Spectrum view types.
inline constexpr int kSpecViewAmplitude = 1;
inline constexpr int kSpecViewAmplitudePhase = 2;
inline constexpr int kSpecViewTrend = 3;
inline constexpr int kSpecViewWaterfall = 4;
inline constexpr int kSpecViewWaterfall2 = 5;
inline constexpr int kSpecViewStacked = 6;

class CSpecRecVector : public CSparseRecVector<CRecSpec, CBuffer_Spec, CSpecRecVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

// The records of a spectrum graph: which records each view type shows, the
// view settings with their user defaults, and the time trends derived from
// the records of the first cell (a value per record at the bound cursor or
// over a band).
class CBuffer_Spec : public ITrendGenerator,
                     public CBuffer_Dyn<CRecSpec, CSpecRecVector, CDataCellSpecType, CBuffer_Spec>
{
public:
    // cursor: the graph's cursor (not owned, may be null).
    CBuffer_Spec(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag, IMovable* cursor);
    ~CBuffer_Spec() override;

    bool ReloadShown() override;
    // True when the last ReloadShown thinned the shown records.
    bool IsRecordListMode() override;
    bool IsStackedView() override;

    // View settings: the view's value when in range, else the user default.
    int GetViewType();
    int GetAxisXUnit();
    void SetAxisXUnit(int unit);
    int GetViewDetectTp();
    int GetBandViewType();
    int GetDisplayLabel();
    int GetSpecAxeTypeY();
    int GetPhaseType();
    bool GetDisplayUserLabel();
    QString GetActiveBearing();
    void SetActiveBearing(const QString& name);
    // All of the above a line needs, read once.
    SpecLineView GetLineView();

    bool GetCurrentAmplitudeLine(CProviderSpecAmplitude*& line);
    bool GetAmplitudeLines(std::vector<CProviderSpecAmplitude*>& lines);
    bool GetCurrentPhaseLine(CProviderSpecPhase*& line);
    bool HasMultipleRecords();
    bool AllCellsUnderOneMachine();
    int GetCellCount() { return GetVectorCount(); }

    // Trends of the records (view type 3).
    int GetTrendCount() override;
    // One source record per shown record; false when cancelled (records
    // emptied) or without a usable cursor or band.
    bool GenerateTrend(int index, std::vector<StatValue>& records);
    bool GetTrendData(int index, std::vector<StatValue>& records) override { return GenerateTrend(index, records); }
    void GetTrendUnit(UnitDesc& unit) override { unit = GetViewUnit(); }
    QString GetTrendName(int) override { return GetTrendTitle(); }
    QString GetTrendValuePrefix(int) override { return GetTrendUnitText(); }
    QString GetTrendTitle();
    QString GetTrendUnitText();
    // The trends over this buffer (owned; lives as long as the buffer).
    CBufferTrendGenData* GetTrendBuffer() const { return m_trends.get(); }
    // The trend chosen by the last GenerateTrend; -1 none.
    int GetSelectedTrend() const;
    // View type 3: the trend providers drop their points.
    void FreeTrendData();

    // The record's vector becomes current (ActiveCell its cell) and the
    // record the vector's current one.
    bool MakeRecordCurrent(CRecSpec* record);

    // Record navigation. Runs on the user-interface thread with the worker
    // cancelled. The waterfall and stacked views step through their shown
    // records; the other views move the current cell's index. Every other
    // cell then follows to its record nearest in time.
    // True in the views that show several records at once (4 and 6).
    bool HasShownList();
    bool HasLoadedRecords() { return HasRecords(); }
    // True when done or nothing to do; false at the first (last) shown record.
    bool PrevRecord();
    bool NextRecord();
    // Nothing (true) with a shown list, else MoveCurrentRecord(n).
    bool StepRecords(int n);
    // False when the current cell's index cannot be loaded.
    bool MoveCurrentRecord(int n);
    // t: milliseconds since 2000. The first of equally near records wins;
    // false when nothing was selected.
    bool SelectNearestTime(TimeValue t);
    // By time whatever the z axis of the view: all cells show the record
    // closest in time to the current one.
    void AlignOtherCells();
    // Cell path, five blanks, record time with milliseconds.
    QString GetCaption() { return GetTitleText(); }

    IMovable* GetBoundCursor() const { return m_cursor; }
    void SetBoundCursor(IMovable* cursor) { m_cursor = cursor; }

    // WaterfallMaxGraphCnt below 2 counts as 2 (the first and the last).
    static int MaxWaterfallCount();

private:
    bool StepShownList(int direction);
    bool ReloadThinned(CSpecRecVector* vector);
    bool CursorPlace(double& x, double& span, int& type);
    bool GenerateBandTrend(int index, const std::vector<CRecSpec*>& shown, std::vector<StatValue>& records);

    IMovable* m_cursor = nullptr;
    bool m_decimated = false;
    std::unique_ptr<CBufferTrendGenData> m_trends;
};

// The template's record time as FILETIME ticks.
int64_t SpecRecordFileTime(const CDynRec* record);
