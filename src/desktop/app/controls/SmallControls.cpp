/*
 * Supplies small Qt widgets: a striped list, a unit drop-down, a picture button, a colour
 * drop-down and a context menu builder. Geometry, stripe colours and menu states come from
 * window-free functions, which the widgets and their delegates call while painting or adding
 * items. The unit drop-down pairs its descriptors with the combo's items by index alone, so both
 * lists have to change together. Colour items carry their value as item data, and the open list
 * and the closed combo draw it through one shared painter.
 */
#include "app/controls/SmallControls.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"

#include <QFile>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace SmallControlRules {

QColor ZebraRowColor(int row)
{
    return row % 2 ? QColor(255, 255, 255) : QColor(255, 250, 205);
}

QRect ImageButtonRect(const QRect& client, const QSize& image, bool pressed)
{
    // An empty picture or button gives a null rectangle, so no scaling is tried on a zero size.
    if (image.isEmpty() || client.isEmpty())
        return QRect();
    // A 20x20 picture in a 100x40 button at the origin is enlarged to 40x40 and lands at x = 50 -
    // 20 = 30, y = 20 - 20 = 0; pressed, at (31, 1).
    const QSize fitted = image.scaled(client.size(), Qt::KeepAspectRatio);
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    int x = (client.left() + right) / 2 - fitted.width() / 2;
    int y = (client.top() + bottom) / 2 - fitted.height() / 2;
    if (pressed) {
        ++x;
        ++y;
    }
    return QRect(QPoint(x, y), fitted);
}

QImage KeyOutMagenta(const QImage& image)
{
    // The 32-bit format makes the cast of a scan line to QRgb valid. The test ignores alpha, so
    // half-transparent magenta is cleared as well, and writing 0 clears colour and alpha together.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FF00FFu)
                line[x] = 0;
    }
    return out;
}

QRect ColorSwatchRect(const QRect& item)
{
    const QRect inset = item.adjusted(2, 2, -2, -2);
    // QRect corners are inclusive, hence the - 1: an item 100 wide and 20 high at the origin gets
    // a swatch from (2, 2) to (24, 17). The outline drawn later reaches column 25 and the text
    // starts at 26, so they don't overlap.
    return QRect(inset.topLeft(), QPoint(item.left() + item.width() / 4 - 1, inset.bottom()));
}

QPoint ColorTextPoint(const QRect& item)
{
    return QPoint(item.left() + item.width() / 4 + 2, item.top() + 2);
}

MenuItemState PopupItemState(bool enabled, bool checkItem, bool checked)
{
    // The flags (enabled false, checked true) give {true, false, false} here, but {false, true,
    // true} for a check item.
    if (!checkItem)
        return {true, false, false};
    return {enabled, true, checked};
}

} // namespace SmallControlRules

QString UnitComboModel::AddUnit(const UnitDesc& unit)
{
    m_units.push_back(unit);
    return GetUnitText(unit);
}

UnitDesc UnitComboModel::UnitAt(int index) const
{
    // The range test also covers the -1 a combo reports when nothing is selected.
    return index >= 0 && index < Count() ? m_units[static_cast<size_t>(index)] : EmptyUnitDesc();
}

int UnitComboModel::IndexToSelect(const UnitDesc& unit, int current) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_units[static_cast<size_t>(i)].IsEqual(unit))
            return i;
    return current;
}

int UnitComboModel::DroppedWidthAfterAdd(int droppedWidth, int textWidth)
{
    // With a list 100 wide, a text of 99 leaves it alone and one of 100 makes it 104; a following
    // text of 102 then changes nothing.
    return textWidth >= droppedWidth ? textWidth + 4 : droppedWidth;
}

namespace {

class ZebraDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The stripe goes down before the base class paints, which would otherwise be covered by
        // it. Selected rows are skipped so that the style's highlight stays visible.
        if (!(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, SmallControlRules::ZebraRowColor(index.row()));
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Swatch and name of one colour (text and swatch in the grey of inactive captions
// when disabled).
void PaintColorItem(QPainter& painter, const QRect& rect, uint colour, const QString& name, bool enabled,
                    const QColor& text, const QColor& disabled)
{
    const QColor swatch = enabled ? ColorFromRef(colour) : disabled;
    painter.setPen(enabled ? text : swatch);
    const QPoint at = SmallControlRules::ColorTextPoint(rect);
    painter.drawText(QRect(at, rect.bottomRight()), Qt::AlignLeft | Qt::AlignVCenter, name);
    const QRect box = SmallControlRules::ColorSwatchRect(rect);
    painter.fillRect(box, swatch);
    painter.setPen(Qt::black);
    painter.drawRect(box);
}

class ColorItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QColor window = pal.color(QPalette::Base);
        const QColor text = pal.color(QPalette::Text);
        QColor back = window;
        QColor fore = text;
        if (selected) {
            back = pal.color(QPalette::Highlight);
            // Inverts the text colour and drops the alpha bits: black 0xFF000000 becomes
            // 0x00FFFFFF, white. QColor ignores alpha in such a value, so the result is opaque.
            fore = QColor(~text.rgb() & 0xFFFFFF);
        }
        painter->fillRect(option.rect, back);
        PaintColorItem(*painter, option.rect, index.data(Qt::UserRole).toUInt(), index.data(Qt::DisplayRole).toString(),
                       enabled, fore, pal.color(QPalette::Disabled, QPalette::Text));
    }
};

} // namespace

