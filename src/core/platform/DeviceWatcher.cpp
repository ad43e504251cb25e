/*
 * Finds device changes by comparing the entry names of a folder with the list remembered from the
 * last look, and passes each difference to the handler.
 */
#include "platform/DeviceWatcher.h"

#include "platform/SerialLink.h"

#include <QDir>
#include <QTimer>

namespace platform {

DeviceWatcher::DeviceWatcher(Handler handler, const QString& folder)
    : m_handler(std::move(handler)), m_folder(folder.isEmpty() ? SerialLink::UsbSerialDevicesFolder() : folder)
{
    m_known = List();
}

DeviceWatcher::~DeviceWatcher() = default;

QStringList DeviceWatcher::List() const
{
    // QDir::System lets device files and broken links into the list. A missing folder gives an
    // empty list, so its devices count as removed.
    return QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

void DeviceWatcher::Start(int intervalMs)
{
    m_known = List();
    // A restart reuses the timer, so the connection is made once and one timeout gives one Poll.
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
    }
    m_timer->start(intervalMs);
}

void DeviceWatcher::Stop()
{
    if (m_timer)
        m_timer->stop();
}

void DeviceWatcher::Poll()
{
    const QStringList now = List();
    const QStringList before = m_known;
    // The new list is stored before the handler runs, so a handler that calls Known or Poll sees
    // the current state and gets no event twice.
    m_known = now;
    for (const QString& name : before)
        if (!now.contains(name))
            Inject(false, name);
    for (const QString& name : now)
        if (!before.contains(name))
            Inject(true, name);
}

void DeviceWatcher::Inject(bool arrived, const QString& device)
{
    if (m_handler)
        m_handler(arrived, device);
}

} // namespace platform
