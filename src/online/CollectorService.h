#pragma once

#include <QString>

// What both programs share about the collection service of a database.

// This computer's full host name, read once for the life of the process: the text
// of the database's online lock and of the units' computer locks.
QString GetLocalComputerName();
