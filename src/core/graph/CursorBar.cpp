/*
 * Builds, lays out, paints and refreshes a row of cells, each showing one number or time taken
 * from a cursor and, for most kinds, a curve. The bar's adders hand new cells to Append(), which
 * creates and keeps them in display order. UpdateValues() makes the cells read their sources
 * again, and Paint() places them from left to right with the scheme's current font. Editing runs
 * the other way: OnValueEdited() parses the typed text, changes the cursor, refreshes all cells
 * and tells the owner window. The bar owns its cells, while cursors, lines and the owner are plain
 * pointers that must outlive their use here.
 */
#include "graph/CursorBar.h"

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphUnits.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/SpeedCanvas.h"
#include "graph/TrendCurve.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr int kDigits = 5;
// Box widths are counted in '0' characters, not measured from the text, so a cell keeps its width
// while its number changes.
constexpr int kChars = 9;
constexpr int kDateChars = 21;
// Milliseconds from 1601-01-01 to 2000-01-01, and a bound that keeps the
// FILETIME ticks inside 63 bits.
constexpr double kMs1601To2000 = 12591158400000.0;
constexpr double kMaxFileTimeMs = 9.2e14;

// Shown by the order cells when there is nothing to compute; most other cells keep their last text
// or show 0 instead.
const QString kError = QStringLiteral("ERR");

QString Number(double value) { return FormatNumber(value, kDigits); }

// Gives null for a null cursor and for any other cursor class, so callers that touch its members
// must test the result.
CCursorDynamic* AsDynamic(ICCursor* cursor) { return dynamic_cast<CCursorDynamic*>(cursor); }

const QFont& ControlsFont() { return GetGraphColorScheme()->Font(SchemeEntry::controls); }

} // namespace

// Cells.

CCurbarEditItemOD::~CCurbarEditItemOD() = default;

// The height is that of the font, not of the glyphs, so an empty text still has full line height
// and zero width.
QSize CCursorbar::TextSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int CCursorbar::Pad(const QFont& font) { return TextSize(QStringLiteral("H"), font).width() / 2; }

// Works once per cell, and an empty start value is refused. The width is label + pad, template + 3
// pads, unit + pad; a missing label or unit still takes its pad. With pad 4, label 20, template 63
// and unit 14 that is 24 + 75 + 18 = 117 pixels.
bool CCurbarEditItemOD::Create(CCursorbar* bar, int chars, int x, const QString& value, const QString* label,
                               const QString* unit, bool readOnly, const COLORREF* colour, bool bold)
{
    if (!bar || value.isEmpty() || m_created)
        return false;
    m_template = QString(std::max(chars, 0), QLatin1Char('0'));
    m_value = value;
    m_hasLabel = label != nullptr;
    m_hasUnit = unit != nullptr;
    m_label = label ? *label : QString();
    m_unit = unit ? *unit : QString();
    const QFont& font = ControlsFont();
    const int pad = CCursorbar::Pad(font);
    const int box = CCursorbar::TextSize(m_template, font).width() + 3 * pad;
    const int labelWidth = (m_hasLabel ? CCursorbar::TextSize(m_label, font).width() : 0) + pad;
    const int unitWidth = (m_hasUnit ? CCursorbar::TextSize(m_unit, font).width() : 0) + pad;
    // QRect takes inclusive corners, hence the -1 on both sides: a 117-pixel cell at x = 7 ends at
    // 123, and a bar 30 high gives the rows 2 to 27.
    m_window = QRect(QPoint(x, 2), QPoint(x + labelWidth + box + unitWidth - 1, bar->GetHeight() - 2 - 1));
    m_readOnly = readOnly;
    m_bold = bold;
    m_bar = bar;
    m_created = true;
    // The colour is copied, so the caller's variable need not live on after the call.
    if (colour) {
        m_colour = *colour;
        m_hasColour = true;
    }
    return true;
}

