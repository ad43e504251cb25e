#pragma once

// Header-only helper of the tests that look at ODBC connection strings: the
// drivers the machine has registered would change the driver names chosen.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

namespace dbtest {

// A private odbcinst.ini (ODBCSYSINI) for the scope, holding the given driver
// sections (none by default); the previous setting comes back at the end.
class ScopedOdbcDrivers
{
public:
    explicit ScopedOdbcDrivers(std::initializer_list<const char*> drivers = {})
        : m_before(qgetenv("ODBCSYSINI")), m_had(qEnvironmentVariableIsSet("ODBCSYSINI"))
    {
        QFile ini(m_dir.filePath(QStringLiteral("odbcinst.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            for (const char* name : drivers)
                ini.write(QByteArray("[") + name + "]\nDriver=/nonexistent/lib" + QByteArray::number(qHash(QByteArray(name))) + ".so\n\n");
        }
        ini.close();
        QFile(m_dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
        qputenv("ODBCSYSINI", QFile::encodeName(m_dir.path()));
    }
    ~ScopedOdbcDrivers()
    {
        if (m_had)
            qputenv("ODBCSYSINI", m_before);
        else
            qunsetenv("ODBCSYSINI");
    }
    ScopedOdbcDrivers(const ScopedOdbcDrivers&) = delete;
    ScopedOdbcDrivers& operator=(const ScopedOdbcDrivers&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
    bool m_had;
};

} // namespace dbtest
