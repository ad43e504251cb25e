/*
 * Shows typed properties as rows of a name and a value, and leaves the painting and editing of the
 * value to the property itself. The model owns the properties and hands out a plain list of
 * pointers in row order, which the delegate, the lookups and the mouse handler share. A left click
 * on a value cell calls the property's StartEdit, and the view offers the edit box, drop-down,
 * colour and font questions through the grid interface. A changed property comes back through
 * OnItemChanged, which repaints its row. Editors have to be closed before the properties are
 * destroyed, so both the destructors and RemoveAllProperties do that first.
 */
#include "app/controls/PropertyGrid.h"

#include "app/controls/InPlaceEditors.h"
#include "app/controls/OneValueDialogs.h"

#include "graph/ColorScheme.h"
#include "settings/StrCommon.h"
#include "graph/DrawPrimitives.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

class PropertyRowDelegate : public QStyledItemDelegate
{
public:
    explicit PropertyRowDelegate(CPropertyGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        IPropertyItem* item = m_grid->PropertyAt(index.row());
        // Tested before the painter is saved, so this return needs no restore.
        if (!item)
            return;
        painter->save();
        const QPalette& pal = option.palette;
        const QRect& rect = option.rect;
        if (dynamic_cast<CSeparatorProperty*>(item)) {
            // A group header: button face across the row, the name in bold.
            painter->fillRect(rect, pal.color(QPalette::Button));
            if (index.column() == 0) {
                QFont bold = painter->font();
                bold.setBold(true);
                painter->setFont(bold);
                painter->setPen(Qt::black);
                painter->drawText(rect.adjusted(4, 0, 0, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                                  item->GetName());
            }
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // Stripes are worked out from the whole list of properties and the row number, not from
        // the row number alone.
        painter->fillRect(rect, selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                         : PropertyGridRules::StripeColor(m_grid->PropertyItems(), index.row()));
        // Hands the property the row's colours and resolution, so that it can draw its value
        // without knowing the view. Without a paint device 96 dpi is assumed.
        PropertyPaint paint;
        paint.row = selected ? Qt::white : Qt::black;
        paint.text = pal.color(QPalette::Active, QPalette::WindowText);
        paint.grey = pal.color(QPalette::Disabled, QPalette::WindowText);
        paint.dpiY = painter->device() ? painter->device()->logicalDpiY() : 96;
        if (index.column() == 0) {
            painter->setPen(paint.row);
            // Names are indented by 12 pixels and shortened to what remains: a column of 100
            // pixels leaves 88 for the name and its suffix together.
            const QRect name = rect.adjusted(12, 0, 0, 0);
            const QString shown = painter->fontMetrics().elidedText(item->GetName() + item->GetNameSuffix(),
                                                                    Qt::ElideRight, name.width());
            painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        } else {
            item->Draw(*painter, rect, paint);
        }
        painter->restore();
    }

private:
    CPropertyGridCtrl* m_grid;
};

} // namespace

int PropertyGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_view.size());
}

int PropertyGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PropertyGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount())
        return {};
    IPropertyItem* item = m_view[static_cast<size_t>(index.row())];
    return index.column() == 0 ? item->GetName() + item->GetNameSuffix() : item->DisplayText();
}

QVariant PropertyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? g_strCommon.Property : g_strCommon.Value;
}

// Takes ownership. Both vectors grow together between the begin and end calls, so that an index
// means the same row in each.
void PropertyGridModel::Append(IPropertyItem* item)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_items.emplace_back(item);
    m_view.push_back(item);
    endInsertRows();
}

void PropertyGridModel::Clear()
{
    beginResetModel();
    // The plain pointers go before the objects they point to, so Items never lists a destroyed
    // property.
    m_view.clear();
    m_items.clear();
    endResetModel();
}

void PropertyGridModel::RowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
}