// Cells of this base kind stay regular even when created with the bold flag; the kinds that can be
// bold override this and are asked again at each painting.
bool CCurbarEditItemOD::IsBold() { return false; }

// Lays the parts out afresh from r.left() and then cuts r's right edge to the width used. The bar
// relies on that edge to place the next cell, and HitValueBox() on the value rectangle stored
// here.
bool CCurbarEditItemOD::Paint(QPainter* dc, QRect& r)
{
    if (!dc || !m_created)
        return false;
    // Held for the whole painting, because the font references below point into this snapshot.
    const auto scheme = GetGraphColorScheme();
    const QFont& font = scheme->Font(SchemeEntry::controls);
    const int pad = CCursorbar::Pad(font);
    // Rectangles here are right- and bottom-exclusive, as the parts' widths.
    const int mid = r.top() + (r.bottom() + 1 - r.top()) / 2;
    // Centres a part on the cell's middle row: for rows 0 to 29 the middle is 15, and a text 14
    // high starts at row 8.
    auto centred = [mid](int x, int w, int h) { return QRect(x, mid - h / 2, w, h); };
    int x = r.left();
    const QSize label = CCursorbar::TextSize(m_label, font);
    m_labelRect = centred(x, (m_hasLabel ? label.width() : 0) + pad, label.height());
    x += m_labelRect.width();
    const QSize box = CCursorbar::TextSize(m_template, font);
    m_valueRect = centred(x, box.width() + 3 * pad, box.height() + pad);
    x += m_valueRect.width();
    const QSize unit = CCursorbar::TextSize(m_unit, font);
    m_unitRect = centred(x, (m_hasUnit ? unit.width() : 0) + pad, unit.height());
    x += m_unitRect.width();
    // QRect's right edge is inclusive while x is already one past the unit.
    r.setRight(x - 1);

    const COLORREF background = scheme->Color(SchemeEntry::cursorBar_bg);
    dc->save();
    dc->fillRect(r, ColorFromRef(background));
    dc->setFont(font);
    dc->setPen(QColor(0, 0, 0));
    dc->setBackgroundMode(Qt::TransparentMode);
    if (m_labelRect.width() > 0)
        dc->drawText(m_labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_label);
    // Bold applies to the value alone; the regular font is set again before the unit is drawn. The
    // box was measured with the regular font, so its width does not depend on this.
    if (IsBold())
        dc->setFont(scheme->Font(SchemeEntry::controlsBold));
    // A read-only box blends into the bar, and a white one shows that the value can be edited.
    dc->setBrush(m_readOnly ? ColorFromRef(background) : QColor(255, 255, 255));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk to keep the frame inside the box.
    dc->drawRect(m_valueRect.adjusted(0, 0, -1, -1));
    dc->drawText(m_valueRect.adjusted(pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_value);
    dc->setFont(font);
    if (m_hasColour) {
        // A bar along the top of the value box in the curve's colour.
        dc->save();
        // Holds the two-pixel line, whose square ends reach past its end points, to the box; the
        // restore below drops the clip before the unit is drawn.
        dc->setClipRect(m_valueRect.adjusted(0, 0, 1, 0));
        dc->setPen(QPen(ColorFromRef(m_colour), 2));
        dc->drawLine(QPoint(m_valueRect.left(), m_valueRect.top() + 1),
                     QPoint(m_valueRect.right() - 1, m_valueRect.top() + 1));
        dc->restore();
    }
    // Right-aligned, so the pad inside this rectangle falls between the value box and the unit.
    if (m_unitRect.width() > 0)
        dc->drawText(m_unitRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, m_unit);
    dc->restore();
    return true;
}

// Takes the text as typed and gives the focus back to the owner window. Overrides call this first
// and then replace the text with the value actually in force.
void CCurbarEditItemOD::OnValueEdited(const QString& text)
{
    m_value = text;
    if (m_bar && m_bar->GetOwner())
        m_bar->FocusOwner();
}

// Refuses NaN, infinite, zero and negative spans, and those so small that the number of steps
// within reach would come near the int range. The limit is about 5.4e8 steps: with reach 1000 a
// span of 1e-5 (1e8 steps) passes and 1e-6 (1e9 steps) does not.
bool IsUsableCursorSpan(double span, double reach)
{
    if (!std::isfinite(span) || !(span > 0.0))
        return false;
    // Room for the marks beyond the line and the +-1 of their index range.
    const double limit = double(INT_MAX) / 4.0;
    return std::isfinite(reach) && std::fabs(reach) / span < limit;
}

void CCurbarEditItemValX::UpdateValue()
{
    if (m_cursor)
        SetValueText(Number(m_cursor->GetX()));
}

void CCurbarEditItemValX::OnValueEdited(const QString& text)
{
    CCurbarEditItemOD::OnValueEdited(text);
    if (!m_cursor || !Bar())
        return;
    const double v = ParseDouble(text);
    if (!std::isfinite(v)) {
        // Not a finite number: put the cursor's present place back over the typed text.
        UpdateValue();
        return;
    }
    // The cursor moves first, because the cells then read it back; this cell ends up showing
    // GetX() in the usual format, not the typed text.
    m_cursor->SetX(v, 1);
    Bar()->UpdateValues();
    Bar()->NotifyCursorEdited(m_cursor);
}

// A cursor locked to a peak of this line shows the peak's value; any other shows the line's value
// at the cursor.
void CCurbarEditItemValY::UpdateValue()
{
    if (!m_cursor || !m_line)
        return;
    double value = 0.0;
    auto* lock = dynamic_cast<ICurPeakJump*>(m_cursor);
    if (!lock || !lock->GetLockedPeak(m_line, value))
        value = m_line->GetValueAtCursor(m_cursor);
    SetValueText(Number(value));
}

// The flag given at creation only permits bold; it shows while the line is the current record.
bool CCurbarEditItemValY::IsBold() { return BoldFlag() && m_line && m_line->IsCurrentRecord(); }

// Without a polar point at the cursor the cell shows 0 instead of a stale number; the reset also
// discards anything a failed call left in x.
void CCurbarEditItemOrbValX::UpdateValue()
{
    if (!m_cursor || !m_line)
        return;
    double x = 0.0;
    double y = 0.0;
    if (!m_line->GetPolarPointAt(m_cursor->GetX(), x, y))
        x = 0.0;
    SetValueText(Number(x));
}

void CCurbarEditItemOrbValY::UpdateValue()
{
    if (!m_cursor || !m_line)
        return;
    double x = 0.0;
    double y = 0.0;
    if (!m_line->GetPolarPointAt(m_cursor->GetX(), x, y))
        y = 0.0;
    SetValueText(Number(y));
}

// Distance from the start of the line's x range: with a range from 10 and the cursor at 35 it
// shows 25. Without a range the text stays.
void CCurbarEditItemHarmDelta::UpdateValue()
{
    CScale range;
    if (m_cursor && m_line && m_line->GetRangeX(range))
        SetValueText(Number(std::fabs(m_cursor->GetX() - range.min)));
}

// The range is asked for only as a condition: a line without one leaves the text unchanged, and
// the number itself is the cursor's span.
void CCurbarEditItemDelta::UpdateValue()
{
    CCursorDynamic* cursor = AsDynamic(m_cursor);
    CScale range;
    if (cursor && m_line && m_line->GetRangeX(range))
        SetValueText(Number(cursor->m_span));
}

void CCurbarEditItemDelta::OnValueEdited(const QString& text)
{
    CCurbarEditItemOD::OnValueEdited(text);
    CCursorDynamic* cursor = AsDynamic(m_cursor);
    if (!cursor || !Bar())
        return;
    const double span = ParseDouble(text);
    // The farthest distance the span may have to cover. For a range 0 to 1000 and the cursor at
    // 300 it is the whole range, 1000; with the cursor outside at 1500 it is 1500. Without a range
    // the cursor's distance from 0 stands in.
    double reach = std::fabs(cursor->GetX());
    CScale range;
    if (m_line && m_line->GetRangeX(range))
        reach = std::max({std::fabs(range.max - cursor->GetX()), std::fabs(range.min - cursor->GetX()),
                          std::fabs(range.max - range.min)});
    // An unusable span leaves the cursor alone and puts the span in force back into the cell.
    if (!IsUsableCursorSpan(span, reach)) {
        SetValueText(Number(cursor->m_span));
        return;
    }
    // Stored before the refreshes below, since the cells read the span from the cursor.
    cursor->m_span = span;
    if (cursor->m_owner)
        cursor->m_owner->RefreshCursorBar(0);
    Bar()->UpdateValues();
    Bar()->NotifyCursorEdited(cursor);
}

// Shared by the three band cells: part 0 is the lower limit, 1 the upper, anything else the band's
// value.
void CCurbarEditItemBandMin::ShowBand(int part)
{
    CCursorDynamic* cursor = AsDynamic(m_cursor);
    auto* bands = dynamic_cast<IBandCursorLine*>(m_line);
    if (!cursor || !bands)
        return;
    // Looked up by its identifier at each refresh, so the cell keeps no pointer to a band that may
    // be removed; while none is found the text stays.
    CMovableBand* band = bands->FindBandOverlay(cursor->GetBandGuid());
    if (!band)
        return;
    SetValueText(Number(part == 0 ? band->m_from : part == 1 ? band->m_to : band->GetValue()));
}

void CCurbarEditItemBandMin::UpdateValue() { ShowBand(0); }
void CCurbarEditItemBandMax::UpdateValue() { ShowBand(1); }
void CCurbarEditItemBandVal::UpdateValue() { ShowBand(2); }
bool CCurbarEditItemBandVal::IsBold() { return BoldFlag() && m_line && m_line->IsCurrentRecord(); }

// A missing cursor, a line that is no spectrum and a place without an order all end in the error
// text.
void CCurbarEditItemOrdCurs::UpdateValue()
{
    auto* spectrum = dynamic_cast<IProviderSpecLine*>(m_line);
    double order = 0.0;
    if (m_cursor && spectrum && spectrum->GetOrderAtCursor(m_cursor, order))
        SetValueText(Number(order));
    else
        SetValueText(kError);
}

void CCurbarEditItemDateTime::UpdateValue()
{
    if (!m_cursor)
        return;
    // The cursor's x is in milliseconds from 2000-01-01, negative before it; the fraction is
    // dropped.
    const double ms = std::trunc(m_cursor->GetX());
    // A place outside the FILETIME range keeps the text.
    if (!std::isfinite(ms) || ms < -kMs1601To2000 || ms > kMaxFileTimeMs)
        return;
    // FILETIME counts 100 ns steps from 1601, so 10000 to the millisecond: x = 1000 gives (1000 +
    // 12591158400000) * 10000 = 125911584010000000.
    const auto ticks = static_cast<std::uint64_t>((static_cast<std::int64_t>(ms) +
                                                   static_cast<std::int64_t>(kMs1601To2000)) * 10000);
    SetValueText(FormatFileTimeMs(TicksToFileTime(ticks)));
}

// The trend may be null, as its adder does not check it; the cell then keeps its start text.
void CCurbarEditItemStatValY::UpdateValue()
{
    double value = 0.0;
    if (m_cursor && m_trend && m_trend->FindNearestPoint(m_cursor->GetX(), nullptr, &value, nullptr))
        SetValueText(Number(value));
}

// With a single trend in the buffer nothing is emphasised, as there is no other to tell it from.
bool CCurbarEditItemStatValY::IsBold()
{
    auto* curve = dynamic_cast<ITrendCurve*>(m_trend);
    return curve && curve->GetBufferTrendCount() > 1 && curve->IsCurrent();
}

void CCurbarEditItemNTrendValY::UpdateValue()
{
    double x = 0.0;
    double y = 0.0;
    if (m_cursor && m_line && m_line->FindNearestPoint(m_cursor->GetX(), &x, &y, nullptr))
        SetValueText(Number(y));
}

// Unlike the Y cell, this reads the curve's polar data at the cursor; a curve without such data
// leaves the text unchanged.
void CCurbarEditItemNTrendValX::UpdateValue()
{
    IProviderPolarData* polar = m_line ? m_line->GetPolarData() : nullptr;
    double x = 0.0;
    double y = 0.0;
    if (m_cursor && polar && polar->GetPolarPointAt(m_cursor->GetX(), x, y))
        SetValueText(Number(x));
}

// One call delivers both channels and each cell picks its own. A failed read shows 0, while a
// missing cursor or line keeps the old text.
void CCurbarEditItemKRYLMin::ShowChannel(bool second)
{
    if (!m_cursor || !m_line)
        return;
    double a = 0.0;
    double b = 0.0;
    if (!m_line->GetValuesAtCursor(m_cursor, a, b))
        a = b = 0.0;
    SetValueText(Number(second ? b : a));
}

void CCurbarEditItemKRYLMin::UpdateValue() { ShowChannel(false); }
void CCurbarEditItemKRYLMax::UpdateValue() { ShowChannel(true); }
bool CCurbarEditItemKRYLMin::IsBold() { return BoldFlag() && m_line && m_line->IsCurrentRecord(); }

// The unit is read from the user settings at each refresh, so a changed unit takes effect with the
// next one.
void CCurbarEditItemFreq::UpdateValue()
{
    double value = 0.0;
    if (PeriodToFrequency(AsDynamic(m_cursor), value, GetUserSettings().Frequency))
        SetValueText(Number(value));
}

// Order = cursor frequency / speed, both in the same unit: 50 against 25 gives 2.
void CCurbarEditItemTmCurOrd::UpdateValue()
{
    // Written first, so that each early return below leaves the error text in the cell.
    SetValueText(kError);
    const UnitDesc unit = GetUserSettings().Frequency;
    if (unit.row == 0)
        return;
    double f = 0.0;
    if (!PeriodToFrequency(AsDynamic(m_cursor), f, unit) || !m_line)
        return;
    const double s = m_line->GetSpeed(unit);
    // The negated test also catches NaN, and the upper bound refuses DBL_MAX and infinity, so the
    // division gets a positive finite speed.
    if (!(s > 0.0) || s >= DBL_MAX)
        return;
    SetValueText(Number(f / s));
}

// The bar.

CCursorbar::~CCursorbar() { Destroy(); }

// Needs an owner and fails while the bar exists. The height is fixed here at two text lines, and
// the gap between cells is the width of one '0'.
bool CCursorbar::Create(IGraphWnd* owner, int parentWidth)
{
    if (m_created || !owner)
        return false;
    const QSize zero = TextSize(QStringLiteral("0"), ControlsFont());
    m_gap = zero.width();
    m_owner = owner;
    m_rect = QRect(0, 0, std::max(parentWidth, 0), 2 * zero.height());
    m_created = true;
    return true;
}

// Clearing the flag lets Create() be called again; until then Append() and Paint() refuse to work.
void CCursorbar::Destroy()
{
    RemoveAllItems();
    m_created = false;
}

int CCursorbar::GetHeight() const { return m_created ? m_rect.height() : 0; }

// Only the width follows the parent. The cells run from the left edge, so they need no new layout.
void CCursorbar::UpdatePosition(int parentWidth)
{
    if (m_created && m_owner)
        m_rect.setWidth(std::max(parentWidth, 0));
}

// The bar keeps ownership; the pointer ends with RemoveAllItems() or Destroy().
CCurbarEditItemOD* CCursorbar::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

bool CCursorbar::Append(std::unique_ptr<CCurbarEditItemOD> item, int chars, const QString& value,
                        const QString* label, const QString* unit, bool readOnly, const COLORREF* colour, bool bold)
{
    if (!m_created)
        return false;
    // One gap after the last cell's inclusive right edge: with gap 7 the first cell starts at 7,
    // and after one ending at 123 the next starts at 124 + 7 = 131.
    const int x = (m_items.empty() ? 0 : m_items.back()->m_window.right() + 1) + m_gap;
    // A cell joins the list only once it is fully created; a refused one is destroyed on return.
    if (!item->Create(this, chars, x, value, label, unit, readOnly, colour, bold))
        return false;
    m_items.push_back(std::move(item));
    return true;
}

// The adders differ in the cell class, its width, its parts and whether it can be edited. Each
// returns false for a null cursor, for a bar not yet created or for an empty start value.
bool CCursorbar::AddValX(ICCursor* cursor, bool readOnly, const QString& value, const QString& label,
                         const QString& unit)
{
    return cursor && Append(std::make_unique<CCurbarEditItemValX>(cursor), kChars, value, &label, &unit, readOnly,
                            nullptr, false);
}

bool CCursorbar::AddValY(ICCursor* cursor, IProviderLine* line, bool bold, const QString& value, const QString& label,
                         const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemValY>(cursor, line), kChars, value, &label, &unit, true, nullptr,
                  bold);
}

