#pragma once

#include "calc/Movable.h"
#include "graph/DrawPrimitives.h"

#include <QString>

#include <vector>

class IProviderLine;
class QPainter;

// A text label tied to a point of a curve. Box and anchor are axis values of the
// line's graph (the box's top-left corner and the point the label points at); the
// box size is in pixels, measured from the text in the scheme's label font.
// Hit test, press, drag and commit run on the user-interface thread, Draw on the
// owning window's worker while it composes the data layer.
class CMovableLabel : public IMovable
{
public:
    // What the last hit test or press found under the pointer.
    static constexpr int kPartNone = 0;
    static constexpr int kPartBox = 2;
    static constexpr int kPartAnchor = 3;
    // Styles: a box with a leader to the anchor, or the box alone.
    static constexpr int kStyleFramed = 1;
    static constexpr int kStyleBoxOnly = 2;
    // Types: only user labels can be dragged; 2 to 6 are generated ones (bearing,
    // tree and speed markers).
    static constexpr int kTypeUser = 1;
    static constexpr int kTypeBearing = 2;
    // The anchor grabs the pointer within this many pixels (framed style).
    static constexpr int kAnchorRadius = 20;

    int GetKind() override { return kKindLabel; }
    void Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int GetPointerMode(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;

    // Stores everything, clears the part and measures the box.
    void Set(const QString& guid, const QString& text, int style, int type, int lineKind, double boxX, double boxY,
             double anchorX, double anchorY);
    void SetText(const QString& text, int style);
    bool Draw(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot);

    QString GetGuid() const { return m_guid; }
    QString GetText() const { return m_text; }
    // The box in pixels (left and top 3 pixels out) and the anchor pixel; false
    // without both transforms or a measured box.
    bool GetPixels(const ITransform* x, const ITransform* y, PixelRect& box, QPoint& anchor) const;

    QString m_guid;
    int m_lineKind = 0;
    int m_type = 0;
    QString m_text;
    double m_boxX;
    double m_boxY;
    double m_anchorX;
    double m_anchorY;
    int m_style = kStyleFramed;
    int m_part = kPartNone;
    int m_width = 0;
    int m_height = 0;

    CMovableLabel();

protected:
    // The place at the last press, put back when a commit is refused.
    void RememberPlace();
    void RestorePlace();
    // The data write right; refused: the warning was shown and the label is back
    // at the place it was pressed at.
    bool MayStore();

private:
    int FindPart(const ITransform* x, const ITransform* y, const QPoint& point, bool boxEdgesIn) const;
    void Measure();

    double m_pressBoxX = 0.0;
    double m_pressBoxY = 0.0;
    double m_pressAnchorX = 0.0;
    double m_pressAnchorY = 0.0;
    bool m_hasPressPlace = false;
};

// A label of a record line (spectrum, time, order, KRYL): a commit saves the labels
// of that line.
class CMovableLabelDyn : public CMovableLabel
{
public:
    explicit CMovableLabelDyn(IProviderLine* line = nullptr) : m_line(line) {}
    void Commit(IGraph* canvas) override;
    IProviderLine* m_line;
};

// What trends, polar lines and speed-domain lines offer their labels: writing the
// labels of the line back into the cell.
class ILabelSaver
{
public:
    virtual ~ILabelSaver() = default;
    virtual bool SaveLabels() = 0;
};

// The labels of a polar line, a static-value trend and a speed-domain trend line;
// they differ only in whom a commit asks to save.
class CMovableLabelSaved : public CMovableLabel
{
public:
    explicit CMovableLabelSaved(ILabelSaver* owner = nullptr) : m_owner(owner) {}
    void Commit(IGraph* canvas) override;
    ILabelSaver* m_owner;
};

class CMovableLabelPolar : public CMovableLabelSaved
{
public:
    using CMovableLabelSaved::CMovableLabelSaved;
};

class CMovableLabelStat : public CMovableLabelSaved
{
public:
    using CMovableLabelSaved::CMovableLabelSaved;
};

class CMovableLabelNStat : public CMovableLabelSaved
{
public:
    using CMovableLabelSaved::CMovableLabelSaved;
};

// The generated labels (types 2 to 6) in rows from the plot's top-left: rowGap h
// between boxes and rows, the first row firstRowOffset below the top. A new row
// starts with another type, for bearing markers (type 2) with another bearing, for
// the other types when the next box would pass the right edge; the labels of the
// last row whose anchor x lies in the scale get a leader. False for a missing
// argument.
bool PlaceGeneratedLabels(const std::vector<CMovableLabel*>* labels, const ITransform* x, const ITransform* y,
                          const PixelRect* plot, int rowGap, double firstRowOffset, const CScale* xScale);
