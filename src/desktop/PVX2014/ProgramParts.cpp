/*
 * Fills the registries through which the lower layers reach the desktop program's windows, dialogs
 * and hooks. It also supplies one such hook, which repaints the plant tree of a database after a
 * route was stored in it.
 */
#include "PVX2014/ProgramParts.h"

#include "app/DbWindow.h"
#include "app/MainFrame.h"
#include "dbwindow/DBChild.h"
#include "celldlg/limits/DynAbsLimitPack.h"
#include "graph_widgets/DataSelectDlg.h"
#include "analyser/ZR8RouteStore.h"
#include "analyser_widgets/ZR8ProInstrumentWnd.h"
#include "analyser_widgets/ZR8ProRouteTreeWnd.h"
#include "route_collector_widgets/K8100ContentList.h"
#include "route_collector_widgets/K8100DesktopHost.h"
#include "route_collector_widgets/K8100InstrumentWnd.h"
#include "online/K2316Unit.h"
#include "pages/reports/WebViewLoader.h"
#include "pages/reports/WebViewModule.h"
#include "tree/DBTree.h"

#include <QApplication>

namespace {

// After a route was stored: the plant tree of the window showing its database.
void RepaintStoredTree(I_Db* db)
{
    // Top-level widgets that are not a CMainFrame cast to null and are skipped, as is a frame that
    // has no window for this database.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<CMainFrame*>(top);
        IDbWindow* window = frame ? frame->FindDbChild(db) : nullptr;
        if (!window)
            continue;
        // A scroll area paints its content on the viewport, so the update goes there; it only
        // queues the repaint.
        for (CDBTree* tree : window->findChildren<CDBTree*>())
            tree->viewport()->update();
    }
}

} // namespace

void RegisterProgramParts(const QString& programFolder)
{
    RegisterWebViewModule(programFolder + u'/' + QLatin1String(kWebViewModuleName));
    RegisterDbWindow();
    RegisterOnlineUnits();
    RegisterZR8RouteTreeWindow();
    SetDbTreeRepaintHook(RepaintStoredTree);
    RegisterRecordPickerDialog();
    RegisterDynLimitPackDialog();
    RegisterK8100DesktopHost();
    RegisterK8100InstrumentWindows();
    RegisterZR8InstrumentWindows();
    RegisterK8100ContentWindow();
}
