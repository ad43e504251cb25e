/*
 * Gives data cells their common behaviour: identity, route schedule, view records and the database
 * round trip. Questions about a kind go through GetKind to one trait table, while parameters that
 * depend on the measurement block get neutral answers here for the kind classes to replace. Rows
 * enter by LoadFromRow, where view, labels, bands, limits and parameters become lazily made
 * records. ReloadIfChanged compares Modified with the stored time and rereads the cell when they
 * differ. The functions at the end choose the unit to show.
 */
#include "model/DataCell.h"

#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"
#include "model/OldLimitConversion.h"
#include "model/TreeParams.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"
#include "platform/InfoWnd.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();
// Time values count milliseconds: 24 * 60 * 60 * 1000.
constexpr double kMsPerDay = 86400000.0;

// Answers that are fixed per kind, one bit per question.
enum KindTrait : uint32_t {
    KT_Static = 1u << 0,
    KT_SingleValue = 1u << 1,
    KT_Dynamic = 1u << 2,
    KT_Spectrum = 1u << 3,
    KT_TimeWave = 1u << 4,
    KT_Orbit = 1u << 5,
    KT_Order = 1u << 6,
    KT_APS = 1u << 7,
    KT_KRYL = 1u << 8,
    KT_Speed = 1u << 9,
    KT_DC = 1u << 10,
    KT_Record = 1u << 11,
    KT_CL = 1u << 12,
    KT_PhaseShift = 1u << 13,
    KT_Image = 1u << 14,
    KT_Envelope = 1u << 15,
    KT_RouteCapable = 1u << 16,
    KT_RouteEntry = 1u << 17,
    KT_Unit = 1u << 18,
    KT_OneChannel = 1u << 19,
    KT_TwoChannel = 1u << 20,
    KT_AbsLimits = 1u << 21,
    KT_SpectrumParams = 1u << 22,
};

constexpr uint32_t kStaticKind = KT_Static | KT_RouteCapable | KT_RouteEntry;
// A single value is static too, but not the other way round: APS, centre line and phase shift are
// static without being single values.
constexpr uint32_t kSingleValue = kStaticKind | KT_SingleValue;
constexpr uint32_t kDynamicKind = KT_Dynamic | KT_RouteCapable;

// Indexed by kind id; entry 0 is the undefined kind.
constexpr uint32_t kKindTraits[] = {
    0,
    kSingleValue | KT_Unit | KT_OneChannel | KT_AbsLimits,                           // 1 wideband
    kSingleValue | KT_Envelope | KT_Unit | KT_OneChannel | KT_AbsLimits,             // 2 envelope wideband
    kSingleValue | KT_Unit | KT_AbsLimits,                                           // 3 manual
    kSingleValue | KT_DC | KT_Unit | KT_OneChannel | KT_AbsLimits,                   // 4 DC
    kSingleValue | KT_Unit | KT_TwoChannel | KT_AbsLimits,                           // 5 Smax
    kSingleValue | KT_Speed | KT_Unit | KT_AbsLimits,                                // 6 speed
    kDynamicKind | KT_Spectrum | KT_Unit | KT_OneChannel | KT_AbsLimits | KT_SpectrumParams, // 7
    kDynamicKind | KT_Spectrum | KT_Envelope | KT_Unit | KT_OneChannel | KT_AbsLimits
        | KT_SpectrumParams,                                                          // 8 envelope spectrum
    kDynamicKind | KT_TimeWave | KT_Unit | KT_OneChannel,                            // 9 time waveform
    kDynamicKind | KT_TimeWave | KT_Envelope | KT_Unit | KT_OneChannel,              // 10 envelope time
    kSingleValue | KT_Unit | KT_AbsLimits,                                           // 11 processed speed
    kDynamicKind | KT_Orbit | KT_Unit | KT_TwoChannel,                               // 12 orbit
    kDynamicKind | KT_Order | KT_Unit | KT_OneChannel,                               // 13 order analysis
    kStaticKind | KT_APS | KT_Unit | KT_OneChannel,                                  // 14 APS
    kDynamicKind | KT_KRYL | KT_Unit | KT_OneChannel,                                // 15 KRYL
    KT_Record | KT_RouteCapable,                                                     // 16 recording
    kStaticKind | KT_CL | KT_Unit | KT_TwoChannel,                                   // 17 centre line
    kStaticKind | KT_PhaseShift | KT_TwoChannel,                                     // 18 phase shift
    KT_Image,                                                                        // 19 image
    kSingleValue & ~KT_RouteCapable,                                                 // 20 binary input
};
// Catches a missing or extra row when a kind is added. Two swapped rows would still compile, so
// the order has to follow DataCellKind by hand.
static_assert(sizeof(kKindTraits) / sizeof(kKindTraits[0]) == DCK_BinInput + 1);

