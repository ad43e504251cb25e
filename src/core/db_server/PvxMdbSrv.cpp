#include "db_server/PvxMdbSrv.h"

#include "db_server/ServerBind.h"
#include "db_server/DibImage.h"
#include "db_server/OdbcEnv.h"
#include "model/BearingLibrary.h"
#include "model/dbinterface/DbError.h"

#include <algorithm>

CPVX_MDB_SRV::CPVX_MDB_SRV(IDbError* errorSink)
    : ODBC_Server(errorSink)
{
    // The Access driver of this platform is an 8-bit one.
    SetNarrowConnect(true);
}

CPVX_MDB_SRV::~CPVX_MDB_SRV() = default;

QString CPVX_MDB_SRV::GetConnectionString(const QString& path) const
{
    return AccessFileConnectionString(m_driver.isEmpty() ? AccessDriverNames().value(0) : m_driver, path);
}

bool CPVX_MDB_SRV::ConnectFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    m_driver = DriverForConnection(AccessDriverNames());
    const QString connection = GetConnectionString(path);
    // Isolation level 1: read uncommitted, as the reader never writes.
    if (connection.isEmpty()) {
        if (const QString why = AccessPathRefusal(path); !why.isEmpty())
            Report(why);
    } else if (ODBC_Server::Connect(connection, nullptr, 1)) {
        return true;
    } else if (const QString problem = AccessFileProblem(path); !problem.isEmpty()) {
        Report(problem);
    }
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
    BearingRec& b = read[0];
    int rows = count;
    if (!SelectWithProgress(QStringLiteral("SELECT Name, Nb, Bd, Pd, Fi, FTF, BSF, BPFO, BPFI, Flags FROM BearTable;"),
                            rows, int(sizeof(BearingRec)), nullptr, QString(),
                            {srv::TextCol(b.Name), srv::RealCol(b.NB), srv::RealCol(b.BD), srv::RealCol(b.PD),
                             srv::RealCol(b.CA), srv::RealCol(b.FTF), srv::RealCol(b.BSF), srv::RealCol(b.BPFO),
                             srv::RealCol(b.BPFI), srv::IntCol(b.Ver)},
                            0, 0))
        return false;
    read.resize(std::size_t(std::clamp(rows, 0, count)));
    bearings.insert(bearings.end(), read.begin(), read.end());
    return true;
}

bool CPVX_MDB_SRV::ReadBearing(const QString& name, BearingRec& bearing, int mode)
{
    if (name.isEmpty() || !IsConnected())
        return false;
    int32_t count = 0;
    if (SelectRowBound(QStringLiteral("SELECT COUNT(*) FROM BearTable WHERE Name = ?;"), {srv::Text(name)},
                       {srv::IntCol(count)}) != 1
        || count <= 0)
        return false;
    BearingRec read;
    if (SelectRowBound(QStringLiteral("SELECT Nb, Bd, Pd, Fi, FTF, BSF, BPFO, BPFI, Flags FROM BearTable "
                                      "WHERE Name = ?;"),
                       {srv::Text(name)},
                       {srv::RealCol(read.NB), srv::RealCol(read.BD), srv::RealCol(read.PD), srv::RealCol(read.CA),
                        srv::RealCol(read.FTF), srv::RealCol(read.BSF), srv::RealCol(read.BPFO),
                        srv::RealCol(read.BPFI), srv::IntCol(read.Ver)})
        != 1)
        return false;
    read.Name = name;
    read.Fixed = mode == 0 ? 1 : 0;
    CalcFTF(read);
    CalcBSF(read);
    CalcBPFO(read);
    CalcBPFI(read);
    bearing = read;
    return true;
}

int CPVX_MDB_SRV::CountIdent(const QString& table, int ident)
{
    int32_t count = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Ident=%2;").arg(table).arg(ident),
                  {srv::IntCol(count)})
        != 1)
        return -1;
    return count;
}

bool CPVX_MDB_SRV::ReadMachineType(int ident, int32_t& dataType, QString& name, QByteArray& machineData)
{
    if (!IsConnected() || CountIdent(QStringLiteral("MachinesTable"), ident) <= 0)
        return false;
    int32_t type = 0;
    QString text;
    QByteArray data(kMachineDataSize, '\0');
    if (SelectRow(QStringLiteral("SELECT MachDataType, Name, MachineData FROM MachinesTable WHERE Ident=%1;")
                      .arg(ident),
                  {srv::IntCol(type), srv::TextCol(text), srv::BytesCol(data.data(), kMachineDataSize)})
        != 1)
        return false;
    dataType = type;
    name = text;
    machineData = data;
    return true;
}

bool CPVX_MDB_SRV::ReadTypeBitmap(int ident, QString& name, std::unique_ptr<QImage>& picture)
{
    if (!IsConnected() || CountIdent(QStringLiteral("TypeBmpTable"), ident) <= 0)
        return false;
    QString text;
    int32_t size = 0;
    if (SelectRow(QStringLiteral("SELECT Name, DataSize FROM TypeBmpTable WHERE Ident=%1;").arg(ident),
                  {srv::TextCol(text), srv::IntCol(size)})
        != 1)
        return false;
    if (size <= 0 || std::uint32_t(size) > CSharedBuffer::kSharedBufferLimit)
        return false;
    CSharedBufferLock lock(m_buffer, std::uint32_t(size));
    auto* bytes = static_cast<unsigned char*>(lock.Data());
    if (!bytes)
        return false;
    int got = 0;
    ColumnBinding column = srv::BytesCol(bytes, size);
    column.readLength = &got;
    if (SelectRow(QStringLiteral("SELECT BinData FROM TypeBmpTable WHERE Ident=%1;").arg(ident), {column}) != 1)
        return false;
    name = text;
    // Only the bytes the row really held: a DataSize above the blob is no licence to read on.
    picture = CreateBitmapFromDib(bytes, got);
    return true;
}
