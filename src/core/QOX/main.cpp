// QOX: collects the data of the online units of one database, "-DB:<name>".
#include "platform/ServiceHost.h"
#include "collector/CollectorHost.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Made first: the stop signal is blocked before any thread exists.
    platform::ServiceHost host;
    QCoreApplication app(argc, argv);
    // Written into a file it upgrades, as the desktop program writes its own:
    // a file left with none is upgraded again at every open.
    QCoreApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    return RunCollectorHost(host, QCoreApplication::arguments());
}
