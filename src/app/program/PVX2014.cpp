#include "app/WQTApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setOrganizationName(QStringLiteral("Velko"));
    QApplication::setApplicationName(QStringLiteral("PVX2014"));
    QApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    QApplication qapp(argc, argv);
    CWQTApp app(QCoreApplication::arguments());
    return app.Run();
}
