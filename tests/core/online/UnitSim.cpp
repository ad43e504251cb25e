#include "UnitSim.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <unistd.h>

namespace {

// Shared by all UnitSim objects of the process and raised on each attempt, so no address is tried
// twice. It has to stay below 250, which UnusedAddress takes.
int g_next = 1;

// Process id 4660 is 0x1234, so n = 1 gives 127.18.52.1.
QByteArray MakeAddress(int n)
{
    const unsigned pid = static_cast<unsigned>(getpid());
    return QByteArray("127.") + QByteArray::number((pid >> 8) & 255) + '.' + QByteArray::number(pid & 255) + '.' +
           QByteArray::number(n);
}

} // namespace

QByteArray UnitSim::UnusedAddress() { return MakeAddress(250); }

UnitSim::UnitSim(const QStringList& args)
{
    // A few addresses in turn, in case one is still held by an earlier stand-in.
    for (int attempt = 0; attempt < 5 && !m_ready; ++attempt) {
        m_address = MakeAddress(g_next++);
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(QStringLiteral(PVX_UNITSIM));
        m_process->setArguments(QStringList{"--address", QString::fromLatin1(m_address), "--log",
                                            m_dir.filePath("log.txt")} +
                                args);
        m_process->start();
        if (!m_process->waitForStarted(10000))
            continue;
        // Event-driven: returns as soon as the stand-in prints its first line.
        while (!m_process->canReadLine() && m_process->waitForReadyRead(10000)) {
        }
        m_ready = m_process->readLine().trimmed() == "ready";
        if (!m_ready)
            m_process->waitForFinished(5000);
    }
}

UnitSim::~UnitSim()
{
    // Closing its input asks the child to end; kill follows after five seconds. The last wait
    // collects it before m_dir goes away with the log.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void UnitSim::Release()
{
    if (m_process) {
        m_process->write("go\n");
        m_process->waitForBytesWritten(5000);
    }
}

QStringList UnitSim::Log() const
{
    QFile file(m_dir.filePath("log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool UnitSim::WaitUntilLogged(const std::function<bool()>& done, int timeoutMs) const
{
    const QString log = m_dir.filePath("log.txt");
    QFileSystemWatcher watcher;
    watcher.addPath(m_dir.path()); // sees the log being made
    QEventLoop loop;
    auto check = [&] {
        if (!watcher.files().contains(log) && QFile::exists(log))
            watcher.addPath(log);
        if (done())
            loop.quit();
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, check);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, check);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // Watching first, then the first look: a line written in between still wakes us.
    if (QFile::exists(log))
        watcher.addPath(log);
    if (!done())
        loop.exec();
    // Asked again, so a condition met just as the limit ran out still counts.
    return done();
}

bool UnitSim::WaitForLogged(const QString& prefix, qsizetype count, int timeoutMs) const
{
    return WaitUntilLogged([&] { return LogOf(prefix).size() >= count; }, timeoutMs);
}

QStringList UnitSim::LogOf(const QString& prefix) const
{
    QStringList lines;
    for (const QString& line : Log())
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}
