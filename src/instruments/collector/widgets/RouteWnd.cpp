#include "instruments/collector/widgets/RouteWnd.h"

CRouteWnd::CRouteWnd(I_Db* db, QWidget* window, QWidget* parent) : QWidget(parent), m_db(db), m_window(window)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}
