#pragma once

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/Units.h"
#include "graph/MovableLabel.h"
#include "model/dbinterface/StatValue.h"

#include <QString>

#include <cfloat>
#include <memory>
#include <mutex>
#include <vector>

class ICCursor;
class INTrendGen;
class CNTrendProvider_Combined;

// One point of a speed-domain line: value lines hold x = t = the time value
// (ms since 2000) and y the component; combined lines pair two components of
// equal times (x from the first source, y from the second, t the time).
struct NTrendPoint
{
    double x = 0.0;
    double y = 0.0;
    double t = 0.0;
    double spare = 0.0;
};

// Points are shared immutable snapshots: a reload makes a new array and
// replaces the pointer, so a reader (the user-interface thread) keeps using
// the one it took while the worker loads.
using NTrendPoints = std::shared_ptr<const std::vector<NTrendPoint>>;

// The point whose t lies nearest to t (points ascending by t), the first of
// equal distances; -1 without points.
int FindNearestPointByTime(const std::vector<NTrendPoint>& points, double t);

// Line forms.
inline constexpr int kNTrendValueLine = 1;
inline constexpr int kNTrendCombinedLine = 2;

// The shared part of every speed-domain line. Locking: each line guards its
// points with its own recursive lock; a value line's load fills every value
// line of the generator while only the asking line's lock is held.
class INTrendProvider : public IDataProvider, public IProviderPolarData, public ILabelSaver
{
public:
    explicit INTrendProvider(INTrendGen* generator);
    ~INTrendProvider() override;
    INTrendProvider(const INTrendProvider&) = delete;
    INTrendProvider& operator=(const INTrendProvider&) = delete;

    int GetKind() override;
    // The current snapshot; with a time range (combined lines only) a new array
    // of the points whose t lies in [from, to]: false when from > to.
    virtual bool GetPoints(NTrendPoints& points, const CScale* range = nullptr) = 0;
    bool FindNearestPoint(double t, double* x, double* y, int* index = nullptr);
    // The index is clamped into the points.
    bool GetPoint(int index, double& x, double& y, double* t = nullptr);
    bool GetIndexAtCursor(ICCursor* cursor, int& index);
    bool GetPointAtCursor(ICCursor* cursor, double& x, double& y);
    bool MoveCursorNext(ICCursor* cursor);
    bool MoveCursorPrev(ICCursor* cursor);
    // False (and the points dropped) when the view changed since filling.
    virtual bool Validate() = 0;
    virtual UnitDesc GetUnit() = 0;
    virtual int GetLineForm() = 0;
    virtual bool GetRangeX(CScale& scale) = 0;
    virtual bool GetRangeY(CScale& scale) = 0;
    virtual QString GetUnitTextX();
    QString GetUnitTextY();
    QString GetName();
    bool SaveLabels() override;
    MovableList* GetLabels();
    bool IsActive();
    bool AddLabel(double x, const QString& text, int flag, double y, int offsetX, int offsetY);
    // The label's box at (labelX, labelY), its anchor at (anchorX, anchorY).
    bool AddLabelAt(const QString& text, int flag, double labelX, double labelY, double anchorX, double anchorY);
    bool DeleteLabel(const QString& guid);

    bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window) override;
    bool GetPolarPointAt(double t, double& x, double& y) override;
    bool FindTimeAt(const CScale* window, double x, double y, double& t) override;

    // Drops the points (the next query fills them again).
    virtual void FreePoints() = 0;
    void AddDependant(CNTrendProvider_Combined* line) { m_dependants.push_back(line); }
    INTrendGen* GetGenerator() const { return m_generator; }

protected:
    void FreeDependants();

    INTrendGen* m_generator = nullptr;
    int m_lineIndex = 0;
    std::vector<CNTrendProvider_Combined*> m_dependants; // not owned
};

// A line of one component against time.
class CNTrendProvider : public INTrendProvider
{
public:
    using INTrendProvider::INTrendProvider;

    bool GetPoints(NTrendPoints& points, const CScale* range = nullptr) override;
    int GetLineForm() override { return kNTrendValueLine; }
    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    void FreePoints() override;
    // Builds the points from the generator's converted values.
    virtual bool Fill(const std::vector<StatValue>& values) = 0;

protected:
    // Stores points and ranges (the ranges widened by every x and y).
    void Publish(std::vector<NTrendPoint> points);
    // Publishes one point per value at its time with the y that yOf gives (the
    // value lines differ only in that y).
    template <class YOf>
    void PublishOverTime(const std::vector<StatValue>& values, YOf yOf)
    {
        std::vector<NTrendPoint> points(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const double t = TimeOf(values[i]);
            points[i] = {t, yOf(values[i]), t, 0.0};
        }
        Publish(std::move(points));
    }
    // True while the unit the points were made in (held, read under the data
    // lock) is now; else the points and those made from them are dropped.
    bool KeepWhileUnitHolds(const UnitDesc& held, const UnitDesc& now);
    bool EnsurePoints();
    NTrendPoints Snapshot();
    static double TimeOf(const StatValue& value);

