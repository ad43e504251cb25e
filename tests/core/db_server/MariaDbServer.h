#pragma once

// A real MariaDB server for the server back-end tests, private to one test program:
// a data folder made by mariadb-install-db in a temporary folder, a Unix socket and
// a free port on 127.0.0.1, stopped at the end. The MariaDB ODBC driver is
// registered under the MySQL back end's type name in a private odbcinst.ini
// (ODBCSYSINI).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>


#include <csignal>
#include <memory>

namespace dbtest {

inline const char* kMySqlDriverName = "MySQL ODBC 5.3 Unicode Driver";
inline const char* kTestUser = "pvx";
// A password with the separators of connection strings in it.
inline const char* kTestPassword = "p;w}d{1";

class MariaDbServer
{
public:
    // Starts the server; Error() says why when it could not.
    MariaDbServer()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString root = m_dir.path();
        const QString data = root + QStringLiteral("/data");
        // Installs and servers of several test programs run at once: nothing shared.
        const QString tmp = root + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        m_socket = root + QStringLiteral("/sock");
        QProcess install;
        install.start(QStringLiteral("mariadb-install-db"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                       QStringLiteral("--tmpdir=") + tmp, QStringLiteral("--user=root"),
                       QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db")});
        if (!install.waitForFinished(120000) || install.exitCode() != 0) {
            m_error = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAllStandardError());
            return;
        }
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        m_data = data;
        m_tmp = tmp;
        if (!Start())
            return;
        if (!Sql(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; GRANT ALL ON *.* TO '%1'@'127.0.0.1';")
                     .arg(QString::fromLatin1(kTestUser), QString::fromLatin1(kTestPassword)))) {
            m_error = QStringLiteral("the server did not answer: ") + QString::fromLocal8Bit(m_log.right(2000));
            return;
        }
        const QString odbc = root + QStringLiteral("/odbc");
        QDir().mkpath(odbc);
        QFile ini(odbc + QStringLiteral("/odbcinst.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QByteArray("[") + kMySqlDriverName + "]\nDescription=MariaDB Connector/ODBC\n"
                  "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\nThreading=0\n");
        ini.close();
        qputenv("ODBCSYSINI", odbc.toLocal8Bit());
        m_ok = true;
    }

    ~MariaDbServer() { Stop(); }

    // Ends the server as its service manager would (SIGTERM, the shutdown it logs);
    // true once the process is gone. Connections open then are lost.
    bool Stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(m_server.processId()), SIGTERM);
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
        return m_server.state() == QProcess::NotRunning;
    }

    // Starts the server on its data, socket and port again (after Stop); true once
    // it says it takes connections. Error() says why it did not.
    bool Start()
    {
        if (m_server.state() != QProcess::NotRunning)
            return true;
        m_server.setProgram(QStringLiteral("mariadbd"));
        m_server.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_data,
                               QStringLiteral("--tmpdir=") + m_tmp,
                               QStringLiteral("--user=root"), QStringLiteral("--socket=") + m_socket,
                               QStringLiteral("--port=%1").arg(m_port), QStringLiteral("--bind-address=127.0.0.1"),
                               QStringLiteral("--skip-name-resolve"),
                               // As Debian's packaged configuration sets it.
                               QStringLiteral("--character-set-server=utf8mb4"),
                               QStringLiteral("--collation-server=utf8mb4_general_ci")});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start();
        if (!m_server.waitForStarted(10000)) {
            m_error = QStringLiteral("mariadbd did not start");
            return false;
        }
        // The server says when it takes connections.
        QByteArray log;
        while (!log.contains("ready for connections") && m_server.waitForReadyRead(60000))
            log += m_server.readAll();
        if (!log.contains("ready for connections")) {
            m_error = QStringLiteral("mariadbd did not get ready: ") + QString::fromLocal8Bit(log.right(2000));
            return false;
        }
        m_log = log;
        return true;
    }

    bool Ok() const { return m_ok; }
    const QString& Error() const { return m_error; }
    int Port() const { return m_port; }

    // Runs statements as root through the socket with the command-line client.
    bool Sql(const QString& statements, QString* output = nullptr)
    {
        QProcess client;
        client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-S"), m_socket,
                                                 QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-B"),
                                                 QStringLiteral("-e"), statements});
        if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
        return true;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_data;
    QString m_tmp;
    QString m_socket;
    QByteArray m_log; // of the last start
    QString m_error;
    int m_port = 0;
    bool m_ok = false;
};

// One server for the whole test program, started before the first test.
inline MariaDbServer& SharedMariaDb()
{
    static MariaDbServer server;
    return server;
}

// The server as the MySQL back end's settings name it: host and port.
inline QString TestServerName() { return QStringLiteral("127.0.0.1:%1").arg(SharedMariaDb().Port()); }

// The connection string the MySQL back end builds for the test user.
inline QString TestConnectionString()
{
    return QStringLiteral("Driver={%1};Server=127.0.0.1;Port=%2;Uid=%3;Pwd={p;w}}d{1};Option=2;")
        .arg(QString::fromLatin1(kMySqlDriverName))
        .arg(SharedMariaDb().Port())
        .arg(QString::fromLatin1(kTestUser));
}

} // namespace dbtest
