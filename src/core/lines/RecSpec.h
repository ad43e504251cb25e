#pragma once

#include "calc/DynRec.h"
#include "calc/ProviderLine.h"
#include "common/MemLimiter.h"
#include "common/Units.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BandXml;
class CBuffer_Spec;
class CProviderSpecAmplitude;
class CProviderSpecPhase;
class CSpecRecVector;
class I_DB_TreeItem;
struct PairItem;
struct ValueItem;

// What the data of a spectrum line were converted for: the display unit, the
// detector (1 RMS, 2 zero-peak, 3 peak-peak; 4 to 7 keep RMS), the y type
// (3 = dB against the unit's 0 dB reference) and the phase type (1: 0..360,
// 2: -180..180 degrees). Taken from the buffer's view before any line lock.
struct SpecLineView
{
    UnitDesc unit;
    int detector = 1;
    int yType = 1;
    int phaseType = 1;
    int axisUnit = 1; // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders
};

// Integrates (s > 0) or derives (s < 0) the lines i at f0 + i * df Hz over
// omega = 2 pi f and multiplies by k; phases move by -90 per integration and
// wrap into [0, 360). s outside -2..2 converts nothing.
void ConvertSpecLines(ValueItem* items, int count, double f0, double df, double k, int s);
void ConvertSpecLines(PairItem* items, int count, double f0, double df, double k, int s);
// A phase in degrees brought into [0, 360); at or above the no-value marker
// the marker.
double WrapPhase360(double phase);
// Non-zero amplitudes become 20 log10(a / reference); a zero quotient stays.
void SpecLinesToDb(float* values, int count, double reference);
// 1 for detectors 1 and 4..7, sqrt 2 for 2, 2 sqrt 2 for 3.
double SpecDetectorFactor(int detector);
// The x-axis code of the user's frequency unit (1 Hz, 2 RPM, 3 CPS, 4 CPM).
int DefaultAxisUnit();

// One stored spectrum of a spectrum cell (kinds 7 and 8) with its amplitude
// line and, when the record carries phase, its phase line. Made by its
// vector; buffer and vector may be null (then the lines read the user's
// defaults).
class CRecSpec : public CDynRec
{
public:
    CRecSpec(const RecIndexItem& item, CBuffer_Spec* buffer, CSpecRecVector* vector);
    ~CRecSpec() override;
    CRecSpec(const CRecSpec&) = delete;
    CRecSpec& operator=(const CRecSpec&) = delete;

    bool HasPhase() const;
    // Made again when missing; the phase line only for phase records.
    bool GetAmplitudeProvider(CProviderSpecAmplitude*& line);
    bool GetPhaseProvider(CProviderSpecPhase*& line);

    // Reads the record and fills both lines for the buffer's current view.
    bool LoadData();
    bool LoadData(const SpecLineView& view);
    // The view the lines would be prepared for now.
    SpecLineView GetLineView() const;
    // The x-axis code of the view (1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders).
    int GetAxisUnit() const;
    // The view of the last load (or the one at construction).
    SpecLineView GetLastView();
    // The unit the lines' data are held in.
    UnitDesc GetCurrentUnit();

    // Record speed in Hz (header speed through the tacho factor or the branch
    // speed); undefined may be null.
    double GetSpeedHz(bool* undefined = nullptr) const;
    // A value below 0 or the no-value marker stores the marker; otherwise the
    // value is converted from unit into Hz. Needs the data write right.
    bool SetRecordSpeed(double value, const UnitDesc& unit);

    CBuffer_Spec* SpecBuffer = nullptr;
    CSpecRecVector* SpecVector = nullptr;

private:
    std::mutex m_lock; // lines made, current unit, last view
    UnitDesc m_currentUnit;
    SpecLineView m_lastView;
    std::unique_ptr<CProviderSpecAmplitude> m_amplitude;
    std::unique_ptr<CProviderSpecPhase> m_phase;
};

