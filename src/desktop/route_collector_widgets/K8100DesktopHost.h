#pragma once

#include "route_collector/K8100Host.h"

// The collector model's surroundings in the desktop program: the information
// popup, which repaints itself while the exchanges block the user-interface
// thread, and the open-file dialog for memory dump files.
class CK8100DesktopHost : public IK8100Host
{
public:
    std::unique_ptr<I_InfoWnd> CreatePopup(const QString& caption) override;
    bool PickMemFile(const QString& title, QString& path) override;
    bool PickPackageFile(bool save, QString& path) override;
};

// Installs the desktop host once and takes the device settings of cfg.ini.
void RegisterK8100DesktopHost();
