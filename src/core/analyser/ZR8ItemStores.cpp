/*
 * Stores what the analyser measured for one route item into its plant-tree cell, with one method
 * for each kind of measurement. Most of them only choose a copy function and a rule for items
 * without a buffer, and leave the work to RunValueStore or RunRecordStore. StoreOrbit runs the
 * same steps itself because it may also fill in the point's sensors, and StoreRecords saves whole
 * record folders without using a buffer. A true result does not prove that something was stored,
 * as items without data and, for some kinds, failed copies also give true.
 */
#include "analyser/ZR8ProInstrument.h"

#include "common/FileUtils.h"
#include "analyser/RecordTransfer.h"
#include "analyser/ValueTransfer.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteStore.h"
#include "analyser/k6200/DataBuffer.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/SensorRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"

#include <QFileInfo>

#include <limits>

namespace {

using ValueCopy = int (*)(k6200::MeasItem*, k6200::DataBuffer*, CDataCell*, uint8_t, QStringList*);
using RecordCopy = int (*)(k6200::MeasItem*, k6200::DataBuffer*, CDataCell*, uint8_t, QStringList*, I_InfoWnd*,
                           double, double);

// How a store treats an item that gave no buffer.
enum class WithoutBuffer {
    Transfer,  // the transfer runs and reports it; its result
    True,      // no transfer; true (the transfer's result otherwise)
    AlwaysTrue // no transfer; true, whatever the transfer gives
};

struct Measured
{
    k6200::MeasItem definition;
    std::unique_ptr<k6200::DataBuffer> buffer;
};

bool RunValueStore(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, uint8_t instrument, ValueCopy copy,
                   WithoutBuffer rule)
{
    // Asked before a buffer is created, so an item that was not measured passes without a message
    // under each rule.
    if (!item->HasData())
        return true;
    // The copy function takes a non-const pointer; the local copy keeps the route node's own
    // definition out of its reach.
    k6200::MeasItem definition = item->Definition();
    std::unique_ptr<k6200::DataBuffer> buffer = item->CreateItemBuffer();
    if (!buffer && rule != WithoutBuffer::Transfer)
        return true;
    // The buffer can be null here only under the Transfer rule. If the copy gives 0, Transfer and
    // True return false, while AlwaysTrue still returns true.
    const bool ok = copy(&definition, buffer.get(), cell, instrument, messages) != 0;
    return rule == WithoutBuffer::AlwaysTrue ? true : ok;
}

bool RunRecordStore(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, uint8_t instrument, RecordCopy copy,
                    WithoutBuffer rule, I_InfoWnd* progress, double start, double end)
{
    // Follows the same rules as RunValueStore and additionally hands on the progress window with
    // its range. A change to the meaning of WithoutBuffer has to be made in both functions.
    if (!item->HasData())
        return true;
    k6200::MeasItem definition = item->Definition();
    std::unique_ptr<k6200::DataBuffer> buffer = item->CreateItemBuffer();
    if (!buffer && rule != WithoutBuffer::Transfer)
        return true;
    const bool ok = copy(&definition, buffer.get(), cell, instrument, messages, progress, start, end) != 0;
    return rule == WithoutBuffer::AlwaysTrue ? true : ok;
}

// One placement of a two-channel point from a channel of the record's channel
// block (sensitivity, angle and unit at base + 9, + 13 and + 17).
void FillPlacement(TreeSensorRec& placement, int channel, const uint8_t* block, int base)
{
    // The block holds the channels 54 bytes apart as StoreOrbit uses it: base 0 reads sensitivity,
    // angle and unit at 9, 13 and 17, base 54 reads them at 63, 67 and 71.
    placement.Channel = channel;
    placement.SensorId = kSensorIdUser;
    placement.Sensor.K = double(k6200::GetF32(block + base + 9));
    placement.Sensor.Q = std::numeric_limits<double>::max();
    placement.Sensor.Unit = UnitDesc::ReadFrom(block + base + 17);
    placement.Angle = double(k6200::GetF32(block + base + 13));
}

// A negative offset means there is no such field to read in the parameters; channel 0 is given
// instead.
int DefinitionChannel(const k6200::MeasParams& params, int offset) { return offset < 0 ? 0 : params.P8(offset); }

} // namespace

bool CZR8ProInstrument::StoreStatic(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    // With the Transfer rule an item that has data but no buffer still reaches the copy function,
    // and the caller sees its failure.
    return RunValueStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyStaticValues,
                         WithoutBuffer::Transfer);
}

bool CZR8ProInstrument::StoreSpeed(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    return RunValueStore(item, cell, messages, uint8_t(GetInstrumentType()), CopySpeedValues,
                         WithoutBuffer::Transfer);
}

bool CZR8ProInstrument::StoreCenterLine(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    return RunValueStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyCentreLineValues,
                         WithoutBuffer::Transfer);
}

bool CZR8ProInstrument::StoreAmplitudePhase(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    // The copy's failure does not reach the caller as a result; the message list is the only
    // channel handed to the copy for reporting it.
    return RunValueStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyApsValues,
                         WithoutBuffer::AlwaysTrue);
}

bool CZR8ProInstrument::StorePhaseShift(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    return RunValueStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyPhaseShiftValues,
                         WithoutBuffer::AlwaysTrue);
}

bool CZR8ProInstrument::StoreKryl(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress,
                                  double start, double end)
{
    // Unlike the other record stores here, this one lets the copy function deal with a missing
    // buffer and returns its result.
    return RunRecordStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyKrylRecords,
                          WithoutBuffer::Transfer, progress, start, end);
}

bool CZR8ProInstrument::StoreTime(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress,
                                  double start, double end)
{
    return RunRecordStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyTimeRecords,
                          WithoutBuffer::AlwaysTrue, progress, start, end);
}

