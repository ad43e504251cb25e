#pragma once

class CDataCellDlg;
class CDataCellRoute;
class CellOnline;
class QWidget;

// The route and online pages live in their own files of this library. These
// calls are the dialog's only contact with those classes, so that the dialog
// builds without their headers. Each Create call makes the page as a child of
// parent (the tab control, which then owns it), stores it in page and returns
// its widget, or null when the page cannot be made.
QWidget* CreateRoutePage(CDataCellDlg& dlg, QWidget* parent, CDataCellRoute*& page);
// Writes the page into the dialog's cells in memory; null does nothing.
void ApplyRoutePage(CDataCellRoute* page);
QWidget* CreateOnlinePage(CDataCellDlg& dlg, QWidget* parent, CellOnline*& page);
void ApplyOnlinePage(CellOnline* page);
