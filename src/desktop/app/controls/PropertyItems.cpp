/*
 * Implements the cells of the property grids: each item keeps a value, turns it into text or a
 * small drawing, and reacts to a click in StartEdit. Text, number and combo items ask the owner
 * grid to open an edit box or drop-down, and the text entered arrives in OnEditorText, where it is
 * checked or looked up before it is stored. Check box, colour, font and folder items change their
 * value within StartEdit itself. ItemChanged tells the grid about a new value, while Changed tells
 * the item's callback. StartEdit returns true when the click is used up and false when the grid
 * may handle it.
 */
#include "app/controls/PropertyItems.h"

#include "common/FileUtils.h"
#include "common/NumberText.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// The warning of a refused typed number names its row as the grid shows it:
// "name - message".
QString RowRefusal(const QString& row, const QString& message)
{
    return row + QStringLiteral(" - ") + message;
}

// A typed integer for a row of [min, max]. Refused: false, warning set, with the
// range for a number outside it and "not a number" for anything else.
bool ReadRowInt(const QString& row, const QString& typed, int min, int max, int& value, QString& warning)
{
    int v = 0;
    double number = 0;
    const bool isInt = TryParseFieldInt(typed, v);
    // The output is written only on this path, so callers can pass their stored value directly and
    // keep it when the text is refused.
    if (isInt && v >= min && v <= max) {
        value = v;
        return true;
    }
    // For a range of 0 to 100, the integer 250 gets the range message, and so does a fraction such
    // as 250.5. A fraction inside the range, such as 12.5, is reported as not a number, because
    // the row takes integers only.
    if (isInt || (TryParseFieldDouble(typed, number) && (number < min || number > max)))
        warning = RowRefusal(row, FormatPrintf(g_strCommon.msgValMustBeBetweanInt, {min, max}));
    else
        warning = RowRefusal(row, FormatPrintf(g_strCommon.NotNumberFmt, {typed}));
    return false;
}

// Single line, vertically centred, end ellipsis, no clipping.
void DrawCellText(QPainter& painter, const QRect& rect, const QString& text)
{
    // Margins can make a narrow cell's width negative, so it is held at zero for the elision.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, std::max(rect.width(), 0));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

QString FaceName(const LOGFONT& font)
{
    QString face;
    // The length limit matters when the name fills the whole array and leaves no room for a
    // terminating zero.
    for (int i = 0; i < LOGFONT::kFaceSize && font.lfFaceName[i]; ++i)
        face += QChar(font.lfFaceName[i]);
    return face;
}

} // namespace

namespace PropertyGridRules {

QColor StripeColor(const std::vector<IPropertyItem*>& items, int row)
{
    // The start value acts as a header just above row 0, so a list without separators begins with
    // yellow: 0 - (-1) = 1 is odd.
    int header = -1;
    // Looks for the nearest separator above the row, so the striping starts anew in each section.
    // With a separator at 2, row 3 is yellow and row 4 white.
    for (int r = row - 1; r >= 0; --r) {
        // The bound check lets rows past the end of the list have a stripe as well.
        if (r < static_cast<int>(items.size()) && dynamic_cast<CSeparatorProperty*>(items[static_cast<size_t>(r)])) {
            header = r;
            break;
        }
    }
    return (row - header) % 2 ? QColor(255, 250, 205) : QColor(255, 255, 255);
}

// Computes a * b / c rounded to the nearest integer, with halves going away from zero. The work is
// done on absolute values and the sign is put back at the end: for -14, 72 and 96, (1008 + 48) /
// 96 = 11 gives -11, where the exact value is -10.5.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widened first, because the product of two ints may not fit an int.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    long long q = (std::llabs(product) + half) / std::llabs(c);
    if ((product < 0) != (c < 0))
        q = -q;
    // An overflowing result gives -1, the same as a zero divisor, so callers can't tell either
    // from a true result of -1.
    return q > INT_MAX || q < INT_MIN ? -1 : static_cast<int>(q);
}

} // namespace PropertyGridRules

bool IPropertyItem::IsEnabled()
{
    // The owner can only restrict: a fixed row in the multi-column grid disables its cells
    // whatever their own flag says, and a hidden item is never enabled.
    return (!m_owner || m_owner->IsItemEnabled(this)) && m_enabled && m_visible;
}