CPropertyGridCtrl::CPropertyGridCtrl(QWidget* parent) : CPropertyGridView(parent), m_model(new PropertyGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new PropertyRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setShowGrid(true);
    // The scroll bar is always there because SizeColumns always takes its width off the second
    // column.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CPropertyGridCtrl::~CPropertyGridCtrl()
{
    // The base destructor closes editors too, but by then virtual calls no longer reach this
    // class. Closing them here lets a property that answers its editor's end still find this
    // grid's OnItemChanged.
    CloseEditors();
}

CPropertyGridView::~CPropertyGridView()
{
    CloseEditors();
}

void CPropertyGridView::CloseEditors()
{
    // An open editor reports to its property; it goes before the properties do.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<CFloatingEditBox*>(editor) || qobject_cast<CFloatingComboBox*>(editor))
            delete editor;
}

const std::vector<IPropertyItem*>& CPropertyGridCtrl::PropertyItems() const
{
    return m_model->Items();
}

bool CPropertyGridCtrl::Create(const QRect& rect, QWidget* parent)
{
    if (m_created)
        return false;
    m_created = true;
    // Changing the parent hides a widget, which is why show has to follow. The columns are sized
    // after the geometry because they depend on the width.
    setParent(parent);
    setGeometry(rect);
    SizeColumns();
    show();
    return true;
}

// The second column gives up the width of the scroll bar. With a width of 301 and a scroll bar of
// 17 the columns get 150 and 133, so the integer halves never overrun the room left.
void CPropertyGridCtrl::SizeColumns()
{
    const int w = width();
    setColumnWidth(0, w / 2);
    setColumnWidth(1, w / 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void CPropertyGridCtrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    SizeColumns();
}

bool CPropertyGridCtrl::AddProperty(IPropertyItem* property)
{
    if (!property)
        return false;
    m_model->Append(property);
    // A separator stretches over both columns. The span needs the row's number, so it is set after
    // the row has been appended as the last one.
    if (dynamic_cast<CSeparatorProperty*>(property))
        setSpan(m_model->rowCount() - 1, 0, 1, 2);
    return true;
}

IPropertyItem* CPropertyGridCtrl::FindProperty(const QString& name) const
{
    for (IPropertyItem* item : m_model->Items())
        if (item->GetName() == name)
            return item;
    return nullptr;
}

int CPropertyGridCtrl::IndexOfProperty(const IPropertyItem* property) const
{
    const auto& items = m_model->Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == property)
            return static_cast<int>(i);
    return -1;
}

void CPropertyGridCtrl::RemoveAllProperties()
{
    CloseEditors();
    // The view keeps spans by row number, apart from the model; left in place they could fall on
    // ordinary properties added later.
    clearSpans();
    m_model->Clear();
}

IPropertyItem* CPropertyGridCtrl::PropertyAt(int row) const
{
    const auto& items = m_model->Items();
    return row >= 0 && row < static_cast<int>(items.size()) ? items[static_cast<size_t>(row)] : nullptr;
}

QRect CPropertyGridCtrl::ValueCell(int row) const
{
    return visualRect(m_model->index(row, 1));
}

// Ignores a property that is not in this grid, for which the search gives -1.
void CPropertyGridCtrl::OnItemChanged(IPropertyItem* item)
{
    const int row = IndexOfProperty(item);
    if (row >= 0)
        m_model->RowChanged(row);
}

void CPropertyGridView::OpenEditBox(const QRect& cell, ICallBack* sink, const QString& text, bool border)
{
    // The pointer is not kept: the viewport owns the editor, and CloseEditors finds it among the
    // viewport's children.
    new CFloatingEditBox(viewport(), cell, sink, text, border);
}

void CPropertyGridView::OpenDropDown(const QRect& cell, ICallBack* sink, const QStringList& items, int selected,
                                     bool editable, const QString& editText)
{
    new CFloatingComboBox(viewport(), cell, sink, items, selected, editable, editText);
}

bool CPropertyGridView::AskColor(COLORREF& colour)
{
    const QColor chosen = QColorDialog::getColor(ColorFromRef(colour), this);
    // Cancelling the dialog gives an invalid colour; the caller's value is then left as it was.
    if (!chosen.isValid())
        return false;
    colour = ColorToRef(chosen);
    return true;
}

bool CPropertyGridView::AskFont(LOGFONT& font, COLORREF& colour)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, CGraphColorScheme::FontFromLogFont(font), this);
    if (!ok)
        return false;
    // Starts from the caller's font so that fields the dialog does not cover keep their values.
    // The result is copied back only at the end, after the cancelled case has returned.
    LOGFONT out = font;
    // The name is cut to kFaceSize - 1 characters and the array zeroed first, so at least one
    // terminating null always remains.
    const QString face = chosen.family().left(LOGFONT::kFaceSize - 1);
    std::fill(std::begin(out.lfFaceName), std::end(out.lfFaceName), u'\0');
    for (int i = 0; i < face.size(); ++i)
        out.lfFaceName[i] = face[i].unicode();
    // A font sized in points reports -1 as its pixel size and is converted: 12 points at 96 dpi
    // make 12 * 96 / 72 = 16 pixels. The height is stored negative, which in a LOGFONT means
    // character height rather than cell height.
    const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                              : PropertyGridRules::MulDiv(chosen.pointSize(), logicalDpiY(), 72);
    out.lfHeight = -pixels;
    out.lfWeight = chosen.weight();
    out.lfItalic = chosen.italic();
    out.lfUnderline = chosen.underline();
    out.lfStrikeOut = chosen.strikeOut();
    font = out;
    (void)colour; // the platform's font dialog offers no colour; the stored one stays
    return true;
}

void CPropertyGridView::ShowWarning(const QString& caption, const QString& text)
{
    ShowDialogMessage(this, QMessageBox::Warning, caption, text);
}

void CPropertyGridCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    IPropertyItem* item = index.isValid() ? PropertyAt(index.row()) : nullptr;
    if (item && event->button() == Qt::LeftButton) {
        // A click on the value cell goes to the property and selects nothing.
        const QRect cell = ValueCell(index.row()).translated(0, -2);
        if (cell.contains(p)) {
            item->StartEdit(cell);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}
