#pragma once

// The second program of the tests that share a database file with another
// process, and a latch that a busy pause of the connection opens.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <latch>

namespace dbtest {

// A helper program that talks in lines: the test waits for the line that says
// the program reached a point and writes a line to let it go on.
class SecondProcess
{
public:
    SecondProcess() = default;
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;
    ~SecondProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool Start(const QString& program, const QStringList& arguments)
    {
        m_process.start(program, arguments);
        return m_process.waitForStarted(10000);
    }
    // The next line of its output without the line break; empty when it ends
    // or stays silent for the time-out (a generous bound, not a pause).
    QByteArray ReadLine(int timeoutMs = 60000)
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(timeoutMs))
                return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
        }
        return m_process.readLine().trimmed();
    }
    void Tell(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(10000);
    }
    // Every line until it exits.
    QList<QByteArray> Finish(int timeoutMs = 240000)
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(timeoutMs);
        QList<QByteArray> lines;
        for (const QByteArray& line : m_process.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
        return lines;
    }
    int ExitCode() const { return m_process.exitCode(); }
    QString Errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// The write lock of a file held by the lock-holder program until Release.
class HeldLock
{
public:
    bool Take(const QString& path)
    {
        return m_holder.Start(QStringLiteral(PVX_SQLITE_LOCK_HOLDER), {path}) && m_holder.ReadLine() == "locked";
    }
    bool Release()
    {
        m_holder.Tell("release");
        const bool released = m_holder.ReadLine() == "released";
        m_holder.Finish();
        return released;
    }

private:
    SecondProcess m_holder;
};

// Opens once, at the first Open; Wait blocks until then.
class OnceLatch
{
public:
    void Open()
    {
        if (!m_opened.exchange(true))
            m_latch.count_down();
    }
    void Wait() { m_latch.wait(); }

private:
    std::atomic<bool> m_opened{false};
    std::latch m_latch{1};
};

} // namespace dbtest
