/*
 * Opens an Access service database and looks up bearings, machine types and type pictures in it by
 * name or ident. Connecting picks a driver, builds the connection string and tests the file before
 * the connection is kept. Each lookup needs an open connection; the first one reads its whole
 * table into a member through SelectEachRow, and later ones search that copy without a statement.
 * A load fills a local container and moves it into the member only after the last row, so a failed
 * read leaves nothing half filled and the next lookup tries again.
 */
#include "db_server/PvxMdbSrv.h"

#include "db_server/ServerBind.h"
#include "db_server/DibImage.h"
#include "db_server/OdbcEnv.h"
#include "model/BearingLibrary.h"
#include "model/dbinterface/DbError.h"

#include <algorithm>
#include <cstring>

CPVX_MDB_SRV::CPVX_MDB_SRV(IDbError* errorSink)
    : ODBC_Server(errorSink)
{
    // The Access driver of this platform is an 8-bit one.
    SetNarrowConnect(true);
}

CPVX_MDB_SRV::~CPVX_MDB_SRV() = default;

QString CPVX_MDB_SRV::GetConnectionString(const QString& path) const
{
    // Before a driver has been chosen the first known name is used; value(0) gives an empty name
    // instead of failing when the list is empty.
    return AccessFileConnectionString(m_driver.isEmpty() ? AccessDriverNames().value(0) : m_driver, path);
}

bool CPVX_MDB_SRV::ConnectFile(const QString& path)
{
    // An empty path is the one refusal that reports no text.
    if (path.isEmpty())
        return false;
    // Must come before GetConnectionString, which reads m_driver.
    m_driver = DriverForConnection(AccessDriverNames());
    const QString connection = GetConnectionString(path);
    // Isolation level 1: read uncommitted, as the reader never writes.
    if (connection.isEmpty()) {
        // When a reason is known the user gets two texts: this one, then the general one at the
        // end.
        if (const QString why = AccessPathRefusal(path); !why.isEmpty())
            Report(why);
    } else if (ODBC_Server::Connect(connection, nullptr, 1)) {
        // A cut file opens and fails later: it is looked at first (not a
        // stand-in reached through another driver).
        const QString problem = connection == CPVX_MDB_SRV::GetConnectionString(path) ? AccessFileProblem(path)
                                                                                     : QString();
        // Also empty when GetConnectionString gave a string other than this class's own, because
        // the file check is then skipped.
        if (problem.isEmpty())
            return true;
        // The link is open at this point; left so, IsConnected() would stay true and the readers
        // would go on to query the damaged file.
        Disconnect();
        Report(problem);
    } else if (const QString problem = AccessFileProblem(path); !problem.isEmpty()) {
        Report(problem);
    }
    Report(QStringLiteral("Cannot connect service database"));
    return false;
}

bool CPVX_MDB_SRV::LoadBearings()
{
    // A flag, not a test for an empty list, so a table without rows is read only once.
    if (m_bearingsRead)
        return true;
    std::vector<BearingRec> read;
    BearingRec b;
    // Each whole table once: the Access driver of this platform runs no WHERE,
    // COUNT or parameter reliably, so the program selects and counts.
    if (!SelectEachRow(QStringLiteral("BearTable"),
                       {QStringLiteral("Name"), QStringLiteral("Nb"), QStringLiteral("Bd"), QStringLiteral("Pd"),
                        QStringLiteral("Fi"), QStringLiteral("FTF"), QStringLiteral("BSF"), QStringLiteral("BPFO"),
                        QStringLiteral("BPFI"), QStringLiteral("Flags")},
                       {srv::TextCol(b.Name), srv::RealCol(b.NB), srv::RealCol(b.BD), srv::RealCol(b.PD),
                        srv::RealCol(b.CA), srv::RealCol(b.FTF), srv::RealCol(b.BSF), srv::RealCol(b.BPFO),
                        srv::RealCol(b.BPFI), srv::IntCol(b.Ver)},
                       [&] {
                           // b is the target of the bindings, so the row is copied out and b is
                           // cleared in place for the next one. Returning false here would end the
                           // read and make the load fail.
                           read.push_back(b);
                           b = BearingRec();
                           return true;
                       }))
        return false;
    m_bearings = std::move(read);
    m_bearingsRead = true;
    return true;
}

bool CPVX_MDB_SRV::ReadBearings(std::vector<BearingRec>& bearings)
{
    // A table without rows counts as a failure for the caller.
    if (!IsConnected() || !LoadBearings() || m_bearings.empty())
        return false;
    // Appends; entries already in the caller's list stay.
    bearings.insert(bearings.end(), m_bearings.begin(), m_bearings.end());
    return true;
}

