#pragma once

#include <QStringList>

namespace platform {
class ServiceHost;
}

// Exit codes of the collection service besides 0.
constexpr int kExitNotRegistered = 1;   // the database of the argument is not registered
constexpr int kExitUsage = 2;           // missing or unknown arguments; the usage went to stderr
constexpr int kExitWorkerFailed = 5;    // the worker thread could not be started
constexpr int kExitVersionRefused = 3;  // the database refuses online use (lower version)
constexpr int kExitStopTimedOut = 4;    // the worker did not end within the stop deadline
constexpr int kExitAlreadyCollected = 6; // another process collects the database; stderr names it

// The program's work: the service log, the database of "-DB:<name>", the worker,
// and its stop when the service manager (or SIGTERM in a console) asks. host
// must have installed nothing yet; args as QCoreApplication::arguments().
int RunCollectorHost(platform::ServiceHost& host, const QStringList& args);
