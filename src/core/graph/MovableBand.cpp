/*
 * Keeps a frequency band on a spectrum that the user can drag, and draws it with its value, alarm
 * colours and caption. Press picks the grabbed part and remembers the edges, Drag moves them in
 * axis values, and Commit stores them or puts the remembered ones back. Painting and hit testing
 * go through GetValue, which caches the band value and, whenever it recomputes it, also refreshes
 * the thresholds and alarm entries. Code that reads those two members must therefore call GetValue
 * first. Hit testing truncates pixels while drawing rounds them, so the two may differ by a pixel.
 */
#include "graph/MovableBand.h"

#include "calc/DataRights.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/OverlayPrompts.h"
#include "graph/Scale.h"
#include "graph/ShapeRenderers.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/SeverityRec.h"
#include "settings/StrCellDlg.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Values far off the plot (the no-value marker) stay representable as pixels.
constexpr double kPixelLimit = 1.0e7;

// Makes the later casts to int well defined: infinities and huge values stop at the limit, which
// an int can hold. NaN needs its own test because std::clamp would pass it through, and casting it
// to int is undefined.
double ClampPixel(double p)
{
    if (std::isnan(p))
        return 0.0;
    return std::clamp(p, -kPixelLimit, kPixelLimit);
}

// Cuts toward zero, so 10.6 gives 10 and -2.7 gives -2. The hit rectangle uses this, the drawn one
// RoundPx.
int TruncPx(const ITransform* t, double v) { return static_cast<int>(std::trunc(ClampPixel(t->ToPixel(v)))); }

// Rounds halves away from zero on both sides: 2.5 gives 3, and -2.5 gives ceil(-3.0) = -3.
int RoundPx(const ITransform* t, double v)
{
    const double p = ClampPixel(t->ToPixel(v));
    return static_cast<int>(p < 0 ? std::ceil(p - 0.5) : std::floor(p + 0.5));
}

bool Inside(const QRect& plot, const QPoint& p) { return plot.contains(p); }

// Sorts the corners so that width and height are never negative, whichever way the axes run and
// whether the value lies above or below zero.
PixelRect Normalised(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

// The edges start fully open and the value as the no-value marker. The cache flag starts at 0, so
// the first GetValue asks the line as soon as there is one.
CMovableBand::CMovableBand() : m_from(-DBL_MAX), m_to(DBL_MAX), m_value(DBL_MAX) {}

// Spans the edges horizontally and zero to the band value vertically. It fails only without a
// scale and then leaves rect untouched. Since it calls GetValue, a hit test can set off a
// recomputation.
bool CMovableBand::GetPixelRect(const ITransform* x, const ITransform* y, PixelRect& rect)
{
    if (!x || !y)
        return false;
    rect = Normalised(TruncPx(x, m_from), TruncPx(y, GetValue()), TruncPx(x, m_to), TruncPx(y, 0.0));
    return true;
}

int CMovableBand::HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    PixelRect r;
    if (!Inside(plot, point) || !GetPixelRect(x, y, r))
        return 0;
    // Right and bottom are outside, so a band whose edges fall on the same pixel column is never
    // hit here, though Press can still grab it.
    return point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom ? 1 : 0;
}

// Decides what a following Drag moves and saves the edges for a refused Commit. A press that
// misses leaves the drag part at 0, which Drag ignores.
void CMovableBand::Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    m_dragPart = 0;
    PixelRect r;
    if (!Inside(plot, point) || !GetPixelRect(x, y, r))
        return;
    // Three extra pixels on each side let the user grab an edge from just outside, and leave even
    // a band of zero pixel width 6 pixels wide to take hold of.
    r.left -= 3;
    r.right += 3;
    if (point.x() < r.left || point.x() >= r.right || point.y() < r.top || point.y() >= r.bottom)
        return;
    // The widened rectangle is split into thirds. A band from pixel 100 to 130 becomes 97 to 133
    // with t = 12: 97 to 108 takes the lower edge, 109 to 120 the whole band, 121 to 132 the upper
    // edge.
    const int t = (r.right - r.left) / 3;
    if (point.x() < r.left + t)
        m_dragPart = kPartLower;
    else if (point.x() >= r.right - t)
        m_dragPart = kPartUpper;
    else
        m_dragPart = kPartWhole;
    // Saved before any drag changes them, because Commit needs the old edges when writing is not
    // allowed.
    m_pressFrom = m_from;
    m_pressTo = m_to;
    m_hasPressPlace = true;
}