bool CCursorbar::AddOrbValX(ICCursor* cursor, IProviderPolarData* line, const QString& value, const QString& label)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemOrbValX>(cursor, line), kChars, value, &label, nullptr, true,
                  nullptr, false);
}

bool CCursorbar::AddOrbValY(ICCursor* cursor, IProviderPolarData* line, const QString& value, const QString& label,
                            const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemOrbValY>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, false);
}

bool CCursorbar::AddHarmDelta(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                              const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemHarmDelta>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, false);
}

// Created as editable without asking the caller, as typing here sets the cursor's span.
bool CCursorbar::AddDelta(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                          const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemDelta>(cursor, line), kChars, value, &label, &unit, false, nullptr,
                  false);
}

bool CCursorbar::AddBandMin(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                            const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemBandMin>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, false);
}

// Has no label of its own, so only a pad stands before the value box.
bool CCursorbar::AddBandMax(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemBandMax>(cursor, line), kChars, value, nullptr, &unit, true,
                  nullptr, false);
}

bool CCursorbar::AddBandVal(ICCursor* cursor, IProviderLine* line, bool bold, const QString& value,
                            const QString& label, const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemBandVal>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, bold);
}

bool CCursorbar::AddOrdCurs(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemOrdCurs>(cursor, line), kChars, value, &label, nullptr, true,
                  nullptr, false);
}

