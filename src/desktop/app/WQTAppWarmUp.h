#pragma once

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// Start-up work that may run on another thread, done beside the start-up on
// the user-interface thread: fontconfig's set-up, which reads every font
// configuration file and may begin before the application object; then Qt's
// font list over it and the image format plug-ins, which the first picture
// read would load one after the other to ask for its format. The
// user-interface thread takes them over when it first needs them, waiting on
// Qt's own locks while they are still being made.
class CStartupWarmUp
{
public:
    // Starts with fontconfig's set-up.
    CStartupWarmUp();
    // Waits for the work (see Finish).
    ~CStartupWarmUp();
    CStartupWarmUp(const CStartupWarmUp&) = delete;
    CStartupWarmUp& operator=(const CStartupWarmUp&) = delete;

    // The application object is made: Qt's part may follow.
    void ApplicationMade();
    // Waits for the work, which uses the application object: called while it is
    // still there. Without ApplicationMade, Qt's part is left out.
    void Finish();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_applicationMade = false;
    bool m_finishing = false;
    std::thread m_thread;
};

// The processors of allowed other than current, for a thread that should not
// take turns with the one on current. False, others untouched, when that
// leaves none or current is unknown (negative) or not among them.
bool OtherProcessors(const cpu_set_t& allowed, int current, cpu_set_t& others);