void CMovableBand::Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    if (!x || !y || !Inside(plot, point))
        return;
    // The pointer is turned into an axis value, so the edges stay in the line's unit and do not
    // depend on the zoom.
    const double v = x->ToValue(point.x());
    switch (m_dragPart)
    {
    case kPartWhole:
    {
        // The band keeps its width and centres on the pointer: edges 10 and 30 with the pointer at
        // 50 become 40 and 60.
        const double half = (m_to - m_from) / 2.0;
        m_from = v - half;
        m_to = v + half;
        break;
    }
    // A move that would leave less than kMinWidth is dropped, not clamped: with the upper edge at
    // 50, a pointer at 49.5 leaves the lower edge where it last was. This also keeps the edges
    // from crossing.
    case kPartLower:
        if (v <= m_to - kMinWidth)
            m_from = v;
        break;
    case kPartUpper:
        if (v >= m_from + kMinWidth)
            m_to = v;
        break;
    default:
        break;
    }
}

// Ends the drag. The write right is checked before any question is asked, and the alarms are
// looked at only after the edges were stored.
void CMovableBand::Commit(IGraph* canvas)
{
    if (!m_selected)
        return;
    // Cleared before anything else, so a second call does nothing and GetValue may use its cache
    // again.
    m_selected = 0;
    m_dragPart = 0;
    if (!m_line)
        return;
    if (!CheckDataWriteRight())
    {
        // Nothing stored: the band goes back where the stored band has it.
        if (m_hasPressPlace)
        {
            m_from = m_pressFrom;
            m_to = m_pressTo;
        }
        // The cached value may belong to the dragged edges, so the next GetValue must compute it
        // for the restored ones.
        m_valueValid = 0;
        return;
    }
    QString guid = m_guid;
    bool stored = false;
    I_DB_TreeItem* owner = m_line->FindBandOwner(m_guid);
    IOverlayPrompts* prompts = GetOverlayPrompts();
    // The question needs an inherited band, a canvas and a prompt provider. If one is absent, the
    // edges are stored where the band is kept without asking.
    if (owner && canvas && prompts)
    {
        const QString text = FormatPrintf(g_strBands.Msg_ChangeOrLocCpy, {owner->GetPath(true)});
        switch (prompts->AskYesNoCancel(g_strBands.Msg_ChangeInherBand, text))
        {
        // Yes changes the band in the branch it comes from, No gives the cell its own copy.
        case IOverlayPrompts::kYes:
            stored = m_line->StoreBandEdges(this);
            break;
        case IOverlayPrompts::kNo:
        {
            // The cell's packs now refer to the copy's guid.
            QString newGuid;
            stored = m_line->CopyBandToCell(this, newGuid);
            if (stored)
                guid = newGuid;
            break;
        }
        default:
            return;
        }
    }
    else
    {
        stored = m_line->StoreBandEdges(this);
    }
    if (!stored)
        return;
    CDataCell* cell = m_line->GetCell();
    if (!cell)
        return;
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, guid, packs, false);
    if (!packs.empty())
        ReevaluateCellAlarms(cell, m_owner);
}

// Returns the cached value unless it was invalidated or the band is selected. During a drag the
// edges change with each move, so each call then asks the line again.
double CMovableBand::GetValue()
{
    if (m_valueValid && !m_selected)
        return m_value;
    // Emptied before the line is tested, so a band without a line keeps no alarm items from an
    // earlier value.
    m_alarmEntries.clear();
    if (!m_line)
    {
        // The valid flag stays unset here, so a line attached later is picked up by the next call.
        m_value = DBL_MAX;
        return m_value;
    }
    m_value = m_line->GetBandValueOfOverlay(this);
    m_line->BuildBandThresholds(this);
    m_line->GetBandAlarmSummary(m_guid, m_alarmEntries);
    // Also set during a drag, where the m_selected test still forces a recomputation; once the
    // selection is cleared, the last computed value is reused.
    m_valueValid = 1;
    return m_value;
}

// The limits, which must ascend, cut the value axis into one zone more than there are limits. A
// zone includes its lower limit: with limits 2 and 5, a value of 2 falls in zone 1 and a value of
// 6 in zone 2. The no-value marker DBL_MAX fits no zone, as the last one ends below it.
int CMovableBand::FindZone()
{
    const size_t limits = m_thresholds.limits.size();
    if (m_thresholds.ids.size() != limits + 1)
        return -1;
    const double v = GetValue();
    for (size_t i = 0; i <= limits; ++i)
    {
        const double low = i == 0 ? -DBL_MAX : m_thresholds.limits[i - 1];
        const double high = i == limits ? DBL_MAX : m_thresholds.limits[i];
        if (v >= low && v < high)
            return static_cast<int>(i);
    }
    return -1;
}

