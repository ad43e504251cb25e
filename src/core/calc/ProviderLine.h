#pragma once

#include "common/Units.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class BandXml;
class CDataCell;
class CScale;
class ICCursor;
class IMovable;
class IProviderSpecLine;
class LimitsPack;

// The interfaces through which canvases and graph windows read lines: never
// the records themselves. Every operation has a default for the kinds that do
// not support it: false, an empty text, 0, and the no-value marker for
// GetSpeed. Built into the interfaces: GetKind, GetConfirmText (from
// GetConfirmTime), GetSamples (GetValues) and GetEnvelope (GetChannels).
//
// Arrays handed out are copies the caller owns. A provider lives as long as
// its record: no canvas keeps one beyond the next index load of its vector or
// the deletion of its buffer's vectors.

// Movable overlays of a line (labels); the line owns them.
using MovableList = std::vector<IMovable*>;

// GetKind codes of the providers.
inline constexpr int kLineKindNone = 0;
inline constexpr int kLineKindTime = 1;
inline constexpr int kLineKindSpectrum = 2;
inline constexpr int kLineKindOrder = 3;
inline constexpr int kLineKindKRYL = 4;
inline constexpr int kLineKindImage = 6;

class IDataProvider
{
public:
    virtual ~IDataProvider();
    virtual int GetKind();
};

// The slots every line kind shares (the reserved slots 9 and 10 of the table
// have no operation).
class IProviderLine : public IDataProvider
{
public:
    // Sets the scale's minimum and maximum to the line's x or y extent.
    virtual bool GetRangeX(CScale& scale);
    virtual bool GetRangeY(CScale& scale);
    // The shared rule: x becomes the nearest multiple of the step (halves away
    // from zero), then is clamped into the scale; without a positive step x
    // is only clamped.
    virtual CScale& SnapX(CScale& scale, double& x);
    virtual bool GetStepX(double& step);
    virtual bool GetFirstX(double& x);
    virtual bool GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points);
    virtual bool GetValues(std::vector<float>& values);
    virtual void GetUnitTextX(QString& text);
    virtual void GetUnitTextY(QString& text);
    virtual void GetLegendText(QString& text);
    virtual bool GetZValue(double& z);
    virtual void GetInfoText(QString& text);
    virtual void GetStackText(QString& text);
    virtual double GetValueAtX(double x);
    virtual double GetValueAtCursor(ICCursor* cursor);
    virtual CDataCell* GetCell();
    virtual bool IsCurrentRecord();
    virtual int GetLabelKind();
    virtual bool MakeCurrent();
    // Time value; true only above 0 and below the no-value marker.
    virtual bool GetConfirmTime(double& time);
    // "Confirmation", a blank and the date of GetConfirmTime; empty without one.
    virtual void GetConfirmText(QString& text);
    // The label slots store through the cell: implementations first check the
    // data write right (CheckDataWriteRight) and write nothing when refused.
    virtual bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY);
    virtual bool UpdateLabel(IMovable* label, const QString& text, int flag);
    virtual bool DeleteLabel(IMovable* label);
    virtual bool DeleteAllLabels();
    virtual bool SaveLabels();
};

class IProviderTimeLine : public IProviderLine
{
public:
    int GetKind() override;
    // GetValues.
    virtual bool GetSamples(std::vector<float>& values);
    virtual double GetSpeed(const UnitDesc& unit);
    virtual bool LoadLabels();
    virtual MovableList* GetLabelList();
    // The computed spectrum, made on first use and owned by the line.
    virtual bool GetSpectrumLine(IProviderSpecLine*& line);
};

class IProviderSpecLine : public IProviderLine
{
public:
    int GetKind() override;
    virtual bool GetDbReference(double& reference);
    virtual bool StoreBandEdges(IMovable* bandOverlay);
    virtual bool AddBand(const BandXml& band);
    virtual bool UpdateBand(const QString& guid, const BandXml& band);
    virtual bool GetBand(const QString& guid, BandXml& band);
    virtual bool AddLimitPack(const LimitsPack& pack);
    virtual bool DeleteBand(const QString& guid);
    virtual double GetSpeed(const UnitDesc& unit);
    virtual bool RebuildLabels();
    virtual MovableList* GetLabelList();
    virtual bool GetOrderAtCursor(ICCursor* cursor, double& order);
    // The legend with the visible x range (null: none); the default ignores
    // the range and answers GetLegendText.
    virtual void GetLegendTextInRange(QString& text, const CScale* visible);
};