bool CCursorbar::AddDateTime(ICCursor* cursor, const QString& value, const QString& label)
{
    return cursor && Append(std::make_unique<CCurbarEditItemDateTime>(cursor), kDateChars, value, &label, nullptr,
                            true, nullptr, false);
}

// Only the cursor is checked, so a cell can be added without a trend. Passing the address of the
// colour parameter works because the cell copies the value while it is created.
bool CCursorbar::AddStatValY(ICCursor* cursor, IProviderTrendPoints* trend, COLORREF colour, const QString& value,
                             const QString& label, const QString& unit)
{
    return cursor && Append(std::make_unique<CCurbarEditItemStatValY>(cursor, trend), kChars, value, &label, &unit,
                            true, &colour, false);
}

bool CCursorbar::AddNTrendValY(ICCursor* cursor, ISpeedCurve* line, COLORREF colour, const QString& value,
                               const QString& label, const QString& unit)
{
    return cursor && Append(std::make_unique<CCurbarEditItemNTrendValY>(cursor, line), kChars, value, &label, &unit,
                            true, &colour, false);
}

bool CCursorbar::AddNTrendValX(ICCursor* cursor, ISpeedCurve* line, COLORREF colour, const QString& value,
                               const QString& label, const QString& unit)
{
    return cursor && Append(std::make_unique<CCurbarEditItemNTrendValX>(cursor, line), kChars, value, &label, &unit,
                            true, &colour, false);
}

