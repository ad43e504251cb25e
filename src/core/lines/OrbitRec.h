#pragma once

#include "calc/DynBuffer.h"
#include "calc/DynRec.h"
#include "calc/ProviderLine.h"
#include "calc/RecVector.h"
#include "common/MemLimiter.h"
#include "common/Units.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCellDynamic.h"

#include <QPointF>
#include <QString>

#include <cfloat>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBuffer_Orbit;
class CRecOrbit;
class CRecOrbitVector;

// View types of an orbit graph (3 is accepted but shows nothing).
inline constexpr int kOrbitViewSignalA = 1;
inline constexpr int kOrbitViewSignalB = 2;
inline constexpr int kOrbitViewOrbit = 4;
inline constexpr int kOrbitViewOrbitAB = 5;
// Signal kinds of the orbit's time lines (also their label kinds).
inline constexpr int kOrbitSignalA = 4;
inline constexpr int kOrbitSignalB = 5;

// The probe frame of an orbit: probe values a and b at mounting angles A and B
// (degrees) give the plotted point
//   x = (b cos A - a cos B) / s,  y = (a sin B - b sin A) / s,  s = sin(A - B)
// (the stored form of orbit data, kept as it is). With s = 0 the inputs pass.
struct OrbitFrame
{
    double cosA = 1.0;
    double sinA = 0.0;
    double cosB = 0.0;
    double sinB = 1.0;
    double s = -1.0;
    bool degenerate = false; // s was 0

    static OrbitFrame FromDegrees(double angleA, double angleB);
    void ProbeToOrbit(double a, double b, double& x, double& y) const;
    // Solves ProbeToOrbit for a and b; unchanged outputs when it cannot.
    void OrbitToProbe(double x, double y, double& a, double& b) const;
};

// The shaft path of one orbit record.
class CProviderCellOrbit : public IProviderOrbit, public IDataProvider, public IFreeAbleMemory, public ILabelSaver,
                           public IOrbitFrame
{
public:
    explicit CProviderCellOrbit(CRecOrbit* record);
    ~CProviderCellOrbit() override;

    int GetKind() override;
    bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window) override;
    bool GetPolarPointAt(double time, double& x, double& y) override;
    bool FindTimeAt(const CScale* window, double x, double y, double& time) override;
    bool GetKeyStep(double& step) override;
    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    bool RebuildLabels() override;
    void GetUnitTextY(QString& text) override;
    void GetLegendText(QString& text) override;
    bool GetProbeAngles(double& angleA, double& angleB) override;
    bool SaveLabels() override;
    bool GetTimeRange(CScale& scale) override;
    void GetTimeUnitText(QString& text) override;
    bool IsCurrentRecord() override;
    bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY) override;
    void DeleteAllOverlays() override;
    MovableList* GetLabelList() override { return &m_labels; }
    bool DeleteLabel(IMovable* label) override;
    bool DeleteUserLabels() override;
    int GetLabelLineKind() override { return 1; }
    bool GetConfirmTime(double& time) override;
    void OrbitToProbe(double& x, double& y) override;
    void ProbeToOrbit(double& x, double& y) override;

    void SetRanges(double minX, double maxX, double minY, double maxY, double maxTime);

protected:
    bool LoadMemory() override;

private:
    // Hands the points to read under the block's lock, without a copy (loaded
    // in the view unit first); read must not take other locks or keep them.
    bool ReadPoints(const std::function<void(const QPointF* points, int count)>& read);

    CRecOrbit* m_record = nullptr;
    std::recursive_mutex m_labelLock;
    MovableList m_labels; // owned
    std::mutex m_rangeLock;
    double m_minX = -DBL_MAX, m_maxX = DBL_MAX;
    double m_minY = -DBL_MAX, m_maxY = DBL_MAX;
    double m_minT = -DBL_MAX, m_maxT = DBL_MAX;
};

// The time line of probe A or B of an orbit record (x in ms).
class COrbitTimeLine : public IProviderTimeLine, public IFreeAbleMemory
{
public:
    COrbitTimeLine(CRecOrbit* record, int signal);
    ~COrbitTimeLine() override;

