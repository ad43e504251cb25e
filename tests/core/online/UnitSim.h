#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The unit stand-in as a child process on a loopback address of its own
// (127.x.y.z from this process id), so tests in parallel do not meet.
class UnitSim
{
public:
    // args: the stand-in's switches besides --address and --log.
    explicit UnitSim(const QStringList& args = {});
    ~UnitSim();

    bool Ready() const { return m_ready; }
    const QByteArray& Address() const { return m_address; }
    // The log lines so far.
    QStringList Log() const;
    // Log lines starting with prefix.
    QStringList LogOf(const QString& prefix) const;
    // Waits until done() holds, checking it each time the stand-in writes its
    // log (woken by the file's changes, not by a clock); false after timeoutMs.
    // Needs the thread's event loop free, as in a test's own body.
    bool WaitUntilLogged(const std::function<bool()>& done, int timeoutMs) const;
    // Waits until the log holds at least count lines starting with prefix.
    bool WaitForLogged(const QString& prefix, qsizetype count, int timeoutMs) const;
    QString Folder() const { return m_dir.path(); }
    // Lets a reply held by the fault "hold" go.
    void Release();
    // An address no stand-in listens on.
    static QByteArray UnusedAddress();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_address;
    bool m_ready = false;
};