bool CCursorbar::AddKRYLMin(ICCursor* cursor, IProviderKRYLLine* line, bool bold, const QString& value,
                            const QString& label, const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemKRYLMin>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, bold);
}

bool CCursorbar::AddKRYLMax(ICCursor* cursor, IProviderKRYLLine* line, bool bold, const QString& value,
                            const QString& label, const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemKRYLMax>(cursor, line), kChars, value, &label, &unit, true,
                  nullptr, bold);
}

bool CCursorbar::AddFreq(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                         const QString& unit)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemFreq>(cursor, line), kChars, value, &label, &unit, true, nullptr,
                  false);
}

bool CCursorbar::AddTmCurOrd(ICCursor* cursor, IProviderTimeLine* line, const QString& value, const QString& label)
{
    return cursor && line &&
           Append(std::make_unique<CCurbarEditItemTmCurOrd>(cursor, line), kChars, value, &label, nullptr, true,
                  nullptr, false);
}

// Destroys the cells, so every pointer obtained from GetItem() or HitValueBox() becomes invalid.
void CCursorbar::RemoveAllItems() { m_items.clear(); }

// Changes the texts only; painting has to be requested separately, as NotifyCursorEdited() does
// through the owner.
void CCursorbar::UpdateValues()
{
    for (const auto& item : m_items)
        item->UpdateValue();
}

