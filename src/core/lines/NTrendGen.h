#pragma once

#include "calc/ProviderLine.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/dbinterface/StatValue.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class CBufferNTrendCells;
class CNTrendProvider;
class CNTrendProvider_Ampl;
class CNTrendProvider_Combined;
class CNTrendProvider_DC_A;
class CNTrendProvider_DC_B;
class CNTrendProvider_Phase;
class CNTrendProvider_Speed;
class CAPNTrendPolarProvider;
class CCLNTrendPolarProvider;
class INTrendProvider;
class IProviderPolar;

// Static cell kinds with speed-domain lines.
inline constexpr int kCellKindAPS = 14;
inline constexpr int kCellKindCentreLine = 17;
inline constexpr int kCellKindPhaseShift = 18;

// Label kinds of the speed-domain lines (the graphType of a stored label).
enum NTrendLabelKind {
    kNLabelAmplitude = 1,
    kNLabelPhase,
    kNLabelSpeed,
    kNLabelAmpPhasePolar,
    kNLabelSpeedAmp,
    kNLabelSpeedPhase,
    kNLabelDCA,
    kNLabelDCB,
    kNLabelCentreLine,
};

// What the speed-domain lines ask of their generator. The defaults answer
// false, null, 0 or empty text.
class INTrendGen
{
public:
    virtual ~INTrendGen();
    virtual int GetLineCount();
    virtual bool SupportsPhase();
    virtual bool SupportsSpeed();
    virtual bool SupportsDC();
    // The view options; flag: without the fallbacks.
    virtual bool GetAmplitudeUnit(UnitDesc& unit, bool flag);
    // The unit the loaded amplitude-like values are in: the amplitude unit, or
    // the cell's unit when they could not be converted.
    virtual bool GetValuesUnit(UnitDesc& unit);
    virtual bool GetSpeedUnit(UnitDesc& unit, bool flag);
    virtual int GetPhaseType(bool flag);
    virtual int GetDetectorType(bool flag);
    // Reads the values and fills every value line.
    virtual bool Load(int lineIndex);
    virtual INTrendProvider* GetActiveLine();
    virtual QString GetCellName();
    virtual MovableList* GetLineLabels(INTrendProvider* line);
    virtual bool SaveLineLabels(INTrendProvider* line);
    virtual bool AddLabel(INTrendProvider* line, const QString& text, double x, double y, int flag, int offsetX,
                          int offsetY);
    // A user label with its box at (labelX, labelY) pointing at (anchorX,
    // anchorY), in the line's value units; stored at once.
    virtual bool AddLabelAt(INTrendProvider* line, const QString& text, int flag, double labelX, double labelY,
                            double anchorX, double anchorY);
    virtual bool DeleteLabel(INTrendProvider* line, const QString& guid);
    virtual CDataCell* GetCell();
};

// The speed-domain lines of one APS, centre-line or phase-shift cell: reads
// the stored values once per load, converts them into the view units and
// fills the value lines; keeps the view options and the lines' user labels.
// No lock of its own: loads run under the asking line's lock (graph worker),
// option setters and label commands on the user-interface thread.
class CINTrendGen_StaticDC : public INTrendGen
{
public:
    // buffer may be null; cell is not owned.
    CINTrendGen_StaticDC(CBufferNTrendCells* buffer, CDataCell* cell);
    ~CINTrendGen_StaticDC() override;
    CINTrendGen_StaticDC(const CINTrendGen_StaticDC&) = delete;
    CINTrendGen_StaticDC& operator=(const CINTrendGen_StaticDC&) = delete;

    int GetLineCount() override { return 1; }
    bool SupportsPhase() override;
    bool SupportsSpeed() override;
    bool SupportsDC() override;

