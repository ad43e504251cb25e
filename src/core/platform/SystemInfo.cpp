#include "platform/SystemInfo.h"

#include <QSysInfo>

namespace platform {

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

} // namespace platform
