#pragma once

#include "pages/TabWnd.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

class QMenu;

// Base of the page items: a child window of the page with a sizing border.
// The left button moves it inside the visible client area of the page, the
// border resizes it, a popup menu restacks and closes it, and it shows a
// blue frame while it has the focus. The kinds add only their content.
//
// An item owns itself: it is deleted when its window closes, and it leaves
// its page's list then at the latest.
class CTabFrameWnd : public QWidget, public ITabWnd
{
    Q_OBJECT
public:
    // Menu commands of the frame; the kinds use 0 (edit), 1 (close) and 2..9.
    static constexpr unsigned kCmdEdit = 0;
    static constexpr unsigned kCmdClose = 1;
    static constexpr unsigned kCmdMoveToBack = 33396;
    static constexpr unsigned kCmdMoveToFront = 33761;
    static constexpr unsigned kCmdMoveBackward = 33763;
    static constexpr unsigned kCmdMoveForward = 33764;
    static constexpr int kBorder = 4;      // width of the sizing border, pixels
    static constexpr int kMaxHeight = 5000; // items may be dragged this high
    static constexpr int kHandDelayMs = 100;

    // rect: pixels in the page's client coordinates.
    CTabFrameWnd(CTab* page, const QRect& rect);
    ~CTabFrameWnd() override;

    bool IsPageItem() const override { return true; }
    bool DrawTo(QPainter* painter, const QRect& target, const QRect& sheet, QString* title, int refresh) override;
    QWidget* GetWindow() override { return this; }

    virtual bool HasFocus() const { return hasFocus(); }
    virtual void OnFirstPaint() {}
    // The content into r (client area on screen, target rectangle on a sheet).
    virtual void Draw(QPainter& painter, const QRect& r, bool printing);
    // The edit action; true when the content changed.
    virtual bool Edit() { return false; }
    virtual void AddMenuItems(QMenu& menu) {}
    virtual bool OnItemCommand(unsigned id) { return false; }

    // The whole popup menu: the kind's entries, then "Position".
    void BuildMenu(QMenu& menu);
    // A menu command as the menu delivers it.
    void OnCommand(unsigned id);
    QRect ClientRect() const;
    bool IsMoving() const { return m_moving; }
    // The cursor the item shows at pos (its own coordinates).
    Qt::CursorShape CursorAt(QPoint pos) const;

protected:
    // Adds a menu entry carrying command id.
    static void AddEntry(QMenu& menu, const QString& text, unsigned id, bool checked = false, bool checkable = false);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
    int EdgesAt(QPoint pos) const;
    void ShowMenu(QPoint globalPos);

    bool m_moving = false;
    int m_resizeEdges = None;
    QPoint m_last; // global cursor position at the last press or move
    bool m_painted = false;
    QElapsedTimer m_menuTick;
};