bool KindHas(int kind, uint32_t trait)
{
    // The range test comes first because it guards the index. With several bits in trait one match
    // is enough, so callers pass a single trait.
    return kind > 0 && kind <= DCK_BinInput && (kKindTraits[kind] & trait) != 0;
}

bool IsValidTime(double t)
{
    // 0 stands for no confirmation, and a NaN fails the first comparison, so it is refused as
    // well.
    return t > 0.0 && t < kNoValue;
}

// A SYSTEMTIME that does not convert counts as time value 0.
TimeValue SystemTimeValue(const SYSTEMTIME& st)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft))
        return 0.0;
    return FileTimeToTimeValue(ft);
}

uint32_t TickCount()
{
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days. Elapsed time must
    // be an unsigned difference: from 4294967290 to 10 gives 16 ms.
    return uint32_t(platform::SteadyMilliseconds());
}

DbTimestamp NowTimestamp()
{
    return SystemTimeToTimestamp(GetLocalTime());
}

// The text a record of this type writes with its defaults. Most stored cells
// keep the default view and parameters; reading that text gives exactly a
// default record (every member travels losslessly), so it is not parsed, and
// the record is made only when first asked for.
template <class Record>
const QString& DefaultText()
{
    static const QString text = Record().ToText();
    return text;
}

template <class Record>
LazyRecordPtr<Record> ParseRecord(const QString& text)
{
    // An empty column and the default text both give a pending record, so the result is never
    // null. A row with any other text is parsed at once into a fresh record.
    if (text.isEmpty() || text == DefaultText<Record>())
        return LazyRecordPtr<Record>::Default();
    auto record = std::make_unique<Record>();
    record->FromText(text);
    return LazyRecordPtr<Record>(std::move(record));
}

// The record to read fields from; a pending default reads as the defaults
// without being made. Null for null.
template <class Record>
const Record* RecordToRead(const LazyRecordPtr<Record>& record)
{
    // One shared const object per record type stands in for pending records, so reading a
    // confirmation time from thousands of loaded cells makes no records.
    static const Record defaults;
    return record.IsPending() ? &defaults : record.get();
}

// What I_Db::GetRecordCount counts for the cell's kind: static values,
// dynamic records, recordings or images.
bool CountStoredData(I_Db& db, CDataCell& cell, int& count)
{
    count = 0;
    const int kind = cell.GetKind();
    if (KindHas(kind, KT_Static))
        return db.CountStatValues(&cell, count);
    if (KindHas(kind, KT_Dynamic))
        return db.CountDynRecords(&cell, count);
    if (kind == DCK_Record) {
        // ListRecordRows hands over an array that has to be freed here, also after a failure; rows
        // starts as null because delete[] accepts that.
        RecordRow* rows = nullptr;
        const bool ok = db.ListRecordRows(&cell, rows, count);
        delete[] rows;
        if (!ok)
            count = 0;
        return ok;
    }
    if (kind == DCK_Img)
        return db.CountBinRecords(cell.ID, 0, count);
    return false;
}

} // namespace

