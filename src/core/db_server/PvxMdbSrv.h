#pragma once

#include "db_server/OdbcServer.h"
#include "model/dbinterface/BearingRec.h"

#include "common/SharedBuffer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Reader of the previous generation's service database (an Access file with the
// bearing catalogue BearTable, the machine types MachinesTable and the type
// pictures TypeBmpTable). It only reads. The file is reached through the
// ODBC driver registered as "Microsoft Access Driver (*.mdb)", or as "MDBTools"
// (Debian's read-only mdbtools driver) where that one is missing.
class CPVX_MDB_SRV : public ODBC_Server
{
public:
    explicit CPVX_MDB_SRV(IDbError* errorSink);
    ~CPVX_MDB_SRV() override;

    // False for an empty path or a failed connection; the failure is also told
    // to the error sink as "Cannot connect service database", after the reason
    // when the path cannot be given to the driver (AccessPathRefusal) or the
    // file is seen to be wrong (AccessFileProblem).
    bool ConnectFile(const QString& path);
    // Appends one record per BearTable row, factors as stored, Fixed 0. False
    // without a connection, on a failed query or for an empty table; the list
    // is then unchanged.
    bool ReadBearings(std::vector<BearingRec>& bearings);
    // The first row of that name; the factors are then
    // computed from the geometry unless the row gives them directly. mode 0:
    // the outer race is the fixed one.
    bool ReadBearing(const QString& name, BearingRec& bearing, int mode);
    // MachDataType, Name and the 72-byte MachineData of the ident.
    bool ReadMachineType(int ident, int32_t& dataType, QString& name, QByteArray& machineData);
    // Name and picture of the ident. True once the row was read, also when its
    // bytes make no picture (picture then null). DataSize outside 1 to
    // 104,857,600 bytes is refused.
    bool ReadTypeBitmap(int ident, QString& name, std::unique_ptr<QImage>& picture);

    // The path as it stands after the key; empty for a path that could add keys
    // or be cut short (AccessPathRefusal). The driver is the one
    // ConnectFile found installed, before that the usual name.
    virtual QString GetConnectionString(const QString& path) const;

    static constexpr int kMachineDataSize = 72;

private:
    // Each table is read whole once, on its first use; look-ups go to what was read.
    bool LoadBearings();
    bool LoadMachineTypes();
    bool LoadTypeBitmaps();

    struct MachineType
    {
        int32_t dataType = 0;
        QString name;
        QByteArray data;
    };
    struct TypePicture
    {
        QString name;
        QByteArray bytes;
        bool refused = false; // a size out of range, or bytes cut short
    };
    std::vector<BearingRec> m_bearings;
    std::map<int, MachineType> m_machines;
    std::map<int, TypePicture> m_pictures;
    bool m_bearingsRead = false;
    bool m_machinesRead = false;
    bool m_picturesRead = false;
    CSharedBuffer m_buffer{0};
    QString m_driver;
};
