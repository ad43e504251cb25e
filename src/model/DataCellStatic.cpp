/*
 * Implements the measuring cells whose results are stored as arrays of StatValue records. The
 * shared base reads, writes, copies and clears those arrays through the cell's Db, while each
 * concrete class keeps its measuring setup in one Block. A Block starts from constructor defaults
 * or from a database row, and is later exchanged as a whole through CellMeasDef or field by field
 * through the Has, Get and Set methods. The time filter check and the graph mark conversion are
 * free functions on CDataCell, with storage access passed in as callbacks. Reading values needs a
 * Db and an ID of at least 1.
 */
#include "model/DataCellStatic.h"

#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/Labels.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/InfoWnd.h"
#include "settings/EnumTexts.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <limits>
#include <memory>

namespace {

// The largest double serves two purposes: as plus or minus this value it marks an open end of the
// time filter, and as a start value it reveals a stored range that was never filled in.
constexpr double kNoValue = std::numeric_limits<double>::max();

// Shared body of the GetMeasConditions overrides. The block type picks the matching WriteMeasBlock
// at compile time, and the result is true for every block type.
template <class Block>
bool PutConditions(const Block& block, CellMeasDef& def)
{
    WriteMeasBlock(block, def);
    return true;
}

// Counterpart of PutConditions for the SetMeasConditions overrides. The block is replaced as a
// whole, not merged, so a channel, unit or average count set earlier through a single setter is
// overwritten by what is read from def.
template <class Block>
bool TakeConditions(Block& block, const CellMeasDef& def)
{
    block = ReadMeasBlock<Block>(def);
    return true;
}

// One input: which 0 is the channel; Set stores whatever which is.
int OneChannel(int32_t channel, int which) { return which == 0 ? channel : 0; }

// Two inputs: which 0 the first, 1 the second, others 0; Set writes the
// second for any which but 0.
int TwoChannel(int32_t first, int32_t second, int which)
{
    // With first 3 and second 5, which 0 gives 3, which 1 gives 5 and which 2 gives 0.
    if (which == 0)
        return first;
    return which == 1 ? second : 0;
}

// Takes both fields by reference so that the assignment lands in the caller's block. Writing 7
// with which 2 changes the second channel, although TwoChannel answers 0 for that same index.
void SetTwoChannel(int32_t& first, int32_t& second, int value, int which)
{
    (which == 0 ? first : second) = value;
}

// Progress line with one decimal and the path of the target, so 12.5 gives "12.5% - " followed by
// the path. The doubled percent sign in the format prints a single one.
QString PercentText(double percent, const QString& path)
{
    return FormatPrintf(QStringLiteral("%2.1f%% - %s"), {percent, path});
}

// Hz converted into the user's frequency unit; the Hz value when no
// conversion exists.
double ToUserFrequency(double hz, const UnitDesc& userUnit)
{
    // The conversion is linear. With a factor of 60 and an offset of 0, 25 Hz becomes 1500.
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), userUnit, factor, offset))
        return hz;
    return hz * factor + offset;
}

// Picks the word that stands for the measured quantity in a parameter text. The quantity decides,
// not the prefix, so metres and micrometres share one word, and a unit outside the three vibration
// quantities falls back to the general wideband word.
QString QuantityWord(const UnitDesc& unit)
{
    const DataCellTexts& texts = GetDataCellTexts();
    switch (unit.GetQuantity()) {
    case UQ_Displacement:
        return texts.Disp_short;
    case UQ_Velocity:
        return texts.Vel_short;
    case UQ_Acceleration:
        return texts.Acc_short;
    default:
        return texts.ShortWideband;
    }
}

} // namespace

const DataCellTexts& GetDataCellTexts()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Texts taken over during that construction stay the same for the rest of the run.
    static const DataCellTexts texts;
    return texts;
}

// SystemTimeToFileTime rejects impossible dates, such as a zeroed structure with month 0. Those
// give 0.0 here instead of an error, so callers get a number in either case.
TimeValue SystemTimeToTimeValueOrZero(const SYSTEMTIME& st)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft))
        return 0.0;
    return FileTimeToTimeValue(ft);
}