// A new cell takes its route schedule from the user settings and starts with pending default
// records. Parent is stored, but the constructor body does not add the cell to the parent's
// children.
CDataCell::CDataCell(I_Db* db, I_DB_TreeItem* parent)
    : I_DB_TreeItem(db),
      LastMeasured(TimeValueToSystemTime(0.0)),
      View(LazyRecordPtr<GraphView>::Default()),
      UserLabels(LazyRecordPtr<Labels>::Default()),
      Bands(LazyRecordPtr<BandsXml>::Default()),
      Limits(LazyRecordPtr<LimPackVect>::Default()),
      Params(LazyRecordPtr<XmlCellParams>::Default()),
      RefreshTick(TickCount()),
      Modified(GetLocalTime())
{
    Parent = parent;
    // The step of 1000 puts the cell after its siblings and leaves free numbers between: with 3000
    // as the largest, the new one gets 4000.
    SortId = parent ? parent->GetMaxChildSortId() + 1000 : 0;
    const cUserGlobalSettings& settings = GetUserSettings();
    IntervalType = settings.RouteIntType;
    Interval = settings.RouteIntSize;
    ToRoute = settings.ToRoute;
}

CDataCell::CDataCell(I_Db* db, const CellItemRec& row)
    : I_DB_TreeItem(db), LastMeasured(TimeValueToSystemTime(0.0)), RefreshTick(TickCount()),
      Modified(GetLocalTime())
{
    LoadFromRow(row);
}

CDataCell::~CDataCell() = default;

int CDataCell::GetItemClass() const { return kItemClassCell; }

// The time range and the info window are ignored: the cell is deleted as a whole.
bool CDataCell::DeleteFromDb(I_InfoWnd*, double, double)
{
    return Db && Db->DeleteCell(this);
}

bool CDataCell::HasData()
{
    // -1 marks a cell that has no row in the database yet, such as a fresh clone, so no query is
    // made.
    if (ID == -1)
        return false;
    bool hasData = false;
    QueryHasData(hasData);
    return hasData;
}

bool CDataCell::SaveToDb()
{
    return Db && Db->SaveCell(this);
}

bool CDataCell::QueryConfirmTime(TimeValue& time) const
{
    const double confirmed = GetConfirmDtTm();
    if (!IsValidTime(confirmed))
        return false;
    time = confirmed;
    return true;
}

void CDataCell::GetBands(BandList& bands, bool includeIgnored) const
{
    CopyBandsOut(Bands.IfMade(), includeIgnored, std::nullopt, bands);
}

std::unique_ptr<BandsXml> CDataCell::CloneBands() const
{
    return CopyBands(Bands.IfMade());
}

void CDataCell::SetBands(const BandList& bands)
{
    if (!Bands)
        Bands = std::make_unique<BandsXml>();
    ReplaceBands(*Bands, bands, std::nullopt);
}

void CDataCell::SetBandsXml(const BandsXml* bands)
{
    Bands = CopyBands(bands);
}

QString CDataCell::GetIgnoredInheritedBands() const { return IgnrInhBands; }
void CDataCell::SetIgnoredInheritedBands(const QString& text) { IgnrInhBands = text; }

// Kind classes return their own id instead. The trait questions call GetKind each time, so a class
// that returns 7 is dynamic, a spectrum and has a unit without any further override.
int CDataCell::GetKind() const { return kDataCellKindUndefined; }
bool CDataCell::IsStatic() const { return KindHas(GetKind(), KT_Static); }
bool CDataCell::IsSingleValue() const { return KindHas(GetKind(), KT_SingleValue); }
bool CDataCell::IsDynamic() const { return KindHas(GetKind(), KT_Dynamic); }
bool CDataCell::IsSpectrum() const { return KindHas(GetKind(), KT_Spectrum); }
bool CDataCell::IsTimeWave() const { return KindHas(GetKind(), KT_TimeWave); }
bool CDataCell::IsOrbit() const { return KindHas(GetKind(), KT_Orbit); }
bool CDataCell::IsOrder() const { return KindHas(GetKind(), KT_Order); }
bool CDataCell::IsAPS() const { return KindHas(GetKind(), KT_APS); }
bool CDataCell::IsKRYL() const { return KindHas(GetKind(), KT_KRYL); }
bool CDataCell::IsSpeed() const { return KindHas(GetKind(), KT_Speed); }
bool CDataCell::IsDC() const { return KindHas(GetKind(), KT_DC); }
bool CDataCell::IsRecord() const { return KindHas(GetKind(), KT_Record); }
bool CDataCell::IsCL() const { return KindHas(GetKind(), KT_CL); }
bool CDataCell::IsPhaseShift() const { return KindHas(GetKind(), KT_PhaseShift); }
bool CDataCell::IsImage() const { return KindHas(GetKind(), KT_Image); }
bool CDataCell::IsEnvelope() const { return KindHas(GetKind(), KT_Envelope); }

