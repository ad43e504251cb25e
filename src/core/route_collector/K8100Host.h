#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class I_InfoWnd;

// What the collector model needs of its surroundings: the pauses and the clock of
// the protocol, the progress popup and the choice of a memory dump file. The
// desktop program installs its popup and file dialog; tests install a clock that
// skips the pauses. User-interface thread.
class IK8100Host
{
public:
    virtual ~IK8100Host();
    // Blocks the caller; the popup repaints itself meanwhile.
    virtual void Sleep(int ms);
    // Milliseconds of a steady clock.
    virtual std::int64_t Ticks();
    // A progress popup with this caption, shown at once; a headless one here.
    virtual std::unique_ptr<I_InfoWnd> CreatePopup(const QString& caption);
    // The open-file dialog for "*.mem" files; false (cancelled) here.
    virtual bool PickMemFile(const QString& title, QString& path);
    // Task-modal message boxes; headless: no and nothing.
    virtual bool AskYesNo(const QString& caption, const QString& text);
    virtual void ShowError(const QString& caption, const QString& text);
    virtual void ShowInfo(const QString& caption, const QString& text);
    // The open (".vqx") or save (".vqi") dialog of route packages; false here.
    virtual bool PickPackageFile(bool save, QString& path);
};

// The installed host (null restores the default above). Not owned.
void SetK8100Host(IK8100Host* host);
IK8100Host& GetK8100Host();

// Takes the section "SerialDevices" of an ini file: each key a device description,
// its value the device to open for it (a character device; anything else will
// not open). Returns how many were taken.
int LoadK8100DevicePaths(const QString& iniFile);
