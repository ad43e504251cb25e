#include "platform/SystemdServices.h"
#include "platform/FileCreate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// systemd refuses unit names longer than this.
constexpr int kMaxUnitName = 255;

bool IsPlainUnitChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_'
           || c == '.';
}

QString HexByte(unsigned char c) { return QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0')); }

// The name loginctl knows this user by; the numeric id when there is none.
QString CurrentUserName()
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(::getuid());
}

// Specifiers expand in every value: '%' stays a percent sign only doubled.
QString DescriptionText(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c == u'%' ? QStringLiteral("%%") : (c == u'\n' || c == u'\r') ? QStringLiteral(" ") : QString(c);
    return out;
}

} // namespace

SystemdServices::SystemdServices(const QString& unitFolder, ServiceProcessRunner runner, ServiceProcessRunner loginctl)
    : m_folder(unitFolder), m_runner(std::move(runner)), m_loginctl(std::move(loginctl))
{
}

QString SystemdServices::UserUnitFolder()
{
    QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/systemd/user");
}

QString SystemdServices::UnitName(const QString& serviceName)
{
    const QByteArray bytes = serviceName.toUtf8();
    QString out;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '/')
            out += u'-';
        else if (IsPlainUnitChar(c) && !(i == 0 && c == '.'))
            out += QLatin1Char(c);
        else
            out += HexByte(static_cast<unsigned char>(c));
    }
    const QString suffix = QStringLiteral(".service");
    if (out.size() + suffix.size() > kMaxUnitName) {
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32);
        out = QStringLiteral("VelkoJX_") + QString::fromLatin1(hash);
    }
    return out + suffix;
}

QString SystemdServices::QuoteWord(const QString& word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == u'\\' || c == u'"')
            out += u'\\', out += c;
        else if (c == u'%')
            out += QStringLiteral("%%");
        else if (c == u'$')
            out += QStringLiteral("$$");
        else if (c.unicode() < 0x20)
            out += HexByte(static_cast<unsigned char>(c.unicode()));
        else
            out += c;
    }
    return out + u'"';
}

QStringList SystemdServices::SplitWords(const QString& line)
{
    QStringList words;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        bool quoted = false;
        while (i < n && (quoted || !line.at(i).isSpace())) {
            const QChar c = line.at(i);
            if (c == u'"') {
                quoted = !quoted;
                ++i;
            } else if (c == u'\\' && i + 1 < n) {
                const QChar e = line.at(i + 1);
                if (e == u'x' && i + 3 < n) {
                    word += QChar(line.mid(i + 2, 2).toUShort(nullptr, 16));
                    i += 4;
                } else {
                    word += e == u'n' ? QChar(u'\n') : e;
                    i += 2;
                }
            } else if ((c == u'%' || c == u'$') && i + 1 < n && line.at(i + 1) == c) {
                word += c;
                i += 2;
            } else {
                word += c;
                ++i;
            }
        }
        words << word;
    }
    return words;
}

QString SystemdServices::UnitText(const ServiceConfig& config)
{
    QStringList exec{QuoteWord(config.program)};
    for (const QString& argument : config.arguments)
        exec << QuoteWord(argument);
    // The program says when it runs (READY=1) and when it stops.
    return QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=notify\nExecStart=%2\n\n"
                          "[Install]\nWantedBy=default.target\n")
        .arg(DescriptionText(config.displayName), exec.join(u' '));
}

QString SystemdServices::UnitPath(const QString& serviceName) const
{
    return m_folder + u'/' + UnitName(serviceName);
}

bool SystemdServices::Run(const QStringList& args, uint32_t& code, QString* output)
{
    QString text;
    const int exit = m_runner ? m_runner(QStringList{QStringLiteral("--user")} + args, text) : -1;
    if (output)
        *output = text;
    if (exit == 0)
        return true;
    code = exit < 0 ? ServiceError::AccessDenied : uint32_t(exit);
    return false;
}