// The factory makes a new cell of the same kind and CopyToClone fills it; the result is null when
// the factory gives none. The copy is unsaved and comes without measured data.
CDataCell* CDataCell::Clone(I_Db* db, I_DB_TreeItem* parent) const
{
    CDataCell* copy = CreateDataCell(GetKind(), db, parent);
    if (copy)
        CopyToClone(*copy, db, parent);
    return copy;
}

// Copies name, conditions, route settings, labels, view and severity. LastMeasured, DbFlags,
// bands, limits and Params stay as the new cell has them.
void CDataCell::CopyToClone(CDataCell& copy, I_Db* db, I_DB_TreeItem* parent) const
{
    copy.Name = Name;
    copy.Db = db;
    copy.ID = -1;
    copy.Parent = parent;
    copy.SortId = parent ? parent->GetMaxChildSortId() + 1000 : 0;
    CellMeasDef def;
    if (GetMeasConditions(def))
        copy.SetMeasConditions(def);
    copy.RouteEntry = RouteEntry;
    copy.IntervalType = IntervalType;
    copy.Interval = Interval;
    copy.ToRoute = ToRoute;
    copy.CopyViewFrom(this);
    copy.SeverityId = SeverityId;
}

CDataCell* CDataCell::FinishClone(CDataCell* copy, I_Db* db, I_DB_TreeItem* parent) const
{
    // Serves a kind class that has made the copy itself. copy is used without a null test, so it
    // must exist.
    CopyToClone(*copy, db, parent);
    return copy;
}

CellMeasDef MeasConditionsOfRow(const CellItemRec& row)
{
    CellMeasDef def;
    // Reads 2052 bytes, so the row's field has to hold a full definition.
    def.ReadFrom(row.MeasConditions.data());
    return def;
}

void CDataCell::CopyViewFrom(const CDataCell* other)
{
    if (!other)
        return;
    // A pending source makes this side pending as well, so cloning cells with default labels
    // creates no record.
    if (other->UserLabels.IsPending()) {
        UserLabels.SetDefault();
    } else {
        std::unique_ptr<Labels> labels = other->CloneLabels();
        // The copied labels would otherwise share their ids with the labels of the source cell.
        for (Label* label : labels->vLabels)
            label->guid = CreateGuidString();
        UserLabels = std::move(labels);
    }
    if (other->View.IsPending()) {
        View.SetDefault();
    } else if (other->View) {
        if (!View || View.IsPending())
            View = std::make_unique<GraphView>();
        other->View->CopyTo(View.get());
    }
}

bool CDataCell::GetMeasConditions(CellMeasDef&) const { return false; }
bool CDataCell::SetMeasConditions(const CellMeasDef&) { return false; }

bool CDataCell::GetDataCount(int& count)
{
    count = 0;
    return Db && CountStoredData(*Db, *this, count);
}

bool CDataCell::IsRouteCapable() const { return KindHas(GetKind(), KT_RouteCapable); }
bool CDataCell::HasRouteEntry() const { return KindHas(GetKind(), KT_RouteEntry); }

// 0 in the view means that no choice was made. A view value of 2 wins over the setting; with 0 the
// answer is the user's DetectType, or 0 when useSetting is false.
int CDataCell::GetViewDetectType(bool useSetting) const
{
    const GraphView* view = RecordToRead(View);
    if (view && view->ViewDetectTp != 0)
        return view->ViewDetectTp;
    return useSetting ? GetUserSettings().DetectType : 0;
}

bool CDataCell::HasDataInTimeFilter() { return false; }
bool CDataCell::DeleteAllData() { return false; }
bool CDataCell::IsDataCacheValid() { return false; }
bool CDataCell::LoadDataCache(I_InfoWnd*, TimeValue, TimeValue) { return false; }
bool CDataCell::HasUnit() const { return KindHas(GetKind(), KT_Unit); }