bool CMovableBand::LevelRecord(int& id, int& rank)
{
    // Set first because GetAlarmLevelId and GetAlarmRank ignore the result and rely on -1 after a
    // failure.
    id = -1;
    rank = -1;
    GetValue(); // brings the thresholds up to date
    CDataCell* cell = m_line ? m_line->GetCell() : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db || m_thresholds.ids.empty())
        return false;
    if (m_thresholds.limits.empty() && m_thresholds.ids.size() == 1)
    {
        // A single level needs no lookup; its rank does.
        id = m_thresholds.ids[0];
        SeverityRec rec;
        // The id stands even if its record is not found; only the rank then stays -1. With several
        // levels, a missing record leaves both at -1.
        if (db->GetSeverity(id, rec))
            rank = rec.Severity;
        return true;
    }
    const int zone = FindZone();
    if (zone < 0)
        return false;
    SeverityRec rec;
    if (!db->GetSeverity(m_thresholds.ids[zone], rec))
        return false;
    id = rec.ID;
    rank = rec.Severity;
    return true;
}

int CMovableBand::GetAlarmLevelId()
{
    int id = -1;
    int rank = -1;
    LevelRecord(id, rank);
    return id;
}

int CMovableBand::GetAlarmRank()
{
    int id = -1;
    int rank = -1;
    LevelRecord(id, rank);
    return rank;
}

// View type 2 fills the rectangle with the colour of the band's level; type 3 paints the threshold
// zones behind a hatched rectangle. False means a missing painter or scale or an empty plot; a
// band with nothing to show returns true.
bool CMovableBand::Draw(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot, bool highlight)
{
    if (!dc || !x || !y || plot.IsEmpty())
        return false;
    const int viewType = GetViewBandViewType(m_view);
    if (viewType != 2 && viewType != 3)
        return true;
    // Must come before m_thresholds is read below, since it brings the thresholds up to date.
    const double value = GetValue();
    if (value >= DBL_MAX)
        return true; // no value: nothing to stand on
    const auto scheme = GetGraphColorScheme();
    const COLORREF back = scheme->Color(SchemeEntry::grph_bg);
    const QPen& pen = highlight ? scheme->BandPenWide() : scheme->Pen(SchemeEntry::band);
    CDataCell* cell = m_line ? m_line->GetCell() : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    // An id of -1, a missing database or a failed lookup gives the background colour, so such a
    // part looks unfilled.
    auto levelColour = [&](int id) {
        int colour = 0;
        if (db && id > 0 && db->GetSeverityColor(id, colour))
            return static_cast<COLORREF>(colour);
        return back;
    };
    const int left = RoundPx(x, m_from);
    const int right = RoundPx(x, m_to);
    const int foot = RoundPx(y, 0.0);
    const int top = RoundPx(y, value);
    if (viewType == 2)
    {
        DrawFilledRectOutlined(dc, Normalised(left, top, right, foot), &pen, levelColour(GetAlarmLevelId()));
        return true;
    }
    std::vector<BandFill> fills;
    const size_t limits = m_thresholds.limits.size();
    // Each zone runs from one limit to the next, the lowest from the zero line and the highest to
    // the plot's top. Limits 2 and 5 give zero to 2, 2 to 5, and 5 to the top. If the counts do
    // not match there are no fills, but the hatched band is still drawn.
    if (m_thresholds.ids.size() == limits + 1)
    {
        for (size_t i = 0; i <= limits; ++i)
        {
            const int low = i == 0 ? foot : RoundPx(y, m_thresholds.limits[i - 1]);
            const int high = (i == limits || limits == 0) ? plot.top : RoundPx(y, m_thresholds.limits[i]);
            fills.push_back({Normalised(left, low, right, high), levelColour(m_thresholds.ids[i])});
        }
    }
    DrawHatchedBand(dc, fills, Normalised(left, top, right, foot), &pen, GetUserSettings().BandHarchType,
                    ColorFromRef(scheme->Color(SchemeEntry::band)), QPoint(left, foot));
    return true;
}

