// QOX: collects the data of the online units of one database, "-DB:<name>".
#include "platform/ServiceHost.h"
#include "collector/CollectorHost.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Made first: the stop signal is blocked before any thread exists.
    platform::ServiceHost host;
    QCoreApplication app(argc, argv);
    return RunCollectorHost(host, QCoreApplication::arguments());
}
