#pragma once

#include "calc/DynBuffer.h"
#include "calc/DynRec.h"
#include "calc/ProviderLine.h"
#include "calc/RecVector.h"
#include "lines/TrendGenerator.h"
#include "common/MemLimiter.h"
#include "common/Units.h"
#include "model/DataCellDynamic.h"

#include <QString>

#include <cfloat>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CBranch;
class CBuffer_OrdA;
class CBufferTrendGenData;
class COrdARecVector;
class CRecOrdA;
class IMovable;
class IProviderTrend;

// View types of an order graph.
inline constexpr int kOrdAViewAmplitude = 1;
inline constexpr int kOrdAViewWithPhase = 2;
inline constexpr int kOrdAViewTrend = 3;
inline constexpr int kOrdAViewWaterfall = 4;
inline constexpr int kOrdAViewWaterfall2 = 5;
inline constexpr int kOrdAViewStacked = 6;

// One order point: order number and value (amplitude in the line's unit, or
// phase in degrees).
using OrderPoint = std::pair<float, float>;

// The measuring point of a cell: its parent branch or the nearest one above.
CBranch* FindCellMeasPoint(const CDataCell* cell);

// Index of the point nearest to x: the first point starts, a later one
// replaces it only when strictly nearer, and the scan stops at distance 0.
// -1 without points.
int FindNearestOrderIndex(const std::vector<OrderPoint>& points, double x);

// Thinning of a long waterfall to about maxCount records by their z values
// (ascending or descending, as the records are sorted), in one pass: the first
// and the last are always kept. Answers the kept indices, ascending.
std::vector<int> ThinByZ(const std::vector<double>& z, int maxCount);

// The phase normalised into [0, 360) as a double; at or above DBL_MAX the
// no-value marker.
double NormalizePhase360(double phase);
// Stores a phase the way order records keep it.
void SetNormalizedPhase(double& stored, float phase);

// Shared part of the two lines of an order record: points (order, value) as
// the data block of IFreeAbleMemory and the label overlays.
class CProvideOrdALine : public IProviderOrdALine, public IFreeAbleMemory
{
public:
    explicit CProvideOrdALine(CRecOrdA* record);
    ~CProvideOrdALine() override;

    int GetKind() override;
    bool GetRangeX(CScale& scale) override;
    CScale& SnapX(CScale& scale, double& x) override;
    void GetUnitTextX(QString& text) override;
    void GetLegendText(QString& text) override;
    bool GetZValue(double& z) override;
    void GetInfoText(QString& text) override;
    void GetStackText(QString& text) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    CDataCell* GetCell() override;
    bool IsCurrentRecord() override;
    int GetLabelKind() override;
    bool MakeCurrent() override;
    bool GetConfirmTime(double& time) override;
    // Label changes store at once and need the data write right.
    bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY) override;
    bool UpdateLabel(IMovable* label, const QString& text, int flag) override;
    bool DeleteLabel(IMovable* label) override;
    bool DeleteAllLabels() override;
    bool SaveLabels() override;
    bool GetOrderPoints(std::vector<OrderPoint>& points) override;
    bool FindNearestOrder(double x, double& order, double& value, int& index) override;
    bool SaveLabelsAgain() override;
    double SnapToPreviousOrder(double x) override;
    double SnapToNextOrder(double x) override;
    // Overlays of the tree marks of the cell's branch for display mode 3 to 5.
    virtual bool MakeGeneratedLabels(int mode);

    bool RebuildLabels();
    MovableList* GetLabelList() { return &m_labels; }
    void FreeLabels();
    CRecOrdA* GetRecord() const { return m_record; }
    CBuffer_OrdA* GetBuffer() const;

protected:
    bool LoadMemory() override;
    // Whether the held points are stale for the current view.
    virtual bool NeedsReload() = 0;
    bool CopyPoints(std::vector<OrderPoint>& points);

    CRecOrdA* m_record = nullptr;
    std::recursive_mutex m_labelLock;
    MovableList m_labels; // owned
    bool m_labelsChanged = false;
};

class CProviderOrdAmplitude : public CProvideOrdALine
{
public:
    using CProvideOrdALine::CProvideOrdALine;
    bool GetRangeY(CScale& scale) override;
    void GetUnitTextY(QString& text) override;
    double GetValueAtX(double x) override;
    int GetLabelKind() override;

