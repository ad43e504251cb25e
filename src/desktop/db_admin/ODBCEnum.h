#pragma once

#include "db_server/OdbcServer.h"

#include <QString>

#include <vector>

// A bare connection to a database server that lists the server's databases.
class ODBCEnum : public ODBC_Server
{
public:
    using ODBC_Server::ODBC_Server;
    // The names of sys.Databases in row order, system databases included; false
    // when not even their count could be read. Needs a connection.
    bool ReadDatabaseNames(std::vector<QString>& names);
};