// Answers from the cheapest source first: the newest time held in the cell, then the stored time
// range, and finally a search of the stored times. For a filter of 100 to 200, a newest value at
// 150 settles it at once. With values at 50, 150 and 250, neither the newest nor the oldest lies
// inside, and only the search finds 150. A failing callback counts as no data.
bool CellHasDataInTimeFilter(CDataCell& cell, const StoredTimeRangeFn& storedRange,
                             const StoredTimesFn& anyStoredTimeIn)
{
    if (!cell.HasData())
        return false;
    // The filter comes from the user settings and is copied once, so all the steps below compare
    // with the same limits. Both limits are inclusive.
    const TimeValueRange filter = GetUserSettings().NextMachDateInt;
    const TimeValue from = filter.From;
    const TimeValue to = filter.To;
    const bool startOpen = from <= -kNoValue;
    const bool endOpen = to >= kNoValue;

    // LastMeasured is taken as the time of the newest value, and the early exits below depend on
    // that. If it misses a filter with an open end, it can only be older than the start, and so is
    // everything before it.
    const TimeValue last = SystemTimeToTimeValueOrZero(cell.LastMeasured);
    if (from <= last && last <= to)
        return true;
    // The newest value lies before a bounded start.
    if (!startOpen && endOpen)
        return false;
    // The range callback of CDataCellStatic uses Db without a test of its own, so this check has
    // to come before storedRange is called.
    if (!cell.Db)
        return false;
    // Both variables start at the marker, so a callback that reports success but leaves either one
    // untouched is treated as having no stored values.
    TimeValue oldest = kNoValue;
    TimeValue newest = kNoValue;
    if (!storedRange(oldest, newest) || oldest == kNoValue || newest == kNoValue)
        return false;
    // The oldest value is a real stored time, so finding it inside the filter is enough. With an
    // open start it can only miss by being later than the end, and then every other value is later
    // too.
    if (from <= oldest && oldest <= to)
        return true;
    // The oldest value lies after a bounded end.
    if (startOpen && !endOpen)
        return false;
    // Only a filter bounded at both ends gets this far, with the newest and the oldest value both
    // outside it. The callback's return value tells whether the search worked, and found carries
    // its answer. It must start as false because the callback of CDataCellStatic loops only while
    // it is false.
    bool found = false;
    if (!anyStoredTimeIn(from, to, found))
        return false;
    return found;
}

// Adds one label per mark and leaves the labels already in the list alone, so calling it twice
// with the same marks gives two sets. An empty mark list changes nothing.
void AppendGraphMarkLabels(Labels& labels, const std::vector<GraphMarkRec>& marks, const CDataCell& cell,
                           int recordId)
{
    UnitDesc unit;
    // The unit is asked for once, with index 0, and then shared by all the new labels.
    cell.GetUnit(unit, 0);
    for (const GraphMarkRec& mark : marks) {
        Label* label = labels.vLabels.AddNew();
        // Every label gets its own identifier, even when two marks have the same text and
        // position.
        label->guid = CreateGuidString();
        label->graphType = 1;
        label->isBranch = 0;
        label->itemId = cell.ID;
        label->recordId = recordId;
        label->type = 1;
        // A mark with a line gives display part 2, one without gives 1.
        label->displayPart = mark.ShowLine ? 2 : 1;
        label->text = mark.Text;
        label->text_posX = mark.TextPosX;
        label->text_posY = mark.TextPosY;
        // The link position is the point on the graph that the mark refers to. It is kept apart
        // from the text position, so the text can stand away from its point.
        label->link_posX = mark.ValueX;
        label->link_posY = mark.ValueY;
        label->axeXUnit = 1;
        label->unitY = unit;
        label->value = -1.0;
    }
}

// Cells of this family keep no separate data cache. The cache counts as valid at all times, a
// request to load one reports false, and dropping it has nothing to release.
bool CDataCellStatic::IsDataCacheValid() { return true; }
bool CDataCellStatic::LoadDataCache(I_InfoWnd*, TimeValue, TimeValue) { return false; }
void CDataCellStatic::DropDataCache() {}
bool CDataCellStatic::ImportTextFile(const QString&) { return false; }
// Default for the family; the APS and phase shift cells override it with true.
bool CDataCellStatic::SupportsPhase() const { return false; }

// Fetches the cell's whole array of values. After success the caller owns the array and must free
// it with delete[], as the callers below do through unique_ptr.
bool CDataCellStatic::ReadStatValues(StatValue*& values, int& count)
{
    // Cleared before the first exit, so a caller that gets false for an unsaved cell or a missing
    // database sees null and 0, not leftovers.
    values = nullptr;
    count = 0;
    if (ID < 1 || !Db)
        return false;
    // No progress window is passed, and 0 to 100 is the full progress span. CopyDataTo calls the
    // database directly because it has to pass a window and a partial span.
    return Db->ReadAllStatValues(this, values, count, nullptr, 0.0, 100.0);
}

