/*
 * Sends Qt drag events to a real widget that is its own drop target, and follows them to DragOver
 * and Drop and back to the event's accepted state and action. The order of set-up matters: formats
 * are registered first, since the target accepts them by id, and then the window is registered,
 * after which it accepts drops.
 */
#include "app/controls/DragDrop.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Moves are logged with key state and position, drops with effect and payload bytes, so one list
// shows what was forwarded and in which order.
struct PlantTree : QWidget, IDragTarget
{
    // A placement effect has no Qt drop action of its own, which makes its translation visible.
    int answer = kDropEffectPlace16;
    QStringList calls;
    int DragOver(std::uint16_t, const QByteArray& b, int keys, const QPoint& p) override
    {
        calls << QString("over %1 %2,%3").arg(keys).arg(p.x()).arg(p.y());
        return answer;
    }
    int Drop(std::uint16_t, const QByteArray& b, int effect, const QPoint& p) override
    {
        calls << QString("drop %1 %2").arg(effect).arg(QString::fromLatin1(b.toHex()));
        return 1;
    }
};

} // namespace

TEST(DragDropWidget, WindowForwardsDragEventsWithEffectsAndRefusesForeignData)
{
    DragFormatRegistry::RegisterDragFormats();
    const std::uint16_t tree = DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB);
    PlantTree window;
    window.resize(200, 200);
    EXPECT_TRUE(window.AddFormat(tree));
    EXPECT_TRUE(window.Register(&window));
    // The second registration is refused, but the first stays in force: the events below still
    // arrive.
    EXPECT_FALSE(window.Register(&window));
    EXPECT_TRUE(window.acceptDrops());
    window.show();

    const QByteArray bytes = EncodePayload(TreeLBPayload{1u, 2u, 1});
    CDragMimeData data(tree, bytes);
    QDragEnterEvent enter(QPoint(10, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(15, 25), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction); // a placement mode shows as a move
    // The event can carry just a Qt action, here a move. Drop still gets 16, so the effect
    // answered by the last DragOver has to be remembered between events; from the action alone it
    // would be 2.
    QDropEvent drop(QPointF(15, 25), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&window, &drop);
    // Key state 9: left button and Ctrl; the drop keeps the placement mode 16.
    EXPECT_EQ(window.calls, (QStringList{"over 9 10,20", "over 9 15,25", "drop 16 010000000200000001000000"}));
    EXPECT_TRUE(drop.isAccepted());

    // The same bytes from another process are not ours: nothing reaches the target.
    window.calls.clear();
    QMimeData foreign;
    foreign.setData(DragFormatRegistry::MimeType(tree), bytes);
    QDragMoveEvent foreignMove(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &foreignMove);
    EXPECT_FALSE(foreignMove.isAccepted());
    QDropEvent foreignDrop(QPointF(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &foreignDrop);
    EXPECT_FALSE(foreignDrop.isAccepted());
    EXPECT_TRUE(window.calls.isEmpty());

    // Each button and modifier has its own bit: right 2, middle 16, Shift 4 and Alt 32 add up to
    // 54, beside left 1 and Ctrl 8 used above.
    EXPECT_EQ(DragKeyState(Qt::RightButton | Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier), 2 + 16 + 4 + 32);
    // Effect bits are translated one by one, so a combined effect gives the combined Qt actions.
    EXPECT_EQ(DropActionsFor(kDropEffectCopy | kDropEffectLink), Qt::CopyAction | Qt::LinkAction);
}
