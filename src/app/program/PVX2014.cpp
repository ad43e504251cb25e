/*
 * Starts the program: the application names and HTMLEditor's preparation come before the
 * QApplication, and the program parts are registered before CWQTApp is made and run.
 */
#include "app/WQTApp.h"
#include "app/program/ProgramParts.h"
#include "pages/reports/view/HTMLEditor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setOrganizationName(QStringLiteral("Velko"));
    QApplication::setApplicationName(QStringLiteral("PVX2014"));
    QApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    HTMLEditor::PrepareApplication();
    QApplication qapp(argc, argv);
    RegisterProgramParts();
    CWQTApp app(QCoreApplication::arguments());
    return app.Run();
}