bool CMovableBand::DrawUnderCurve(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot,
                                  bool highlight, const QPolygon& curveArea)
{
    if (!dc || !x || !y || plot.IsEmpty())
        return false;
    const int viewType = GetViewBandViewType(m_view);
    if ((viewType != 2 && viewType != 3) || GetValue() >= DBL_MAX)
        return true;
    if (!curveArea.isEmpty())
    {
        // The clip is combined with the one already set and undone by restore, so it affects
        // neither the outline below nor later painting.
        dc->save();
        QPainterPath area;
        area.addPolygon(QPolygonF(curveArea));
        area.closeSubpath();
        dc->setClipPath(area, Qt::IntersectClip);
        Draw(dc, x, y, plot, highlight);
        dc->restore();
    }
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = highlight ? scheme->BandPenWide() : scheme->Pen(SchemeEntry::band);
    // Drawn outside the clip, since the outline made by Draw was cut to the curve area. With an
    // empty curve area it is all that appears.
    DrawRectOutline(dc, Normalised(RoundPx(x, m_from), RoundPx(y, GetValue()), RoundPx(x, m_to), RoundPx(y, 0.0)),
                    &pen);
    return true;
}

void CMovableBand::DrawCaption(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot,
                              const std::vector<PixelRect>& keepClear)
{
    if (!dc || !x || !y || plot.IsEmpty())
        return;
    const int viewType = GetViewBandViewType(m_view);
    // Also refreshes m_alarmEntries, which the loop below turns into caption items.
    const double value = GetValue();
    if ((viewType != 2 && viewType != 3) || value >= DBL_MAX)
        return;
    const auto scheme = GetGraphColorScheme();
    std::vector<LabelItem> items;
    for (const BandAlarmEntry& entry : m_alarmEntries)
        items.push_back({static_cast<COLORREF>(entry.colour), entry.quantityName});
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    // The caption stays whole inside the plot and below the line at its top where
    // the canvas writes the axis title (from 8 pixels above the plot, one line
    // high); in a small plot it gives up its alarm items first, then itself.
    PixelRect bounds = plot;
    bounds.top = std::max(plot.top, plot.top - 8 + LabelWithItemsRect({}, m_name, font, {}).Height() + 2);
    const QPoint start(RoundPx(x, m_from), RoundPx(y, value));
    QPoint anchor = start;
    if (!PlaceCaption(anchor, font, items, bounds, keepClear))
    {
        items.clear();
        // The first attempt may have moved the anchor, so the second starts again from the band's
        // corner.
        anchor = start;
        if (!PlaceCaption(anchor, font, items, bounds, keepClear))
            return;
    }
    DrawLabelWithItems(dc, anchor, m_name, font, scheme->Color(SchemeEntry::axe), scheme->Color(SchemeEntry::grph_bg),
                       items);
}

bool CMovableBand::PlaceCaption(QPoint& anchor, const QFont* font, const std::vector<LabelItem>& items,
                                PixelRect bounds, const std::vector<PixelRect>& keepClear) const
{
    // Boxes drawn later over the caption (the generated labels' rows at the
    // plot's top) would hide it: it moves down below each one it meets. Every
    // pass clears one more box, so there are at most as many passes as boxes.
    constexpr int kGap = 2;
    // One pass more than there are boxes, because the last one has to confirm that the caption is
    // clear after the final move.
    for (size_t pass = 0; pass <= keepClear.size(); ++pass)
    {
        if (!FitLabelWithItems(anchor, m_name, font, items, bounds))
            return false;
        const PixelRect block = LabelWithItemsRect(anchor, m_name, font, items);
        const auto covering = std::find_if(keepClear.begin(), keepClear.end(), [&](const PixelRect& r) {
            return block.left <= r.right + kGap && r.left - kGap <= block.right && block.top <= r.bottom + kGap &&
                   r.top - kGap <= block.bottom;
        });
        if (covering == keepClear.end())
            return true;
        // Only the local copy of the bounds shrinks. A box ending at 40 sets the top to 43, just
        // outside the 2 pixel gap, so that box is not met again; max keeps the top from moving
        // back up.
        bounds.top = std::max(bounds.top, covering->bottom + kGap + 1);
    }
    return false;
}

// Unlike Draw, this does not look at the view type: a band with a value gets its dimension in any
// view.
void CMovableBand::DrawDimension(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot)
{
    if (!dc || !x || !y || plot.IsEmpty())
        return;
    const double value = GetValue();
    if (value >= DBL_MAX)
        return;
    const auto scheme = GetGraphColorScheme();
    DrawBandDimension(dc, x, y, plot, m_name, &scheme->Font(SchemeEntry::axe), &scheme->Pen(SchemeEntry::axe),
                      scheme->Color(SchemeEntry::axe), scheme->Color(SchemeEntry::grph_bg), m_from, m_to, value);
}