// Hands the array to the database without taking it over; the caller still has to free it. Without
// a Db the result is false and count stays as it was.
bool CDataCellStatic::StoreStatValues(StatValue* values, int& count)
{
    return Db && Db->SaveStatValues(this, values, count, nullptr, 0.0, 100.0);
}

// Clearing is done by saving an empty set: a null array with a count of 0. It therefore relies on
// SaveStatValues replacing what is stored for the cell.
bool CDataCellStatic::DeleteAllData()
{
    // StoreStatValues takes count by non-const reference, so a literal 0 could not be passed.
    int count = 0;
    return StoreStatValues(nullptr, count);
}

// Supplies the storage access for CellHasDataInTimeFilter. Both lambdas capture this and run only
// during that call, so they cannot outlive the cell.
bool CDataCellStatic::HasDataInTimeFilter()
{
    auto range = [this](TimeValue& oldest, TimeValue& newest) {
        return Db->GetStatTimeRange(this, oldest, newest);
    };
    auto anyIn = [this](TimeValue from, TimeValue to, bool& found) {
        StatValue* values = nullptr;
        int count = 0;
        if (!ReadStatValues(values, count))
            return false;
        // Takes ownership right after the successful read, so the array is freed on every way out.
        // A null array with count 0 is fine, as the loop then does not run.
        std::unique_ptr<StatValue[]> owned(values);
        // Stops at the first value inside the limits, and needs no particular order of the values.
        for (int i = 0; i < count && !found; ++i) {
            const TimeValue t = values[i].GetTimeValue();
            found = from <= t && t <= to;
        }
        return true;
    };
    return CellHasDataInTimeFilter(*this, range, anyIn);
}

// Copies all values to a cell of the same kind and reports progress within the span given by the
// caller. Reading takes the first half of the span and writing the second: for 20 to 40, reading
// runs from 20 to 30 and writing from 30 to 40. A caller copying many cells can thus give each one
// its own slice of a single progress bar.
bool CDataCellStatic::CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    // Tested before the target is used for its path. Cells of different kinds are refused.
    if (!target || target->GetKind() != GetKind())
        return false;
    const QString path = target->GetPath(true);
    const double middle = (fromPercent + toPercent) / 2.0;
    if (progress) {
        progress->SetText(PercentText(fromPercent, path));
        progress->SetProgress(fromPercent);
    }
    StatValue* values = nullptr;
    int count = 0;
    if (!Db || !Db->ReadAllStatValues(this, values, count, progress, fromPercent, middle)) {
        // delete[] on null does nothing, so this also covers the case where Db is null and no read
        // took place.
        delete[] values;
        // Progress moves to the end of the span on failure too, so a caller working through
        // several cells sees no gap.
        if (progress) {
            progress->SetText(PercentText(toPercent, path));
            progress->SetProgress(toPercent);
        }
        return false;
    }
    std::unique_ptr<StatValue[]> owned(values);
    // Set only after a successful read, but before the test for an empty source, so a cell without
    // values still passes on its severity.
    target->SetSeverityId(GetSeverityId());
    // A successful read without an array means there is nothing to copy. That counts as success,
    // and the values stored for the target are not touched.
    if (!values) {
        if (progress)
            progress->SetText(PercentText(toPercent, path));
        return true;
    }
    if (progress)
        progress->SetText(PercentText(middle, path));
    // The target may live in another database: its own database writes it.
    const bool stored = target->Db && target->Db->SaveStatValues(target, values, count, progress, middle, toPercent);
    // The save is finished, so the array, which may be large, is released before the last progress
    // update.
    owned.reset();
    if (progress) {
        progress->SetText(PercentText(toPercent, path));
        progress->SetProgress(toPercent);
    }
    return stored;
}

