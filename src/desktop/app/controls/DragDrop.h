#pragma once

#include "app/controls/DragFormats.h"

#include <QObject>
#include <QPixmap>

class QWidget;

// Starts drags of one block of bytes in one drag format; the payload's handles must
// stay registered until StartDrag returns.
class IDragSource
{
public:
    virtual ~IDragSource() = default;

    // Runs one drag from source with the effects allowed; returns when it ended. The
    // target does the work in its Drop.
    void StartDrag(QWidget* source, std::uint16_t formatId, int allowedEffects, const QByteArray& bytes);

    // Set when a drag starts; the tree list clears it at its next button press or
    // release and starts no new drag while it is set.
    int dragging = 0;
};

// The picture of a feedback cursor (the images are ours; the numbers name them).
QPixmap DragCursorPixmap(int cursor);

// Platform drop actions for effects, and back (the placement modes show as a move).
Qt::DropActions DropActionsFor(int effects);
Qt::DropAction DropActionFor(int effect);
int EffectFor(Qt::DropAction action);
// The key state of a drag as the targets read it: 1 left, 2 right, 4 Shift, 8 Ctrl,
// 16 middle button, 32 Alt.
int DragKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// Forwards the drag events of a window to its IDragTarget.
class CDropTargetFilter : public QObject
{
    Q_OBJECT
public:
    CDropTargetFilter(IDragTarget* target, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IDragTarget* m_target;
    QWidget* m_window;
};