    void SetLoaded(float maxAmplitude, int detector);

protected:
    bool NeedsReload() override;

private:
    std::mutex m_stateLock;
    float m_maxAmplitude = -FLT_MAX;
    int m_detector = 0;
};

class CProviderOrdAAmplitude : public CProviderOrdAmplitude
{
public:
    using CProviderOrdAmplitude::CProviderOrdAmplitude;
};

class CProviderOrdPhase : public CProvideOrdALine
{
public:
    using CProvideOrdALine::CProvideOrdALine;
    bool GetRangeY(CScale& scale) override;
    void GetUnitTextY(QString& text) override;
    double GetValueAtX(double x) override;
    int GetLabelKind() override;

    void SetLoaded(int phaseType);
    int GetLoadedPhaseType();

protected:
    bool NeedsReload() override;

private:
    std::mutex m_stateLock;
    int m_phaseType = 1;
};

class CProviderOrdAPhase : public CProviderOrdPhase
{
public:
    using CProviderOrdPhase::CProviderOrdPhase;
};

// One stored order analysis of a cell.
class CRecOrdA : public CDynRec
{
public:
    CRecOrdA(const RecIndexItem& item, CBuffer_OrdA* buffer, COrdARecVector* vector);
    ~CRecOrdA() override;

    // Reads the items and fills both lines in the view unit, detector and
    // phase type of the buffer.
    bool LoadLines();

    bool GetAmplitudeProvider(CProviderOrdAAmplitude*& provider);
    bool GetPhaseProvider(CProviderOrdAPhase*& provider);
    CBuffer_OrdA* GetOrdABuffer() const { return m_buffer; }
    COrdARecVector* GetVector() const { return m_vector; }
    UnitDesc GetCurrentUnit();

private:
    CBuffer_OrdA* m_buffer = nullptr;
    COrdARecVector* m_vector = nullptr;
    std::mutex m_lock;
    UnitDesc m_currentUnit;
    std::unique_ptr<CProviderOrdAAmplitude> m_amplitude;
    std::unique_ptr<CProviderOrdAPhase> m_phase;
};

class COrdARecVector : public CSparseRecVector<CRecOrdA, CBuffer_OrdA, COrdARecVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

// The records of an order graph; in the trend view it is also the generator
// of the time trend of the value at the bound cursor.
class CBuffer_OrdA : public ITrendGenerator,
                     public CBuffer_Dyn<CRecOrdA, COrdARecVector, CDataCellOrderType, CBuffer_OrdA>
{
public:
    // cursor is not owned and may be null.
    CBuffer_OrdA(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag, ICCursor* cursor);
    ~CBuffer_OrdA() override;

    bool ReloadShown() override;
    bool IsRecordListMode() override;
    bool IsStackedView() override;

    int GetViewType();
    // Detector (1 to 7) and phase type (1, 2) of the view, else the user's.
    int GetDetectType();
    int GetPhaseType();
    CProviderOrdAAmplitude* GetCurrentAmplitudeLine();
    bool GetAmplitudeLines(std::vector<IProviderOrdALine*>& lines);
    CProviderOrdAPhase* GetPhaseLine();
    bool GetTrendProviders(std::vector<IProviderTrend*>& providers);
    void FreeTrendData();
    // 0 to 6; above 6 stores 0.
    void SetDisplayLabel(int mode);
    // 2 to 6, else 0.
    int GetDisplayLabel();
    bool HasMultipleRecords();
    bool IsThinned() const { return m_thinned; }
    bool MakeRecordCurrent(CRecOrdA* record);
    void SetCursor(ICCursor* cursor) { m_cursor = cursor; }
    CBufferTrendGenData* GetTrendBuffer() const { return m_trend.get(); }

    int GetTrendCount() override;
    bool GetTrendData(int index, std::vector<StatValue>& records) override;
    void GetTrendUnit(UnitDesc& unit) override;
    QString GetTrendName(int index) override;
    QString GetTrendValuePrefix(int index) override;

private:
    bool ReloadShownWaterfall();

    ICCursor* m_cursor = nullptr;
    bool m_thinned = false;
    std::unique_ptr<CBufferTrendGenData> m_trend;
};