// The unit goes back both ways, and both are used: IsSameKindAndUnit takes the return value,
// GetDisplayUnit the parameter. An override has to fill both.
UnitDesc CDataCell::GetUnit(UnitDesc& unit, int) const
{
    unit = EmptyUnitDesc();
    return unit;
}

void CDataCell::SetUnit(const UnitDesc&) {}
// From here on a parameter mostly comes as Has, Get and Set. The defaults say no, give a neutral
// value and ignore the write, so a kind class that has the parameter must replace all three.
bool CDataCell::HasLength() const { return false; }
float CDataCell::GetLength() const { return 0.0f; }
void CDataCell::SetLength(float) {}
bool CDataCell::HasFmin() const { return false; }
float CDataCell::GetFmin() const { return 0.0f; }
void CDataCell::SetFmin(float) {}
bool CDataCell::HasBandFmax() const { return false; }
float CDataCell::GetBandFmax() const { return 0.0f; }
void CDataCell::SetBandFmax(float) {}
bool CDataCell::HasLines() const { return false; }
int CDataCell::GetLines() const { return 0; }
void CDataCell::SetLines(int) {}
bool CDataCell::HasFmax() const { return false; }
float CDataCell::GetFmax() const { return 0.0f; }
void CDataCell::SetFmax(float) {}
bool CDataCell::HasSpeedChannel() const { return false; }
int CDataCell::GetSpeedChannel() const { return -1; }
void CDataCell::SetSpeedChannel(int) {}
bool CDataCell::HasBinInputParam() const { return false; }
int CDataCell::GetBinInputParam() const { return -1; }
void CDataCell::SetBinInputParam(int) {}
bool CDataCell::HasEnvDetectType() const { return false; }
int CDataCell::GetEnvDetectType() const { return 0; }
void CDataCell::SetEnvDetectType(int) {}
bool CDataCell::HasDetectType() const { return false; }
int CDataCell::GetDetectType() const { return 0; }
void CDataCell::SetDetectType(int) {}
bool CDataCell::HasWindowType() const { return false; }
int CDataCell::GetWindowType() const { return 0; }
void CDataCell::SetWindowType(int) {}
bool CDataCell::HasAverages() const { return false; }
int CDataCell::GetAverages() const { return 0; }
void CDataCell::SetAverages(int) {}
bool CDataCell::HasAveragingType() const { return false; }
int CDataCell::GetAveragingType() const { return 0; }
void CDataCell::SetAveragingType(int) {}
bool CDataCell::HasOverlap() const { return false; }
float CDataCell::GetOverlap() const { return 0.0f; }
void CDataCell::SetOverlap(float) {}
bool CDataCell::HasDemodFmax() const { return false; }
float CDataCell::GetDemodFmax() const { return 0.0f; }
void CDataCell::SetDemodFmax(float) {}
bool CDataCell::HasDemodFmin() const { return false; }
float CDataCell::GetDemodFmin() const { return 0.0f; }
void CDataCell::SetDemodFmin(float) {}
// Not the opposite of IsTwoChannel: manual, speed, processed speed, recording, image and binary
// input cells answer false to both.
bool CDataCell::IsOneChannel() const { return KindHas(GetKind(), KT_OneChannel); }
bool CDataCell::IsTwoChannel() const { return KindHas(GetKind(), KT_TwoChannel); }
int CDataCell::GetChannel(int) const { return 0; }
void CDataCell::SetChannel(int, int) {}
bool CDataCell::HasResolution() const { return false; }
int CDataCell::GetResolution() const { return 0; }
void CDataCell::SetResolution(int) {}
bool CDataCell::HasOrders() const { return false; }
int CDataCell::GetOrders() const { return 0; }
void CDataCell::SetOrders(int) {}
bool CDataCell::HasKRYLSampleRate() const { return false; }
float CDataCell::GetKRYLSampleRate() const { return 0.0f; }
void CDataCell::SetKRYLSampleRate(float) {}
bool CDataCell::HasRecordSampleRate() const { return false; }
int CDataCell::GetRecordSampleRate() const { return 0; }
void CDataCell::SetRecordSampleRate(int) {}
bool CDataCell::HasSpectrumParams() const { return KindHas(GetKind(), KT_SpectrumParams); }
bool CDataCell::SupportsPhaseShiftFreq() const { return false; }
double CDataCell::GetPhaseShiftFreq() const { return 0.0; }
void CDataCell::SetPhaseShiftFreq(double) {}
bool CDataCell::SupportsAbsLimits() const { return KindHas(GetKind(), KT_AbsLimits); }
bool CDataCell::CopyDataTo(CDataCell*, I_InfoWnd*, double, double) { return false; }