bool CPVX_MDB_SRV::ReadBearing(const QString& name, BearingRec& bearing, int mode)
{
    if (name.isEmpty() || !IsConnected() || !LoadBearings())
        return false;
    // The match is exact and case-sensitive, and the first of several rows with the same name
    // wins.
    const auto found = std::find_if(m_bearings.begin(), m_bearings.end(),
                                    [&](const BearingRec& b) { return b.Name == name; });
    if (found == m_bearings.end())
        return false;
    // Works on a copy: the Calc calls must not change the loaded list, and the caller's record is
    // written only once all is done.
    BearingRec read = *found;
    read.Name = name;
    // Mode 0 gives Fixed = 1, any other mode, such as 2, gives 0.
    read.Fixed = mode == 0 ? 1 : 0;
    CalcFTF(read);
    CalcBSF(read);
    CalcBPFO(read);
    CalcBPFI(read);
    bearing = read;
    return true;
}

bool CPVX_MDB_SRV::LoadMachineTypes()
{
    if (m_machinesRead)
        return true;
    std::map<int, MachineType> read;
    int32_t ident = 0;
    MachineType m;
    unsigned char data[kMachineDataSize] = {};
    // Column names and bindings pair up by position, so both lists must change together.
    if (!SelectEachRow(QStringLiteral("MachinesTable"),
                       {QStringLiteral("Ident"), QStringLiteral("MachDataType"), QStringLiteral("Name"),
                        QStringLiteral("MachineData")},
                       {srv::IntCol(ident), srv::IntCol(m.dataType), srv::TextCol(m.name),
                        srv::BytesCol(data, kMachineDataSize)},
                       [&] {
                           // Makes a deep copy of the full kMachineDataSize bytes; data is
                           // overwritten by the next row.
                           m.data = QByteArray(reinterpret_cast<const char*>(data), kMachineDataSize);
                           // The first row of an ident, as a look-up of the ident gave it.
                           read.emplace(ident, m);
                           return true;
                       }))
        return false;
    m_machines = std::move(read);
    m_machinesRead = true;
    return true;
}

bool CPVX_MDB_SRV::ReadMachineType(int ident, int32_t& dataType, QString& name, QByteArray& machineData)
{
    if (!IsConnected() || !LoadMachineTypes())
        return false;
    const auto found = m_machines.find(ident);
    if (found == m_machines.end())
        return false;
    // The outputs are written only after a hit, so a failed call leaves the caller's values as
    // they were.
    dataType = found->second.dataType;
    name = found->second.name;
    machineData = found->second.data;
    return true;
}

bool CPVX_MDB_SRV::LoadTypeBitmaps()
{
    if (m_picturesRead)
        return true;
    std::map<int, TypePicture> read;
    int32_t ident = 0;
    int32_t size = 0;
    QString name;
    QByteArray bytes;
    int length = 0;
    if (!SelectEachRow(QStringLiteral("TypeBmpTable"),
                       {QStringLiteral("Ident"), QStringLiteral("Name"), QStringLiteral("DataSize"),
                        QStringLiteral("BinData")},
                       {srv::IntCol(ident), srv::TextCol(name), srv::IntCol(size),
                        srv::LongBytesCol(bytes, int(CSharedBuffer::kSharedBufferLimit), &length)},
                       [&] {
                           // The first row of an ident wins, even a refused one; a later usable
                           // duplicate does not replace it.
                           if (read.count(ident))
                               return true;
                           // size is the DataSize column, length the bytes read, or -1 for a blob
                           // above the limit. The test for size <= 0 comes first because -1 cast
                           // to unsigned would be 4294967295. With a 300-byte blob, a size of 200
                           // keeps 200 bytes and a size of 500 keeps 300.
                           TypePicture picture;
                           picture.name = name;
                           if (size <= 0 || std::uint32_t(size) > CSharedBuffer::kSharedBufferLimit || length < 0)
                               picture.refused = true;
                           else
                               // Only the bytes the row really held: a DataSize above
                               // the blob is no licence to read on.
                               picture.bytes = bytes.left(size);
                           // Refused pictures are stored too, without bytes, so that one bad row
                           // does not stop the load of the others.
                           read.emplace(ident, std::move(picture));
                           return true;
                       }))
        return false;
    m_pictures = std::move(read);
    m_picturesRead = true;
    return true;
}

bool CPVX_MDB_SRV::ReadTypeBitmap(int ident, QString& name, std::unique_ptr<QImage>& picture)
{
    if (!IsConnected() || !LoadTypeBitmaps())
        return false;
    const auto found = m_pictures.find(ident);
    if (found == m_pictures.end() || found->second.refused)
        return false;
    const QByteArray& bytes = found->second.bytes;
    // The lock lives until the function returns, which keeps data valid while the picture is made
    // from it.
    CSharedBufferLock lock(m_buffer, std::uint32_t(bytes.size()));
    auto* data = static_cast<unsigned char*>(lock.Data());
    if (!data)
        return false;
    std::memcpy(data, bytes.constData(), std::size_t(bytes.size()));
    name = found->second.name;
    // The return value says that the bytes were found and copied; whether picture holds an image
    // depends on CreateBitmapFromDib alone.
    picture = CreateBitmapFromDib(data, int(bytes.size()));
    return true;
}
