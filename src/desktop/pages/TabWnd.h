#pragma once

#include "pages/PageGeometry.h"

#include <QRect>
#include <QString>

class CTab;
class ProtocolItem;
class QPainter;
class QWidget;

// What every window on a graph page is to the page: graph windows and page
// items alike. It keeps the window's place as fractions of the page
// rectangle, so the window follows the page on a resize and lands in the
// right spot on paper. User-interface thread only.
class ITabWnd
{
public:
    ITabWnd(const ITabWnd&) = delete;
    ITabWnd& operator=(const ITabWnd&) = delete;
    virtual ~ITabWnd();

    virtual bool IsGraphWnd() const { return false; }
    virtual bool IsPageItem() const { return false; }
    // A new record of the window for saving, owned by the caller; null here.
    virtual ProtocolItem* MakeProtocolItem() const { return nullptr; }
    // Draws the window into target of a printed sheet (painter coordinates);
    // graph windows give their caption in title. refresh: redraw the screen
    // picture afterwards.
    virtual bool DrawTo(QPainter* painter, const QRect& target, const QRect& sheet, QString* title, int refresh);
    virtual QWidget* GetWindow() = 0;

    // From the window's place and its page's rectangle; nothing without a page.
    void StoreRelativeRect();
    // 0 top, 1 bottom, 2 one step down, 3 one step up (the page's stacking).
    void ChangeZOrder(int mode);
    const RelativeRect& GetRelativeRect() const { return m_rel; }
    // The page the window is on, or null.
    CTab* GetPage();

protected:
    ITabWnd() = default;
    // The record's common part: the place in percent.
    void FillRecordPlace(ProtocolItem& item) const;

private:
    RelativeRect m_rel;
};
