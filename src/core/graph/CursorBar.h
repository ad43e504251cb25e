#pragma once

#include "graph/DrawPrimitives.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CCursorbar;
class CCursorDynamic;
class CCursorStatic;
class ICCursor;
class IGraphWnd;
class IProviderKRYLLine;
class IProviderLine;
class IProviderPolarData;
class IProviderTimeLine;
class IProviderTrendPoints;
class ISpeedCurve;
class QFont;
class QPainter;

// The cursor bar's cells without widgets: what each kind shows, its geometry in
// the bar and the commit of typed text. The bar widget (graph_widgets) paints
// them through CCursorbar::Paint and opens the value editor over a value box;
// the graph window's picture of itself paints them through the same call.
// User-interface thread only.
//
// Geometry (pixels of the controls font): pad is half the width of "H"; a value
// box is as wide as its width template ("0" n times) plus 3 pads and as high as
// the template's text plus a pad; a label or unit part is as wide as its text
// plus a pad (a pad alone when the kind has none).
class CCurbarEditItemOD
{
public:
    CCurbarEditItemOD() = default;
    virtual ~CCurbarEditItemOD();
    CCurbarEditItemOD(const CCurbarEditItemOD&) = delete;
    CCurbarEditItemOD& operator=(const CCurbarEditItemOD&) = delete;

    // Lays out the cell's window from x in the bar: 2 pixels below the bar's top
    // to 2 above its bottom. False without bar or value text, or when created.
    bool Create(CCursorbar* bar, int chars, int x, const QString& value, const QString* label, const QString* unit,
                bool readOnly, const COLORREF* colour, bool bold);
    // Lays out and draws the parts from r.left, centred on r's middle; r.right
    // becomes the right end of the cell. False without painter or before Create.
    virtual bool Paint(QPainter* dc, QRect& r);
    // Recomputes the value text by the kind; a kind that cannot read its figure
    // keeps the previous text (unless it shows "ERR" or 0).
    virtual void UpdateValue() = 0;
    virtual bool IsBold();
    // The editor's text: the value text takes it, the owner window takes the
    // focus; the x and delta kinds also move the cursor.
    virtual void OnValueEdited(const QString& text);

    bool IsCreated() const { return m_created; }
    bool IsReadOnly() const { return m_readOnly; }
    const QString& GetValueText() const { return m_value; }
    const QString& GetLabelText() const { return m_label; }
    const QString& GetUnitText() const { return m_unit; }
    bool HasColour() const { return m_hasColour; }
    COLORREF GetColour() const { return m_colour; }
    // The cell's window in bar pixels (from Create).
    QRect GetWindowRect() const { return m_window; }
    // The parts as the last Paint laid them out, in the painter's pixels.
    QRect GetLabelRect() const { return m_labelRect; }
    QRect GetValueRect() const { return m_valueRect; }
    QRect GetUnitRect() const { return m_unitRect; }

protected:
    void SetValueText(const QString& text) { m_value = text; }
    CCursorbar* Bar() const { return m_bar; }
    bool BoldFlag() const { return m_bold; }

private:
    QString m_label;
    QString m_unit;
    QString m_value;
    QString m_template = QStringLiteral("000");
    bool m_hasLabel = false;
    bool m_hasUnit = false;
    bool m_created = false;
    bool m_readOnly = false;
    bool m_bold = false;
    CCursorbar* m_bar = nullptr;
    bool m_hasColour = false;
    COLORREF m_colour = 0;
    QRect m_window;
    QRect m_labelRect;
    QRect m_valueRect;
    QRect m_unitRect;

    friend class CCursorbar;
};

// The strip of cells across the top of a graph window. The window creates it
// when it shows a cursor, adds the cells of its graph kind and cursor type, and
// asks it to refresh after every change of the cursor or the data.
class CCursorbar
{
public:
    CCursorbar() = default;
    ~CCursorbar();
    CCursorbar(const CCursorbar&) = delete;
    CCursorbar& operator=(const CCursorbar&) = delete;

    // The bar across the parent's client width, 2 heights of "0" high. False
    // when already created or without owner.
    bool Create(IGraphWnd* owner, int parentWidth);
    // Removes the cells and ends the bar, so that a later Create works again.
    void Destroy();
    bool IsCreated() const { return m_created; }
    // The client height; 0 before Create.
    int GetHeight() const;
    int GetWidth() const { return m_created ? m_rect.width() : 0; }
    // After the parent's resize: as wide as its client area again.
    void UpdatePosition(int parentWidth);
    int GetGap() const { return m_gap; }