    // Two locks: the load lock is held while a query validates and loads (and
    // so while the generator fills every value line); the data lock only
    // while the points, ranges and view snapshots are read or replaced, and
    // never while another lock is taken. So two lines loading at once on two
    // threads cannot wait on each other.
    std::recursive_mutex m_lock;
    std::mutex m_dataLock;
    NTrendPoints m_points;
    CScale m_rangeX;
    CScale m_rangeY;
};

class CNTrendProvider_Ampl : public CNTrendProvider
{
public:
    using CNTrendProvider::CNTrendProvider;
    bool Fill(const std::vector<StatValue>& values) override;
    bool Validate() override;
    UnitDesc GetUnit() override;

private:
    UnitDesc m_unit;
    int m_detector = 0;
};

class CNTrendProvider_Phase : public CNTrendProvider
{
public:
    using CNTrendProvider::CNTrendProvider;
    bool Fill(const std::vector<StatValue>& values) override;
    bool Validate() override;
    UnitDesc GetUnit() override;
    bool GetRangeY(CScale& scale) override;

private:
    int m_phaseType = 0;
};

class CNTrendProvider_Speed : public CNTrendProvider
{
public:
    using CNTrendProvider::CNTrendProvider;
    bool Fill(const std::vector<StatValue>& values) override;
    bool Validate() override;
    UnitDesc GetUnit() override;

private:
    UnitDesc m_unit;
};

// The DC value of channel A (second: B).
class CNTrendProvider_DC : public CNTrendProvider
{
public:
    CNTrendProvider_DC(INTrendGen* generator, bool second) : CNTrendProvider(generator), m_second(second) {}
    bool Fill(const std::vector<StatValue>& values) override;
    bool Validate() override;
    UnitDesc GetUnit() override;

private:
    bool m_second = false;
    UnitDesc m_unit;
};

class CNTrendProvider_DC_A : public CNTrendProvider_DC
{
public:
    explicit CNTrendProvider_DC_A(INTrendGen* generator) : CNTrendProvider_DC(generator, false) {}
};

class CNTrendProvider_DC_B : public CNTrendProvider_DC
{
public:
    explicit CNTrendProvider_DC_B(INTrendGen* generator) : CNTrendProvider_DC(generator, true) {}
};

// Two lines paired over equal times.
class CNTrendProvider_Combined : public INTrendProvider
{
public:
    // Registers with both sources; they must outlive this line.
    CNTrendProvider_Combined(INTrendGen* generator, INTrendProvider* first, INTrendProvider* second);

    bool GetPoints(NTrendPoints& points, const CScale* range = nullptr) override;
    bool Validate() override;
    UnitDesc GetUnit() override;
    int GetLineForm() override { return kNTrendCombinedLine; }
    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    bool GetRangeZ(CScale& scale);
    QString GetUnitTextX() override;
    void FreePoints() override;
    virtual bool Compute();
    INTrendProvider* GetFirst() const { return m_first; }
    INTrendProvider* GetSecond() const { return m_second; }

protected:
    // The merge of the two sources on equal times; false when either has none.
    bool Merge(std::vector<NTrendPoint>& points);
    void Publish(std::vector<NTrendPoint> points, bool widenZ);
    bool EnsurePoints();
    NTrendPoints Snapshot();

    INTrendProvider* m_first = nullptr;
    INTrendProvider* m_second = nullptr;
    std::recursive_mutex m_lock; // load lock, as in CNTrendProvider
    std::mutex m_dataLock;
    NTrendPoints m_points;
    CScale m_rangeX;
    CScale m_rangeY;
    CScale m_rangeZ;
};

// The amplitude/phase vector: x = A cos φ, y = A sin φ. Points without a value
// keep the no-value marker in both coordinates; they stay in the array (their
// times still place cursors) but widen no range and are not drawn.
class CAPNTrendPolarProvider : public CNTrendProvider_Combined, public IProviderPolar
{
public:
    using CNTrendProvider_Combined::CNTrendProvider_Combined;

    bool Compute() override;
    bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window) override;
    bool GetPolarPointAt(double t, double& x, double& y) override;
    bool FindTimeAt(const CScale* window, double x, double y, double& t) override;
    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    bool RebuildLabels() override { return true; }
    void GetUnitTextY(QString& text) override;
    void GetName(QString& text) override;
    bool GetProbeAngles(double& angleA, double& angleB) override;
    bool SaveLabels() override;
};

// The shaft centre line from the DC values of two probes.
class CCLNTrendPolarProvider : public CAPNTrendPolarProvider
{
public:
    using CAPNTrendPolarProvider::CAPNTrendPolarProvider;

    bool Compute() override;
    bool GetProbeAngles(double& angleA, double& angleB) override;
    void DCToPosition(double a, double b, double& x, double& y);
    // The shaft position from the gaps of probes at alpha and beta degrees.
    static void GapsToPosition(double a, double b, double alpha, double beta, double& x, double& y);

private:
    std::mutex m_angleLock;
    double m_angleA = DBL_MAX;
    double m_angleB = DBL_MAX;
};