void IPropertyItem::SetNameSuffix(const QString& suffix)
{
    m_nameSuffix = suffix;
    ItemChanged();
}

void IPropertyItem::ItemChanged()
{
    // Reaches the grid only, not the item's callback; an item without an owner changes silently.
    if (m_owner)
        m_owner->OnItemChanged(this);
}

void IPropertyItem::Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint)
{
    if (!IsVisible())
        return;
    // Items with their own colour turn grey when disabled; the others follow the colour the grid
    // chose for the row.
    painter.setPen(UsesItemColour() ? (IsEnabled() ? paint.text : paint.grey) : paint.row);
    DrawCellText(painter, cell.adjusted(4, 0, 0, 0), DisplayText());
}

void CEditorProperty::Changed()
{
    // The counterpart of ItemChanged: it reaches the callback and does not notify the grid.
    if (m_callback)
        m_callback->OnPropertyChanged(this, 0);
}

void CEditorProperty::Warn(const QString& text)
{
    // Without an owner there is nowhere to show the message, and it is dropped.
    if (m_owner)
        m_owner->ShowWarning(g_strCommon.Warning, text);
}

QRect CCheckBoxProperty::BoxRect(const QRect& cell)
{
    const int h = cell.height() - 6;
    const int centre = cell.left() + cell.width() / 2;
    // Splitting h into (h + 1) / 2 and h / 2 keeps the box square for odd heights. A cell at 0, 0
    // of 100 by 21 gives h = 15, left 42, right 57, top 2 and bottom 17.
    const int left = centre - (h + 1) / 2;
    const int right = centre + h / 2;
    const int top = cell.top() + 2;
    // Right and bottom edges included.
    return QRect(QPoint(left, top), QPoint(right, top + h));
}

void CCheckBoxProperty::Draw(QPainter& painter, const QRect& cell, const PropertyPaint&)
{
    if (!IsVisible())
        return;
    painter.save();
    painter.setClipRect(cell);
    const QRect outer = BoxRect(cell);
    painter.setPen(QColor(142, 143, 143));
    painter.setBrush(QColor(244, 244, 244));
    // drawRect with a thin pen covers one pixel more than the rectangle's size in each direction,
    // so one is taken off to stay within the box.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    const QRect inner = outer.adjusted(2, 2, -2, -2);
    painter.setPen(QColor(174, 179, 185));
    painter.setBrush(QColor(233, 233, 233));
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
    if (value) {
        // Switched on only for the slanted tick, after the straight box edges were drawn.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(72, 94, 150), 2));
        const int middle = (outer.top() + outer.bottom()) / 2;
        const QPoint a(outer.left() + 3, middle);
        // The low point of the tick lies at 0.4 of the width. For a box from 42, 2 to 57, 17 the
        // tick runs from 45, 9 through 48, 14 to 54, 5.
        const QPoint b(outer.left() + static_cast<int>(0.4 * outer.width()), outer.bottom() - 3);
        const QPoint c(outer.right() - 3, outer.top() + 3);
        painter.drawLine(a, b);
        painter.drawLine(b, c);
    }
    painter.restore();
}

bool CCheckBoxProperty::StartEdit(const QRect&)
{
    // A refused click is still reported as used, so clicking a locked check box doesn't alter the
    // row selection.
    if (m_owner && !m_owner->CanEditItem(this))
        return true;
    value = !value;
    ItemChanged();
    return true;
}

bool CEditTextProperty::StartEdit(const QRect& cell)
{
    // A false result lets the grid treat the click as an ordinary one, so read-only text can still
    // be used to select its row.
    if (!editable || !IsEnabled() || !m_owner)
        return false;
    m_owner->OpenEditBox(EditRect(cell), this, text, false);
    return true;
}

void CEditTextProperty::SetValue(const QString& value)
{
    // Meant for setting the text from code: the grid is told but the callback is not.
    text = value;
    ItemChanged();
}

CEditIntProperty::CEditIntProperty(IPropertyGridCtrl* owner, const QString& name, int v, int minimum, int maximum,
                                   ICallBack* callback)
    : CEditorProperty(owner, name, callback), value(v), min(minimum), max(maximum)
{
    // Reversed bounds open the range for later typing to all ints. Given 10 and 5, a starting
    // value of 7 still becomes 10 through the clamp below.
    if (maximum < minimum) {
        min = std::numeric_limits<int>::min();
        max = std::numeric_limits<int>::max();
    }
    // Clamped with the bounds given, also when the range was widened.
    if (value <= minimum)
        value = minimum;
    else if (value >= maximum)
        value = maximum;
}

