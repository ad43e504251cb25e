/*
 * Connects to an Access file over ODBC and copies its bearing table into the caller's list.
 * ConnectFile has to succeed before ReadBearings can deliver anything. The read counts the rows
 * first, fetches them into a buffer of that size and appends them only once the fetch has
 * succeeded.
 */
#include "db/server/PvxMdbSrv.h"

#include "db/server/ServerBind.h"
#include "model/dbinterface/DbError.h"

#include <algorithm>

CPVX_MDB_SRV::CPVX_MDB_SRV(IDbError* errorSink)
    : ODBC_Server(errorSink)
{
}

CPVX_MDB_SRV::~CPVX_MDB_SRV() = default;

QString CPVX_MDB_SRV::GetConnectionString(const QString& path) const
{
    QString quoted = path;
    // A single '}' would end the braced value early, so a}b.mdb goes out as {a}}b.mdb}.
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq={%1};").arg(quoted);
}

bool CPVX_MDB_SRV::ConnectFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Isolation level 1: read uncommitted, as the reader never writes.
    if (ODBC_Server::Connect(GetConnectionString(path), nullptr, 1))
        return true;
    Report(QStringLiteral("Cannot connect service database"));
    return false;
}

bool CPVX_MDB_SRV::ReadBearings(std::vector<BearingRec>& bearings)
{
    if (!IsConnected())
        return false;
    int32_t count = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM BearTable;"), {srv::IntCol(count)}) != 1 || count <= 0)
        return false;
    std::vector<BearingRec> read(static_cast<std::size_t>(count));
    // The columns below are bound to the fields of this first record, and sizeof(BearingRec) is
    // the step to the next one. The count test above guarantees that it exists.
    BearingRec& b = read[0];
    int rows = count;
    if (!SelectWithProgress(QStringLiteral("SELECT Name, Nb, Bd, Pd, Fi, FTF, BSF, BPFO, BPFI, Flags FROM BearTable;"),
                            rows, int(sizeof(BearingRec)), nullptr, QString(),
                            {srv::TextCol(b.Name), srv::RealCol(b.NB), srv::RealCol(b.BD), srv::RealCol(b.PD),
                             srv::RealCol(b.CA), srv::RealCol(b.FTF), srv::RealCol(b.BSF), srv::RealCol(b.BPFO),
                             srv::RealCol(b.BPFI), srv::IntCol(b.Ver)},
                            0, 0))
        return false;
    // With 50 rows counted and rows at 48 afterwards, the two surplus records are dropped; the
    // clamp keeps the size within the buffer.
    read.resize(std::size_t(std::clamp(rows, 0, count)));
    bearings.insert(bearings.end(), read.begin(), read.end());
    return true;
}
