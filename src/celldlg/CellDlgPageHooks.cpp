#include "celldlg/CellDlgPageHooks.h"

// Until the route and online page classes exist the dialog goes without them.

QWidget* CreateRoutePage(CDataCellDlg&, QWidget*, CDataCellRoute*& page)
{
    page = nullptr;
    return nullptr;
}

void ApplyRoutePage(CDataCellRoute*) {}

QWidget* CreateOnlinePage(CDataCellDlg&, QWidget*, CellOnline*& page)
{
    page = nullptr;
    return nullptr;
}

void ApplyOnlinePage(CellOnline*) {}
