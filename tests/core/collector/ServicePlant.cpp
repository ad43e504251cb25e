/*
 * Builds a small plant database for service tests, together with the binary record blocks its
 * units would deliver. Creating the plant adds one online unit, measuring point and overall cell
 * per address, and notes the measurement name that each unit gives its cell. Blocks are later
 * built with these names, so the plant must be populated before a record is asked for. Helpers
 * write the blocks to a queue file and turn text into bytes.
 */
#include "ServicePlant.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/SensorRec.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"

#include <QFile>

#include <cstdint>
#include <memory>

namespace {

// Writes the lowest byte first on any machine: 131 becomes 83 00 00 00 in hex. The array must
// already reach at least four bytes past the position.
void Put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

} // namespace

bool ServicePlant::Make(const QString& path, const QString& dbName, const QList<QByteArray>& unitAddresses,
                        IDbError* sink)
{
    RegisterOnlineUnits();
    {
        DB_SQLite maker(dbName, sink);
        if (!maker.CreateDbFile(path))
            return Fail("file not created");
        // The qualified name calls this class's own Close and no override. The file is closed here
        // and opened anew below, so the plant is filled through an ordinary open.
        maker.CSqliteDb::Close();
    }
    auto db = dbtest::OpenDbFile(dbName, path, sink);
    if (!db)
        return Fail("file not opened");
    if (!Populate(*db, unitAddresses))
        return false;
    db->CSqliteDb::Close();
    return true;
}

// Also works on a database that the caller has already opened. Names and cell ids are kept in the
// order of the addresses, so one index finds both.
bool ServicePlant::Populate(I_Db& target, const QList<QByteArray>& unitAddresses)
{
    RegisterOnlineUnits();
    I_Db* db = &target;
    auto* root = new CBranch(db, nullptr, kBranchPlain);
    if (!db->SaveTreeItem(root)) {
        // A root that failed to save is still this method's to delete; after a save it is reached
        // through the tree.
        delete root;
        return Fail("root not saved");
    }
    OnlineUnitList* list = db->GetOnlineUnits();
    if (!list)
        return Fail("no unit list");
    std::vector<QString> guids;
    for (const QByteArray& address : unitAddresses) {
        QString guid;
        if (!list->AddOrUpdate(guid, QString::fromLatin1(address), 1, QString(), 1, QString(), QString()))
            return Fail("unit not added");
        guids.push_back(guid);
    }
    // The units are stored before the points that refer to them by guid.
    if (!list->Save())
        return Fail("units not stored");
    measNames.clear();
    cellIds.clear();
    for (size_t i = 0; i < guids.size(); ++i) {
        auto* point = new CBranch(db, db->TreeRoot.Get(), 3);
        point->Name = QStringLiteral("Motor %1").arg(i + 1);
        point->SetOnlineInstrumentGuid(guids[i]);
        point->Sensors.GetPos(1)->Channel = 0;
        db->TreeRoot.Get()->AddChild(point);
        if (!point->SaveToDb())
            return Fail("point not saved");
        CDataCell* cell = CreateDataCell(DCK_Wideband, db, point);
        cell->Name = "Overall";
        point->AddChild(cell);
        if (!cell->SaveToDb())
            return Fail("cell not saved");
        cellIds.push_back(cell->ID);
        // The name the unit reports is the one the setup gives the cell.
        CK2316_Unit* unit = dynamic_cast<CK2316_Unit*>(list->FindByGuid(guids[i]));
        QByteArray image;
        // The image itself isn't used; the call is made for the items it sets up. There must be
        // exactly one, or the name taken below might belong to another cell.
        if (!unit || !unit->BuildCellConfig(image) || unit->Items().size() != 1)
            return Fail("no setup for the cell");
        measNames << unit->Items()[0].Meas->GetName();
    }
    cellId = cellIds.empty() ? 0 : cellIds[0];
    return true;
}

// Puts together 128 bytes of name, a 139-byte block and the 4 bytes of the value, 271 in all,
// behind a size that doesn't count itself. The name must fit into its 128 bytes; one byte is kept
// per character and the rest stays zero.
QByteArray ServicePlant::Record(float value, uint32_t second, int unit) const
{
    const QString measName = measNames.value(unit);
    QByteArray field(128, '\0');
    for (int i = 0; i < measName.size(); ++i)
        field[i] = char(measName.at(i).unicode());
    QByteArray block(139, '\0');
    Put32(block, 0, 131);
    // A FILETIME a second apart per record, carried into the high word: a
    // 32-bit sum wraps after record 426 and sorts later records first.
    const uint64_t time = (uint64_t(0x01D9A000u) << 32) + 0x2000000u + uint64_t(second) * 10000000u;
    Put32(block, 4 + 12, uint32_t(time));
    Put32(block, 4 + 16, uint32_t(time >> 32));
    // The length of the value that follows, placed right after the 131 bytes announced at the
    // start: 4 + 131 = 135.
    Put32(block, 135, 4);
    QByteArray data(reinterpret_cast<const char*>(&value), 4);
    QByteArray body = field + block + data;
    QByteArray size(4, '\0');
    Put32(size, 0, uint32_t(body.size()));
    return size + body;
}

// Replaces an existing file. Each block gets its own length in front, so a record's inner size of
// 271 is preceded by 275.
bool ServicePlant::WriteQueue(const QString& path, const QList<QByteArray>& blocks)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& b : blocks) {
        QByteArray n(4, '\0');
        Put32(n, 0, uint32_t(b.size()));
        file.write(n + b);
    }
    return true;
}

// Gives two bytes per character, low byte first and with no terminator: "A" becomes 41 00 in hex.
QByteArray LockText(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
