#pragma once

#include "platform/ServiceManager.h"

namespace platform {

// Services without a service manager (containers, CI): a record file per
// service in a folder of the user (0700), named by a hash of the service name.
// Starting runs the program detached in a session of its own; the program
// inherits a pid file that it holds locked while it lives, so a stale pid file
// is told from a living service without trusting the pid. The program writes
// its state into the status file named by PVX_SUPERVISOR_STATUS. Stop is
// SIGTERM. Automatic start is recorded, but nothing starts services at boot.
class ServiceSupervisor : public ServiceManager
{
public:
    explicit ServiceSupervisor(const QString& folder);

    QString BackendName() const override { return QStringLiteral("supervisor"); }

    // Files of a service: "<hash>.service", ".pid", ".status", ".lock".
    QString RecordPath(const QString& name, const char* suffix) const;
    // The pid of the living service, 0 when it does not run.
    long RunningPid(const QString& name);
    // Whether the record asks for automatic start.
    bool IsAutoStart(const QString& name);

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
    bool WriteRecord(const QString& name, const ServiceConfig& config, bool automatic, uint32_t& code);
    bool ReadRecord(const QString& name, ServiceConfig& config, bool& automatic);

    QString m_folder;
};

} // namespace platform