bool CEditIntProperty::StartEdit(const QRect& cell)
{
    if (!IsEnabled() || !m_owner)
        return false;
    m_owner->OpenEditBox(EditRect(cell), this, FormatInteger(value), true);
    return true;
}

void CEditIntProperty::OnEditorText(const QString& typed)
{
    QString warning;
    // ReadRowInt stores straight into value, so nothing is left to assign on success, and a
    // refused text keeps the old number without calling the callback.
    if (!ReadRowInt(GetName() + GetNameSuffix(), typed, min, max, value, warning)) {
        Warn(warning);
        return;
    }
    Changed();
}

QString CEditIntProperty::DisplayText() const
{
    return FormatInteger(value);
}

CEditDblProperty::CEditDblProperty(IPropertyGridCtrl* owner, const QString& name, double v, double minimum,
                                   double maximum, ICallBack* callback)
    : CEditorProperty(owner, name, callback), value(v), min(minimum), max(maximum)
{
    const double largest = std::numeric_limits<double>::max();
    // Besides reversed bounds, this catches infinite ones, since only an infinity lies beyond the
    // largest double; both cases fall back to the range of a 32-bit integer.
    if (minimum > maximum || minimum < -largest || maximum > largest) {
        min = -2147483648.0;
        max = 2147483647.0;
    }
    if (value <= minimum)
        value = minimum;
    else if (value >= maximum)
        value = maximum;
}

bool CEditDblProperty::StartEdit(const QRect& cell)
{
    if (!IsEnabled() || !m_owner)
        return false;
    // The box opens with the same formatted text that the cell shows.
    m_owner->OpenEditBox(EditRect(cell), this, DisplayText(), false);
    return true;
}

void CEditDblProperty::OnEditorText(const QString& typed)
{
    double v = 0;
    if (!TryParseFieldDouble(typed, v)) {
        Warn(RowRefusal(GetName() + GetNameSuffix(), FormatPrintf(g_strCommon.NotNumberFmt, {typed})));
        return;
    }
    // Both ends of the range are allowed. Written this way, a value that is not a number fails the
    // test and gets the warning.
    if (min <= v && v <= max) {
        value = v;
        Changed();
        return;
    }
    Warn(RowRefusal(GetName() + GetNameSuffix(), FormatPrintf(g_strCommon.msgValMustBeBetweanDbl, {min, max})));
}

QString CEditDblProperty::DisplayText() const
{
    return FormatNumber(value, 4);
}

bool CComboTextDataProperty::StartEdit(const QRect& cell)
{
    if (!IsEnabled() || !m_owner)
        return false;
    QStringList texts;
    // Stays -1 when the stored data matches no entry, so the list opens with nothing preselected.
    int selected = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        texts << list[i].first;
        if (list[i].second == data)
            selected = static_cast<int>(i);
    }
    m_owner->OpenDropDown(DropRect(cell), this, texts, selected, false, QString());
    return true;
}

void CComboTextDataProperty::OnEditorText(const QString& chosen)
{
    for (const auto& [text, value] : list) {
        if (text == chosen) {
            // Stores the choice without calling Changed, so the callback isn't told; the value is
            // read later through GetSelectedData.
            data = value;
            return;
        }
    }
    // A text that is not in the list resets the data to 0 instead of keeping the old choice.
    data = 0;
}

QString CComboTextDataProperty::DisplayText() const
{
    for (const auto& [text, value] : list)
        if (value == data)
            return text;
    return QString();
}

int CComboTextDataProperty::GetSelectedData() const
{
    // Data that matches no entry is reported as 0, so 0 means either an entry with that value or
    // no valid choice.
    for (const auto& entry : list)
        if (entry.second == data)
            return data;
    return 0;
}

void CComboTextDataProperty::SetSelectedData(int value)
{
    // A value that is not in the list is ignored and the current choice stays.
    for (const auto& entry : list)
        if (entry.second == value) {
            data = value;
            return;
        }
}

