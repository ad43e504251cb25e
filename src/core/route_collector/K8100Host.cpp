/*
 * Supplies the host that collector code falls back on when the program has set none: its popup is
 * headless, its questions and file choices are declined, and its messages are dropped. It also
 * loads serial device paths from an ini file.
 */
#include "route_collector/K8100Host.h"

#include "common/Progress.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/SerialLink.h"

#include <chrono>
#include <thread>

namespace {

// Not owned: a host must outlive its use here. Setting null brings the fallback back.
IK8100Host* g_host = nullptr;

} // namespace

IK8100Host::~IK8100Host() = default;

void IK8100Host::Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

std::int64_t IK8100Host::Ticks() { return platform::SteadyMilliseconds(); }

std::unique_ptr<I_InfoWnd> IK8100Host::CreatePopup(const QString& caption)
{
    auto popup = std::make_unique<HeadlessInfoWnd>();
    popup->SetCaption(caption);
    return popup;
}

bool IK8100Host::PickMemFile(const QString&, QString&) { return false; }

void SetK8100Host(IK8100Host* host) { g_host = host; }

IK8100Host& GetK8100Host()
{
    static IK8100Host fallback;
    return g_host ? *g_host : fallback;
}

int LoadK8100DevicePaths(const QString& iniFile)
{
    const QString section = QStringLiteral("SerialDevices");
    int taken = 0;
    // Each key is a device description and its value the path, so "Meter=/dev/ttyS0" maps Meter to
    // that path. Entries with an empty key or path are neither set nor counted.
    for (const QString& description : platform::ProfileSectionKeys(iniFile, section)) {
        if (description.isEmpty())
            continue;
        const QString path = platform::ReadProfileString(iniFile, section, description, QString(), 1024);
        if (path.isEmpty())
            continue;
        platform::SerialLink::SetDevicePath(description, path);
        ++taken;
    }
    return taken;
}

bool IK8100Host::AskYesNo(const QString&, const QString&) { return false; }

void IK8100Host::ShowError(const QString&, const QString&) {}

void IK8100Host::ShowInfo(const QString&, const QString&) {}

bool IK8100Host::PickPackageFile(bool, QString&) { return false; }
