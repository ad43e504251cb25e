#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user. The first instance listens on a local socket
// in the user's own runtime folder (mode 0700, checked to be the user's);
// a later one connects, sends its command-line file and ends. Taking the
// socket is atomic: a lock file orders two starts at the same moment, and a
// socket file left by a crashed instance is removed only after a connect to
// it failed.
//
// Message: a fixed head line, then the UTF-8 bytes of the file path (possibly
// empty), closed by the connection. User-interface thread only.
class CSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        First,
        Running,
        Failed,
    };

    // folder: the runtime folder (created 0700 when missing); name: the socket's name in it.
    CSingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The per-user runtime folder of the program.
    static QString DefaultFolder();

    Result Acquire();
    // Sends the text to the running instance; false when none answers.
    bool SendToRunning(const QString& text, int timeoutMs = 5000);
    // Stops listening and removes the socket (before a restart).
    void Release();

    QString SocketPath() const;
    // Error text of the last failure.
    QString ErrorText() const { return m_error; }

Q_SIGNALS:
    // A message of another instance, as received (the receiver checks it).
    void MessageReceived(const QString& text);

private:
    bool PrepareFolder();
    bool Listen();
    void OnNewConnection();

    QString m_folder;
    QString m_name;
    QString m_error;
    std::unique_ptr<QLocalServer> m_server;
};