    // The cells (value texts with 5 significant digits). Each takes the initial
    // value text and the label and unit texts of the parts it shows. False, and
    // nothing added, without the cursor or (except the x, date and trend kinds)
    // without the line, or before Create.
    bool AddValX(ICCursor* cursor, bool readOnly, const QString& value, const QString& label, const QString& unit);
    bool AddValY(ICCursor* cursor, IProviderLine* line, bool bold, const QString& value, const QString& label,
                 const QString& unit);
    bool AddOrbValX(ICCursor* cursor, IProviderPolarData* line, const QString& value, const QString& label);
    bool AddOrbValY(ICCursor* cursor, IProviderPolarData* line, const QString& value, const QString& label,
                    const QString& unit);
    bool AddHarmDelta(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                      const QString& unit);
    bool AddDelta(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                  const QString& unit);
    bool AddBandMin(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                    const QString& unit);
    bool AddBandMax(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& unit);
    bool AddBandVal(ICCursor* cursor, IProviderLine* line, bool bold, const QString& value, const QString& label,
                    const QString& unit);
    bool AddOrdCurs(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label);
    bool AddDateTime(ICCursor* cursor, const QString& value, const QString& label);
    bool AddStatValY(ICCursor* cursor, IProviderTrendPoints* trend, COLORREF colour, const QString& value,
                     const QString& label, const QString& unit);
    bool AddNTrendValY(ICCursor* cursor, ISpeedCurve* line, COLORREF colour, const QString& value,
                       const QString& label, const QString& unit);
    bool AddNTrendValX(ICCursor* cursor, ISpeedCurve* line, COLORREF colour, const QString& value,
                       const QString& label, const QString& unit);
    bool AddKRYLMin(ICCursor* cursor, IProviderKRYLLine* line, bool bold, const QString& value, const QString& label,
                    const QString& unit);
    bool AddKRYLMax(ICCursor* cursor, IProviderKRYLLine* line, bool bold, const QString& value, const QString& label,
                    const QString& unit);
    bool AddFreq(ICCursor* cursor, IProviderLine* line, const QString& value, const QString& label,
                 const QString& unit);
    bool AddTmCurOrd(ICCursor* cursor, IProviderTimeLine* line, const QString& value, const QString& label);

    void RemoveAllItems();
    void UpdateValues();
    // The background, the cells from the rectangle's left edge one gap apart,
    // and the 3-D frame. False without painter or before Create.
    bool Paint(QPainter* dc, const QRect& rect);
    // After a cell moved the cursor: the owner updates its bar and redraws its
    // data (stage 5).
    void NotifyCursorEdited(ICCursor* cursor);

    int GetItemCount() const { return int(m_items.size()); }
    CCurbarEditItemOD* GetItem(int index) const;
    // Whether the cell is still one of the bar's (an editor may outlive a rebuild).
    bool HoldsItem(const CCurbarEditItemOD* item) const;
    // The cell whose value box (as last painted) holds the point; null for none.
    CCurbarEditItemOD* HitValueBox(QPoint point) const;
    IGraphWnd* GetOwner() const { return m_owner; }
    // How the owner window takes the focus (the widget sets it).
    void SetFocusOwnerHook(std::function<void()> hook) { m_focusOwner = std::move(hook); }
    void FocusOwner();

    // Text extents in the controls font.
    static QSize TextSize(const QString& text, const QFont& font);
    static int Pad(const QFont& font);

private:
    bool Append(std::unique_ptr<CCurbarEditItemOD> item, int chars, const QString& value, const QString* label,
                const QString* unit, bool readOnly, const COLORREF* colour, bool bold);

    bool m_created = false;
    std::vector<std::unique_ptr<CCurbarEditItemOD>> m_items;
    int m_gap = 0;
    IGraphWnd* m_owner = nullptr;
    QRect m_rect;
    std::function<void()> m_focusOwner;
};

// Whether a typed span can become the delta cursor's span: finite, above 0 and
// not so small that the marks' index (distance over span) of any place within
// reach of the cursor would leave the int range. reach: the largest distance
// from the cursor to the line's x range.
bool IsUsableCursorSpan(double span, double reach);

// The cell kinds.
class CCurbarEditItemValX : public CCurbarEditItemOD
{
public:
    explicit CCurbarEditItemValX(ICCursor* cursor) : m_cursor(cursor) {}
    void UpdateValue() override;
    // A finite value moves the cursor there; anything else is refused and the
    // cell shows the cursor's x again.
    void OnValueEdited(const QString& text) override;
    ICCursor* m_cursor;
};