class IProviderOrdALine : public IProviderLine
{
public:
    int GetKind() override;
    // (order, value) pairs.
    virtual bool GetOrderPoints(std::vector<std::pair<float, float>>& points);
    virtual bool FindNearestOrder(double x, double& order, double& value, int& index);
    virtual bool SaveLabelsAgain();
    virtual double SnapToPreviousOrder(double x);
    virtual double SnapToNextOrder(double x);
};

class IProviderKRYLLine : public IProviderLine
{
public:
    int GetKind() override;
    virtual bool GetChannels(std::vector<float>& first, std::vector<float>& second);
    // Per sample the larger absolute value of the two channels.
    virtual bool GetEnvelope(std::vector<float>& values);
    virtual bool GetValuesAtX(double x, double& first, double& second);
    virtual bool GetValuesAtCursor(ICCursor* cursor, double& first, double& second);
    virtual bool LoadLabels();
    virtual MovableList* GetLabelList();
    virtual bool GetSpectrumLine(IProviderSpecLine*& line);
};

// The point reads of a trend over time or over speed (points ascending by their
// key, the time or the speed), through which the trend cursors reach the trend
// providers.
class IProviderTrendPoints
{
public:
    virtual ~IProviderTrendPoints();
    // The point whose key lies nearest to key, the first of equal distances;
    // each output may be null. False without points.
    virtual bool FindNearestPoint(double key, double* x, double* y, int* index);
    virtual bool GetRangeX(CScale& scale);
    // The point the cursor stands on.
    virtual bool GetPointAtCursor(ICCursor* cursor, double& x, double& y);
};

// The plane points of a polar line (orbit, speed-domain polar), each with a key
// (time or speed) that places a cursor on it.
class IProviderPolarData
{
public:
    virtual ~IProviderPolarData();
    // A copy of the points; with a key window only those whose key lies in it.
    virtual bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window);
    virtual bool GetPolarPointAt(double key, double& x, double& y);
    // The key of the point nearest to (x, y) within the key window.
    virtual bool FindTimeAt(const CScale* window, double x, double y, double& key);
    // The key distance of neighbouring points (the orbit's sampling step);
    // false when the line has none.
    virtual bool GetKeyStep(double& step);
};

// A polar line: the plane points with their ranges, units, texts, probe
// angles and labels (the orbit and the speed-domain polar lines).
class IProviderPolar : public IProviderPolarData
{
public:
    virtual bool GetRangeX(CScale& scale);
    virtual bool GetRangeY(CScale& scale);
    virtual bool RebuildLabels();
    virtual void GetUnitTextY(QString& text);
    // The speed (orbit) or other legend text of the line.
    virtual void GetLegendText(QString& text);
    virtual void GetName(QString& text);
    // Mounting angles of the two probes in degrees.
    virtual bool GetProbeAngles(double& angleA, double& angleB);
    virtual bool SaveLabels();
};

// An orbit: a polar line whose key is the time of a sample.
class IProviderOrbit : public IProviderPolar
{
public:
    virtual bool GetTimeRange(CScale& scale);
    virtual void GetTimeUnitText(QString& text);
    virtual bool IsCurrentRecord();
    virtual bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY);
    // Without saving.
    virtual void DeleteAllOverlays();
    virtual MovableList* GetLabelList();
    virtual bool DeleteLabel(IMovable* label);
    virtual bool DeleteUserLabels();
    virtual int GetLabelLineKind();
    virtual bool GetConfirmTime(double& time);
};

// The SnapX rule on plain numbers.
double SnapToStep(double x, double step, double minimum, double maximum);

// The line's unit texts; empty without a line.
QString LineUnitTextX(IProviderLine* line);
QString LineUnitTextY(IProviderLine* line);