ListCtrlZebra::ListCtrlZebra(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    // A view doesn't take ownership of its delegate; the parent given here deletes it.
    setItemDelegate(new ZebraDelegate(this));
}

CComboboxDtUnit::CComboboxDtUnit(QWidget* parent) : QComboBox(parent) {}

void CComboboxDtUnit::AddUnit(const UnitDesc& unit)
{
    // The descriptor is stored before the item is added, because adding the first item can make it
    // current and signal that; a slot asking for the selected unit then finds it.
    const QString text = m_units.AddUnit(unit);
    addItem(text);
    // The dropped list is as wide as the combo until a text needs more.
    const int current = DroppedWidth();
    const int next = UnitComboModel::DroppedWidthAfterAdd(current, fontMetrics().horizontalAdvance(text));
    if (next != current) {
        m_droppedWidth = next;
        view()->setMinimumWidth(next);
    }
}

void CComboboxDtUnit::SelectUnit(const UnitDesc& unit)
{
    // Without a match the current index is set again, which leaves the selection as it was.
    setCurrentIndex(m_units.IndexToSelect(unit, currentIndex()));
}

void CComboboxDtUnit::RemoveAllUnits()
{
    clear();
    m_units.RemoveAllUnits();
}

CImageButton::CImageButton(QWidget* parent) : QAbstractButton(parent) {}

bool CImageButton::LoadImage(const QString& file)
{
    QImage image;
    // On failure the previous picture stays in place.
    if (!QFile::exists(file) || !image.load(file))
        return false;
    SetImage(image);
    return true;
}

void CImageButton::SetImage(const QImage& image)
{
    m_image = SmallControlRules::KeyOutMagenta(image);
    update();
}

QSize CImageButton::sizeHint() const
{
    return m_image.isNull() ? QSize(24, 24) : m_image.size();
}

void CImageButton::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = SmallControlRules::ImageButtonRect(rect(), m_image.size(), isDown());
    painter.drawImage(target, m_image);
}

CColorPickerCB::CColorPickerCB(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ColorItemDelegate(this));
    Fill();
}

void CColorPickerCB::paintEvent(QPaintEvent*)
{
    // The frame and arrow of the platform, the chosen colour drawn as in the list.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The name is painted by PaintColorItem below, beside the swatch, so the style gets no text to
    // show.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        PaintColorItem(painter, field, currentData().toUInt(), currentText(), isEnabled(),
                       palette().color(QPalette::Text), palette().color(QPalette::Disabled, QPalette::Text));
}

void CColorPickerCB::Fill()
{
    if (m_filled)
        return;
    // The colour is stored as uint under the default user role, the type and role that both
    // painting paths read back.
    for (const NamedColor& c : GetNamedColors())
        addItem(QString::fromUtf16(c.name), QVariant::fromValue(static_cast<uint>(c.colour)));
    m_filled = true;
    setCurrentIndex(0);
}

CPopupMenu::CPopupMenu(QWidget* owner) : m_owner(owner), m_menu(new QMenu(owner)) {}

CPopupMenu::~CPopupMenu()
{
    delete m_menu;
}

bool CPopupMenu::AppendItem(const QString& text, int commandId, bool enabled, bool checkItem, bool checked,
                            QMenu* submenu)
{
    // A submenu is entered through its own menu action, which remains the submenu's property; a
    // plain entry gets a new action owned by this menu.
    QAction* action = submenu ? submenu->menuAction() : new QAction(text, m_menu);
    if (submenu)
        action->setText(text);
    const SmallControlRules::MenuItemState state = SmallControlRules::PopupItemState(enabled, checkItem, checked);
    action->setData(commandId);
    action->setEnabled(state.enabled);
    action->setCheckable(state.checkable);
    action->setChecked(state.checked);
    const QList<QAction*> actions = m_menu->actions();
    // A null action means append at the end. If the menu already holds actions added by other
    // means, new entries go in ahead of them, in call order.
    QAction* before = m_position < actions.size() ? actions[m_position] : nullptr;
    m_menu->insertAction(before, action);
    ++m_position;
    return true;
}

bool CPopupMenu::AppendSeparator()
{
    const QList<QAction*> actions = m_menu->actions();
    QAction* before = m_position < actions.size() ? actions[m_position] : nullptr;
    m_menu->insertSeparator(before);
    // A separator is an action too, so it has to be counted for the next insertion to land after
    // it.
    ++m_position;
    return true;
}