// Turns the graph marks stored for the cell into user labels and saves the cell. Every step before
// the replacement of UserLabels can leave with false, and the labels in memory are then unchanged.
bool CDataCellStatic::ConvertGraphMarks()
{
    if (!Db || ID < 1)
        return false;
    StatValue* values = nullptr;
    int count = 0;
    if (!ReadStatValues(values, count))
        return false;
    std::unique_ptr<StatValue[]> owned(values);
    std::vector<GraphMarkRec> marks;
    if (!Db->ReadGraphMarks(this, -1, marks))
        return false;
    // CloneLabels gives the list that is extended below, so a cell without user labels is turned
    // away here.
    if (!UserLabels)
        return false;
    // The marks are added to a copy, which replaces UserLabels only when complete. The replacement
    // has to come before SaveToDb so that the save sees the new labels.
    std::unique_ptr<Labels> labels = CloneLabels();
    AppendGraphMarkLabels(*labels, marks, *this, -1);
    UserLabels = std::move(labels);
    return SaveToDb();
}

// Wideband.

CDataCellWideband::CDataCellWideband(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    // Setup of a new cell: a band from 10 to 1000 Hz, a duration of 1 second and a result in
    // millimetres per second. The frequency fields hold Hz whatever unit the user has chosen for
    // display.
    Block.detector = 1;
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.freqMin = 10.0f;
    Block.freqMax = 1000.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_MeterPerSec, UP_Milli);
}

// A cell loaded from a row takes its whole block from that row, so the defaults of the other
// constructor do not apply. The row constructors of the other classes work the same way.
CDataCellWideband::CDataCellWideband(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasWideband>(row))
{
}

int CDataCellWideband::GetKind() const { return DCK_Wideband; }
bool CDataCellWideband::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellWideband::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
// Fills the caller's variable and also returns the unit. The index is ignored, since the block
// holds a single unit.
UnitDesc CDataCellWideband::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
// Changes only the unit in the block; values already stored are not converted here.
void CDataCellWideband::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellWideband::HasLength() const { return true; }
float CDataCellWideband::GetLength() const { return Block.duration; }
void CDataCellWideband::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellWideband::HasFmin() const { return true; }
float CDataCellWideband::GetFmin() const { return Block.freqMin; }
void CDataCellWideband::SetFmin(float hz) { Block.freqMin = hz; }
bool CDataCellWideband::HasBandFmax() const { return true; }
float CDataCellWideband::GetBandFmax() const { return Block.freqMax; }
void CDataCellWideband::SetBandFmax(float hz) { Block.freqMax = hz; }
bool CDataCellWideband::HasDetectType() const { return true; }
int CDataCellWideband::GetDetectType() const { return Block.detector; }
void CDataCellWideband::SetDetectType(int detector) { Block.detector = detector; }
bool CDataCellWideband::HasAverages() const { return true; }
int CDataCellWideband::GetAverages() const { return Block.averages; }
void CDataCellWideband::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellWideband::HasAveragingType() const { return true; }
int CDataCellWideband::GetAveragingType() const { return Block.averagingType; }
void CDataCellWideband::SetAveragingType(int type) { Block.averagingType = type; }
int CDataCellWideband::GetChannel(int which) const { return OneChannel(Block.channel, which); }
// After SetChannel(3, 1) the channel is 3: GetChannel(0) returns 3, while GetChannel(1) still
// returns 0.
void CDataCellWideband::SetChannel(int value, int) { Block.channel = value; }

bool CDataCellWideband::HasDynamicUnit() const
{
    // These two detector values rule out a dynamic unit whatever the base class would answer; for
    // the others the base decides.
    if (Block.detector == 4 || Block.detector == 5)
        return false;
    return CDataCellStatic::HasDynamicUnit();
}

// Built afresh on each call from the block and the user's frequency unit, so a change to either
// shows at once. Both limits go through the same conversion and share the unit text at the end:
// with a factor of 60, the default band reads as 600 to 60000.
QString CDataCellWideband::GetParamText() const
{
    UnitDesc frequencyUnit;
    GetDefaultFrequencyUnit(frequencyUnit);
    return FormatPrintf(QStringLiteral("%s %s (%s - %s [%s])"),
                        {QuantityWord(Block.unit), GetDetectTypeName(Block.detector),
                         FormatNumber(ToUserFrequency(Block.freqMin, frequencyUnit), 3),
                         FormatNumber(ToUserFrequency(Block.freqMax, frequencyUnit), 3),
                         GetUnitText(frequencyUnit)});
}

// Envelope wideband.

CDataCellEnvWideband::CDataCellEnvWideband(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    // The band here is the envelope filter, from 500 to 25600 Hz, and the default result is in g.
    Block.detector = 1;
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.envFilterLow = 500.0f;
    Block.envFilterHigh = 25600.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_G, UP_None);
}