    bool GetAmplitudeLine(int index, INTrendProvider*& line);
    bool GetPhaseLine(int index, INTrendProvider*& line);
    bool GetSpeedLine(int index, INTrendProvider*& line);
    bool GetAmpPhasePolar(int index, IProviderPolar*& line);
    bool GetSpeedAmpLine(int index, INTrendProvider*& line);
    bool GetSpeedPhaseLine(int index, INTrendProvider*& line);
    bool GetDCALine(int index, INTrendProvider*& line);
    bool GetDCBLine(int index, INTrendProvider*& line);
    bool GetCentreLinePolar(int index, IProviderPolar*& line);

    bool GetRangeX(CScale& scale);
    bool GetRangeYAmplitude(CScale& scale);
    bool GetRangeYPhase(CScale& scale);
    bool GetRangeYSpeed(CScale& scale);

    bool SetAmplitudeUnit(const UnitDesc& unit);
    bool SetPhaseType(int type);
    bool SetSpeedUnit(const UnitDesc& unit);
    bool SetDetectorType(int type);
    bool GetAmplitudeUnit(UnitDesc& unit, bool flag) override;
    bool GetValuesUnit(UnitDesc& unit) override;
    bool GetSpeedUnit(UnitDesc& unit, bool flag) override;
    int GetPhaseType(bool flag) override;
    int GetDetectorType(bool flag) override;

    // The cell's values converted into the amplitude view unit (and detector
    // for APS cells).
    bool ReadValues(int lineIndex, std::vector<StatValue>& values);
    bool Load(int lineIndex) override;
    bool HasData();
    INTrendProvider* GetActiveLine() override { return m_active; }
    INTrendProvider* SetActiveLine(INTrendProvider* line);
    QString GetCellName() override;
    MovableList* GetLineLabels(INTrendProvider* line) override;
    bool SaveLineLabels(INTrendProvider* line) override;
    bool AddLabel(INTrendProvider* line, const QString& text, double x, double y, int flag, int offsetX,
                  int offsetY) override;
    bool AddLabelAt(INTrendProvider* line, const QString& text, int flag, double labelX, double labelY,
                    double anchorX, double anchorY) override;
    bool DeleteLabel(INTrendProvider* line, const QString& guid) override;
    CDataCell* GetCell() override { return m_cell; }

    // Whether the cell's Modified stamp differs from the one kept; keeps the
    // present one then.
    bool TakeModified();
    bool IsCurrent();
    void MakeCurrent();

    // Every overlay of the nine lists; nothing is stored.
    void DeleteLabels();
    bool StoreAllLabels();
    bool ReloadOverlays();

private:
    int CellKind() const;
    // The label kind of one of the generator's lines; 0 for a foreign one.
    int KindOf(INTrendProvider* line) const;
    INTrendProvider* LineOfKind(int kind) const;
    bool StoreLabels(int kind);
    bool UnionRange(const std::vector<INTrendProvider*>& lines, bool y, CScale& scale);

    CDataCell* m_cell = nullptr;
    CBufferNTrendCells* m_buffer = nullptr;
    INTrendProvider* m_active = nullptr;
    std::unique_ptr<CNTrendProvider_Ampl> m_amplitude;
    std::unique_ptr<CNTrendProvider_Phase> m_phase;
    std::unique_ptr<CNTrendProvider_Speed> m_speed;
    std::unique_ptr<CAPNTrendPolarProvider> m_ampPhase;
    std::unique_ptr<CNTrendProvider_Combined> m_speedAmp;
    std::unique_ptr<CNTrendProvider_Combined> m_speedPhase;
    std::unique_ptr<CNTrendProvider_DC_A> m_dcA;
    std::unique_ptr<CNTrendProvider_DC_B> m_dcB;
    std::unique_ptr<CCLNTrendPolarProvider> m_centreLine;
    MovableList m_labels[9]; // owned, by label kind - 1
    UnitDesc m_amplitudeUnit;
    bool m_unconverted = false; // the last read kept the cell's unit
    UnitDesc m_speedUnit;
    int m_phaseType = 0;
    int m_detectorType = 0;
    SYSTEMTIME m_modified;
};