// Places the cells anew from the current font and the given rectangle, not from the windows
// computed in Append(), so a changed font takes effect here.
bool CCursorbar::Paint(QPainter* dc, const QRect& rect)
{
    if (!dc || !m_created)
        return false;
    const auto scheme = GetGraphColorScheme();
    dc->fillRect(rect, ColorFromRef(scheme->Color(SchemeEntry::cursorBar_bg)));
    const int gap = TextSize(QStringLiteral("0"), scheme->Font(SchemeEntry::controls)).width();
    QRect running = rect;
    // One before the left edge, so that the first cell starts exactly one gap inside.
    int previousEnd = rect.left() - 1;
    for (const auto& item : m_items) {
        running.setLeft(previousEnd + 1 + gap);
        // Set back for each cell, because the previous cell's Paint() cut it to its own width.
        running.setRight(rect.right());
        item->Paint(dc, running);
        previousEnd = running.right();
    }
    // The 3-D frame: light top and left, grey bottom and right.
    dc->save();
    dc->setPen(QColor(255, 255, 255));
    dc->drawLine(rect.topLeft(), rect.topRight());
    dc->drawLine(rect.topLeft(), rect.bottomLeft());
    dc->setPen(QColor(0xA0, 0xA0, 0xA0));
    // Drawn after the light lines, so the two corners they share come out grey.
    dc->drawLine(rect.bottomLeft(), rect.bottomRight());
    dc->drawLine(rect.topRight(), rect.bottomRight());
    dc->restore();
    return true;
}

// Called by an edited cell after the cursor and the cells hold the new value; the owner first
// updates for the cursor and then gets its request to redraw.
void CCursorbar::NotifyCursorEdited(ICCursor* cursor)
{
    if (!m_owner)
        return;
    m_owner->UpdateCursorBar(cursor);
    m_owner->RequestStage(5);
}

// Compares addresses without following the pointer, so it can be asked about a cell that may
// already be destroyed.
bool CCursorbar::HoldsItem(const CCurbarEditItemOD* item) const
{
    return std::any_of(m_items.begin(), m_items.end(), [item](const auto& held) { return held.get() == item; });
}

// Tests the boxes as last painted, so the point must be in the painter's coordinates; labels,
// units and gaps give null.
CCurbarEditItemOD* CCursorbar::HitValueBox(QPoint point) const
{
    for (const auto& item : m_items) {
        if (item->m_valueRect.contains(point))
            return item.get();
    }
    return nullptr;
}

// The callback is optional; without one the focus stays where it is.
void CCursorbar::FocusOwner()
{
    if (m_focusOwner)
        m_focusOwner();
}