bool CComboIntTextProperty::StartEdit(const QRect& cell)
{
    if (!IsEnabled() || !m_owner)
        return false;
    QStringList texts;
    int selected = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        texts << list[i].first;
        if (list[i].second == value)
            selected = static_cast<int>(i);
    }
    // When no entry stands for the value, the number itself is passed along as text, so a value
    // typed earlier isn't lost from view.
    m_owner->OpenDropDown(DropRect(cell), this, texts, selected, editable,
                          selected < 0 ? FormatInteger(value) : QString());
    return true;
}

void CComboIntTextProperty::OnEditorText(const QString& chosen)
{
    // Entries are tried before numbers. If the list pairs "None" with 0, that text stores 0, while
    // 7 matches no entry and is then checked against min and max.
    for (const auto& [text, number] : list) {
        if (text == chosen) {
            value = number;
            Changed();
            return;
        }
    }
    QString warning;
    if (!ReadRowInt(GetName() + GetNameSuffix(), chosen, min, max, value, warning)) {
        Warn(warning);
        return;
    }
    Changed();
}

QString CComboIntTextProperty::DisplayText() const
{
    // The reverse of OnEditorText: a number that was typed but equals an entry's value is shown as
    // that entry's text.
    for (const auto& [text, number] : list)
        if (number == value)
            return text;
    return FormatInteger(value);
}

// Starts on the first unit and moves to the given one if the list has it, so index is -1 only for
// an empty list.
CComboUnitProperty::CComboUnitProperty(IPropertyGridCtrl* owner, const QString& name,
                                       const std::vector<UnitDesc>& list, const UnitDesc& selected,
                                       ICallBack* callback)
    : CEditorProperty(owner, name, callback), units(list), index(list.empty() ? -1 : 0)
{
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].IsEqual(selected)) {
            index = static_cast<int>(i);
            break;
        }
}

bool CComboUnitProperty::StartEdit(const QRect& cell)
{
    if (!IsEnabled() || !m_owner)
        return false;
    QStringList texts;
    for (const UnitDesc& unit : units)
        texts << GetUnitText(unit);
    m_owner->OpenDropDown(DropRect(cell), this, texts, index, false, QString());
    return true;
}

void CComboUnitProperty::OnEditorText(const QString& chosen)
{
    // Units are recognised by their display text, the same text StartEdit put in the list; an
    // unknown text leaves the choice unchanged.
    for (size_t i = 0; i < units.size(); ++i)
        if (GetUnitText(units[i]) == chosen) {
            index = static_cast<int>(i);
            Changed();
        }
}

QString CComboUnitProperty::DisplayText() const
{
    UnitDesc unit;
    return GetSelectedUnit(unit) ? GetUnitText(unit) : QString();
}

bool CComboUnitProperty::GetSelectedUnit(UnitDesc& unit) const
{
    // On false the caller's unit isn't touched. This covers the empty list, where index is -1.
    if (index < 0 || index >= static_cast<int>(units.size()))
        return false;
    unit = units[static_cast<size_t>(index)];
    return true;
}

// With three pairs, a selected index of 7 becomes 2 and -1 becomes 0. The empty list is handled
// first because clamp requires an upper bound no lower than the lower one, and here it would be
// -1.
CComboNameTextProperty::CComboNameTextProperty(IPropertyGridCtrl* owner, const QString& name,
                                               const std::vector<CStringPair>& pairs, int selected,
                                               ICallBack* callback)
    : CEditorProperty(owner, name, callback), list(pairs),
      index(pairs.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(pairs.size()) - 1))
{
}

bool CComboNameTextProperty::StartEdit(const QRect& cell)
{
    // Asks no enabled state: an empty cell alone refuses.
    if (DisplayText().isEmpty() || !m_owner)
        return false;
    QStringList texts;
    for (const CStringPair& pair : list)
        texts << pair.first;
    m_owner->OpenDropDown(DropRect(cell), this, texts, index, false, QString());
    return true;
}

void CComboNameTextProperty::OnEditorText(const QString& chosen)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == chosen) {
            // Only the index changes; neither the grid nor the callback is notified.
            index = static_cast<int>(i);
            return;
        }
}

QString CComboNameTextProperty::DisplayText() const
{
    CStringPair pair;
    return GetSelectedItem(pair) ? pair.first : QString();
}

bool CComboNameTextProperty::GetSelectedItem(CStringPair& pair) const
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    pair = list[static_cast<size_t>(index)];
    return true;
}

