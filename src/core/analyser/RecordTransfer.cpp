/*
 * Copies the records of an analyser buffer into a dynamic data cell, converting values to the
 * cell's unit. Each public function bundles its arguments in a Run and calls CopyRecords with a
 * rule and a prepare lambda. CopyRecords makes the checks, lets prepare read what all records
 * share, and passes the resulting store lambda to RunRecords. That loop selects a record, decides
 * whether to skip it, and calls the store, which packs the values in the scratch buffer and hands
 * them to the cell. A store reads the buffer's current record, so selection has to come first.
 */
#include "analyser/RecordTransfer.h"

#include "analyser/DbCommiter.h"
#include "analyser/TransferChecks.h"
#include "analyser/k6200/DataBufferKinds.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "common/NumericHelpers.h"
#include "common/SharedBuffer.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "platform/InfoWnd.h"

#include <cmath>
#include <limits>
#include <memory>

using k6200::kNoValue;
using transfer::Conversion;
using transfer::Report;
using transfer::Rule;
using transfer::UnitRule;

namespace {

// Every transfer packs its records in a scratch block of its own of this size,
// grown only for a record that needs more.
constexpr uint32_t kScratchBytes = 10000000;

// Only the time transfer reports a buffer that is null or of another kind; the other rules refuse
// it without a message.
const Rule kTime{"Copy Time : ", "Copy Time : ", "Copy Time : ", true, &CDataCell::IsTimeWave, UnitRule::Plain};
const Rule kKryl{"Copy KRYL : ", "Copy KRYL : ", "Copy KRYL : ", false, &CDataCell::IsKRYL, UnitRule::Plain};
// The extended unit rule goes with the transfers that convert line by line with
// ConvertAmplitudePhase. The plain rules go with those that apply one factor and offset to all
// values.
const Rule kSpectrum{"Copy Spec : ", "Copy Spec : ", "Copy Spec : ", false, &CDataCell::IsSpectrum,
                     UnitRule::Extended};
const Rule kOrbit{"Copy Orbit : ", "Copy Orbit : ", "Copy Orit : ", false, &CDataCell::IsOrbit, UnitRule::Plain};
const Rule kOrder{"Copy OrdA : ", "Copy OrdA : ", "Copy OrdA : ", false, &CDataCell::IsOrder, UnitRule::Extended};

// What a record store is handed: its time and speed besides the elements.
struct RecordContext
{
    unsigned index = 0;
    // Points into the buffer's index and is not owned; it serves one store call only.
    const k6200::RecordIndexEntry* entry = nullptr;
    FILETIME time;
    double speed = kNoValue; // Hz or the no-value marker
};

// A negative count becomes 1, while 0 is passed on as it is.
int DefinitionAverages(const k6200::MeasItem& definition)
{
    const int averages = definition.GetParams().GetAverages();
    return averages < 0 ? 1 : averages;
}

// What every transfer is called with besides its definition and instrument type.
struct Run
{
    // The pointers are borrowed for the length of one transfer. The messages and progress pointers
    // may be null, and start and end are percentages of the progress display.
    k6200::DataBuffer* buffer;
    CDataCell* cell;
    QStringList* messages;
    I_InfoWnd* progress;
    double start;
    double end;
};

// The shared run over the buffer's records. store(context, scratch, recordId)
// packs one record into the scratch buffer, stores it and gives the store's
// success and the record id.
template <class Store>
int RunRecords(const Rule& rule, const char* storeWord, const Run& run, bool skipSpeedZero, Store store)
{
    k6200::DataBuffer* buffer = run.buffer;
    CDataCell* cell = run.cell;
    I_InfoWnd* progress = run.progress;
    const Report report(rule, cell, run.messages);
    auto* dynamicCell = dynamic_cast<CDataCellDynamic*>(cell);
    DynRecordEntry* headers = nullptr;
    int headerCount = 0;
    if (!dynamicCell || !dynamicCell->GetRecordHeaders(headers, headerCount, nullptr, 0.0, 0.0)) {
        // The list call may have set the pointer before it failed, so the array is released here
        // too; delete[] on null does nothing.
        delete[] headers;
        report.Add(QStringLiteral("failed to load dynamic list"));
        return 0;
    }
    // The array belongs to this function from here on. The raw pointer stays in use for the time
    // lookup and is valid until the function returns.
    std::unique_ptr<DynRecordEntry[]> ownedHeaders(headers);

    // Lives for the whole loop, so its destructor commits the last incomplete batch on return if
    // it began the transaction itself.
    CDbCommiter commiter(cell->GetDb());
    CSharedBuffer scratch(kScratchBytes);
    const unsigned n = buffer->GetRecordCount();
    // The test for n avoids a division by zero on an empty buffer. From 0 to 50 percent with 200
    // records, each record advances the display by 0.25.
    const double step = n ? (run.end - run.start) / n : 0.0;
    double percent = run.start;
    const QString path = cell->GetPath(true);
    for (unsigned i = 0; i < n; ++i) {
        if (progress) {
            progress->SetText(QString::asprintf("%2.1f%% - ", percent) + path);
            progress->SetProgress(percent);
        }
        // Advanced before the tests below, so skipped records count too and the display keeps in
        // step with the record index.
        percent += step;
        if (!buffer->SelectRecord(i))
            continue;
        const k6200::RecordIndexEntry& entry = buffer->Index().Entries[i];
        if (transfer::IsFlagged(entry))
            continue;
        int existing = 0;
        if (FindRecordIdByTime(headerCount, headers, existing, entry.Header.GetTime()))
            continue;
        // An order's frequency is the order times the speed, so at speed 0 every order would fall
        // on 0 Hz. The test needs the raw speed, since StoredSpeed below turns 0 into the no-value
        // marker.
        if (skipSpeedZero && entry.Header.GetSpeed() == 0.0)
            continue;
        RecordContext context;
        context.index = i;
        context.entry = &entry;
        context.time = entry.Header.GetTime();
        context.speed = transfer::StoredSpeed(entry.Header.GetSpeed());
        int recordId = 0;
        // A failed store is reported with the record's index and the id the store left, and the
        // loop goes on. It still counts as a step below; skipped records do not.
        if (!store(context, scratch, recordId))
            report.Add(QStringLiteral("failed update(store) %1 val(%2/%3)").arg(QLatin1String(storeWord)).arg(i).arg(recordId));
        commiter.Step();
    }
    return 1;
}

// The step every transfer begins with: checks 1 to 5 on the buffer as the
// transfer's kind, then the run. With the checks passed, prepare(kind, target
// cell, conversion) reads what the kind's records share and gives the record
// store for RunRecords.
template <class Kind, class Prepare>
int CopyRecords(const Rule& rule, const char* storeWord, bool skipSpeedZero, k6200::MeasItem* definition,
                const Run& run, Prepare prepare)
{
    // The cast gives null for a buffer of another kind, which RunChecks then refuses like a
    // missing one.
    auto* kind = dynamic_cast<Kind*>(run.buffer);
    // The store lambda keeps a reference to this conversion, so it has to live here until
    // RunRecords has returned.
    Conversion c;
    if (!transfer::RunChecks(rule, definition, kind, run.cell, run.messages, c))
        return 0;
    auto* target = static_cast<CDataCellDynamic*>(run.cell);
    // The prepare step runs only after the checks, so it can use the definition, the buffer and
    // the conversion without testing them again.
    return RunRecords(rule, storeWord, run, skipSpeedZero, prepare(*kind, *target, c));
}

// The record's elements in the scratch buffer; null when it cannot lend them.
template <class Item>
Item* Take(CSharedBufferLock& lock)
{
    return static_cast<Item*>(lock.Data());
}

uint32_t Bytes(uint64_t count, size_t itemSize)
{
    // Multiplied in 64 bits and capped, since a wrapped size would ask for too small a block. With
    // items of 8 bytes, a count of 0x40000000 needs 0x200000000 bytes; cut to 32 bits that would
    // be 0, here it becomes 0xffffffff.
    const uint64_t bytes = count * itemSize;
    return bytes > 0xffffffffu ? 0xffffffffu : uint32_t(bytes);
}

} // namespace