CDataCellEnvWideband::CDataCellEnvWideband(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasEnvWideband>(row))
{
}

int CDataCellEnvWideband::GetKind() const { return DCK_EnvWideband; }
bool CDataCellEnvWideband::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellEnvWideband::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellEnvWideband::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellEnvWideband::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellEnvWideband::HasLength() const { return true; }
float CDataCellEnvWideband::GetLength() const { return Block.duration; }
void CDataCellEnvWideband::SetLength(float seconds) { Block.duration = seconds; }
// The filter limits are offered as the demodulation band, not through the Fmin and BandFmax
// methods that the wideband cell uses for its own band.
bool CDataCellEnvWideband::HasDemodFmin() const { return true; }
float CDataCellEnvWideband::GetDemodFmin() const { return Block.envFilterLow; }
void CDataCellEnvWideband::SetDemodFmin(float hz) { Block.envFilterLow = hz; }
bool CDataCellEnvWideband::HasDemodFmax() const { return true; }
float CDataCellEnvWideband::GetDemodFmax() const { return Block.envFilterHigh; }
void CDataCellEnvWideband::SetDemodFmax(float hz) { Block.envFilterHigh = hz; }
// The detector is reached through the EnvDetectType methods here, so code that handles both
// wideband kinds has to ask for each of them.
bool CDataCellEnvWideband::HasEnvDetectType() const { return true; }
int CDataCellEnvWideband::GetEnvDetectType() const { return Block.detector; }
void CDataCellEnvWideband::SetEnvDetectType(int detector) { Block.detector = detector; }
bool CDataCellEnvWideband::HasAverages() const { return true; }
int CDataCellEnvWideband::GetAverages() const { return Block.averages; }
void CDataCellEnvWideband::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellEnvWideband::HasAveragingType() const { return true; }
int CDataCellEnvWideband::GetAveragingType() const { return Block.averagingType; }
void CDataCellEnvWideband::SetAveragingType(int type) { Block.averagingType = type; }
int CDataCellEnvWideband::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellEnvWideband::SetChannel(int value, int) { Block.channel = value; }

// Names the detector only; unlike the wideband text, it leaves out the frequency band.
QString CDataCellEnvWideband::GetParamText() const
{
    return FormatPrintf(QStringLiteral("%s %s"),
                        {GetDataCellTexts().ShortEnv_Wideband, GetDetectTypeName(Block.detector)});
}

// Manual.

CDataCellManual::CDataCellManual(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    // The unit is the only setting given here, with degrees Celsius as the starting choice.
    Block.unit = UnitDesc(UR_Celsius, UP_None);
}

CDataCellManual::CDataCellManual(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasManual>(row))
{
}

int CDataCellManual::GetKind() const { return DCK_Manual; }
bool CDataCellManual::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellManual::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellManual::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellManual::SetUnit(const UnitDesc& unit) { Block.unit = unit; }

// DC.

CDataCellDC::CDataCellDC(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.unit = UnitDesc(UR_Volt, UP_None);
}

CDataCellDC::CDataCellDC(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasDC>(row))
{
}

int CDataCellDC::GetKind() const { return DCK_DC; }
bool CDataCellDC::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellDC::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellDC::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellDC::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellDC::HasAverages() const { return true; }
int CDataCellDC::GetAverages() const { return Block.averages; }
void CDataCellDC::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellDC::HasAveragingType() const { return true; }
int CDataCellDC::GetAveragingType() const { return Block.averagingType; }
void CDataCellDC::SetAveragingType(int type) { Block.averagingType = type; }
int CDataCellDC::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellDC::SetChannel(int value, int) { Block.channel = value; }
QString CDataCellDC::GetParamText() const { return GetDataCellTexts().DC; }

// Smax.

CDataCellSMAX::CDataCellSMAX(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    // Both inputs start on channel 0 and have to be set one by one, with which 0 and 1.
    Block.channel1 = 0;
    Block.channel2 = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.freqMax = 25600.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_Meter, UP_Micro);
}

CDataCellSMAX::CDataCellSMAX(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasSMAX>(row))
{
}

