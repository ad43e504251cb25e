#include "app/WQTApp.h"
#include "app/WQTAppWarmUp.h"
#include "PVX2014/AllocatorLimits.h"
#include "PVX2014/ProgramParts.h"
#include "PVX2014/ProgramSwitches.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before anything starts: --help and a wrong switch answer and end here.
    if (const int code = CheckProgramSwitches(argc, argv); code >= 0)
        return code;
    SetAllocatorLimits();
    // The fonts and picture formats are set up beside the start-up from here on.
    CStartupWarmUp warmUp;
    QApplication::setOrganizationName(QStringLiteral("Velko"));
    QApplication::setApplicationName(QStringLiteral("PVX2014"));
    QApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    // The HTML views (Qt WebEngine) share GL contexts, which is set before the
    // application object; the engine itself is loaded on first use.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CWQTApp::BeginAccountsLoadEarly();
    QApplication qapp(argc, argv);
    warmUp.ApplicationMade();
    RegisterProgramParts(QCoreApplication::applicationDirPath());
    int code = 0;
    {
        CWQTApp app(QCoreApplication::arguments());
        code = app.Run();
    }
    warmUp.Finish();
    return code;
}
