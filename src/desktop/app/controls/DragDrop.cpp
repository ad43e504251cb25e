/*
 * Carries drags between Qt's events and the numeric effects that drag targets work with. StartDrag
 * wraps the bytes in a CDragMimeData and runs the drag; on the receiving window a
 * CDropTargetFilter turns each enter, move and drop event into a ReceiveMove or ReceiveDrop call
 * and translates the answer back. Qt has no action for the two placement modes, so they show as a
 * move, and the exact mode travels in the drag's own data from the last move to the drop.
 */
#include "app/controls/DragDrop.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QWidget>

// Takes a mask, and both placement bits fold into the move action: 17 (copy and 16) gives copy and
// move, while 10 (move and 8) gives move alone.
Qt::DropActions DropActionsFor(int effects)
{
    Qt::DropActions actions;
    if (effects & kDropEffectCopy)
        actions |= Qt::CopyAction;
    if (effects & (kDropEffectMove | kDropEffectPlace8 | kDropEffectPlace16))
        actions |= Qt::MoveAction;
    if (effects & kDropEffectLink)
        actions |= Qt::LinkAction;
    return actions;
}

// Takes one effect, not a mask: a combination such as 3 matches no case and gives the ignore
// action.
Qt::DropAction DropActionFor(int effect)
{
    switch (effect) {
    case kDropEffectCopy: return Qt::CopyAction;
    case kDropEffectMove:
    case kDropEffectPlace8:
    case kDropEffectPlace16: return Qt::MoveAction;
    case kDropEffectLink: return Qt::LinkAction;
    default: return Qt::IgnoreAction;
    }
}

// The way back loses the placement modes: 16 goes out as a move and returns as 2. The drop handler
// makes up for this with LastEffect.
int EffectFor(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return kDropEffectCopy;
    case Qt::MoveAction: return kDropEffectMove;
    case Qt::LinkAction: return kDropEffectLink;
    default: return kDropEffectNone;
    }
}

// The bits add up, so the left button with Ctrl held gives 1 + 8 = 9.
int DragKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (modifiers & Qt::ShiftModifier)
        state |= 4;
    if (modifiers & Qt::ControlModifier)
        state |= 8;
    if (buttons & Qt::MiddleButton)
        state |= 16;
    if (modifiers & Qt::AltModifier)
        state |= 32;
    return state;
}

QPixmap DragCursorPixmap(int cursor)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, so it must be cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An arrow, and a sign for the effect at its lower right.
    const QPolygon arrow({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(9, 20), QPoint(11, 19), QPoint(7, 12),
                          QPoint(12, 12)});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    const QRect sign(16, 16, 14, 14);
    p.setBrush(Qt::white);
    p.drawRect(sign);
    switch (cursor) {
    case 436: // copy
        p.drawLine(19, 23, 27, 23);
        p.drawLine(23, 19, 23, 27);
        break;
    case 437: // move
        p.drawLine(19, 23, 27, 23);
        p.drawLine(24, 20, 27, 23);
        p.drawLine(24, 26, 27, 23);
        break;
    case 450: // link
        p.drawEllipse(QRect(18, 20, 6, 6));
        p.drawEllipse(QRect(22, 20, 6, 6));
        break;
    case 438: // placement inside the plant tree
        p.drawLine(19, 19, 19, 27);
        p.drawLine(19, 27, 27, 27);
        p.drawLine(24, 24, 27, 27);
        break;
    // 439, the number StartDrag passes for the ignore action, has no case of its own and is drawn
    // here.
    default: // none
        p.setPen(QPen(Qt::red, 2));
        p.drawEllipse(QRect(18, 18, 10, 10));
        p.drawLine(20, 26, 26, 20);
        break;
    }
    return pixmap;
}

void IDragSource::StartDrag(QWidget* source, std::uint16_t formatId, int allowedEffects, const QByteArray& bytes)
{
    // Set before exec, so that handlers running during the drag already see it. It is not cleared
    // here when the drag ends.
    dragging = 1;
    auto* drag = new QDrag(source);
    auto* data = new CDragMimeData(formatId, bytes);
    // The link back to the drag lets the target's filter change the move cursor while the drag is
    // running. setMimeData then passes ownership of the data to the drag.
    data->drag = drag;
    drag->setMimeData(data);
    drag->setDragCursor(DragCursorPixmap(436), Qt::CopyAction);
    drag->setDragCursor(DragCursorPixmap(437), Qt::MoveAction);
    drag->setDragCursor(DragCursorPixmap(450), Qt::LinkAction);
    drag->setDragCursor(DragCursorPixmap(439), Qt::IgnoreAction);
    // Blocks in an event loop of its own until the drag has ended, so the target's move and drop
    // handlers run inside this call.
    drag->exec(DropActionsFor(allowedEffects));
    drag->deleteLater();
}

bool IDragTarget::Register(QWidget* window)
{
    // One target serves one window: a second call fails, even for another window.
    if (m_dropTarget || !window)
        return false;
    m_dropTarget = new CDropTargetFilter(this, window);
    return true;
}

// The filter has no QObject parent; the target owns it and deletes it in its destructor.
CDropTargetFilter::CDropTargetFilter(IDragTarget* target, QWidget* window)
    : QObject(nullptr), m_target(target), m_window(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The window may go first; the filter is then no longer needed by it.
    connect(window, &QObject::destroyed, this, [this] { m_window = nullptr; });
}

bool CDropTargetFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the cast fits both event types.
        auto* move = static_cast<QDragMoveEvent*>(event);
        const int effect = m_target->ReceiveMove(
            move->mimeData(), DragKeyState(move->buttons(), move->modifiers()), move->position().toPoint());
        // The placement modes show their own cursor in place of the move cursor.
        if (const auto* ours = qobject_cast<const CDragMimeData*>(move->mimeData()); ours && ours->drag) {
            // Set again on every event, so the plain move cursor returns as soon as the target
            // leaves a placement mode.
            const bool placement = effect == kDropEffectPlace8 || effect == kDropEffectPlace16;
            ours->drag->setDragCursor(DragCursorPixmap(placement ? 438 : 437), Qt::MoveAction);
        }
        const Qt::DropAction action = DropActionFor(effect);
        if (action == Qt::IgnoreAction) {
            // Entering must be accepted for moves to follow; the effect stays none.
            if (event->type() == QEvent::DragEnter && qobject_cast<const CDragMimeData*>(move->mimeData()))
                move->acceptProposedAction();
            // This has to follow acceptProposedAction, which sets the drop action as well and
            // would otherwise show an effect the target refused.
            move->setDropAction(Qt::IgnoreAction);
            if (event->type() == QEvent::DragMove)
                move->ignore();
        } else {
            move->setDropAction(action);
            move->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // For a placement the platform reports just a move. If the last DragOver gave 16, the
        // action reads back as 2 and the recorded 16 replaces it; for other effects the platform's
        // action stands.
        int effect = EffectFor(drop->dropAction());
        if (const auto* ours = qobject_cast<const CDragMimeData*>(drop->mimeData())) {
            const int last = ours->LastEffect();
            if (last == kDropEffectPlace8 || last == kDropEffectPlace16)
                effect = last;
        }
        const int done = m_target->ReceiveDrop(drop->mimeData(), effect, drop->position().toPoint());
        if (done)
            drop->accept();
        else
            drop->ignore();
        return true;
    }
    default:
        return false;
    }
}