int CDataCellSMAX::GetKind() const { return DCK_SMAX; }
bool CDataCellSMAX::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellSMAX::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellSMAX::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellSMAX::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellSMAX::HasLength() const { return true; }
float CDataCellSMAX::GetLength() const { return Block.duration; }
void CDataCellSMAX::SetLength(float seconds) { Block.duration = seconds; }
// The band has only an upper limit in this block, 25600 Hz by default, so there is no matching
// Fmin.
bool CDataCellSMAX::HasBandFmax() const { return true; }
float CDataCellSMAX::GetBandFmax() const { return Block.freqMax; }
void CDataCellSMAX::SetBandFmax(float hz) { Block.freqMax = hz; }
bool CDataCellSMAX::HasAverages() const { return true; }
int CDataCellSMAX::GetAverages() const { return Block.averages; }
void CDataCellSMAX::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellSMAX::HasAveragingType() const { return true; }
int CDataCellSMAX::GetAveragingType() const { return Block.averagingType; }
void CDataCellSMAX::SetAveragingType(int type) { Block.averagingType = type; }
int CDataCellSMAX::GetChannel(int which) const { return TwoChannel(Block.channel1, Block.channel2, which); }
void CDataCellSMAX::SetChannel(int value, int which) { SetTwoChannel(Block.channel1, Block.channel2, value, which); }

// Speed.

CDataCellSpeed::CDataCellSpeed(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    Block.averages = 1;
    Block.averagingType = 1;
    Block.unit = UnitDesc(UR_RPM, UP_None);
    // The input is kept as a speed channel and reached through the SpeedChannel methods, not
    // through GetChannel and SetChannel.
    Block.speedChannel = 0;
}

CDataCellSpeed::CDataCellSpeed(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasSpeed>(row))
{
}

int CDataCellSpeed::GetKind() const { return DCK_Speed; }
bool CDataCellSpeed::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellSpeed::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellSpeed::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellSpeed::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellSpeed::HasAverages() const { return true; }
int CDataCellSpeed::GetAverages() const { return Block.averages; }
void CDataCellSpeed::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellSpeed::HasAveragingType() const { return true; }
int CDataCellSpeed::GetAveragingType() const { return Block.averagingType; }
void CDataCellSpeed::SetAveragingType(int type) { Block.averagingType = type; }
bool CDataCellSpeed::HasSpeedChannel() const { return true; }
int CDataCellSpeed::GetSpeedChannel() const { return Block.speedChannel; }
void CDataCellSpeed::SetSpeedChannel(int channel) { Block.speedChannel = channel; }
QString CDataCellSpeed::GetParamText() const { return GetDataCellTexts().Speed; }

// Processed speed.

CDataCellSpeedProc::CDataCellSpeedProc(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent) {}

CDataCellSpeedProc::CDataCellSpeedProc(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasSpeedProc>(row))
{
}

int CDataCellSpeedProc::GetKind() const { return DCK_SpeedProc; }

// The concrete class has to be named to create the right object; CopyToClone then fills it for the
// given database and parent. The copy is made with new and handed out as a plain pointer.
CDataCell* CDataCellSpeedProc::Clone(I_Db* db, I_DB_TreeItem* parent) const
{
    auto* copy = new CDataCellSpeedProc(db, parent);
    CopyToClone(*copy, db, parent);
    return copy;
}

bool CDataCellSpeedProc::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellSpeedProc::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellSpeedProc::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellSpeedProc::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellSpeedProc::HasAverages() const { return true; }
int CDataCellSpeedProc::GetAverages() const { return Block.averages; }
void CDataCellSpeedProc::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellSpeedProc::HasAveragingType() const { return true; }
int CDataCellSpeedProc::GetAveragingType() const { return Block.averagingType; }
void CDataCellSpeedProc::SetAveragingType(int type) { Block.averagingType = type; }

// APS.

CDataCellAPS::CDataCellAPS(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    Block.channel = 0;
    Block.unit = UnitDesc(UR_G, UP_None);
    Block.averages = 1;
    Block.averagingType = 1;
    Block.resolution = 1;
}

CDataCellAPS::CDataCellAPS(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasAPS>(row))
{
}

int CDataCellAPS::GetKind() const { return DCK_APS; }
bool CDataCellAPS::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellAPS::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellAPS::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellAPS::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellAPS::HasAverages() const { return true; }
int CDataCellAPS::GetAverages() const { return Block.averages; }
void CDataCellAPS::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellAPS::HasAveragingType() const { return true; }
int CDataCellAPS::GetAveragingType() const { return Block.averagingType; }
void CDataCellAPS::SetAveragingType(int type) { Block.averagingType = type; }
bool CDataCellAPS::HasResolution() const { return true; }
int CDataCellAPS::GetResolution() const { return Block.resolution; }
// The argument is ignored, unlike in the phase shift cell. Block.resolution keeps the value from
// the constructor, the row or the last SetMeasConditions call.
void CDataCellAPS::SetResolution(int) {}
int CDataCellAPS::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellAPS::SetChannel(int value, int) { Block.channel = value; }
bool CDataCellAPS::SupportsPhase() const { return true; }