class CCurbarEditItemValY : public CCurbarEditItemOD
{
public:
    CCurbarEditItemValY(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    bool IsBold() override;
    ICCursor* m_cursor;
    IProviderLine* m_line;
};

class CCurbarEditItemOrbValX : public CCurbarEditItemOD
{
public:
    CCurbarEditItemOrbValX(ICCursor* cursor, IProviderPolarData* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderPolarData* m_line;
};

class CCurbarEditItemOrbValY : public CCurbarEditItemOrbValX
{
public:
    using CCurbarEditItemOrbValX::CCurbarEditItemOrbValX;
    void UpdateValue() override;
};

class CCurbarEditItemHarmDelta : public CCurbarEditItemOD
{
public:
    CCurbarEditItemHarmDelta(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderLine* m_line;
};

class CCurbarEditItemDelta : public CCurbarEditItemOD
{
public:
    CCurbarEditItemDelta(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    // A usable span (IsUsableCursorSpan) becomes the cursor's span; anything
    // else is refused and the cell shows the old span again.
    void OnValueEdited(const QString& text) override;
    ICCursor* m_cursor;
    IProviderLine* m_line;
};

// The band kinds read the band overlay of the cursor's band on an amplitude
// spectrum line; without one the text stays.
class CCurbarEditItemBandMin : public CCurbarEditItemOD
{
public:
    CCurbarEditItemBandMin(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderLine* m_line;

protected:
    // 0 lower edge, 1 upper edge, 2 value.
    void ShowBand(int part);
};

class CCurbarEditItemBandMax : public CCurbarEditItemBandMin
{
public:
    using CCurbarEditItemBandMin::CCurbarEditItemBandMin;
    void UpdateValue() override;
};

class CCurbarEditItemBandVal : public CCurbarEditItemBandMin
{
public:
    using CCurbarEditItemBandMin::CCurbarEditItemBandMin;
    void UpdateValue() override;
    bool IsBold() override;
};

class CCurbarEditItemOrdCurs : public CCurbarEditItemOD
{
public:
    CCurbarEditItemOrdCurs(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderLine* m_line;
};

class CCurbarEditItemDateTime : public CCurbarEditItemOD
{
public:
    explicit CCurbarEditItemDateTime(ICCursor* cursor) : m_cursor(cursor) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
};

class CCurbarEditItemStatValY : public CCurbarEditItemOD
{
public:
    CCurbarEditItemStatValY(ICCursor* cursor, IProviderTrendPoints* trend) : m_cursor(cursor), m_trend(trend) {}
    void UpdateValue() override;
    // Bold for the current trend of a buffer with several; the flag is ignored.
    bool IsBold() override;
    ICCursor* m_cursor;
    IProviderTrendPoints* m_trend;
};

class CCurbarEditItemNTrendValY : public CCurbarEditItemOD
{
public:
    CCurbarEditItemNTrendValY(ICCursor* cursor, ISpeedCurve* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    ISpeedCurve* m_line;
};

class CCurbarEditItemNTrendValX : public CCurbarEditItemNTrendValY
{
public:
    using CCurbarEditItemNTrendValY::CCurbarEditItemNTrendValY;
    void UpdateValue() override;
};

class CCurbarEditItemKRYLMin : public CCurbarEditItemOD
{
public:
    CCurbarEditItemKRYLMin(ICCursor* cursor, IProviderKRYLLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    bool IsBold() override;
    ICCursor* m_cursor;
    IProviderKRYLLine* m_line;

protected:
    void ShowChannel(bool second);
};

class CCurbarEditItemKRYLMax : public CCurbarEditItemKRYLMin
{
public:
    using CCurbarEditItemKRYLMin::CCurbarEditItemKRYLMin;
    void UpdateValue() override;
};

class CCurbarEditItemFreq : public CCurbarEditItemOD
{
public:
    CCurbarEditItemFreq(ICCursor* cursor, IProviderLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderLine* m_line;
};

class CCurbarEditItemTmCurOrd : public CCurbarEditItemOD
{
public:
    CCurbarEditItemTmCurOrd(ICCursor* cursor, IProviderTimeLine* line) : m_cursor(cursor), m_line(line) {}
    void UpdateValue() override;
    ICCursor* m_cursor;
    IProviderTimeLine* m_line;
};