// What every spectrum line (amplitude and phase) shares: x axis, texts, the
// record, labels. The data block (floats, one per line) is freed by the memory
// limiter at any time and read again through the record.
class CProvideSpecLine : public IProviderSpecLine, public IFreeAbleMemory
{
public:
    explicit CProvideSpecLine(CRecSpec* record);
    ~CProvideSpecLine() override;

    bool LoadMemory() override;

    bool GetRangeX(CScale& scale) override;
    bool GetStepX(double& step) override;
    bool GetFirstX(double& x) override;
    void GetUnitTextX(QString& text) override;
    // The speed text.
    void GetLegendText(QString& text) override;
    bool GetZValue(double& z) override;
    void GetInfoText(QString& text) override;
    void GetStackText(QString& text) override;
    CDataCell* GetCell() override;
    // The cell's confirmation time; true only above 0 and below the no-value marker.
    bool GetConfirmTime(double& time) override;
    bool IsCurrentRecord() override;
    bool MakeCurrent() override;
    bool GetDbReference(double& reference) override;
    double GetSpeed(const UnitDesc& unit) override;
    bool GetOrderAtCursor(ICCursor* cursor, double& order) override;
    MovableList* GetLabelList() override;
    bool RebuildLabels() override;
    // Writes the line's user labels into the record's stored labels; needs
    // the data write right.
    bool SaveLabels() override;
    bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY) override;
    bool UpdateLabel(IMovable* label, const QString& text, int flag) override;
    bool DeleteLabel(IMovable* label) override;
    bool DeleteAllLabels() override;

    // Labels (generated, the cell's and the record's user labels).
    bool HasGeneratedLabels(int kind);
    bool AddBearingMarkers();
    bool OrderActiveBearingLabels();
    bool AddGeneratedLabels(int kind);
    void SelectPreviousBearing();

    CRecSpec* GetRecord() const { return m_record; }
    // The speed text of the legend; empty without a record speed.
    QString GetSpeedText();

    int32_t LabelsChanged = 0;

protected:
    // Copies the data for the line's current view (reloading when the view
    // changed or the block was freed).
    virtual bool NeedsReload(const SpecLineView& view) = 0;
    bool GetData(std::vector<float>& values);
    // Value at x with the two snapping fractions.
    double ValueAtX(double x, double lowFraction, double highFraction);
    void DeleteLabels();
    // Hz; 0 when the record has no speed.
    double RecordSpeedForLabels();

    CRecSpec* m_record = nullptr;
    MovableList m_labels; // owned
    std::atomic<int> m_readCount{-1}; // lines of the last read; -1 before one
};

// The amplitudes of a spectrum line: RMS lines in the cell's unit converted
// into the view's unit, detector and y type.
class CProviderAmplitude : public CProvideSpecLine
{
public:
    using CProvideSpecLine::CProvideSpecLine;

    bool GetRangeY(CScale& scale) override;
    bool GetValues(std::vector<float>& values) override;
    void GetUnitTextY(QString& text) override;
    void GetLegendText(QString& text) override;
    // visible: the x range shown, or null for the speed text alone.
    void GetLegendTextInRange(QString& text, const CScale* visible) override;
    double GetValueAtX(double x) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    int GetLabelKind() override;

    // The amplitudes become the data block.
    void StoreAmplitudeData(std::vector<float> values, const SpecLineView& view);

    // Band value sqrt(sum of squares / window factor) of the lines between x1
    // and x2 in the line's y type; false without step or data.
    bool BandValueOfLine(double x1, double x2, double& value);
    bool MaxOfLine(double x1, double x2, double& value);
    bool LineIndexAt(double x, int& index);
    // The band value or highest line converted from the view into unit and
    // detector.
    bool BandValueInUnit(int detector, const UnitDesc& unit, double x1, double x2, double& value);
    bool BandMaxInUnit(int detector, const UnitDesc& unit, double x1, double x2, double& value);

    // Plain amplitude lines carry no bands.
    virtual bool GetMaxBandValue(double& value);
    virtual double GetBandValueByGuid(const QString& guid);
    virtual double GetBandValueOfOverlay(CMovableBand* overlay);

