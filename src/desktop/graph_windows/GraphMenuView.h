#pragma once

class CGraphMenu;
class QPoint;
class QWidget;

// Shows the menu at the global point and returns the chosen command id, 0 when
// the user chose nothing. The caller hands the id to the window's OnCommand.
int ShowGraphMenu(const CGraphMenu& menu, QWidget* owner, const QPoint& globalPoint);
