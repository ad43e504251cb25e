#pragma once

#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/LimitThresholds.h"
#include "graph/MovableOverlays.h"
#include "model/dbinterface/StatValue.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class CBufferTrend;
class CBufferTrendGenData;
class CDataCell;
class I_Db;
class IMovable;
class IProviderTrend;
class IProviderTrendAmpl;
class IProviderTrendPhase;
class ITrendGenerator;

// Where the values of one time trend come from; owns the trend's providers
// (made on first request). Made and owned by a trend buffer.
class CAPTrend
{
public:
    // buffer is not owned.
    explicit CAPTrend(CBufferTrend* buffer);
    virtual ~CAPTrend();
    CAPTrend(const CAPTrend&) = delete;
    CAPTrend& operator=(const CAPTrend&) = delete;

    virtual bool IsPhaseAvailable();
    virtual IProviderTrendAmpl* GetAmplitudeProvider();
    // Null without phase; else the phase provider, reloaded on every call.
    virtual IProviderTrendPhase* GetPhaseProvider();
    // Drops the phase provider's points when it exists (no load).
    void FreePhaseMemory();
    virtual UnitDesc GetUnit();
    virtual CBufferTrend* GetBuffer();
    // The source records (StatValue layout), in stored order.
    virtual bool GetData(std::vector<StatValue>& records) = 0;
    virtual I_Db* GetDb();
    virtual QString GetName();
    virtual QString GetValuePrefix(bool withPrefix);
    virtual bool GetConfirmTime(double& time);

    // Cell trends answer their cell; others null.
    virtual CDataCell* GetCell();

protected:
    std::mutex m_providerLock; // guards the two provider pointers
    std::unique_ptr<IProviderTrendAmpl> m_amplitude;
    std::unique_ptr<IProviderTrendPhase> m_phase;
    CBufferTrend* m_buffer = nullptr;
};

// The stored values of one static data cell over the user's display period.
class CAPTrendCell : public CAPTrend, public ITrendLimitOwner
{
public:
    // cell and buffer are not owned; remembers the cell's LastMeasured and stamp.
    CAPTrendCell(CDataCell* cell, CBufferTrend* buffer);
    ~CAPTrendCell() override;

    bool IsPhaseAvailable() override;
    IProviderTrendPhase* GetPhaseProvider() override;
    UnitDesc GetUnit() override;
    // DispTimeIntType 1..5 with DispTimeIntSize through the period read,
    // anything else all stored values. False for a cell never saved.
    bool GetData(std::vector<StatValue>& records) override;
    I_Db* GetDb() override;
    // Asked once, then cached.
    bool GetConfirmTime(double& time) override;
    CDataCell* GetCell() override { return m_cell; }

    // The limit overlay over the zones of the cell's active packs, in the unit
    // of the provider's values; none without packs or when they cannot be
    // turned into zones.
    void BuildLimitOverlay(const UnitDesc& unit);
    // Writes the overlay's limit values (in the amplitude provider's unit) as
    // the level values of the one active pack and saves the cell. Needs the
    // data write right.
    bool StoreMovedLimits() override;
    bool StoreMovedLimits(const std::vector<double>& levels);
    // The zones the overlay shows; false without an overlay.
    bool GetLimitZones(LimitThresholds& zones, bool& single);
    CMovableTrendLimit* GetLimitOverlay();

    // True when the cell's newest value time or its row's stamp is not the one
    // remembered (values stored since, also ones older than the newest, as a
    // route measured earlier); the new ones are remembered.
    bool TakeCellChange();

private:
    CDataCell* m_cell = nullptr;
    std::recursive_mutex m_limitLock;
    std::unique_ptr<CMovableTrendLimit> m_limitOverlay;
    SYSTEMTIME m_lastMeasured;
    SYSTEMTIME m_modified;
    int32_t m_confirmValid = -1; // -1 not asked yet, else 0 or 1
    double m_confirmTime = 1.7976931348623157e308;
};

// One trend of a trend generator, through its CBufferTrendGenData.
class CAPTrendAnyData : public CAPTrend
{
public:
    CAPTrendAnyData(CBufferTrendGenData* buffer, int index);

    UnitDesc GetUnit() override;
    bool GetData(std::vector<StatValue>& records) override;
    I_Db* GetDb() override;
    QString GetName() override;
    QString GetValuePrefix(bool withPrefix) override;
    int GetIndex() const { return m_index; }

private:
    ITrendGenerator* Generator();
    int32_t m_index = 0;
};