QString CColorProperty::DisplayText() const
{
    const QColor c = ColorFromRef(colour);
    return QString("[%1, %2, %3]").arg(c.red()).arg(c.green()).arg(c.blue());
}

void CColorProperty::Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint)
{
    if (!IsVisible())
        return;
    // The corners are inclusive, so the swatch spans 41 pixels, and the text starts at 52 to leave
    // a gap after it.
    const QRect swatch(QPoint(cell.left() + 4, cell.top() + 3), QPoint(cell.left() + 44, cell.bottom() - 5));
    painter.fillRect(swatch, ColorFromRef(colour));
    painter.setPen(Qt::black);
    painter.drawRect(swatch);
    painter.setPen(paint.row);
    DrawCellText(painter, cell.adjusted(52, 0, 0, 0), DisplayText());
}

bool CColorProperty::StartEdit(const QRect&)
{
    if (!m_owner)
        return true;
    // The dialog works on a copy, so cancelling leaves the stored colour alone and the grid isn't
    // notified.
    COLORREF chosen = colour;
    if (m_owner->AskColor(chosen)) {
        colour = chosen;
        ItemChanged();
    }
    return true;
}

void CDirectoryProperty::Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint)
{
    if (!IsVisible())
        return;
    painter.setPen(paint.row);
    DrawCellText(painter, cell.adjusted(4, 3, -4, -5), path);
}

bool CDirectoryProperty::StartEdit(const QRect&)
{
    QString chosen;
    // Works without an owner too, with a null owner passed for the dialog; path is replaced only
    // when a folder was chosen.
    if (BrowseForFolder(path, m_owner ? m_owner->FolderOwner() : nullptr, chosen))
        path = chosen;
    // Told also when the user cancelled.
    ItemChanged();
    return true;
}

// A negative LOGFONT height is the character height alone, while a positive one is the cell height
// and includes the internal leading, which has to come off first. At 96 dpi, -16 gives 12 points,
// and 19 with a leading of 3 gives 12 as well.
int CFontProperty::Points(int height, int internalLeading, int dpiY)
{
    if (height < 0)
        return -PropertyGridRules::MulDiv(height, 72, dpiY);
    return PropertyGridRules::MulDiv(height - internalLeading, 72, dpiY);
}

QString CFontProperty::DisplayTextAt(int dpiY, int internalLeading) const
{
    return QString("%1, %2").arg(FaceName(font)).arg(Points(font.lfHeight, internalLeading, dpiY));
}

QString CFontProperty::DisplayText() const
{
    // No painter is at hand here, so fixed values are used. For a positive height the result can
    // differ from the painted text: 19 gives 14 points without the leading.
    return DisplayTextAt(96, 0);
}

void CFontProperty::Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint)
{
    if (!IsVisible())
        return;
    painter.save();
    // Face and style of the stored font at the grid's text height.
    QFont shown = CGraphColorScheme::FontFromLogFont(font);
    const QFont current = painter.font();
    // A QFont holds its size either in pixels or in points, and pixelSize is -1 in the second
    // case, so the size is copied in the unit the grid's font uses.
    if (current.pixelSize() > 0)
        shown.setPixelSize(current.pixelSize());
    else
        shown.setPointSizeF(current.pointSizeF());
    painter.setFont(shown);
    const QFontMetrics metrics = painter.fontMetrics();
    // The leading is what ascent and descent take up beyond the pixel size, for example 15 + 4 -
    // 16 = 3. It is measured on the font as shown at the grid's size and never goes below zero.
    const int leading = std::max(metrics.ascent() + metrics.descent() - QFontInfo(shown).pixelSize(), 0);
    // The text takes the item's own colour as a preview, so it ignores the row and selection
    // colours.
    painter.setPen(ColorFromRef(colour));
    DrawCellText(painter, cell.adjusted(4, 3, 0, -5), DisplayTextAt(paint.dpiY, leading));
    painter.restore();
}

bool CFontProperty::StartEdit(const QRect&)
{
    if (!m_owner)
        return true;
    LOGFONT chosen = font;
    COLORREF chosenColour = colour;
    // Font and colour are edited as copies and taken over together, so a cancelled dialog changes
    // neither.
    if (m_owner->AskFont(chosen, chosenColour)) {
        font = chosen;
        colour = chosenColour;
        ItemChanged();
    }
    return true;
}