bool CZR8ProInstrument::StoreSpectrum(CZR8RouteItem* item, CDataCell* cell, QStringList* messages,
                                      I_InfoWnd* progress, double start, double end)
{
    // The only store with the True rule: a missing buffer passes as success, but a copy that fails
    // returns false.
    return RunRecordStore(item, cell, messages, uint8_t(GetInstrumentType()), CopySpectrumRecords,
                          WithoutBuffer::True, progress, start, end);
}

bool CZR8ProInstrument::StoreOrderAnalysis(CZR8RouteItem* item, CDataCell* cell, QStringList* messages,
                                           I_InfoWnd* progress, double start, double end)
{
    return RunRecordStore(item, cell, messages, uint8_t(GetInstrumentType()), CopyOrderRecords,
                          WithoutBuffer::AlwaysTrue, progress, start, end);
}

bool CZR8ProInstrument::StoreOrbit(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress,
                                   double start, double end)
{
    if (!item->HasData())
        return true;
    k6200::MeasItem definition = item->Definition();
    std::unique_ptr<k6200::DataBuffer> buffer = item->CreateItemBuffer();
    if (!buffer)
        return true;
    // A failed copy ends the method with true, before the point's sensors are touched.
    if (!CopyOrbitRecords(&definition, buffer.get(), cell, uint8_t(GetInstrumentType()), messages, progress, start,
                          end))
        return true;
    // A two-channel point without sensors of its own learns them from the record.
    auto* branch = cell ? dynamic_cast<CBranch*>(cell->Parent) : nullptr;
    TreeSensorSet sensors;
    // Only a 2D point directly above the cell qualifies. GetSensors fills a local set, so the
    // changes below stay off the branch until Assign.
    if (!branch || branch->Type != kBranchMeasPoint2D || !branch->GetSensors(sensors, false))
        return true;
    // Positions 2 and 3 are the two that a route also uses for a 2D point.
    TreeSensorRec* first = sensors.GetPos(2);
    TreeSensorRec* second = sensors.GetPos(3);
    // One sensor already assigned is enough to stop, so an existing choice is never overwritten or
    // half completed from the record.
    if (first->SensorId != 0 || second->SensorId != 0)
        return true;
    const k6200::MeasParams params = definition.GetParams();
    const uint8_t* block = buffer->CurrentChannels();
    FillPlacement(*first, DefinitionChannel(params, params.ChannelOffset()), block, 0);
    FillPlacement(*second, DefinitionChannel(params, params.SecondChannelOffset()), block, 54);
    // A branch with a positive id is saved to the database first. If that fails, the branch in
    // memory keeps its old sensors, so the two do not drift apart. A branch without such an id is
    // changed in memory only.
    if (branch->ID > 0 && (!branch->GetDb() || !branch->GetDb()->SaveTreeSensors(branch, sensors)))
        return true;
    branch->Sensors.Assign(sensors);
    branch->SensorsLoaded = 1;
    return true;
}

bool CZR8ProInstrument::StoreRecords(CZR8RouteItem* item, CDataCell* cell, QStringList* messages)
{
    // Items of another level or type are not an error; they return true with nothing done.
    if (item->Definition().GetLevel() != 3 || item->Definition().GetParams().GetType() != k6200::Record)
        return true;
    QString folder;
    QStringList names;
    if (!item->GetRecordsFolder(folder) || !ListSubfolders(folder, names))
        return false;
    // A null cell gives a null database and ends the method here, so the code below can use the
    // cell without testing it.
    I_Db* db = cell ? cell->GetDb() : nullptr;
    std::vector<RecordRow> stored;
    if (!db || !db->ReadRecordList(cell, stored))
        return false;
    const QStringList parts = {zr8::Name(zr8::HeaderFile), zr8::Name(zr8::DataFile), zr8::Name(zr8::TailFile),
                               zr8::Name(zr8::PreviewFile)};
    for (const QString& name : names) {
        SYSTEMTIME time;
        // Subfolders whose names do not parse as a record time are passed over.
        if (!ParseRecordFolderTime(name, time))
            continue;
        RecordRow row;
        row.Time = SystemTimeToTimestamp(time);
        row.Instrument = GetInstrumentType();
        bool known = false;
        // A record is recognised by its time alone. Storing the same route twice therefore adds
        // nothing the second time, since the times from the first run are already in the list.
        for (const RecordRow& other : stored)
            known = known || CompareTimestamps(other.Time, row.Time) == 0;
        if (known)
            continue;
        const QString recordFolder = zr8::JoinPath(folder, name);
        // Each part is read whole into memory: a damaged or foreign folder with a
        // huge file is left out rather than exhausting memory.
        QString tooLarge;
        for (const QString& part : parts) {
            const QFileInfo file(zr8::JoinPath(recordFolder, part));
            // A missing part does not count as too large, and a file of exactly the limit is still
            // accepted. tooLarge also serves as the flag: when it holds a part's name, the whole
            // record is skipped.
            if (file.exists() && file.size() > kMaxRecordPartBytes)
                tooLarge = part;
        }
        if (!tooLarge.isEmpty()) {
            if (messages)
                messages->append(QStringLiteral("Store records warning - data cell %1 - %2 record %3 skipped: %4 "
                                                "larger than %5 bytes")
                                     .arg(cell->ID)
                                     .arg(cell->GetPath(true), name, tooLarge)
                                     .arg(kMaxRecordPartBytes));
            continue;
        }
        // The row joins the list only after it was saved, so a later folder with the same time is
        // skipped, while a failed save does not block it. The loop goes on to the next record in
        // both cases.
        if (db->SaveRecord(cell, row, recordFolder))
            stored.push_back(row);
    }
    return true;
}
