#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CAPTrend;
class CDataCell;
class GraphParams;
class GraphView;
class I_Db;
class IProviderTrend;
class ITrendGenerator;

// The time trends of one graph: trend sources made on demand, one per index, the
// current trend and the window of trends a stacked view shows, and the answers
// that depend on all trends together (display unit, title, legend names, view
// settings).
//
// Locking: the map and the stacked-window indices are read and changed under
// the buffer's recursive lock in GetTrend, GetTrendProvider, GetShownProviders,
// HasAnyPoints and ClearTrends; the navigation and current-trend operations run
// on the user-interface thread without it. Lock order: buffer lock, then a
// provider's locks. A provider that loads (possibly with its block lock held)
// never takes the buffer's lock: it reads the display unit from the snapshot
// that PublishUnits stores under a lock of its own.
class CBufferTrend
{
public:
    CBufferTrend();
    virtual ~CBufferTrend();
    CBufferTrend(const CBufferTrend&) = delete;
    CBufferTrend& operator=(const CBufferTrend&) = delete;

    virtual bool CreateTrend(int index, CAPTrend*& trend);
    virtual int GetTrendCount();
    virtual bool CheckNewData();
    virtual GraphView* GetGraphView();
    // The view's ViewType when 1 to 3, else Trend_Graph_v2 ViewType; 0 without view.
    virtual int GetViewType();
    virtual bool GetDisplayUnit(UnitDesc& unit, IProviderTrend* provider);
    virtual bool SetDisplayUnit(const UnitDesc& unit, IProviderTrend* provider);
    virtual QString GetTitle();
    virtual bool GetLegendName(IProviderTrend* provider, QString& name);
    virtual int GetAxisXUnit();
    virtual int GetDisplayUserLabel();
    virtual void SetDisplayUserLabel(int value);
    virtual bool SaveViewToCell();
    // StackedGraphCnt below the trend count.
    virtual bool NeedsScrolling();
    virtual int GetLegendPos();
    virtual bool SetLegendPos(int pos);

    // Stores the display-unit answers for loads (see the class note); takes the
    // buffer's lock. Base: nothing to publish.
    virtual void PublishUnits();
    // The published display unit for a load; false when the buffer has none
    // for the provider (the source unit is then used). Never blocks on the
    // buffer's lock.
    virtual bool GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend* provider);
    bool AreUnitsPublished();

    // Deletes every trend (and so every provider handed out).
    void ClearTrends();
    // False outside 0..count-1; the mapped trend, else CreateTrend (entered
    // in the map when it answers true, also when null).
    bool GetTrend(int index, CAPTrend*& trend);
    bool GetTrendProvider(int index, IProviderTrend*& provider);
    // The amplitude providers the graph shows: all, or the stacked window.
    bool GetShownProviders(std::vector<IProviderTrend*>& providers);
    bool HasAnyPoints();
    bool SetLimitViewType(int type);
    bool IsCurrentTrend(const CAPTrend* trend);
    bool SetCurrentProvider(IProviderTrend* provider);
    void NextTrend();
    void PreviousTrend();
    void PageUp();
    void PageDown();
    // Stacked view: StackedGraphCnt when below the count; else the count.
    int GetWindowSize();

    int GetCurrentIndex() const { return m_current; }
    int GetFirstShownIndex() const { return m_firstShown; }
    void SetIndices(int current, int firstShown)
    {
        m_current = current;
        m_firstShown = firstShown;
    }
    std::recursive_mutex& GetLock() { return m_lock; }

protected:
    void StepTrend(int step);
    void InvalidateUnits();
    void SetPublishedUnits(bool sameUnit, const UnitDesc& viewUnit);
    bool GetPublishedUnits(bool& sameUnit, UnitDesc& viewUnit);

    std::map<int32_t, CAPTrend*> m_trends; // owned
    int32_t m_current = -1;
    int32_t m_firstShown = -1;
    std::recursive_mutex m_lock;

private:
    std::mutex m_unitLock; // leaf: guards the published units only
    bool m_unitsPublished = false;
    bool m_sameUnit = false;
    UnitDesc m_publishedViewUnit;
};

// The trends of the static data cells of a static-value graph, one per entry
// of the graph's Cells.
class CBufferTrendCells : public CBufferTrend
{
public:
    // db and params are not owned; either may be null.
    CBufferTrendCells(I_Db* db, GraphParams* params);
    ~CBufferTrendCells() override;

    bool CreateTrend(int index, CAPTrend*& trend) override;
    int GetTrendCount() override;
    bool CheckNewData() override;
    GraphView* GetGraphView() override;
    bool GetDisplayUnit(UnitDesc& unit, IProviderTrend* provider) override;
    // Needs the data write right when it changes the view's ViewUnit.
    bool SetDisplayUnit(const UnitDesc& unit, IProviderTrend* provider) override;
    QString GetTitle() override;
    bool GetLegendName(IProviderTrend* provider, QString& name) override;
    int GetAxisXUnit() override;
    int GetDisplayUserLabel() override;
    void SetDisplayUserLabel(int value) override;
    // Needs the data write right.
    bool SaveViewToCell() override;
    void PublishUnits() override;
    bool GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend* provider) override;

    bool ContainsCell(const CDataCell* cell);
    bool GetMaxSeverity(int& id);
    CDataCell* GetCurrentCell();
    bool HaveSameUnit();
    bool AllSameParent();
    bool AllSameMachine();

    I_Db* GetDb() const { return m_db; }
    GraphParams* GetGraphParams() const { return m_params; }

private:
    // The cell of the trend at index (made when missing); null when none.
    CDataCell* CellAt(int index);

    I_Db* m_db = nullptr;
    GraphParams* m_params = nullptr;
};

// The trends a generator derives from dynamic records; no view of its own
// (view type 1, legend position 1, no labels).
class CBufferTrendGenData : public CBufferTrend
{
public:
    // generator is not owned (the buffer that made this one).
    explicit CBufferTrendGenData(ITrendGenerator* generator);

    bool CreateTrend(int index, CAPTrend*& trend) override;
    int GetTrendCount() override;
    int GetViewType() override;
    bool GetDisplayUnit(UnitDesc& unit, IProviderTrend* provider) override;
    int GetLegendPos() override;
    void PublishUnits() override;
    bool GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend* provider) override;

    // -1, then index when it lies in 0..count-1.
    bool SetCurrentIndex(int index);
    ITrendGenerator* GetGenerator() const { return m_generator; }

private:
    ITrendGenerator* m_generator = nullptr;
};
