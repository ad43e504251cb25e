/*
 * Gives the collection programs one cached host name and a caller-owned service manager rooted in
 * the data folder.
 */
#include "online/CollectorService.h"

#include "common/DataPaths.h"
#include "platform/ServiceManager.h"
#include "platform/SystemInfo.h"

QString GetLocalComputerName()
{
    static const QString name = platform::ComputerName();
    return name;
}

std::unique_ptr<platform::ServiceManager> CreateCollectorServiceManager()
{
    return platform::CreateServiceManager(GetDataFolder() + QStringLiteral("/services"));
}
