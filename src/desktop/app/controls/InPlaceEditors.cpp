/*
 * Puts line edits and drop-downs over a cell or grid row and turns Qt's key, focus and popup
 * events into calls on the logic objects. Enter and Escape mostly just move the focus or mark the
 * edit, and the text is delivered when the focus leaves or a choice is made. Closing is posted and
 * deletes the widget, and the destructors of all but CFloatingEditBox then report the end. Sinks,
 * cells and bound strings are plain pointers and must outlive their editor.
 */
#include "app/controls/InPlaceEditors.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Child of owner over rect, with owner's font, shown and focused.
void PlaceEditor(QWidget* editor, QWidget* owner, const QRect& rect)
{
    // Makes close() delete the editor, which is what finally runs its destructor.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setFont(owner->font());
    editor->setGeometry(rect);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

// The close is posted, as the editor may be inside its own event handler.
void PostClose(QWidget* editor)
{
    // Should the editor be destroyed before the event loop gets here, Qt drops the queued call.
    QMetaObject::invokeMethod(editor, &QWidget::close, Qt::QueuedConnection);
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CFloatingEditBox::CFloatingEditBox(QWidget* owner, const QRect& rect, ICallBack* sink, const QString& text,
                                   bool border)
    : QLineEdit(owner), m_owner(owner), m_logic(sink)
{
    setFrame(border);
    setText(text);
    PlaceEditor(this, owner, rect);
    selectAll();
}

void CFloatingEditBox::keyPressEvent(QKeyEvent* event)
{
    // Nothing is delivered here: moving the focus triggers focusOutEvent, which hands over the
    // text and closes.
    if (FloatingEditBoxLogic::GivesFocusAway(event->key())) {
        if (m_owner)
            m_owner->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CFloatingEditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup such as the context menu borrows the focus for a while, so the edit goes on.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (m_logic.FocusLost(text()))
        PostClose(this);
}

CFloatingComboBox::CFloatingComboBox(QWidget* owner, const QRect& rect, ICallBack* sink, const QStringList& items,
                                     int selected, bool editable, const QString& editText)
    : QComboBox(owner), m_owner(owner), m_logic(sink)
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setCurrentIndex(selected);
    if (editable) {
        // What is typed stays as typed: an inline completion would turn "0"
        // into the first entry it begins ("0.1") without a word.
        setCompleter(nullptr);
        // Comes after setCurrentIndex, because selecting -1 clears the edit field.
        if (selected < 0)
            setEditText(editText);
        lineEdit()->selectAll();
        lineEdit()->installEventFilter(this);
    }
    // While the list is open the keys go to its view rather than to this box, so Escape has to be
    // caught there.
    view()->installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // Tells the step queued by hidePopup that a choice was made and that it has nothing left
        // to do.
        m_activated = true;
        m_logic.SelectionEnded(currentText());
        RequestClose();
    });
    // The popup opens relative to the box, so the box must be placed and shown first.
    PlaceEditor(this, owner, rect);
    if (!editable)
        showPopup();
}

CFloatingComboBox::~CFloatingComboBox()
{
    // Runs after a cancel too, so the sink hears of the end however the editor closed.
    m_logic.Destroyed();
}

void CFloatingComboBox::RequestClose()
{
    if (m_logic.CloseRequested())
        PostClose(this);
}

void CFloatingComboBox::hidePopup()
{
    // Read before the base call hides the list; a call with the list already closed must not end
    // the edit.
    const bool wasVisible = view()->isVisible();
    QComboBox::hidePopup();
    // The list hides before a choice is applied; a list closed without a choice ends
    // the selection as cancelled, which delivers the text as it stands (unless Escape
    // cancelled the editor). Decided once the choice, if any, has been made.
    if (!wasVisible || m_logic.Cancelled())
        return;
    // With a choice, activated sets the flag after this line and before the queued step runs,
    // which then does nothing. Without one the flag stays false and the step delivers the current
    // text.
    m_activated = false;
    QMetaObject::invokeMethod(this, [this] {
        if (!m_activated && !m_logic.Cancelled()) {
            m_logic.SelectionEnded(currentText());
            RequestClose();
        }
    }, Qt::QueuedConnection);
}

void CFloatingComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_logic.Escape();
        RequestClose();
        return;
    }
    if (IsEnter(event->key())) {
        m_logic.EnterClosedList(currentText());
        RequestClose();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CFloatingComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of KeyPress, so Escape is taken here before it can trigger a
    // shortcut elsewhere. Seeing the same Escape in both events merely repeats the cancel.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape in the open list cancels the editor, not only the list.
            m_logic.Escape();
            // Calls the base version, so the override's handling of a list closed without a choice
            // is not entered.
            QComboBox::hidePopup();
            RequestClose();
            return true;
        }
        // Enter in the open list is left to Qt, which turns it into a choice and emits activated.
        if (event->type() == QEvent::KeyPress && watched != view() && IsEnter(key->key())) {
            m_logic.EnterClosedList(currentText());
            RequestClose();
            return true;
        }
    }
    // The line edit and the box may both report the same loss of focus; Deliver lets just the
    // first text through. An open list holds the focus itself, so that case does not count as
    // leaving.
    if (watched == lineEdit() && event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason && !view()->isVisible()) {
            m_logic.FocusLost(currentText());
            RequestClose();
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CFloatingComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || view()->isVisible())
        return;
    m_logic.FocusLost(currentText());
    RequestClose();
}

CFloatingEdit::CFloatingEdit(QWidget* list, int flags, const QRect& rect, CEditResponse* cell, QString* bound)
    : QLineEdit(list), m_list(list), m_logic(bound, cell, flags)
{
    setFrame(false);
    if (bound)
        setText(*bound);
    PlaceEditor(this, list, rect);
    selectAll();
}

// The cell is told from here, so it hears of the end even when the list destroys the editor as its
// child.
CFloatingEdit::~CFloatingEdit()
{
    m_logic.Ended();
}

void CFloatingEdit::keyPressEvent(QKeyEvent* event)
{
    if (CellEditLogic::GivesFocusAway(event->key())) {
        // Must come before the focus moves: setFocus runs focusOutEvent at once, and Commit there
        // has to find the cancel mark already set.
        m_logic.Key(event->key());
        if (m_list)
            m_list->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CFloatingEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // After Escape this stores nothing, yet the editor still closes.
    m_logic.Commit(text());
    PostClose(this);
}

CFloatingCombo::CFloatingCombo(QWidget* list, bool dropDownList, int flags, const QRect& rect, CEditResponse* cell,
                               const QStringList& items, QString* bound)
    : QComboBox(list), m_list(list), m_logic(bound, cell, flags)
{
    setEditable(!dropDownList);
    setInsertPolicy(QComboBox::NoInsert);
    const QString text = bound ? *bound : QString();
    // With no items there is nothing to select, so an editable box just shows the bound text.
    if (items.isEmpty()) {
        if (isEditable())
            setEditText(text);
    } else {
        addItems(items);
        const int selected = CellEditLogic::InitialSelection(items, text);
        setCurrentIndex(selected);
        if (selected < 0 && isEditable())
            setEditText(text);
    }
    view()->installEventFilter(this);
    if (lineEdit())
        lineEdit()->installEventFilter(this);
    // A choice is taken at once, then the focus goes back to the list.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Puts the chosen item into the edit field first, because CommitAndClose reads
        // currentText.
        if (isEditable())
            setEditText(itemText(index));
        // Commits before the focus moves; the loss of focus that follows may commit the same text
        // once more.
        CommitAndClose();
        if (m_list)
            m_list->setFocus(Qt::OtherFocusReason);
    });
    PlaceEditor(this, list, rect);
    if (dropDownList)
        showPopup();
}

CFloatingCombo::~CFloatingCombo()
{
    m_logic.Ended();
}

void CFloatingCombo::CommitAndClose()
{
    m_logic.Commit(currentText());
    PostClose(this);
}

void CFloatingCombo::keyPressEvent(QKeyEvent* event)
{
    // Enter commits through the loss of focus that follows, and Escape goes the same way but finds
    // the commit blocked.
    if (CellEditLogic::GivesFocusAway(event->key())) {
        m_logic.Key(event->key());
        if (m_list)
            m_list->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CFloatingCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape ||
            (event->type() == QEvent::KeyPress && watched != view() && IsEnter(key->key()))) {
            // Key notes only Escape; for Enter in the line edit it changes nothing, and the text
            // is committed once the focus goes. The list is hidden first, since the focus handlers
            // ignore a loss while it is visible.
            m_logic.Key(key->key());
            QComboBox::hidePopup();
            if (m_list)
                m_list->setFocus(Qt::OtherFocusReason);
            else
                clearFocus();
            return true;
        }
    }
    if (watched == lineEdit() && event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason && !view()->isVisible())
            CommitAndClose();
    }
    return QComboBox::eventFilter(watched, event);
}

void CFloatingCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || view()->isVisible())
        return;
    CommitAndClose();
}

// repaint draws at once, where update would wait for the event loop; a null window is skipped.
void PumpPaintMessages(QWidget* window)
{
    if (window)
        window->repaint();
}