// Centre line.

CDataCellCL::CDataCellCL(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    // Like the Smax cell, this one works with two inputs and micrometres, but its block setup has
    // no band limit or duration.
    Block.channel1 = 0;
    Block.channel2 = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.unit = UnitDesc(UR_Meter, UP_Micro);
}

CDataCellCL::CDataCellCL(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasCL>(row))
{
}

int CDataCellCL::GetKind() const { return DCK_CL; }
bool CDataCellCL::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellCL::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellCL::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellCL::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellCL::HasAverages() const { return true; }
int CDataCellCL::GetAverages() const { return Block.averages; }
void CDataCellCL::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellCL::HasAveragingType() const { return true; }
int CDataCellCL::GetAveragingType() const { return Block.averagingType; }
void CDataCellCL::SetAveragingType(int type) { Block.averagingType = type; }
int CDataCellCL::GetChannel(int which) const { return TwoChannel(Block.channel1, Block.channel2, which); }
void CDataCellCL::SetChannel(int value, int which) { SetTwoChannel(Block.channel1, Block.channel2, value, which); }

// Phase shift.

CDataCellPhaseShift::CDataCellPhaseShift(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent)
{
    Block.channel1 = 0;
    Block.channel2 = 0;
    Block.averages = 1;
    // The frequency is a double in Hz and starts at 0, so a new cell needs SetPhaseShiftFreq or
    // SetMeasConditions to get another one.
    Block.frequency = 0.0;
    Block.resolution = 1;
}

CDataCellPhaseShift::CDataCellPhaseShift(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasPhaseShift>(row))
{
}

int CDataCellPhaseShift::GetKind() const { return DCK_PhaseShift; }
bool CDataCellPhaseShift::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellPhaseShift::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
bool CDataCellPhaseShift::HasAverages() const { return true; }
int CDataCellPhaseShift::GetAverages() const { return Block.averages; }
void CDataCellPhaseShift::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellPhaseShift::HasResolution() const { return true; }
int CDataCellPhaseShift::GetResolution() const { return Block.resolution; }
void CDataCellPhaseShift::SetResolution(int resolution) { Block.resolution = resolution; }
bool CDataCellPhaseShift::SupportsPhaseShiftFreq() const { return true; }
double CDataCellPhaseShift::GetPhaseShiftFreq() const { return Block.frequency; }
void CDataCellPhaseShift::SetPhaseShiftFreq(double hz) { Block.frequency = hz; }
int CDataCellPhaseShift::GetChannel(int which) const { return TwoChannel(Block.channel1, Block.channel2, which); }
void CDataCellPhaseShift::SetChannel(int value, int which)
{
    // Index 0 sets the first of the two compared inputs, and any other index sets the second.
    SetTwoChannel(Block.channel1, Block.channel2, value, which);
}
bool CDataCellPhaseShift::SupportsPhase() const { return true; }

// Binary input.

CDataCellBinInput::CDataCellBinInput(I_Db* db, I_DB_TreeItem* parent) : CDataCellStatic(db, parent) {}

CDataCellBinInput::CDataCellBinInput(I_Db* db, const CellItemRec& row)
    : CDataCellStatic(db, row), Block(MeasBlockFromRow<MeasBinInput>(row))
{
}

int CDataCellBinInput::GetKind() const { return DCK_BinInput; }

// Works like the clone of the processed speed cell: an object of this exact class first, then its
// contents through CopyToClone.
CDataCell* CDataCellBinInput::Clone(I_Db* db, I_DB_TreeItem* parent) const
{
    auto* copy = new CDataCellBinInput(db, parent);
    CopyToClone(*copy, db, parent);
    return copy;
}

bool CDataCellBinInput::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellBinInput::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
// The parameter is passed through as a plain number, with no range check in either direction.
bool CDataCellBinInput::HasBinInputParam() const { return true; }
int CDataCellBinInput::GetBinInputParam() const { return Block.param; }
void CDataCellBinInput::SetBinInputParam(int param) { Block.param = param; }
