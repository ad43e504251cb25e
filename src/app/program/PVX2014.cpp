#include "app/WQTApp.h"
#include "app/dbwindow/DBChild.h"
#include "instruments/analyser/widgets/ZR8ProRouteTreeWnd.h"
#include "online/K2316Unit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setOrganizationName(QStringLiteral("Velko"));
    QApplication::setApplicationName(QStringLiteral("PVX2014"));
    QApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    QApplication qapp(argc, argv);
    RegisterDbWindow();
    RegisterOnlineUnits();
    RegisterZR8RouteTreeWindow();
    CWQTApp app(QCoreApplication::arguments());
    return app.Run();
}
