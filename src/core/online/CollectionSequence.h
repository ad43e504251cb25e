#pragma once

#include <QString>

#include <functional>
#include <memory>

class I_Db;

namespace platform {
class ServiceManager;
struct ServiceConfig;
} // namespace platform

// What the start sequence reads of the service's status pipe.
class ICollectionPipe
{
public:
    virtual ~ICollectionPipe() = default;
    virtual bool Connect() = 0;
    virtual bool ReadMessage(QString& text) = 0;
    virtual QString GetErrorText() const = 0;
};
using CollectionPipeMaker = std::function<std::unique_ptr<ICollectionPipe>(const QString& pipeName)>;
// The status pipe's own client.
CollectionPipeMaker DefaultCollectionPipeMaker();

// The start and stop of data collection for one database, one step a log line,
// and the release of the units' locks after a stop. Widget free: the log window
// runs a sequence on its worker thread and shows the lines it hands out. Each
// sequence ends in bounded time (pipe reads and the service waits have limits).
class CollectionSequence
{
public:
    static constexpr int kStartWaitMs = 5000;
    static constexpr int kModeStart = 1;
    static constexpr int kModeStop = 2;

    using LogSink = std::function<void(const QString& line)>;

    // db may be null (the window has none); neither is owned.
    CollectionSequence(I_Db* db, platform::ServiceManager& services, LogSink log);
    ~CollectionSequence();

    // Defaults: the user's online write right, the program beside this one, the
    // status pipe client, no pending marks, 5 s.
    void SetRightCheck(std::function<bool()> check) { m_rightCheck = std::move(check); }
    void SetProgramPath(const QString& path) { m_program = path; }
    void SetPipeMaker(CollectionPipeMaker maker) { m_pipeMaker = std::move(maker); }
    // Called with 1 (starting) or 2 (stopping) when the sequence passes its checks.
    void SetPendingMark(std::function<void(int mode)> mark) { m_pendingMark = std::move(mark); }
    void SetStartWait(int ms) { m_startWaitMs = ms; }

    // The three opening lines of the log window of a mode (1 or 2).
    static QStringList OpeningLines(int mode);
    // The service of a database: program and its one argument "-DB:<name>".
    static platform::ServiceConfig ServiceFor(const QString& program, const QString& serviceName,
                                              const QString& dbName);
    // The command line as the log shows it: both parts in double quotes.
    static QString CommandLineText(const QString& program, const QString& dbName);

    // True when the sequence ran to its end (OnlineStartDone / OnlineStopDone).
    bool RunStart();
    bool RunStop();
    bool Run(int mode) { return mode == kModeStart ? RunStart() : mode == kModeStop ? RunStop() : false; }

    // Removes the locks this computer and database hold on the units of db:
    // the database lock always, the computer lock when K23UnlockAfterStopJX is
    // set; foreign locks are reported and kept. False only without units list.
    bool UnlockUnits(I_Db* db);

private:
    void Log(const QString& line);
    // Steps shared by both sequences: rights, program, service manager.
    bool CheckCommon();
    // Stops and deletes the service after a start that did not come up.
    bool Withdraw(const QString& serviceName);

    I_Db* m_db;
    platform::ServiceManager& m_services;
    LogSink m_log;
    std::function<bool()> m_rightCheck;
    QString m_program;
    CollectionPipeMaker m_pipeMaker;
    std::function<void(int)> m_pendingMark;
    int m_startWaitMs = kStartWaitMs;
};

// The current user's write right for the online category.
bool HasOnlineWriteRight();
