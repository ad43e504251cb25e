/*
 * Hides itself explicitly, so that showing the parent does not show it.
 */
#include "online_widgets/OnlineWnd.h"

COnlineWnd::COnlineWnd(I_Db* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    hide();
}
