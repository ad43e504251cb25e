/*
 * Merges the records of an analyser buffer with the values a data cell already holds and writes
 * the result back in one store. Begin casts the buffer to the transfer's kind, runs the refusal
 * checks and loads the present values into a MergedValues; the loop then appends each usable
 * record, and Store saves old and new values together. MergedValues is sized once, from the stored
 * count plus the record count, so a record may be appended at most once. Nothing is saved before
 * Store, which is why a refusal leaves the cell as it was.
 */
#include "analyser/ValueTransfer.h"

#include "analyser/TransferChecks.h"
#include "analyser/k6200/DataBufferKinds.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"

#include <cmath>
#include <memory>
#include <new>

using k6200::kNoValue;
using transfer::Conversion;
using transfer::IsFlagged;
using transfer::Report;
using transfer::Rule;
using transfer::UnitRule;

namespace {

// Pi divided by 180: the phases come in degrees, std::cos and std::sin take radians.
constexpr double kDegToRad = 0.017453292519943295;

// Report keeps a reference to its rule, so the rules are namespace constants that outlive every
// transfer run.
const Rule kStatic{"Copy Static : ", "Copy Static : ", "Copy Static : ", true, &CDataCell::IsStatic,
                   UnitRule::Plain};
const Rule kSpeed{"Copy Speed : ", "Copy Speed : ", "Copy Speed : ", true, &CDataCell::IsStatic, UnitRule::Plain};
const Rule kCentreLine{"Copy CL : ", "Copy CL : ", "Copy CL : ", true, &CDataCell::IsCL, UnitRule::Plain};
const Rule kAps{"Copy APS : ", "Copy APC : ", "Copy APS : ", false, &CDataCell::IsAPS, UnitRule::Extended};
const Rule kPhaseShift{"Copy Phase Shift : ", "Copy Phase Shift : ", "Copy Phase Shift : ", false,
                       &CDataCell::IsPhaseShift, UnitRule::None};

// Values at or above the marker count as missing, not just the marker itself. NaN fails too,
// because a comparison with NaN is false; zero and negative values pass.
bool IsValid(double v) { return v < kNoValue; }

// The stored values of the cell followed by room for the buffer's records.
class MergedValues
{
public:
    // False with the read or memory message.
    bool Start(CDataCell* cell, const k6200::DataBuffer& buffer, const Report& report)
    {
        // Stays null when the ID or database test fails, since the read is then skipped.
        StatValue* stored = nullptr;
        int count = 0;
        const bool read = cell->ID > 0 && cell->GetDb() &&
                          cell->GetDb()->ReadAllStatValues(cell, stored, count, nullptr, 0.0, 100.0);
        // Takes ownership before the result is tested, so an array handed out by a failed read is
        // freed as well.
        std::unique_ptr<StatValue[]> owned(stored);
        if (!read) {
            report.Add(QStringLiteral("cannot read data"));
            return false;
        }
        // Summed in 64 bits, so two large counts cannot overflow and the message can show the real
        // size.
        const qint64 total = qint64(count) + buffer.GetRecordCount();
        const qint64 bytes = total * StatValue::kStoredSize;
        // Keeps the whole array below 2^31 bytes; at 64 bytes a value that is at most 33554431
        // values.
        if (total > 0x7fffffff / StatValue::kStoredSize)
            m_values.reset();
        else
            m_values.reset(new (std::nothrow) StatValue[size_t(total)]);
        // An oversized total and a failed nothrow allocation both leave a null pointer and share
        // this message. A total of 0 is no failure.
        if (!m_values && total > 0) {
            report.Add(QStringLiteral("cannot allocate memory(%1)").arg(bytes));
            return false;
        }
        for (int i = 0; i < count; ++i)
            m_values[size_t(i)] = stored[i];
        // Append continues behind the stored values, which stay at the front in the order they
        // were read.
        m_count = count;
        return true;
    }

    // Needs a successful Start, and at most as many calls as the buffer has records. The array
    // never grows, so the returned reference stays valid while the caller fills in its own fields.
    StatValue& Append(const k6200::RecordIndexEntry& entry, uint8_t instrumentType)
    {
        StatValue& v = m_values[size_t(m_count++)];
        // Gives the fields that a transfer leaves alone their default values, for example Value in
        // a centre-line record.
        v = StatValue();
        v.Time = int64_t(FileTimeToTicks(entry.Header.GetTime()));
        v.SpeedHz = transfer::StoredSpeed(entry.Header.GetSpeed());
        v.Mark = instrumentType;
        return v;
    }