bool CDataCell::HasDynamicUnit() const
{
    UnitDesc unit;
    GetUnit(unit, 0);
    return unit.row != UR_None && unit.row != UR_User;
}

QString CDataCell::GetParamText() const { return QString(); }
void CDataCell::DropDataCache() {}
void CDataCell::SetModified(const SYSTEMTIME& modified) { Modified = modified; }
SYSTEMTIME CDataCell::GetModified() const { return Modified; }

bool CDataCell::IsSameKindAndUnit(const CDataCell* other) const
{
    if (!other || other->GetKind() != GetKind())
        return false;
    UnitDesc mine;
    UnitDesc theirs;
    return GetUnit(mine, 0).IsEqual(other->GetUnit(theirs, 0));
}

bool CDataCell::ConvertGraphMarks() { return false; }

double CDataCell::GetConfirmDtTm() const
{
    const XmlCellParams* params = RecordToRead(Params);
    return params ? params->ConfirmDtTm : 0.0;
}

double CDataCell::GetConfirmDtTmBckp() const
{
    const XmlCellParams* params = RecordToRead(Params);
    return params ? params->ConfirmDtTm_Bckp : 0.0;
}

bool CDataCell::SetConfirmDtTm(double time)
{
    if (!Params)
        return false;
    // The old time must be kept before it is overwritten. Setting 200 over 100 leaves 200 current
    // and 100 as backup; a further call with 300 drops the 100, so there is one step back.
    Params->ConfirmDtTm_Bckp = Params->ConfirmDtTm;
    Params->ConfirmDtTm = time;
    return true;
}

bool CDataCell::AddConfirmationNote(double time)
{
    // The note is stored at the parent, so both are needed, and the text carries the cell's name.
    if (!Db || !Parent)
        return false;
    const DbTimestamp now = NowTimestamp();
    // A time that is not valid, such as 0, means that the confirmation was taken back; the note
    // then gets the present moment for both times.
    if (IsValidTime(time)) {
        const QString text = FormatPrintf(g_strConfirmVal.DcNotesConfirmText,
                                          {FormatFileTimeDate(TimeValueToFileTime(time)), Name});
        return Db->SaveTreeNote(Parent, -1, now, TimeValueToTimestamp(time), text, 2, true);
    }
    const QString text = FormatPrintf(g_strConfirmVal.DcNotesUnconfirmText, {Name});
    return Db->SaveTreeNote(Parent, -1, now, now, text, 2, true);
}

int CDataCell::GetEnableInOnline() const
{
    const XmlCellParams* params = RecordToRead(Params);
    return params ? params->EnableInOnline : 0;
}

bool CDataCell::SetEnableInOnline(int enable)
{
    if (!Params)
        return false;
    Params->EnableInOnline = enable;
    return true;
}

bool CDataCell::ImportTextFile(const QString&) { return false; }
bool CDataCell::HasRecordAtTime(const FILETIME&) { return false; }

// Replaces what the row carries; Db, Parent and the measurement conditions are left alone, the
// last being read by MeasConditionsOfRow. Pointers taken earlier from GetGraphView, GetLabels and
// the like must not be used afterwards.
void CDataCell::LoadFromRow(const CellItemRec& row)
{
    ID = row.ID;
    // Own copies: the texts of a whole-table read must not keep its row buffers.
    Name = OwnCopy(row.Name);
    SortId = row.SortId;
    SubType = row.SubType;
    DbFlags = row.DbFlags;
    IntervalType = row.IntervalType;
    Interval = row.Interval;
    ToRoute = row.ToRoute;
    RouteEntry = row.RouteEntry;
    SetSeverityId(row.MaxSeverityId);
    Modified = TimestampToSystemTime(row.Modified);
    LastMeasured = TimestampToSystemTime(row.LastMeasured);
    IgnrInhBands = OwnCopy(row.IgnrInhBands);
    View = ParseRecord<GraphView>(row.GraphView);
    UserLabels = ParseRecord<Labels>(row.Labels);
    Bands = ParseRecord<BandsXml>(row.Bands);
    Limits = ParseRecord<LimPackVect>(row.Limits);
    Params = ParseRecord<XmlCellParams>(row.XmlParams);
}

