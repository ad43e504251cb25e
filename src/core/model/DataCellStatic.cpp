/*
 * Implements the cells that store single values and hold none of them in memory between calls.
 * Copying, and the time filter test when nothing cheaper answers, fetch the whole list from the
 * cell's database as a new[] array that the caller must free; storing and deleting hand the
 * database a complete list. The filter test gets its stored times through callbacks, so a cell
 * class supplies only the way to read them. The remaining methods answer for single kinds from
 * their measurement block, which also feeds the parameter texts.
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

// Serves two purposes: a stored time equal to it is unknown, and a filter bound at or beyond it
// (negated for the start) is open.
constexpr double kNoValue = std::numeric_limits<double>::max();

QString PercentText(double percent, const QString& path)
{
    return FormatPrintf(QStringLiteral("%2.1f%% - %s"), {percent, path});
}

// Hz converted into the user's frequency unit; the Hz value when no
// conversion exists.
double ToUserFrequency(double hz, const UnitDesc& userUnit)
{
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), userUnit, factor, offset))
        return hz;
    // With a factor of 60 and an offset of 0, 10 Hz becomes 600.
    return hz * factor + offset;
}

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
        // Any quantity other than the three above gets the general wideband word, so the text
        // never starts empty for want of a case.
        return texts.ShortWideband;
    }
}

} // namespace

const DataCellTexts& GetDataCellTexts()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // C++ makes this initialisation happen once even with several threads.
    static const DataCellTexts texts;
    return texts;
}

TimeValue SystemTimeToTimeValueOrZero(const SYSTEMTIME& st)
{
    FILETIME ft;
    // An all-zero SYSTEMTIME has month 0, which is no valid date, so it ends here.
    if (!SystemTimeToFileTime(st, ft))
        return 0.0;
    return FileTimeToTimeValue(ft);
}

// Goes from the cheapest answer to the dearest: the last measured time in memory, then the oldest
// and newest stored times, then the stored times themselves. Both filter bounds are inclusive. A
// failing callback counts as no data.
bool CellHasDataInTimeFilter(CDataCell& cell, const StoredTimeRangeFn& storedRange,
                             const StoredTimesFn& anyStoredTimeIn)
{
    if (!cell.HasData())
        return false;
    const TimeValueRange filter = GetUserSettings().NextMachDateInt;
    const TimeValue from = filter.From;
    const TimeValue to = filter.To;
    const bool startOpen = from <= -kNoValue;
    const bool endOpen = to >= kNoValue;

    const TimeValue last = SystemTimeToTimeValueOrZero(cell.LastMeasured);
    if (from <= last && last <= to)
        return true;
    // The newest value lies before a bounded start.
    if (!startOpen && endOpen)
        return false;
    // The callbacks may use the cell's database without testing it themselves, so this check must
    // stay ahead of both calls.
    if (!cell.Db)
        return false;
    TimeValue oldest = kNoValue;
    TimeValue newest = kNoValue;
    if (!storedRange(oldest, newest) || oldest == kNoValue || newest == kNoValue)
        return false;
    if (from <= oldest && oldest <= to)
        return true;
    // The oldest value lies after a bounded end.
    if (startOpen && !endOpen)
        return false;
    // Both sides are bounded here and neither the oldest nor the newest value is inside. With a
    // filter of 10 to 20 and stored times from 5 to 30 there may or may not be a value between, so
    // the times have to be read.
    bool found = false;
    if (!anyStoredTimeIn(from, to, found))
        return false;
    return found;
}

void AppendGraphMarkLabels(Labels& labels, const std::vector<GraphMarkRec>& marks, const CDataCell& cell,
                           int recordId)
{
    UnitDesc unit;
    // Read once, since all marks of the cell share its unit.
    cell.GetUnit(unit, 0);
    for (const GraphMarkRec& mark : marks) {
        Label* label = labels.vLabels.AddNew();
        label->guid = CreateGuidString();
        // A positive graph type ties the label to that one graph kind; 0 would show it on every
        // graph of the cell.
        label->graphType = 1;
        label->isBranch = 0;
        label->itemId = cell.ID;
        label->recordId = recordId;
        label->type = 1;
        label->displayPart = mark.ShowLine ? 2 : 1;
        label->text = mark.Text;
        label->text_posX = mark.TextPosX;
        label->text_posY = mark.TextPosY;
        label->link_posX = mark.ValueX;
        label->link_posY = mark.ValueY;
        // Mode 1 is Hz, so the mark's x positions are taken over as Hz values.
        label->axeXUnit = 1;
        label->unitY = unit;
        label->value = -1.0;
    }
}

bool CDataCellStatic::IsDataCacheValid() { return true; }
bool CDataCellStatic::LoadDataCache(I_InfoWnd*, TimeValue, TimeValue) { return false; }
void CDataCellStatic::DropDataCache() {}
bool CDataCellStatic::ImportTextFile(const QString&) { return false; }
bool CDataCellStatic::SupportsPhase() const { return false; }

bool CDataCellStatic::ReadStatValues(StatValue*& values, int& count)
{
    // Set before the first test, so a cell without an ID or database leaves the caller with null
    // and 0.
    values = nullptr;
    count = 0;
    if (ID < 1 || !Db)
        return false;
    return Db->ReadAllStatValues(this, values, count, nullptr, 0.0, 100.0);
}

bool CDataCellStatic::StoreStatValues(StatValue* values, int& count)
{
    return Db && Db->SaveStatValues(this, values, count, nullptr, 0.0, 100.0);
}

bool CDataCellStatic::DeleteAllData()
{
    // A variable is needed because StoreStatValues takes the count by reference.
    int count = 0;
    return StoreStatValues(nullptr, count);
}

bool CDataCellStatic::HasDataInTimeFilter()
{
    // Uses Db unchecked and relies on CellHasDataInTimeFilter to test it before asking for the
    // range.
    auto range = [this](TimeValue& oldest, TimeValue& newest) {
        return Db->GetStatTimeRange(this, oldest, newest);
    };
    auto anyIn = [this](TimeValue from, TimeValue to, bool& found) {
        StatValue* values = nullptr;
        int count = 0;
        if (!ReadStatValues(values, count))
            return false;
        // Takes over the array, so it is freed on leaving the callback.
        std::unique_ptr<StatValue[]> owned(values);
        for (int i = 0; i < count && !found; ++i) {
            const TimeValue t = values[i].GetTimeValue();
            found = from <= t && t <= to;
        }
        // Tells that the read worked; whether a time matched is in found.
        return true;
    };
    return CellHasDataInTimeFilter(*this, range, anyIn);
}

// Reading takes the first half of the given progress span and writing the second: for 20 to 60,
// reading runs to 40 and writing from there to 60. The progress window is optional, so each use
// tests it.
bool CDataCellStatic::CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent)
{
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
        // Frees whatever the failed read left behind; delete[] on null does nothing.
        delete[] values;
        if (progress) {
            progress->SetText(PercentText(toPercent, path));
            progress->SetProgress(toPercent);
        }
        return false;
    }
    std::unique_ptr<StatValue[]> owned(values);
    target->SetSeverityId(GetSeverityId());
    if (!values) {
        if (progress)
            progress->SetText(PercentText(toPercent, path));
        return true;
    }
    if (progress)
        progress->SetText(PercentText(middle, path));
    // The target may live in another database: its own database writes it.
    const bool stored = target->Db && target->Db->SaveStatValues(target, values, count, progress, middle, toPercent);
    owned.reset();
    if (progress) {
        progress->SetText(PercentText(toPercent, path));
        progress->SetProgress(toPercent);
    }
    return stored;
}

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
    if (!UserLabels)
        return false;
    std::unique_ptr<Labels> labels = CloneLabels();
    // Appended to a clone, so UserLabels changes only in one step, once all labels are built.
    // Record -1 marks them as labels of the cell itself.
    AppendGraphMarkLabels(*labels, marks, *this, -1);
    UserLabels = std::move(labels);
    return SaveToDb();
}

// Wideband.

bool CDataCellWideband::HasDetectType() const { return true; }
int CDataCellWideband::GetDetectType() const { return Block.detector; }
// The code also decides whether the cell has a unit: after setting 4 or 5, HasDynamicUnit returns
// false.
void CDataCellWideband::SetDetectType(int detector) { Block.detector = detector; }

bool CDataCellWideband::HasDynamicUnit() const
{
    if (Block.detector == 4 || Block.detector == 5)
        return false;
    return CDataCellStatic::HasDynamicUnit();
}

// The block keeps its band limits in Hz and only the text converts them. The block of a new cell,
// a velocity from 10 to 1000 Hz, gives the word for velocity, the detector name and both limits in
// the user's frequency unit.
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

bool CDataCellEnvWideband::HasEnvDetectType() const { return true; }
int CDataCellEnvWideband::GetEnvDetectType() const { return Block.detector; }
void CDataCellEnvWideband::SetEnvDetectType(int detector) { Block.detector = detector; }

QString CDataCellEnvWideband::GetParamText() const
{
    return FormatPrintf(QStringLiteral("%s %s"),
                        {GetDataCellTexts().ShortEnv_Wideband, GetDetectTypeName(Block.detector)});
}

// DC and speed.

QString CDataCellDC::GetParamText() const { return GetDataCellTexts().DC; }
QString CDataCellSpeed::GetParamText() const { return GetDataCellTexts().Speed; }

// Processed speed.

CDataCell* CDataCellSpeedProc::Clone(I_Db* db, I_DB_TreeItem* parent) const
{
    // The constructor taking a parent is private, so the copy has to be created inside this class;
    // FinishClone completes it.
    return FinishClone(new CDataCellSpeedProc(db, parent), db, parent);
}

// APS.

bool CDataCellAPS::HasResolution() const { return true; }
int CDataCellAPS::GetResolution() const { return Block.resolution; }
void CDataCellAPS::SetResolution(int) {}
bool CDataCellAPS::SupportsPhase() const { return true; }

// Phase shift.

bool CDataCellPhaseShift::HasResolution() const { return true; }
int CDataCellPhaseShift::GetResolution() const { return Block.resolution; }
// Writable here, while the APS kind ignores the same call.
void CDataCellPhaseShift::SetResolution(int resolution) { Block.resolution = resolution; }
bool CDataCellPhaseShift::SupportsPhaseShiftFreq() const { return true; }
double CDataCellPhaseShift::GetPhaseShiftFreq() const { return Block.frequency; }
void CDataCellPhaseShift::SetPhaseShiftFreq(double hz) { Block.frequency = hz; }
bool CDataCellPhaseShift::SupportsPhase() const { return true; }

// Binary input.

CDataCell* CDataCellBinInput::Clone(I_Db* db, I_DB_TreeItem* parent) const
{
    // Created here for the same reason as the processed speed copy: the constructor used is
    // private.
    return FinishClone(new CDataCellBinInput(db, parent), db, parent);
}

bool CDataCellBinInput::HasBinInputParam() const { return true; }
int CDataCellBinInput::GetBinInputParam() const { return Block.param; }
void CDataCellBinInput::SetBinInputParam(int param) { Block.param = param; }