    int GetKind() override;
    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    bool GetStepX(double& step) override;
    bool GetValues(std::vector<float>& values) override;
    bool GetSamples(std::vector<float>& values) override;
    void GetUnitTextX(QString& text) override;
    void GetUnitTextY(QString& text) override;
    void GetLegendText(QString& text) override;
    bool GetZValue(double& z) override;
    void GetStackText(QString& text) override;
    double GetValueAtX(double x) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    CDataCell* GetCell() override;
    bool IsCurrentRecord() override;
    int GetLabelKind() override { return m_signal; }
    bool MakeCurrent() override;
    bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY) override;
    bool DeleteLabel(IMovable* label) override;
    bool DeleteAllLabels() override;
    bool SaveLabels() override;
    double GetSpeed(const UnitDesc& unit) override;
    bool LoadLabels() override;
    MovableList* GetLabelList() override { return &m_labels; }

    bool GetRmsInRange(double x1, double x2, float& rms);
    void FreeLabels();
    void SetRangeY(double low, double high);

protected:
    bool LoadMemory() override;

private:
    bool EnsureSamples(std::vector<float>& values);
    // As ReadPoints of the orbit, for the samples.
    bool ReadSamples(const std::function<void(const float* samples, int count)>& read);

    CRecOrbit* m_record = nullptr;
    int m_signal = kOrbitSignalA;
    std::recursive_mutex m_labelLock;
    MovableList m_labels; // owned
    std::mutex m_rangeLock;
    double m_minY = -DBL_MAX, m_maxY = DBL_MAX;
};

// One stored orbit of a cell.
class CRecOrbit : public CDynRec
{
public:
    CRecOrbit(const RecIndexItem& item, CBuffer_Orbit* buffer, CRecOrbitVector* vector);
    ~CRecOrbit() override;

    // Reads both probe signals and fills the two time lines and the orbit in
    // the buffer's view unit.
    bool LoadLines();
    // LoadLines unless all three lines are held in the view unit.
    bool EnsureLinesLoaded();
    // Mounting angles of probes A and B (0 and 90 unless the cell's two
    // placements give two different angles), computed once.
    bool GetProbeAngles(double& angleA, double& angleB);
    OrbitFrame GetFrame();

    CProviderCellOrbit* GetOrbit() const { return m_orbit.get(); }
    COrbitTimeLine* GetSignalA() const { return m_signalA.get(); }
    COrbitTimeLine* GetSignalB() const { return m_signalB.get(); }
    CBuffer_Orbit* GetOrbitBuffer() const { return m_buffer; }
    CRecOrbitVector* GetVector() const { return m_vector; }
    UnitDesc GetCurrentUnit();
    bool IsLoadedInViewUnit();

private:
    CBuffer_Orbit* m_buffer = nullptr;
    CRecOrbitVector* m_vector = nullptr;
    std::recursive_mutex m_lock;
    UnitDesc m_currentUnit;
    double m_angleA = DBL_MAX;
    double m_angleB = DBL_MAX;
    std::unique_ptr<CProviderCellOrbit> m_orbit;
    std::unique_ptr<COrbitTimeLine> m_signalA;
    std::unique_ptr<COrbitTimeLine> m_signalB;
};

class CRecOrbitVector : public CSparseRecVector<CRecOrbit, CBuffer_Orbit, CRecOrbitVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

class CBuffer_Orbit : public CBuffer_Dyn<CRecOrbit, CRecOrbitVector, CDataCellOrbit, CBuffer_Orbit>
{
public:
    using CBuffer_Dyn::CBuffer_Dyn;

    // The current record alone; true when there is one.
    bool ReloadShown() override;
    int GetViewType();
    bool GetSignalALine(std::vector<IProviderLine*>& lines);
    bool GetSignalBLine(std::vector<IProviderLine*>& lines);
    bool GetOrbitProvider(std::vector<IProviderOrbit*>& providers);
    bool MakeRecordCurrent(CRecOrbit* record);
    // The current record's lines read unless they are held (EnsureLinesLoaded):
    // canvases that then draw them side by side find them there rather than
    // each reading the record. False without a current record or a read.
    bool LoadCurrentLines();
};

void ProbeToOrbit(CRecOrbit* record, double a, double& x, double& y, double b);
void OrbitToProbe(CRecOrbit* record, double x, double y, double& a, double& b);
