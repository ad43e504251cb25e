/*
 * Widget that edits the levels of one limit pack: drop-down boxes for the levels below, value
 * labels on their boundaries above. The tool's model holds the state, while boxes and labels are
 * child widgets made from it. User actions go to the tool, which asks for a value where needed,
 * changes the model, and then rebuilds the children when their number changed or just lays them
 * out again. Labels read their text and selection from the model by index, so widgets and model
 * must be brought back in step after every change in the number of values.
 */
#include "celldlg/limits/LimitsTool2.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/SmallControls.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0xA0A0A0;    // RGB(160,160,160)
constexpr COLORREF kMidGrey = 0x808080; // RGB(128,128,128)
constexpr COLORREF kNearWhite = 0xF5F5F5;
constexpr int kCmdAdd = 33757;
constexpr int kCmdEdit = 33758;
constexpr int kCmdDelete = 33759;
// Room under a label's text for its triangle.
constexpr int kTriangleRoom = 6;

// One asker is shared by every tool in the process. It starts as an empty function, which AskValue
// takes as the sign to open the real dialog.
CLimitsTool2::ValueAsker& Asker()
{
    static CLimitsTool2::ValueAsker asker;
    return asker;
}

QFont ControlsFont()
{
    return GetGraphColorScheme()->Font(SchemeEntry::controls);
}

// The system's button face, as the tool and its children paint their ground.
QColor Background(const QWidget* widget)
{
    return widget->palette().color(QPalette::Button);
}

// The items of a level box, filled with their level's colour.
class LevelItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool enabled = option.state & QStyle::State_Enabled;
        // The colour sits in Qt::UserRole + 1 because AddLevel's addItem call puts the severity id
        // into Qt::UserRole. Disabled items get no fill, just grey text.
        if (enabled)
            painter->fillRect(option.rect, ColorFromRef(COLORREF(index.data(Qt::UserRole + 1).toInt())));
        painter->setPen(ColorFromRef(enabled ? kBlack : kGrey));
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
            // A one-pixel pen makes drawRect reach one pixel past the rectangle's width and
            // height, so -3 on the right and bottom leaves the same two-pixel margin as 2 on the
            // left and top.
            painter->drawRect(option.rect.adjusted(2, 2, -3, -3));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The delegate's parent is the combo that created it, which lets the list rows follow the
        // box's height: a box 30 high gives rows of 24, and one 15 high gives the minimum of 12.
        const auto* combo = qobject_cast<const QComboBox*>(parent());
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (combo)
            size.setHeight(std::max(12, combo->height() - 6));
        return size;
    }
};

// The value dialog of the tool: Return with an empty text says why nothing
// happens, instead of nothing at all (OK stays disabled while it is empty).
class LimitValueDlg : public OneParamDlg
{
public:
    using OneParamDlg::OneParamDlg;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // A disabled OK button stands for an empty text here. The key is consumed with the
        // message, and the focus goes back to the edit so that typing can go on.
        if (enter && event->modifiers() == Qt::NoModifier && !OkButton()->isEnabled()) {
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, EmptyLimitValueText());
            Edit()->setFocus();
            return;
        }
        OneParamDlg::keyPressEvent(event);
    }
};

} // namespace

QString EmptyLimitValueText()
{
    return QStringLiteral("Enter a number: a limit value cannot be empty.");
}

CColorCombo_v2::CColorCombo_v2(QWidget* parent) : QComboBox(parent)
{
    setFont(ControlsFont());
    setItemDelegate(new LevelItemDelegate(this));
}

void CColorCombo_v2::AddLevel(const SeverityRec& level)
{
    addItem(level.Name, level.ID);
    // The item just added is the last one, hence count() - 1. Items must be added in the order of
    // the model's severities, because the box's current index is used directly as a severity
    // index.
    setItemData(count() - 1, level.Color, Qt::UserRole + 1);
}

int CColorCombo_v2::SelectedColor() const
{
    // Without a chosen item the colour is 0, which is black; paintEvent returns before it would
    // use that.
    return currentIndex() < 0 ? 0 : itemData(currentIndex(), Qt::UserRole + 1).toInt();
}

