#pragma once

#include "graph/Cursors.h"

class CScale;
class IProviderPolarData;
class ITransform;
class QPainter;
class QPoint;
class QRect;

// The cursor of polar plots: it stands on the key (time or speed) of a point of
// the polar line. Only type 1 of the inner cursor does anything; drawing then
// returns true for other types.
class ICursorPolar
{
public:
    virtual ~ICursorPolar() = default;
    // Moves to the point nearest the pointer within the key window.
    virtual void MoveTo(IProviderPolarData* line, const ITransform* x, const ITransform* y, const CScale* window,
                        const QRect& plot, const QPoint& point) = 0;
    virtual void PickElement() = 0;
    // A line from the origin to the point at the cursor and a cross on the point.
    virtual bool Draw(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                      const QRect& plot) = 0;
    virtual bool DrawCrosshair(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                               const QRect& plot) = 0;
    // The first later point more than 9 pixels from the point at the key (at most
    // 100 points on); found false when there is none. False without a key step or
    // points.
    virtual bool FindDirectionPoint(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key,
                                    QPoint& point, bool& found) = 0;
    virtual ICCursor* GetCursor() = 0;
};

// Orbit plots: the dynamic cursor whose x is a time; its drawing adds an arrow
// along the path's direction.
class CCursorDynPolar : public ICursorPolar, public CCursorDynamic
{
public:
    using CCursorDynamic::Draw;
    using CCursorDynamic::MoveTo;
    using CCursorDynamic::PickElement;
    void MoveTo(IProviderPolarData* line, const ITransform* x, const ITransform* y, const CScale* window,
                const QRect& plot, const QPoint& point) override;
    void PickElement() override;
    bool Draw(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
              const QRect& plot) override;
    bool DrawCrosshair(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                       const QRect& plot) override;
    bool FindDirectionPoint(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key,
                            QPoint& point, bool& found) override;
    ICCursor* GetCursor() override { return this; }
};

// Speed-domain polar and X-Y plots: the static cursor whose x is a time.
class CCursorStatPolar : public ICursorPolar, public CCursorStatic
{
public:
    void MoveTo(IProviderPolarData* line, const ITransform* x, const ITransform* y, const CScale* window,
                const QRect& plot, const QPoint& point) override;
    void PickElement() override {}
    bool Draw(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
              const QRect& plot) override;
    bool DrawCrosshair(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                       const QRect& plot) override;
    bool FindDirectionPoint(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key,
                            QPoint& point, bool& found) override;
    ICCursor* GetCursor() override { return this; }
};

// The direction rule of the polar cursors for any caller (the start mark's arrow
// is drawn while no cursor is shown): the first later point more than 9 pixels
// from the point at the key, at most 100 points on.
bool FindPolarDirection(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key,
                        QPoint& point, bool& found);
