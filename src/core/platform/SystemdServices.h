#pragma once

#include "platform/ServiceManager.h"

namespace platform {

// Services as systemd user units: one unit file per service in the user's unit
// folder, controlled through "systemctl --user" with argument lists. Automatic
// start is "enabled", start on demand "disabled". A user unit runs only while
// its user's service manager does, from log-in to log-out; automatic start
// therefore also asks loginctl for lingering (that manager from boot on, kept
// after log-out) and leaves a notice when that is refused.
class SystemdServices : public ServiceManager
{
public:
    // loginctl: runs loginctl for the lingering of automatic start; none skips it.
    SystemdServices(const QString& unitFolder, ServiceProcessRunner runner, ServiceProcessRunner loginctl = {});

    // $XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user.
    static QString UserUnitFolder();
    // "<escaped name>.service": letters, digits, ':', '_' and '.' stay, '/'
    // becomes '-', every other byte of the UTF-8 form "\xNN"; a leading '.' is
    // escaped too. Names too long for a unit are named by a hash.
    static QString UnitName(const QString& serviceName);
    // One ExecStart word: in double quotes, with '\\' and '"' escaped by a
    // backslash, '%' doubled against specifiers and '$' against variables.
    static QString QuoteWord(const QString& word);
    // The words of an ExecStart value, as systemd splits and unquotes them.
    static QStringList SplitWords(const QString& line);
    static QString UnitText(const ServiceConfig& config);

    QString BackendName() const override { return QStringLiteral("systemd"); }
    QString UnitPath(const QString& serviceName) const;

    bool Reach(uint32_t& code) override;
    bool Exists(const QString& name) override;
    bool Install(const QString& name, const ServiceConfig& config, uint32_t& code) override;
    bool ReadConfig(const QString& name, ServiceConfig& config) override;
    bool SetStartType(const QString& name, bool automatic, uint32_t& code) override;
    bool Launch(const QString& name, uint32_t& code) override;
    bool RequestStop(const QString& name, uint32_t& code) override;
    bool State(const QString& name, int& state) override;
    bool Remove(const QString& name, uint32_t& code) override;

private:
    // systemctl --user with these arguments; code is its exit code on failure.
    bool Run(const QStringList& args, uint32_t& code, QString* output = nullptr);

    // Lingering for this user; the notice when it is not on afterwards.
    void EnsureLinger();

    QString m_folder;
    ServiceProcessRunner m_runner;
    ServiceProcessRunner m_loginctl;
};

} // namespace platform