void CColorCombo_v2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QRect area = rect();
    painter.fillRect(area, Background(this));
    // With no severity chosen the box is left as plain ground, without frame, text or arrow.
    if (currentIndex() < 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ColorFromRef(enabled ? kBlack : kGrey));
    painter.setBrush(enabled ? ColorFromRef(COLORREF(SelectedColor())) : Background(this));
    painter.drawRoundedRect(area.adjusted(0, 0, -1, -1), 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ColorFromRef(kNearWhite));
    painter.drawRoundedRect(area.adjusted(1, 1, -2, -2), 2.5, 2.5);

    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    // The text ends two pixels before the arrow button. In a box 100 wide with the button at 80,
    // the right edge moves by -(100 - 80) - 2 = -22, so the last text pixel is 77 and the divider
    // stands at 80.
    const QRect text = area.adjusted(2, 0, -(area.width() - button.left()) - 2, 0);
    painter.setPen(ColorFromRef(enabled ? kBlack : kGrey));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, currentText());
    painter.drawLine(button.left(), area.top() + 3, button.left(), area.bottom() - 2);
    DrawMarker(&painter, 4, QPoint(button.center().x(), button.center().y() + 2), 3, enabled ? kBlack : kGrey,
               enabled ? kBlack : kGrey);
}

CPositionEdit::CPositionEdit(CLimitsTool2* tool, int index) : QWidget(tool), m_tool(tool), m_index(index)
{
    setMouseTracking(true);
}

void CPositionEdit::FitToText()
{
    // The size comes from the tool's fitted font, not from the widget's own, so the tool's FitFont
    // must have run first. The index must be valid in the model, as the label's text is read
    // without a range check.
    const QFontMetrics metrics(m_tool->LabelFont());
    const QString text = m_tool->Model().Labels()[size_t(m_index)].text;
    const int width = metrics.horizontalAdvance(text) + 4;
    const int upper = m_tool->height() / 2;
    const int height = CLimitLevelsModel::FitLabelHeight(upper, metrics.height() + kTriangleRoom);
    // The height is capped at the upper half, or at one text row with its triangle when the half
    // is smaller than that. The width has a floor of 12 pixels so that a short text still leaves
    // something to click.
    resize(std::max(width, 12), std::min(height, std::max(upper, metrics.height() + kTriangleRoom)));
    // Resizing keeps the top left corner in place, which would shift the bottom centre; setting
    // the same anchor again puts it back on the boundary.
    SetAnchor(m_anchor.x(), m_anchor.y());
}

void CPositionEdit::SetAnchor(int x, int y)
{
    m_anchor = QPoint(x, y);
    // For a label 40 wide and 30 high, the anchor (100, 50) gives the top left corner (80, 20), so
    // the label ends just above y = 50.
    move(x - width() / 2, y - height());
}

void CPositionEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background(this));
    const bool enabled = isEnabled();
    const COLORREF ink = enabled ? kBlack : kGrey;
    const CLimitLevelsModel::Label& label = m_tool->Model().Labels()[size_t(m_index)];
    const QFontMetrics metrics(m_tool->LabelFont());
    painter.setFont(m_tool->LabelFont());
    painter.setPen(ColorFromRef(ink));
    painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     label.text);
    // The triangle's tip one pixel above the anchor, at the label's bottom centre.
    DrawMarker(&painter, 4, QPoint(width() / 2, height() - 1), 5, ink, ink);
    if (m_hover || label.selected) {
        // Selection wins over hovering: a selected label keeps its black frame while the mouse is
        // on it, and grey marks a label that is just hovered.
        painter.setPen(ColorFromRef(label.selected ? kBlack : kMidGrey));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRect(0, 0, width() - 1, metrics.height()), 1, 1);
    }
}

void CPositionEdit::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        m_tool->ToggleLabel(m_index);
        // The tool handles the Delete key, so it needs the focus once a label has been clicked.
        m_tool->setFocus();
    } else if (event->button() == Qt::RightButton) {
        m_tool->LabelMenu(m_index, event->globalPosition().toPoint());
    }
}

void CPositionEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        m_tool->EditValue(m_index);
}

void CPositionEdit::enterEvent(QEnterEvent*)
{
    if (isEnabled() && !m_hover) {
        m_hover = true;
        update();
    }
}

void CPositionEdit::leaveEvent(QEvent*)
{
    if (m_hover) {
        m_hover = false;
        update();
    }
}

void CPositionEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

CLimitsTool2::CLimitsTool2(const QRect& rect, LimitsPack* pack, I_Db* db, QWidget* parent)
    : QWidget(parent), m_db(db), m_model(pack, [db] {
          std::vector<SeverityRec> levels;
          if (db)
              db->GetSeverities(levels);
          return levels;
      }())
{
    setGeometry(rect);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
    // The order matters: the font is fitted to the height set by setGeometry, and Rebuild measures
    // the labels with that font.
    FitFont();
    Rebuild();
    show();
}

CLimitsTool2::~CLimitsTool2() = default;

void CLimitsTool2::SetValueAsker(ValueAsker asker)
{
    Asker() = std::move(asker);
}