float ToStoredFloat(double value)
{
    constexpr double kMinNormal = 1.1754943508222875e-38;
    constexpr double kMax = 3.4028234663852886e38;
    // NaN is tested by itself because every comparison with it is false and it would pass both
    // limits. A value of 1e-40 gives 0.
    if (std::isnan(value) || std::fabs(value) < kMinNormal)
        return 0.0f;
    // Tested before the cast, because converting a double outside the float range is undefined.
    // Thus 1e39 and infinity give the largest float, and -1e39 the same with a minus sign.
    if (std::fabs(value) > kMax)
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return float(value);
}

int CopyTimeRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent)
{
    const Run run{buffer, cell, messages, progress, startPercent, endPercent};
    return CopyRecords<k6200::DataBufferTime>(
        kTime, "time", false, definition, run,
        [&](k6200::DataBufferTime& time, CDataCellDynamic& target, const Conversion& c) {
            const int averages = DefinitionAverages(*definition);
            return [&, averages](const RecordContext& r, CSharedBuffer& scratch, int& recordId) {
                const uint32_t count = r.entry->Header.GetValueCount();
                CSharedBufferLock lock(scratch, Bytes(count, sizeof(ValueItem)));
                auto* items = Take<ValueItem>(lock);
                // The count comes from the record header and the samples from the buffer, so both
                // are compared before the loop indexes the samples. A shortage fails this record
                // only.
                if (!items || time.Samples.size() < count)
                    return false;
                // With factor 1000 and offset 0, a sample of 0.002 is stored as 2.
                for (uint32_t k = 0; k < count; ++k)
                    items[k] = {ToStoredFloat(time.Samples[k] * c.factor + c.offset), 0};
                const double interval = GetSampleInterval(*r.entry) * 1000.0;
                return target.StoreTime(&recordId, int(count), averages, items, 0.0f, instrumentType, r.time,
                                        interval, r.speed);
            };
        });
}

int CopyKrylRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent)
{
    const Run run{buffer, cell, messages, progress, startPercent, endPercent};
    return CopyRecords<k6200::DataBufferKryl>(
        kKryl, "time", false, definition, run,
        [&](k6200::DataBufferKryl& kryl, CDataCellDynamic& target, const Conversion& c) {
            const k6200::MeasParams params = definition->GetParams();
            const int rateOffset = params.KrylRateOffset();
            // Read once from the definition, because all records of the run share the rate. A rate
            // of 10 gives a step of 100 ms.
            const float rate = rateOffset < 0 ? 0.0f : params.PF32(rateOffset);
            const float step = 1000.0f / rate; // ms per value
            return [&, step](const RecordContext& r, CSharedBuffer& scratch, int& recordId) {
                const uint32_t count = r.entry->Header.GetValueCount();
                CSharedBufferLock lock(scratch, Bytes(count, sizeof(PairItem)));
                auto* items = Take<PairItem>(lock);
                // Each item pairs a minimum with a maximum, so both arrays must cover the count.
                if (!items || kryl.Minima.size() < count || kryl.Maxima.size() < count)
                    return false;
                for (uint32_t k = 0; k < count; ++k)
                    items[k] = {ToStoredFloat(kryl.Minima[k] * c.factor + c.offset),
                                ToStoredFloat(kryl.Maxima[k] * c.factor + c.offset), 0};
                const bool stored =
                    target.StoreKRYL(0, int(count), items, 0.0f, instrumentType, r.time, step, r.speed);
                // StoreKRYL is given 0 where other stores take the id's address, so a failure
                // message shows 0 as the record id.
                recordId = 0;
                return stored;
            };
        });
}

int CopySpectrumRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                        uint8_t instrumentType, QStringList* messages, I_InfoWnd* progress,
                        double startPercent, double endPercent)
{
    const Run run{buffer, cell, messages, progress, startPercent, endPercent};
    return CopyRecords<k6200::DataBufferSpec>(
        kSpectrum, "spec", false, definition, run,
        [&](k6200::DataBufferSpec& spectrum, CDataCellDynamic& target, const Conversion& c) {
            // The window is taken from the definition and holds for the whole run, whereas the
            // first line frequency and the line spacing are read again for each record.
            const int window = GetMeasWindowType(definition->GetParams());
            return [&, window](const RecordContext& r, CSharedBuffer& scratch, int& recordId) {
                const int detector = 0;
                const uint32_t count = r.entry->Header.GetValueCount();
                const k6200::MeasParams& params = spectrum.CurrentParams();
                const double f0 = params.GetFirstLineFreq();
                const double df = params.GetAxisStep();
                CSharedBufferLock lock(scratch, Bytes(count, sizeof(PairItem)));
                auto* lines = Take<PairItem>(lock);
                if (!lines || spectrum.Amplitudes.size() < count)
                    return false;
                // Phases are optional: without enough of them the spectrum is still stored, and
                // each line is converted with phase 0.
                const bool withPhase = spectrum.Phases.size() >= count;
                for (uint32_t k = 0; k < count; ++k) {
                    double a = 0, p = 0, f = 0;
                    // The scratch block is reused from record to record, so each line is reset
                    // first. A line that cannot be converted keeps these defaults instead of
                    // values left by an earlier record.
                    lines[k] = PairItem();
                    if (ConvertAmplitudePhase(a, p, f, &c.from, &c.to, &detector, &detector,
                                              spectrum.Amplitudes[k], withPhase ? spectrum.Phases[k] : 0.0,
                                              k * df + f0)) {
                        lines[k].Value1 = ToStoredFloat(a);
                        SetPhaseDeg(lines[k].Value2, float(p));
                    }
                }
                return target.StoreSpectrumPhase(&recordId, int(count), window, lines, float(f0), instrumentType,
                                                 r.time, df, r.speed);
            };
        });
}

int CopyOrbitRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent)
{
    const Run run{buffer, cell, messages, progress, startPercent, endPercent};
    return CopyRecords<k6200::DataBufferOrbit>(
        kOrbit, "orbit", false, definition, run,
        [&](k6200::DataBufferOrbit& orbit, CDataCellDynamic& target, const Conversion& c) {
            const int averages = DefinitionAverages(*definition);
            return [&, averages](const RecordContext& r, CSharedBuffer& scratch, int& recordId) {
                const uint32_t count = r.entry->Header.GetValueCount();
                CSharedBufferLock lock(scratch, Bytes(count, sizeof(PairItem)));
                auto* points = Take<PairItem>(lock);
                // A point needs a value from each of the two channels, so either array being too
                // short fails the record.
                if (!points || orbit.A.size() < count || orbit.B.size() < count)
                    return false;
                for (uint32_t k = 0; k < count; ++k)
                    points[k] = {ToStoredFloat(orbit.A[k] * c.factor + c.offset),
                                 ToStoredFloat(orbit.B[k] * c.factor + c.offset), 0};
                // The probe angles of the two sensor parts of the channel block.
                const uint8_t* channels = orbit.CurrentChannels();
                const float angleA = k6200::GetF32(channels + 13);
                // The second sensor part starts 54 bytes after the first, so its angle is read at
                // offset 67.
                const float angleB = k6200::GetF32(channels + 54 + 13);
                const float after1 = r.entry->Header.F32(65);
                const float after2 = r.entry->Header.F32(69);
                const double interval = GetSampleInterval(*r.entry) * 1000.0;
                // As with KRYL, the store is given 0 for the id, so a failure message shows 0.
                recordId = 0;
                return target.StoreOrbit(0, int(count), averages, points, angleA, angleB, after1, after2,
                                         instrumentType, r.time, interval, r.speed);
            };
        });
}

int CopyOrderRecords(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages, I_InfoWnd* progress, double startPercent, double endPercent)
{
    const Run run{buffer, cell, messages, progress, startPercent, endPercent};
    return CopyRecords<k6200::DataBufferOrda>(
        kOrder, "ord", true, definition, run,
        [&](k6200::DataBufferOrda& orders, CDataCellDynamic& target, const Conversion& c) {
            const int averages = DefinitionAverages(*definition);
            return [&, averages](const RecordContext& r, CSharedBuffer& scratch, int& recordId) {
                const int detector = 0;
                // The orders record of type 9: size, half-order option, order count.
                const k6200::MeasParams& params = orders.CurrentParams();
                const bool half = params.P8(14) != 0;
                // The highest position read below is n in both layouts, so capping n at kOrders -
                // 1 keeps the index below kOrders.
                const int n = std::min<int>(params.P8(15), k6200::DataBufferOrda::kOrders - 1);
                // With n = 10 the half-order layout gives 11 items, orders 0.5 and 1 to 10 from
                // positions 0 to 10. Without it there are 10 items, orders 1 to 10 from positions
                // 1 to 10; position 0 is left out.
                const int count = half ? n + 1 : n;
                // Room for one item is requested even when there are no orders. The loop then does
                // nothing and the store is called with a count of 0.
                CSharedBufferLock lock(scratch, Bytes(uint64_t(std::max(count, 1)), sizeof(OrderItem)), true);
                auto* items = Take<OrderItem>(lock);
                if (!items)
                    return false;
                for (int k = 0; k < count; ++k) {
                    const int position = half ? k : k + 1;
                    OrderItem& item = items[k];
                    item = OrderItem();
                    const float order = (half && k == 0) ? 0.5f : float(position);
                    item.Frequency = order;
                    double a = orders.Amplitudes[size_t(position)];
                    double p = orders.Phases[size_t(position)];
                    // An order without amplitude keeps its place and its order number, with the
                    // default amplitude and phase.
                    if (a >= kNoValue)
                        continue;
                    // A missing phase takes part in the conversion as 0, so the marker cannot
                    // spoil the result, and is stored as 0 whatever the conversion gives.
                    const bool phaseMissing = p >= kNoValue;
                    if (phaseMissing)
                        p = 0.0;
                    double ca = 0, cp = 0, cf = 0;
                    // The order is turned into a frequency with the record's raw speed: order 2 at
                    // 25 Hz is converted at 50 Hz.
                    if (ConvertAmplitudePhase(ca, cp, cf, &c.from, &c.to, &detector, &detector, a, p,
                                              double(order) * r.entry->Header.GetSpeed())) {
                        a = ca;
                        p = cp;
                    }
                    item.Amplitude = ToStoredFloat(a);
                    item.Phase = phaseMissing ? 0.0f : ToStoredFloat(p);
                    // Brings a negative phase into the positive turn: -90 becomes 270.
                    if (item.Phase < 0)
                        item.Phase += 360.0f;
                }
                return target.StoreOrder(&recordId, count, averages, items, instrumentType, r.time, r.speed);
            };
        });
}
