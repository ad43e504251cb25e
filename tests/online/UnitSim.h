#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    QString Folder() const { return m_dir.path(); }
    // An address no stand-in listens on.
    static QByteArray UnusedAddress();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_address;
    bool m_ready = false;
};
