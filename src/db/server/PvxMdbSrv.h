#pragma once

#include "db/server/OdbcServer.h"
#include "model/dbinterface/BearingRec.h"

#include <QString>

#include <vector>

// Reader of the previous generation's service database (an Access file with the
// bearing catalogue BearTable). It only reads. The file is reached through the
// ODBC driver registered as "Microsoft Access Driver (*.mdb)" (on Debian the
// read-only mdbtools driver).
class CPVX_MDB_SRV : public ODBC_Server
{
public:
    explicit CPVX_MDB_SRV(IDbError* errorSink);
    ~CPVX_MDB_SRV() override;

    // False for an empty path or a failed connection; the failure is also told
    // to the error sink as "Cannot connect service database".
    bool ConnectFile(const QString& path);
    // Appends one record per BearTable row, factors as stored, Fixed 0. False
    // without a connection, on a failed query or for an empty table; the list
    // is then unchanged.
    bool ReadBearings(std::vector<BearingRec>& bearings);

    // The path is brace-quoted with '}' doubled, so no path can add keys.
    virtual QString GetConnectionString(const QString& path) const;
};
