/*
 * Caches the host name in a function-local static, initialised once even under concurrent calls.
 */
#include "online/CollectorService.h"

#include "platform/SystemInfo.h"

QString GetLocalComputerName()
{
    static const QString name = platform::ComputerName();
    return name;
}
