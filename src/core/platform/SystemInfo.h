#pragma once

#include <QString>

namespace platform {

// The computer's name at full length (QSysInfo::machineHostName()).
QString ComputerName();

} // namespace platform
