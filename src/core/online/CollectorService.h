#pragma once

#include <QString>

#include <memory>

namespace platform {
class ServiceManager;
}

// What both programs share about the collection service of a database.

// This computer's full host name, read once for the life of the process: the text
// of the database's online lock and of the units' computer locks.
QString GetLocalComputerName();

// The service manager of this machine; the built-in supervisor keeps its
// records in the data folder's "services" folder.
std::unique_ptr<platform::ServiceManager> CreateCollectorServiceManager();