    // The whole array as the cell's values; the store's success.
    bool Store(CDataCell* cell)
    {
        int count = m_count;
        return cell->GetDb() && cell->GetDb()->SaveStatValues(cell, m_values.get(), count, nullptr, 0.0, 100.0);
    }

private:
    std::unique_ptr<StatValue[]> m_values;
    int m_count = 0;
};

// Stores a polar pair as real and imaginary part: amplitude 2 at 90 degrees gives Value 0 (up to
// rounding) and Value2 2.
void SetPhasor(StatValue& v, double amplitude, double phaseDeg)
{
    // With either half missing the vector is undefined, so both parts take the marker instead of
    // one plausible number.
    if (!IsValid(amplitude) || !IsValid(phaseDeg)) {
        v.Value = v.Value2 = kNoValue;
    } else {
        v.Value = amplitude * std::cos(phaseDeg * kDegToRad);
        v.Value2 = amplitude * std::sin(phaseDeg * kDegToRad);
    }
    // Set for missing values too, and added to the flags already there.
    v.Flags |= StatValue::kFlagPhasor;
}

// Check 6: the cell's detector against the definition's detector code.
bool DetectorsAgree(const k6200::MeasParams& params, CDataCell* cell, const Report& report)
{
    const uint32_t type = params.GetType();
    // Only these measurements are compared; for others the cell's detector plays no part.
    const bool hasCode = (type == k6200::Stat && params.GetSubType() != k6200::kSubTypeManual) || type == k6200::EStat;
    uint32_t code = 0;
    // With no code in the definition or no detector in the cell there is nothing to contradict, so
    // the pair passes.
    if (!hasCode || !params.GetValueKind(code) || !cell->HasDetectType())
        return true;
    uint32_t cellCode = 0;
    const int detector = cell->GetDetectType();
    // The cell numbers its detectors from 1 to 6; the number is mapped to the analyser's code
    // before the two are compared.
    if (detector < 1 || detector > 6 || !DetectorFromDetectType(detector, cellCode)) {
        report.Add(QStringLiteral("unknown detect type %1").arg(code));
        return false;
    }
    if (cellCode != code) {
        report.Add(QStringLiteral("different detect types %1 - %2").arg(code).arg(cellCode));
        return false;
    }
    return true;
}

// The step every transfer begins with: checks 1 to 5 on the buffer as the
// transfer's kind (and check 6 when asked), then the cell's stored values.
// Null, with its message, when the transfer is refused.
template <class Kind>
Kind* Begin(const Rule& rule, k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
            QStringList* messages, Conversion& c, MergedValues& values, bool checkDetectors = false)
{
    // A buffer of another kind becomes null here, so the checks treat it like a missing buffer.
    // They must run first, as the definition and the buffer are dereferenced further down.
    auto* kind = dynamic_cast<Kind*>(buffer);
    if (!transfer::RunChecks(rule, definition, kind, cell, messages, c))
        return nullptr;
    const Report report(rule, cell, messages);
    if (checkDetectors && !DetectorsAgree(definition->GetParams(), cell, report))
        return nullptr;
    // Loading comes last, so a refused transfer never reads the cell's values from the database.
    return values.Start(cell, *kind, report) ? kind : nullptr;
}

} // namespace

int CopyStaticValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                     QStringList* messages)
{
    Conversion c;
    MergedValues values;
    if (!Begin<k6200::DataBuffer>(kStatic, definition, buffer, cell, messages, c, values, true))
        return 0;
    for (const k6200::RecordIndexEntry& entry : buffer->Index().Entries) {
        const double value = k6200::DataBufferStatic::EntryValue(entry);
        if (IsFlagged(entry) || !IsValid(value))
            continue;
        // Linear conversion into the cell's unit: with factor 1.8 and offset 32 a value of 20 is
        // stored as 68. A record without a speed is still kept here.
        values.Append(entry, instrumentType).Value = value * c.factor + c.offset;
    }
    return values.Store(cell) ? 1 : 0;
}

int CopySpeedValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                    QStringList* messages)
{
    Conversion c;
    MergedValues values;
    if (!Begin<k6200::DataBuffer>(kSpeed, definition, buffer, cell, messages, c, values))
        return 0;
    for (const k6200::RecordIndexEntry& entry : buffer->Index().Entries) {
        // Flagged records are skipped here as in every other transfer.
        const double value = entry.InlineValue(0);
        // Unlike the static transfer this one also needs a speed below the marker. A speed of 0
        // passes and is then stored as the no-value marker by StoredSpeed.
        if (IsFlagged(entry) || !IsValid(entry.Header.GetSpeed()) || !IsValid(value))
            continue;
        values.Append(entry, instrumentType).Value = value * c.factor + c.offset;
    }
    if (values.Store(cell))
        return 1;
    // Begin has reported its own refusals already; this message covers only the final store.
    Report(kSpeed, cell, messages).Add(QStringLiteral("store static data failed"));
    return 0;
}

int CopyCentreLineValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                         uint8_t instrumentType, QStringList* messages)
{
    Conversion c;
    MergedValues values;
    auto* gaps = Begin<k6200::DataBufferGaps>(kCentreLine, definition, buffer, cell, messages, c, values);
    if (!gaps)
        return 0;
    const auto& entries = gaps->Index().Entries;
    for (unsigned i = 0; i < entries.size(); ++i) {
        // SelectRecord comes before A and B are read, because they belong to the record selected
        // last.
        if (!gaps->SelectRecord(i) || IsFlagged(entries[i]) || !IsValid(entries[i].InlineValue(0)))
            continue;
        StatValue& v = values.Append(entries[i], instrumentType);
        v.DcA = gaps->A * c.factor + c.offset;
        // A missing second gap keeps the exact marker. Scaling it, say by 0.001, would bring it
        // below kNoValue and make it look measured.
        v.DcB = IsValid(gaps->B) ? gaps->B * c.factor + c.offset : kNoValue;
    }
    return values.Store(cell) ? 1 : 0;
}

int CopyApsValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell, uint8_t instrumentType,
                  QStringList* messages)
{
    Conversion c;
    MergedValues values;
    auto* aps = Begin<k6200::DataBufferAps>(kAps, definition, buffer, cell, messages, c, values);
    if (!aps)
        return 0;
    const auto& entries = aps->Index().Entries;
    const int detector = 0;
    for (unsigned i = 0; i < entries.size(); ++i) {
        const k6200::RecordIndexEntry& entry = entries[i];
        // The tests on the index entry come first and spare the selection of records that are
        // dropped anyway. Amplitude and Phase may be tested only after SelectRecord.
        if (IsFlagged(entry) || !IsValid(entry.InlineValue(0)) || !aps->SelectRecord(i) || !IsValid(aps->Amplitude) ||
            !IsValid(aps->Phase) || !IsValid(entry.Header.GetSpeed()))
            continue;
        const double speed = entry.Header.GetSpeed();
        double amplitude = 0, phase = 0, frequency = 0;
        // Converting between related quantities depends on the frequency and can turn the phase,
        // so the speed goes in and both results are taken.
        if (!ConvertAmplitudePhase(amplitude, phase, frequency, &c.from, &c.to, &detector, &detector, aps->Amplitude,
                                   aps->Phase, speed)) {
            // When that conversion is refused the amplitude is scaled linearly and the phase stays
            // as measured.
            amplitude = aps->Amplitude * c.factor + c.offset;
            phase = aps->Phase;
        }
        SetPhasor(values.Append(entry, instrumentType), amplitude, phase);
    }
    return values.Store(cell) ? 1 : 0;
}

int CopyPhaseShiftValues(k6200::MeasItem* definition, k6200::DataBuffer* buffer, CDataCell* cell,
                         uint8_t instrumentType, QStringList* messages)
{
    Conversion c;
    MergedValues values;
    auto* shift = Begin<k6200::DataBufferPhaseShift>(kPhaseShift, definition, buffer, cell, messages, c, values);
    if (!shift)
        return 0;
    const auto& entries = shift->Index().Entries;
    for (unsigned i = 0; i < entries.size(); ++i) {
        const k6200::RecordIndexEntry& entry = entries[i];
        if (IsFlagged(entry) || !IsValid(entry.InlineValue(0)) || !shift->SelectRecord(i) ||
            !IsValid(shift->Amplitude) || !IsValid(shift->Phase) || !IsValid(shift->Coherence) ||
            !IsValid(entry.Header.GetSpeed()))
            continue;
        StatValue& v = values.Append(entry, instrumentType);
        // The amplitude goes in unscaled, as this rule converts no units; c is filled only because
        // Begin asks for it.
        SetPhasor(v, shift->Amplitude, shift->Phase);
        v.DcA = shift->Coherence;
    }
    return values.Store(cell) ? 1 : 0;
}
