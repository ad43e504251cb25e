#include "app/program/ProgramParts.h"

#include "app/DbWindow.h"
#include "app/MainFrame.h"
#include "app/dbwindow/DBChild.h"
#include "celldlg/limits/DynAbsLimitPack.h"
#include "graph/widgets/DataSelectDlg.h"
#include "instruments/analyser/ZR8RouteStore.h"
#include "instruments/analyser/widgets/ZR8ProInstrumentWnd.h"
#include "instruments/analyser/widgets/ZR8ProRouteTreeWnd.h"
#include "instruments/collector/widgets/K8100ContentList.h"
#include "instruments/collector/widgets/K8100DesktopHost.h"
#include "instruments/collector/widgets/K8100InstrumentWnd.h"
#include "online/K2316Unit.h"
#include "pages/reports/WebViewLoader.h"
#include "pages/reports/WebViewModule.h"
#include "tree/DBTree.h"

#include <QApplication>

namespace {

// After a route was stored: the plant tree of the window showing its database.
void RepaintStoredTree(I_Db* db)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<CMainFrame*>(top);
        IDbWindow* window = frame ? frame->FindDbChild(db) : nullptr;
        if (!window)
            continue;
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