CLimitLevelsModel::Rect CLimitsTool2::ClientRect() const
{
    return {0, 0, width(), height()};
}

void CLimitsTool2::FitFont()
{
    // The labels stand in the upper half: a font too tall for it is made
    // smaller so that the text is never cut.
    m_labelFont = ControlsFont();
    // The fit starts from the full-size font each time, so the text grows back when the tool does.
    // A tool 40 high has 20 - 6 = 14 pixels of room; a font of 18 pixels with a line height of 20
    // then becomes 18 * 14 / 20 = 12.
    const int room = height() / 2 - kTriangleRoom;
    QFontMetrics metrics(m_labelFont);
    // With four pixels of room or less, which means a tool below 22 pixels in height, the font
    // keeps its normal size.
    if (room > 4 && metrics.height() > room) {
        // pixelSize() is -1 for a font set in points; the line height then serves as the starting
        // size.
        const int pixels = m_labelFont.pixelSize() > 0 ? m_labelFont.pixelSize() : metrics.height();
        m_labelFont.setPixelSize(std::max(4, pixels * room / metrics.height()));
    }
}

bool CLimitsTool2::WriteToPack()
{
    return m_model.WriteToPack();
}

void CLimitsTool2::Rebuild()
{
    // The children are deleted and made anew, so pointers taken earlier from Boxes() or
    // ValueLabels() are no longer valid after this call.
    for (CColorCombo_v2* box : m_boxes)
        delete box;
    for (CPositionEdit* label : m_labels)
        delete label;
    m_boxes.clear();
    m_labels.clear();
    for (int i = 0; i < m_model.LevelCount(); ++i) {
        auto* box = new CColorCombo_v2(this);
        for (const SeverityRec& level : m_model.Severities())
            box->AddLevel(level);
        box->setCurrentIndex(m_model.Boxes()[size_t(i)]);
        box->setEnabled(isEnabled());
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling a box does not write into the model. The box finds its level by its place in
        // m_boxes instead of a captured number.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            auto it = std::find(m_boxes.begin(), m_boxes.end(), box);
            if (it != m_boxes.end())
                m_model.SetBoxSeverity(int(it - m_boxes.begin()), index);
            box->update();
        });
        box->show();
        m_boxes.push_back(box);
    }
    for (int i = 0; i < int(m_model.Labels().size()); ++i) {
        auto* label = new CPositionEdit(this, i);
        label->setEnabled(isEnabled());
        label->show();
        m_labels.push_back(label);
    }
    Relayout();
}

void CLimitsTool2::Relayout()
{
    const CLimitLevelsModel::Rect client = ClientRect();
    const int n = int(m_boxes.size());
    for (int i = 0; i < n; ++i) {
        CLimitLevelsModel::Rect level;
        if (CLimitLevelsModel::GetLevelRect(client, i, n, level))
            m_boxes[size_t(i)]->setGeometry(level.left, level.top, level.right - level.left, level.bottom - level.top);
    }
    for (int i = 0; i < int(m_labels.size()); ++i) {
        int x = 0;
        int y = 0;
        // Label i stands at the end of level i. The index is clamped to the last level, and a
        // label for which there is no anchor keeps its old place.
        if (!CLimitLevelsModel::GetAnchor(client, std::min(i, n - 1), n, x, y))
            continue;
        // The index has to be set before FitToText, which reads the label's text through it, and
        // the anchor comes last because it depends on the final size.
        m_labels[size_t(i)]->SetIndex(i);
        m_labels[size_t(i)]->FitToText();
        m_labels[size_t(i)]->SetAnchor(x, y);
        // Neighbouring labels may overlap when levels are narrow; raising them in turn puts the
        // label further right on top.
        m_labels[size_t(i)]->raise();
    }
    update();
}

void CLimitsTool2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background(this));
    const COLORREF ink = isEnabled() ? kBlack : kGrey;
    const CLimitLevelsModel::Rect client = ClientRect();
    const int n = int(m_boxes.size());
    for (int i = 0; i < n; ++i) {
        CLimitLevelsModel::Rect level;
        if (!CLimitLevelsModel::GetLevelRect(client, i, n, level))
            continue;
        // The level is the lower half, so half its height is also the middle of the upper half: in
        // a tool 80 high the level runs from 40 to 80 and the mark stands at y = 20.
        const QPoint mark((level.left + level.right) / 2, (level.bottom - level.top) / 2);
        DrawMarker(&painter, 8, mark, 3, ink, ink);
        DrawMarker(&painter, 2, mark, 12, ink, ink);
    }
}

