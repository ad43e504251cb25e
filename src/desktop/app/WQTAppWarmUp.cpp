#include "app/WQTAppWarmUp.h"

#include <QFontDatabase>
#include <QImageReader>

#include <dlfcn.h>
#include <pthread.h>

#include <system_error>

namespace {

// fontconfig comes with Qt's GUI library, which loads it; its set-up is found
// by name, so that the program needs no link to it of its own.
void SetUpFontconfig()
{
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
}

} // namespace

bool OtherProcessors(const cpu_set_t& allowed, int current, cpu_set_t& others)
{
    if (current < 0 || current >= CPU_SETSIZE || !CPU_ISSET(current, &allowed) || CPU_COUNT(&allowed) < 2)
        return false;
    others = allowed;
    CPU_CLR(current, &others);
    return true;
}

CStartupWarmUp::CStartupWarmUp()
{
    try {
        m_thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // Without a thread the same work is done when it is first needed.
        return;
    }
    // A new thread starts on the processor of the thread that made it and takes
    // turns with it there until the scheduler's balancing moves it, which comes
    // too late for the start-up: it goes to the other processors at once.
    cpu_set_t allowed;
    cpu_set_t others;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && OtherProcessors(allowed, sched_getcpu(), others))
        pthread_setaffinity_np(m_thread.native_handle(), sizeof others, &others);
}

CStartupWarmUp::~CStartupWarmUp()
{
    Finish();
}

void CStartupWarmUp::ApplicationMade()
{
    std::lock_guard lock(m_lock);
    m_applicationMade = true;
    m_changed.notify_all();
}

void CStartupWarmUp::Finish()
{
    {
        std::lock_guard lock(m_lock);
        m_finishing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CStartupWarmUp::Work()
{
    SetUpFontconfig();
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_applicationMade || m_finishing; });
        if (!m_applicationMade)
            return;
    }
    QFontDatabase::families();
    QImageReader::supportedImageFormats();
}