// These getters make a pending record so that the caller can change it, and the cell stays its
// owner. Inside the class, code that just reads uses RecordToRead or IfMade.
GraphView* CDataCell::GetGraphView() const { return View.get(); }
Labels* CDataCell::GetLabels() const { return UserLabels.get(); }
BandsXml* CDataCell::GetBandsXml() const { return Bands.get(); }
LimPackVect* CDataCell::GetLimits() const { return Limits.get(); }
XmlCellParams* CDataCell::GetCellParams() const { return Params.get(); }

bool CDataCell::SaveGraphView()
{
    return Db && Db->SaveGraphView(this);
}

std::unique_ptr<Labels> CDataCell::CloneLabels() const
{
    // Gives a new object even when there is nothing to copy; CopyViewFrom walks it without a null
    // test.
    auto copy = std::make_unique<Labels>();
    if (const Labels* labels = UserLabels.IfMade())
        labels->CopyTo(copy.get());
    return copy;
}

void CDataCell::SetLimitPacks(std::vector<std::unique_ptr<LimitsPack>> packs)
{
    if (!Limits)
        Limits = std::make_unique<LimPackVect>();
    Limits->limVect.Clear();
    for (auto& pack : packs) {
        // release passes ownership to limVect; null entries are skipped.
        if (pack)
            Limits->limVect.Add(pack.release());
    }
}

// Asks the database for the stored time; the other overload takes a time the caller has read
// already. False covers both no change and a failed query.
bool CDataCell::ReloadIfChanged()
{
    RefreshTick = TickCount();
    SYSTEMTIME stored;
    if (!Db || !Db->GetCellModified(this, stored))
        return false;
    return ReloadIfChanged(stored);
}

bool CDataCell::ReloadIfChanged(const SYSTEMTIME& stored)
{
    // The tick notes the check, not the reload, so it moves even when nothing has changed.
    RefreshTick = TickCount();
    if (!Db)
        return false;
    // Equal fields are the same time: no conversion needed (the usual case).
    if (stored.wYear == Modified.wYear && stored.wMonth == Modified.wMonth && stored.wDay == Modified.wDay &&
        stored.wHour == Modified.wHour && stored.wMinute == Modified.wMinute &&
        stored.wSecond == Modified.wSecond && stored.wMilliseconds == Modified.wMilliseconds)
        return false;
    // A difference of up to one millisecond counts as no change: .500 against .501 is left alone,
    // against .503 it is reloaded.
    if (std::fabs(SystemTimeValue(stored) - SystemTimeValue(Modified)) <= 1.0)
        return false;
    // The cache goes before the read, since its data belongs to the old state of the cell.
    DropDataCache();
    Db->ReadCell(this);
    // The class test makes the cast valid. The reread may bring another severity, which the
    // branches above have to follow.
    if (Parent && Parent->GetItemClass() == kItemClassBranch)
        static_cast<CBranch*>(Parent)->UpdateSeverityUpwards();
    return true;
}

// A set flag answers without a count. Otherwise the records are counted, and a positive count sets
// the flag and saves the cell, so the next call is cheap. A count of 0 is not remembered and is
// taken again each time; a count that fails reads as no data.
bool CDataCell::QueryHasData(bool& hasData)
{
    if (DbFlags & kCellFlagHasData) {
        hasData = true;
        return true;
    }
    int count = 0;
    if (!GetDataCount(count) || count <= 0) {
        hasData = false;
        return true;
    }
    DbFlags |= kCellFlagHasData;
    SaveToDb();
    hasData = true;
    return true;
}