    float GetLargestValue() const { return m_largest.load(); }
    // The factor of the record's FFT window (1 or 1.5) for band values and peaks.
    double GetWindowFactor() const { return WindowFactor(); }

protected:
    bool NeedsReload(const SpecLineView& view) override;

private:
    bool RangeIndexes(double x1, double x2, int count, int& first, int& last);
    double WindowFactor() const;
    bool InUnit(bool highest, int detector, const UnitDesc& unit, double x1, double x2, double& value);

    std::atomic<float> m_largest{-3.4028235e38f};
    std::atomic<int> m_preparedDetector{0};
    std::atomic<int> m_preparedY{0};
};

// The amplitude line of a stored spectrum with its band overlays; the
// overlays ask it for their values, thresholds and stores.
class CProviderSpecAmplitude : public CProviderAmplitude, public IBandOverlayLine, public IBandCursorLine
{
public:
    using CProviderAmplitude::CProviderAmplitude;
    ~CProviderSpecAmplitude() override;

    CDataCell* GetCell() override;
    bool StoreBandEdges(IMovable* bandOverlay) override;
    bool AddBand(const BandXml& band) override;
    bool UpdateBand(const QString& guid, const BandXml& band) override;
    bool GetBand(const QString& guid, BandXml& band) override;
    bool AddLimitPack(const LimitsPack& pack) override;
    bool DeleteBand(const QString& guid) override;

    // The band overlays; null with bands hidden (BandViewType 1).
    std::vector<CMovableBand*>* GetBandList() override;
    bool RebuildBands();
    CMovableBand* FindBandOverlay(const QString& guid) override;
    bool GetMaxBandValue(double& value) override;
    double GetBandValueByGuid(const QString& guid) override;
    double GetBandValueOfOverlay(CMovableBand* overlay) override;

    // The inherited band becomes the cell's own (a copy with the overlay's
    // edges); the cell then ignores the inherited one.
    bool CopyBandToCell(CMovableBand* overlay, QString& newGuid) override;
    I_DB_TreeItem* FindBandOwner(const QString& guid) override;
    bool BuildBandThresholds(CMovableBand* overlay) override;
    bool GetBandAlarmSummary(const QString& guid, std::vector<BandAlarmEntry>& entries) override;

private:
    // The overlay's edges in the band's own unit.
    void EdgesToBandUnit(const BandXml& band, double lower, double upper, double& min, double& max);
    void DeleteBandOverlays();

    std::recursive_mutex m_bandLock;
    std::vector<CMovableBand*> m_bands; // owned
};

// The phases of a spectrum line in degrees, by the view's phase type.
class CProviderPhase : public CProvideSpecLine
{
public:
    using CProvideSpecLine::CProvideSpecLine;

    bool GetRangeY(CScale& scale) override;
    bool GetValues(std::vector<float>& values) override;
    void GetUnitTextY(QString& text) override;
    double GetValueAtX(double x) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    int GetLabelKind() override;

    void StorePhaseData(const std::vector<double>& phases, int phaseType);

protected:
    bool NeedsReload(const SpecLineView& view) override;

private:
    std::atomic<int> m_preparedPhase{1};
};

class CProviderSpecPhase : public CProviderPhase
{
public:
    using CProviderPhase::CProviderPhase;
};

// Bands found in the plant tree and the x-axis unit helpers.
// The first band with that guid from item upwards (cells and branches), as a
// new copy; null when none or guid is empty.
std::unique_ptr<BandXml> FindBandXmlUpTree(I_DB_TreeItem* item, const QString& guid);
// Symbols of Hz, RPM, CPS, CPM and the order text for codes 1..5; else empty.
QString GetBandUnitText(int unitCode);
// Hz, RPM, CPS, CPM for codes 1..4; the no-unit descriptor otherwise.
UnitDesc GetFreqUnitDescriptor(int unitCode);