bool SystemdServices::Reach(uint32_t& code)
{
    if (!CreateFolderPath(m_folder) || !QFileInfo(m_folder).isWritable()) {
        code = ServiceError::AccessDenied;
        return false;
    }
    if (!Run({QStringLiteral("show"), QStringLiteral("-p"), QStringLiteral("Version")}, code)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    return true;
}

bool SystemdServices::Exists(const QString& name) { return QFileInfo::exists(UnitPath(name)); }

bool SystemdServices::Install(const QString& name, const ServiceConfig& config, uint32_t& code)
{
    if (!CreateFolderPath(m_folder)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    QSaveFile file(UnitPath(name));
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), kOwnerFileMode) != 0) {
        code = ServiceError::AccessDenied;
        return false;
    }
    file.write(UnitText(config).toUtf8());
    if (!file.commit()) {
        code = ServiceError::AccessDenied;
        return false;
    }
    return Run({QStringLiteral("daemon-reload")}, code);
}

bool SystemdServices::ReadConfig(const QString& name, ServiceConfig& config)
{
    QFile file(UnitPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    config = ServiceConfig();
    bool found = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Description=")))
            config.displayName = line.mid(12).replace(QStringLiteral("%%"), QStringLiteral("%"));
        if (!line.startsWith(QStringLiteral("ExecStart=")))
            continue;
        const QStringList words = SplitWords(line.mid(10));
        if (words.isEmpty())
            return false;
        config.program = words.front();
        config.arguments = words.mid(1);
        found = true;
    }
    return found;
}

bool SystemdServices::SetStartType(const QString& name, bool automatic, uint32_t& code)
{
    if (!Run({automatic ? QStringLiteral("enable") : QStringLiteral("disable"), UnitName(name)}, code))
        return false;
    if (automatic)
        EnsureLinger();
    return true;
}

void SystemdServices::EnsureLinger()
{
    if (!m_loginctl)
        return;
    const QString user = CurrentUserName();
    QString output;
    if (m_loginctl({QStringLiteral("show-user"), user, QStringLiteral("--property=Linger")}, output) == 0 &&
        output.trimmed() == QLatin1String("Linger=yes"))
        return;
    const int exit = m_loginctl({QStringLiteral("enable-linger"), user}, output);
    if (exit == 0)
        return;
    const QString reason = output.simplified();
    SetNotice(QStringLiteral("Lingering for user %1 was refused (loginctl enable-linger: %2): the collection starts "
                             "at the user's log-in, not at boot, and stops at log-out.")
                  .arg(user, reason.isEmpty() ? QStringLiteral("exit code %1").arg(exit) : reason));
}

bool SystemdServices::Launch(const QString& name, uint32_t& code)
{
    return Run({QStringLiteral("start"), UnitName(name)}, code);
}

bool SystemdServices::RequestStop(const QString& name, uint32_t& code)
{
    int state = ServiceState::Unknown;
    if (!State(name, state)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    if (state == ServiceState::Stopped) {
        code = ServiceError::NotActive;
        return false;
    }
    // The wait for the stopped state is the caller's, with its own limit.
    return Run({QStringLiteral("stop"), QStringLiteral("--no-block"), UnitName(name)}, code);
}

bool SystemdServices::State(const QString& name, int& state)
{
    uint32_t code = 0;
    QString output;
    if (!Run({QStringLiteral("show"), QStringLiteral("-p"), QStringLiteral("ActiveState"), UnitName(name)}, code,
             &output))
        return false;
    const QString value = output.trimmed().section(u'=', 1);
    if (value == QLatin1String("active") || value == QLatin1String("reloading"))
        state = ServiceState::Running;
    else if (value == QLatin1String("activating"))
        state = ServiceState::StartPending;
    else if (value == QLatin1String("deactivating"))
        state = ServiceState::StopPending;
    else if (value == QLatin1String("inactive") || value == QLatin1String("failed"))
        state = ServiceState::Stopped;
    else
        return false;
    return true;
}

bool SystemdServices::Remove(const QString& name, uint32_t& code)
{
    uint32_t ignored = 0;
    Run({QStringLiteral("disable"), UnitName(name)}, ignored); // no link may outlive the unit
    if (!QFile::remove(UnitPath(name)) && Exists(name)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    return Run({QStringLiteral("daemon-reload")}, code);
}

} // namespace platform