bool CDataCell::SetHasDataFlag(bool hasData)
{
    const bool isSet = (DbFlags & kCellFlagHasData) != 0;
    if (hasData == isSet)
        return true;
    if (hasData)
        DbFlags |= kCellFlagHasData;
    else
        DbFlags &= ~kCellFlagHasData;
    return SaveToDb();
}

// Returns how the old time compares with the new one, 0 for no change. An earlier time replaces
// the old one too, and nothing is saved here.
int CDataCell::SetLastMeasured(const SYSTEMTIME& time)
{
    const int order = CompareSystemTimes(LastMeasured, time);
    if (order != 0)
        LastMeasured = time;
    return order;
}

bool CDataCell::IsRouteMeasurementDue()
{
    if (Interval == 0)
        return true;
    if (LastMeasured.wYear == 0)
        LastMeasured = TimeValueToSystemTime(0.0);
    double days = 0.0;
    switch (IntervalType) {
    case 1:
        days = 1.0;
        break;
    case 2:
        days = 7.0;
        break;
    case 3:
        days = 30.0;
        break;
    default:
        return false;
    }
    // Two weeks (type 2, Interval 2) give 2 * 7 * 86400000 = 1209600000 ms. Working in double
    // matters: 25 days already exceed a 32-bit int.
    const double intervalMs = double(Interval) * days * kMsPerDay;
    return GetNowTimeValue() > SystemTimeValue(LastMeasured) + intervalMs;
}

// Three choices in order: the unit set in the view, the user's unit for the cell's unit, the
// cell's own unit. With useDefault false the first comes back even when it is empty, so the caller
// can tell that none was chosen.
UnitDesc CDataCell::GetDisplayUnit(bool useDefault) const
{
    const UnitDesc viewUnit = View ? View->ViewUnit : EmptyUnitDesc();
    if (viewUnit.row != UR_None || !useDefault)
        return viewUnit;
    UnitDesc cellUnit;
    GetUnit(cellUnit, 0);
    UnitDesc shown;
    GetUserDisplayUnit(&cellUnit, this, shown);
    return shown.row != UR_None ? shown : cellUnit;
}

UnitDesc CDataCell::GetDisplaySpeedUnit(bool useDefault) const
{
    const UnitDesc viewUnit = View ? View->ViewSpeedUnit : EmptyUnitDesc();
    if (viewUnit.row != UR_None || !useDefault)
        return viewUnit;
    UnitDesc speedUnit;
    GetDefaultSpeedUnit(speedUnit);
    return speedUnit.row != UR_None ? speedUnit : viewUnit;
}

bool CDataCell::ImportOldLimitPacks(OldBandIdMap* map)
{
    // The leading :: is needed: the member of the same name hides the free function that does the
    // work.
    return ::ImportOldLimitPacks(this, map);
}

// Collects what the four-argument overload wants: whether the cell is a speed cell, and its own
// unit. Without a cell these are false and null.
void GetUserDisplayUnit(const UnitDesc* unit, const CDataCell* cell, UnitDesc& out)
{
    UnitDesc cellUnit;
    if (cell)
        cell->GetUnit(cellUnit, 0);
    GetUserDisplayUnit(unit, cell && cell->GetKind() == DCK_Speed, cell ? &cellUnit : nullptr, out);
}

// A speed cell answers Hz whatever unit it is set to, so even with the rpm preset a value of 25
// means 1500 rpm.
UnitDesc GetCellValueUnit(const CDataCell* cell)
{
    if (!cell)
        return EmptyUnitDesc();
    if (cell->GetKind() == DCK_Speed)
        return UnitDesc(UR_Hz, UP_None);
    UnitDesc unit;
    cell->GetUnit(unit, 0);
    return unit;
}

// Unlike GetDisplayUnit, this does not look at the unit set in the cell's view.
void GetCellDisplayUnit(const CDataCell* cell, UnitDesc& out)
{
    if (!cell) {
        out = EmptyUnitDesc();
        return;
    }
    UnitDesc unit;
    cell->GetUnit(unit, 0);
    GetUserDisplayUnit(&unit, cell, out);
}
