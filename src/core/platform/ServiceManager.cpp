#include "platform/ServiceManager.h"

#include "platform/ServiceSupervisor.h"
#include "platform/SystemdServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <thread>

namespace platform {

ServiceManager::~ServiceManager() = default;

void ServiceManager::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool ServiceManager::QueryServiceState(const QString& name, int& state)
{
    if (!State(name, state)) {
        state = ServiceState::Unknown;
        return false;
    }
    return true;
}

bool ServiceManager::IsServiceRunning(const QString& name)
{
    int state = ServiceState::Unknown;
    return QueryServiceState(name, state) && state == ServiceState::Running;
}

bool ServiceManager::CheckScmAccess(uint32_t& code)
{
    code = 0;
    return Reach(code);
}

bool ServiceManager::CreateCollectorService(const QString& name, const ServiceConfig& config, uint32_t& code)
{
    code = 0;
    if (Exists(name)) {
        ServiceConfig present;
        if (ReadConfig(name, present) && present.SameCommand(config)) {
            code = ServiceError::ServiceExists;
            return true;
        }
        // Someone else's command under our name is never started: ours replaces it.
    }
    return Install(name, config, code);
}

bool ServiceManager::StartCollectorService(const QString& name, uint32_t& code)
{
    code = 0;
    if (!Exists(name)) {
        code = ServiceError::NoSuchService;
        return false;
    }
    return SetStartType(name, true, code) && Launch(name, code);
}

bool ServiceManager::StopCollectorService(const QString& name, uint32_t& code)
{
    code = 0;
    if (!Exists(name)) {
        code = ServiceError::NoSuchService;
        return true;
    }
    if (!SetStartType(name, false, code))
        return false;
    if (!RequestStop(name, code))
        return code == ServiceError::NotActive;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int state = ServiceState::Unknown;
        if (State(name, state) && state == ServiceState::Stopped) {
            code = 0;
            return true;
        }
        if (clock.elapsed() > m_stopTimeoutMs) {
            code = ServiceError::RequestTimeout;
            return false;
        }
        Pause(10);
    }
}

bool ServiceManager::DeleteCollectorService(const QString& name, uint32_t& code)
{
    code = 0;
    if (!Exists(name)) {
        code = ServiceError::NoSuchService;
        return true;
    }
    int state = ServiceState::Unknown;
    if (State(name, state) && state != ServiceState::Stopped) {
        code = ServiceError::StillRunning;
        return false;
    }
    return Remove(name, code);
}

namespace {

ServiceProcessRunner ProgramRunner(const QString& program, QProcess::ProcessChannelMode channels)
{
    return [program, channels](const QStringList& args, QString& output) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(args);
        process.setProcessChannelMode(channels);
        process.start();
        if (!process.waitForStarted(10000))
            return -1;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        output = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
}

} // namespace

ServiceProcessRunner DefaultServiceProcessRunner()
{
    return ProgramRunner(QStringLiteral("systemctl"), QProcess::SeparateChannels);
}

ServiceProcessRunner LoginctlProcessRunner()
{
    return ProgramRunner(QStringLiteral("loginctl"), QProcess::MergedChannels);
}

std::unique_ptr<ServiceManager> CreateServiceManager(const QString& supervisorFolder)
{
    const QByteArray choice = qgetenv("PVX_SERVICE_MANAGER");
    bool systemd = false;
    if (choice == "systemd") {
        systemd = true;
    } else if (choice != "supervisor") {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        systemd = !runtime.isEmpty() && QFileInfo::exists(QFile::decodeName(runtime) + "/systemd/private")
                  && !QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty();
    }
    if (systemd)
        return std::make_unique<SystemdServices>(SystemdServices::UserUnitFolder(), DefaultServiceProcessRunner(),
                                                  LoginctlProcessRunner());
    return std::make_unique<ServiceSupervisor>(supervisorFolder);
}

} // namespace platform