void CLimitsTool2::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        // A click that reaches the tool itself hit neither a box nor a label. Where it landed has
        // no effect, since the model places the new value by its size.
        AddLimitValue();
    } else if (event->button() == Qt::RightButton) {
        CPopupMenu menu(this);
        menu.AppendItem(g_strCommon.Add, kCmdAdd);
        // exec() waits for the choice and returns null when the menu is closed without one.
        QAction* chosen = menu.Menu()->exec(event->globalPosition().toPoint());
        if (chosen && chosen->data().toInt() == kCmdAdd)
            AddLimitValue();
    }
}

void CLimitsTool2::keyPressEvent(QKeyEvent* event)
{
    if (isEnabled() && event->key() == Qt::Key_Delete) {
        DeleteSelectedValues();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent can react.
    QWidget::keyPressEvent(event);
}

void CLimitsTool2::resizeEvent(QResizeEvent*)
{
    // The font comes first, as Relayout sizes the labels with it.
    FitFont();
    Relayout();
}

void CLimitsTool2::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Rebuild may have disabled the children explicitly, and Qt does not enable such a child
        // again along with its parent. They therefore have to be switched here.
        for (CColorCombo_v2* box : m_boxes)
            box->setEnabled(isEnabled());
        for (CPositionEdit* label : m_labels)
            label->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

bool CLimitsTool2::AskValue(const QString& caption, QString& text)
{
    for (;;) {
        bool ok = false;
        if (Asker()) {
            // text goes in and out, so a refused entry appears again in the next round for
            // correction.
            ok = Asker()(this, caption, g_strCommon.Value, text);
        } else {
            LimitValueDlg dialog(caption, g_strCommon.Value, text, this);
            ok = dialog.exec() == QDialog::Accepted;
            if (ok)
                text = dialog.GetValue();
        }
        if (!ok)
            return false;
        double value = 0.0;
        if (CLimitLevelsModel::ParseTyped(text, value))
            return true;
        // A text that is no number is not taken as 0: the question comes again.
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, FormatPrintf(g_strCommon.NotNumberFmt, {text}));
    }
}

void CLimitsTool2::AddLimitValue()
{
    QString text;
    if (!AskValue(g_strLimitsPack.AddLimitVal, text))
        return;
    double value = 0.0;
    // AskValue returned true only after this same text had parsed, so the result needs no second
    // check.
    CLimitLevelsModel::ParseTyped(text, value);
    m_model.AddValue(value);
    // A new value brings a new level with it, so both the boxes and the labels have to be made
    // again.
    Rebuild();
}

void CLimitsTool2::EditValue(int index)
{
    if (index < 0 || index >= int(m_model.Labels().size()))
        return;
    // The question starts from the shown text, not the exact double. Confirming it unchanged
    // therefore still stores the rounded value in place of the exact one.
    QString text = m_model.Labels()[size_t(index)].text;
    if (!AskValue(g_strLimitsPack.EditLimVal, text))
        return;
    double value = 0.0;
    CLimitLevelsModel::ParseTyped(text, value);
    if (!m_model.EditValue(index, value)) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strLimitsPack.Msg_NotSOrtLimits);
        return;
    }
    // An edit leaves the number and order of the values as they were, so the existing widgets can
    // stay; the label is measured again for its new text.
    Relayout();
    update();
}

void CLimitsTool2::DeleteSelectedValues()
{
    if (!m_model.DeleteSelected()) {
        ShowDialogMessage(this, QMessageBox::Information, g_strCommon.Info, g_strLimitsPack.Msg_LimMustBeSel);
        return;
    }
    // Deleting values also removes levels, and the indices of the labels that remain shift, hence
    // the full rebuild.
    Rebuild();
}

void CLimitsTool2::RemoveValue(int index)
{
    if (m_model.RemoveValue(index))
        Rebuild();
}

void CLimitsTool2::ToggleLabel(int index)
{
    m_model.ToggleSelected(index);
    // Selection changes neither size nor position, so repainting the one label is enough.
    if (index >= 0 && index < int(m_labels.size()))
        m_labels[size_t(index)]->update();
}

void CLimitsTool2::LabelMenu(int index, const QPoint& globalPos)
{
    CPopupMenu menu(this);
    menu.AppendItem(g_strCommon.Edit, kCmdEdit);
    menu.AppendItem(g_strCommon.Delete, kCmdDelete);
    QAction* chosen = menu.Menu()->exec(globalPos);
    if (!chosen)
        return;
    if (chosen->data().toInt() == kCmdEdit)
        EditValue(index);
    else if (chosen->data().toInt() == kCmdDelete)
        RemoveValue(index);
}
