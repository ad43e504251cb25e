/*
 * Shows a cursor bar across the top of its parent and lets its value boxes be edited in place. A
 * left press finds the box under the pointer and opens an editor on it, through the hook if one is
 * set, else a plain line edit. The editor's text comes back through a callback that first checks
 * that widget, bar and item are still there. The plain editor reports when it loses the focus,
 * whichever way that happens.
 */
#include "graph_widgets/CursorBarWidget.h"

#include "graph/ColorScheme.h"
#include "graph/CursorBar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Enter and Escape hand the focus back; losing it reports the text once.
class CPlainValueEdit : public QLineEdit
{
public:
    CPlainValueEdit(QWidget* parent, std::function<void(const QString&)> done)
        : QLineEdit(parent), m_done(std::move(done))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // These keys only move the focus away; the focus-out event that follows calls Finish, so
        // the text is reported in one place.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            if (parentWidget())
                parentWidget()->setFocus();
            else
                clearFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        Finish();
    }

private:
    void Finish()
    {
        if (!m_done)
            return;
        // Taken out and cleared before hide(), which can bring another focus-out and so enter
        // Finish again; that second call then finds nothing to report. The explicit null is needed
        // because a moved-from std::function has no defined content.
        auto done = std::move(m_done);
        m_done = nullptr;
        hide();
        deleteLater();
        // text() still works here, as deleteLater removes the editor only once the event loop is
        // back.
        done(text());
    }

    std::function<void(const QString&)> m_done;
};

} // namespace

CCursorBarWidget::CCursorBarWidget(CCursorbar* bar, QWidget* parent) : QWidget(parent), m_bar(bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the bar takes the focus from an open plain editor, which ends that edit.
    setFocusPolicy(Qt::ClickFocus);
    if (m_bar)
        m_bar->SetFocusOwnerHook([this] {
            if (parentWidget())
                parentWidget()->setFocus();
        });
    UpdatePosition();
}

void CCursorBarWidget::UpdatePosition()
{
    // For a bar not created yet this does nothing, also when called from the constructor; the
    // position then has to be updated again later.
    if (!m_bar || !m_bar->IsCreated())
        return;
    // The bar learns the parent's width before its own width and height are read for the geometry.
    if (parentWidget())
        m_bar->UpdatePosition(parentWidget()->width());
    setGeometry(0, 0, m_bar->GetWidth(), m_bar->GetHeight());
    update();
}

void CCursorBarWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // Qt does not erase the background of an opaque widget, so it is filled here when the bar
    // paints nothing.
    if (!m_bar || !m_bar->Paint(&dc, rect()))
        dc.fillRect(rect(), ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursorBar_bg)));
}

void CCursorBarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bar)
        return;
    CCurbarEditItemOD* item = m_bar->HitValueBox(event->position().toPoint());
    if (!item) {
        // A press beside the value boxes hands the focus to the parent.
        if (parentWidget())
            parentWidget()->setFocus();
        return;
    }
    // The callback runs long after this press. The widget may be deleted by then or the bar may
    // have dropped the item, so HoldsItem is asked before the item pointer is used.
    QPointer<CCursorBarWidget> self(this);
    auto done = [self, item](const QString& text) {
        if (!self || !self->m_bar || !self->m_bar->HoldsItem(item))
            return;
        item->OnValueEdited(text);
        self->update();
    };
    if (m_hook)
        m_hook(this, item->GetValueRect(), item->GetValueText(), item->IsReadOnly(), std::move(done));
    else
        OpenPlainEditor(item->GetValueRect(), item->GetValueText(), item->IsReadOnly(), std::move(done));
}

void CCursorBarWidget::OpenPlainEditor(const QRect& box, const QString& text, bool readOnly,
                                       std::function<void(const QString&)> done)
{
    QPointer<CCursorBarWidget> self(this);
    auto* editor = new CPlainValueEdit(this, [self, done = std::move(done)](const QString& typed) {
        // Forgotten before the text is passed on, as the finished editor is already due for
        // deletion.
        if (self)
            self->m_editor = nullptr;
        done(typed);
    });
    m_editor = editor;
    // Updates stay off until the editor has its place, font and text, so that no half prepared
    // state is painted.
    setUpdatesEnabled(false);
    editor->setGeometry(box);
    editor->setFont(GetGraphColorScheme()->Font(SchemeEntry::controls));
    editor->setText(text);
    editor->setReadOnly(readOnly);
    editor->show();
    editor->setFocus();
    // With everything selected, the first key typed replaces the old value.
    editor->selectAll();
    setUpdatesEnabled(true);
}
