#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>

namespace platform {

// Error codes of the service operations, with the numbers callers print.
namespace ServiceError {
constexpr uint32_t AccessDenied = 5;
constexpr uint32_t RequestTimeout = 1053;  // not stopped in time
constexpr uint32_t AlreadyRunning = 1056;
constexpr uint32_t NoSuchService = 1060;
constexpr uint32_t NotActive = 1062;       // not running
constexpr uint32_t StillRunning = 1072;    // deleting a service that runs is refused
constexpr uint32_t ServiceExists = 1073;
} // namespace ServiceError

// Service states, numbered as callers know them.
namespace ServiceState {
constexpr int Unknown = -1;
constexpr int Stopped = 1;
constexpr int StartPending = 2;
constexpr int StopPending = 3;
constexpr int Running = 4;
} // namespace ServiceState

// What a service runs: one program with its arguments, never a shell line.
struct ServiceConfig
{
    QString displayName;
    QString program;
    QStringList arguments;

    bool SameCommand(const ServiceConfig& other) const
    {
        return program == other.program && arguments == other.arguments;
    }
};

// Creates, starts, stops and deletes the user's own services. The public
// operations keep the rules callers rely on; a back end supplies the primitive
// steps. Nothing here runs with raised rights. Any thread; one operation at a
// time per object.
class ServiceManager
{
public:
    static constexpr int kStopTimeoutMs = 10000;

    virtual ~ServiceManager();

    // "systemd" or "supervisor".
    virtual QString BackendName() const = 0;

    // false with state -1 when the state cannot be read.
    bool QueryServiceState(const QString& name, int& state);
    bool IsServiceRunning(const QString& name);
    // The manager can be reached and services made; code 5 when not.
    bool CheckScmAccess(uint32_t& code);
    // A service of that name that runs our command already is kept (code 1073);
    // one that runs anything else is rewritten with ours. New ones start on demand.
    bool CreateCollectorService(const QString& name, const ServiceConfig& config, uint32_t& code);
    // Switches to automatic start, then starts.
    bool StartCollectorService(const QString& name, uint32_t& code);
    // Switches to start on demand and stops; a missing service (1060) and one not
    // running (1062) are success. One that is not stopped within the stop time
    // fails with 1053: it may still run.
    bool StopCollectorService(const QString& name, uint32_t& code);
    // A missing service is success; one that runs is refused (1072).
    bool DeleteCollectorService(const QString& name, uint32_t& code);

    void SetStopTimeout(int ms) { m_stopTimeoutMs = ms; }
    // What the last operation could not do although it succeeded (automatic
    // start that will not outlast the user's log-out), for the caller to show;
    // empty when there is nothing to say. Cleared by the call.
    QString TakeNotice() { return std::exchange(m_notice, QString()); }

    // The primitive steps of a back end. code is set on every failure.
    virtual bool Reach(uint32_t& code) = 0;
    virtual bool Exists(const QString& name) = 0;
    // Writes the service whole (new or replaced); start on demand.
    virtual bool Install(const QString& name, const ServiceConfig& config, uint32_t& code) = 0;
    virtual bool ReadConfig(const QString& name, ServiceConfig& config) = 0;
    virtual bool SetStartType(const QString& name, bool automatic, uint32_t& code) = 0;
    virtual bool Launch(const QString& name, uint32_t& code) = 0;
    // Sends the stop request without waiting; 1062 when it does not run.
    virtual bool RequestStop(const QString& name, uint32_t& code) = 0;
    virtual bool State(const QString& name, int& state) = 0;
    virtual bool Remove(const QString& name, uint32_t& code) = 0;
    // Waits a little between two state queries (a test may count instead).
    virtual void Pause(int ms);

protected:
    void SetNotice(const QString& text) { m_notice = text; }

private:
    QString m_notice;
    int m_stopTimeoutMs = kStopTimeoutMs;
};

// Runs systemctl with exactly these arguments; its exit code (-1 when it could
// not run) and standard output.
using ServiceProcessRunner = std::function<int(const QStringList& args, QString& output)>;
ServiceProcessRunner DefaultServiceProcessRunner();
// The same for loginctl, its error output joined to the output (the refusal's reason).
ServiceProcessRunner LoginctlProcessRunner();

// The back end of this machine: systemd user units where a user systemd runs
// (its private socket exists and systemctl is found), else the built-in
// supervisor keeping its records in supervisorFolder. PVX_SERVICE_MANAGER set
// to "systemd" or "supervisor" chooses.
std::unique_ptr<ServiceManager> CreateServiceManager(const QString& supervisorFolder);

} // namespace platform
