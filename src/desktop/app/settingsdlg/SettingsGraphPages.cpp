/*
 * Builds and reads back the three graph pages of the settings dialog. The static and dynamic pages
 * are driven by tables that tie a caption to a settings field and its choices; FillCombos turns a
 * table into rows and ApplyCombos walks the same table to store the selections. The all-graphs
 * page is written out by hand, because it has rows that accept typed numbers, a display interval
 * packed from two settings into one row value, and fixed scales with a unit after the caption.
 * Those units follow the units page while it exists, so they are refreshed whenever the all-graphs
 * page becomes active.
 */
#include "app/settingsdlg/SettingsGraphPages.h"

#include "app/settingsdlg/SettingsPageSet.h"
#include "app/settingsdlg/SettingsUnitPage.h"

#include "common/Units.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"
#include "settings/UserGlobalSettings.h"

namespace {

// One row of the display-interval table: the row value and its pair.
struct IntervalEntry
{
    int value;
    int type;
    int size;
};

// The fixed choices are negative so that they cannot collide with typed counts, which start at 1.
// For example, -5 stands for type 3 with size 6, that is six months. Entries() must offer the same
// values, or a choice would be read back as all readings.
constexpr IntervalEntry kIntervals[] = {
    {-1, 2, 1}, {-2, 2, 2}, {-3, 3, 1}, {-4, 3, 3}, {-5, 3, 6}, {-6, 4, 1}, {-7, 0, -1},
};

// Must stay equal to the value of the (0, -1) line in the table above.
constexpr int kIntervalAllValue = -7;
constexpr int kIntervalCountType = 5;

// A drop-down row of a table-driven page, or a group header (no field).
struct ComboRow
{
    QString caption;
    // A null field marks a group header; otherwise it names the int setting that the row shows and
    // changes.
    int cUserGlobalSettings::*field = nullptr;
    SettingsEntries entries;
};

// Appends the rows in table order, without a callback, so a change in one of them takes effect
// only when ApplyCombos reads it.
void FillCombos(ISettingsGrid& grid, IPropertyGridCtrl* ctrl, const cUserGlobalSettings& s,
                const std::vector<ComboRow>& rows)
{
    for (const ComboRow& row : rows) {
        if (!row.field)
            grid.AddProperty(new CSeparatorProperty(ctrl, row.caption));
        else
            grid.AddProperty(new CComboTextDataProperty(ctrl, row.caption, row.entries, s.*row.field, nullptr));
    }
}

// Needs the table that filled the grid, with the same captions. A row that is missing or is not a
// drop-down leaves its setting unchanged, and group headers are passed over.
void ApplyCombos(const ISettingsGrid& grid, cUserGlobalSettings& s, const std::vector<ComboRow>& rows)
{
    for (const ComboRow& row : rows) {
        if (!row.field)
            continue;
        if (const auto* combo = dynamic_cast<CComboTextDataProperty*>(grid.FindProperty(row.caption)))
            s.*row.field = combo->GetSelectedData();
    }
}

SettingsEntries YesNo()
{
    return {{g_strCommon.Yes, 1}, {g_strCommon.No, 0}};
}

// Harmonic, sideband and periodic lines: a few counts or automatic, or typed.
SettingsEntries LineCounts()
{
    // Automatic is stored as -1, which lies outside the typed range of 1 to kMaxLineCount.
    return {{QStringLiteral("4"), 4}, {QStringLiteral("8"), 8}, {QStringLiteral("16"), 16}, {g_strCommon.Auto, -1}};
}

constexpr int kMaxLineCount = 100;
constexpr int kMaxStackedColumns = 16;
constexpr double kMaxFixedScale = 100000.0;

// A fixed-scale row: its caption, its setting and the quantity whose unit it shows.
struct FixedScaleRow
{
    const QString* caption;
    float cUserGlobalSettings::*field;
    const QString* unitCaption;
};

// The last two rows show that caption and unit are separate: the demodulated acceleration borrows
// the acceleration unit, and DemodVolt takes the voltage unit.
std::vector<FixedScaleRow> FixedScaleRows()
{
    return {
        {&g_strUnits.Acceleration, &cUserGlobalSettings::FixScaleYAcc, &g_strUnits.Acceleration},
        {&g_strUnits.Velocity, &cUserGlobalSettings::FixScaleYVel, &g_strUnits.Velocity},
        {&g_strUnits.Displacem, &cUserGlobalSettings::FixScaleYDisp, &g_strUnits.Displacem},
        {&g_strGlobalSettings.DemodAcc, &cUserGlobalSettings::FixScaleYDmdAcc, &g_strUnits.Acceleration},
        {&g_strGlobalSettings.DemodVolt, &cUserGlobalSettings::FixScaleYDmdVolt, &g_strUnits.Voltage},
    };
}

// The unit a quantity row of the units page shows, or the settings' unit
// while that page does not exist.
UnitDesc ShownUnit(CSettingsPageSet* owner, const QString& quantity, const cUserGlobalSettings& s)
{
    // A units page with a grid wins over the settings, because its choice may not have been stored
    // yet. This lets the suffixes show a unit the user has just picked.
    if (CSettingsUnitDlg* units = owner ? owner->GetUnitPage() : nullptr; units && units->Grid())
        return units->GetChosenUnit(quantity);
    if (quantity == g_strUnits.Acceleration)
        return s.Acceleration;
    if (quantity == g_strUnits.Velocity)
        return s.Velocity;
    if (quantity == g_strUnits.Displacem)
        return s.Displacement;
    // Voltage is what remains of the four quantities in FixedScaleRows; an unknown caption would
    // end up here too.
    return s.Voltage;
}

} // namespace

namespace DisplayInterval {

// Tries the fixed choices first, then the typed count. Thus (3, 6) gives -5, (5, 250) gives 250,
// and (3, 2) gives false because two months is not offered. On false the value is left untouched,
// which FillGrid relies on.
bool ToRowValue(int type, int size, int& value)
{
    for (const IntervalEntry& entry : kIntervals)
        if (entry.type == type && entry.size == size) {
            value = entry.value;
            return true;
        }
    if (type == kIntervalCountType && size >= 1 && size <= kMaxReadings) {
        value = size;
        return true;
    }
    return false;
}

// The inverse of ToRowValue: -4 gives (3, 3) and 250 gives (5, 250). Both outputs are set on every
// path, so the caller never keeps half of an old pair.
void FromRowValue(int value, int& type, int& size)
{
    for (const IntervalEntry& entry : kIntervals)
        if (entry.value == value) {
            type = entry.type;
            size = entry.size;
            return;
        }
    if (value >= 1 && value <= kMaxReadings) {
        type = kIntervalCountType;
        size = value;
        return;
    }
    // Reached by 0, by negative numbers below -7 and by counts above kMaxReadings.
    type = 0;
    size = -1;
}

// The captions are put together from the texts at each call, and the numbers are the row values of
// kIntervals.
SettingsEntries Entries()
{
    return {
        {g_strCommon.Week, -1},
        {QStringLiteral("2 ") + g_strCommon.weeks, -2},
        {g_strCommon.Month, -3},
        {QStringLiteral("3 ") + g_strCommon.months, -4},
        {QStringLiteral("6 ") + g_strCommon.months, -5},
        {g_strCommon.Year, -6},
        {g_strCommon.All, kIntervalAllValue},
    };
}

} // namespace DisplayInterval

// All-graphs page

void CSettingsAllGrphDlg::FillGrid()
{
    // Not const, unlike in the other fill methods, because an interval pair that cannot be shown
    // is replaced in the settings while the page is filled.
    cUserGlobalSettings& s = Settings();
    ISettingsGrid& grid = *Grid();
    AddSeparator(g_strCommon.Cursor);
    AddYesNo(g_strGlobalSettings.AlignTime, s.AlignTime);
    AddYesNo(g_strGlobalSettings.LockCursor, s.LockCursor);
    const std::pair<const QString*, int> lines[] = {
        {&g_strGlobalSettings.HarmonicLine, s.HarmonicCount},
        {&g_strGlobalSettings.SidebandLine, s.SidebandCount},
        {&g_strGlobalSettings.PeriodicLine, s.PeriodicCount},
    };
    // These rows accept a typed number besides the listed ones, so they are CComboIntTextProperty
    // and must be looked up as that kind later.
    for (const auto& [caption, value] : lines)
        grid.AddProperty(new CComboIntTextProperty(Ctrl(), *caption, LineCounts(), value, true, 1, kMaxLineCount,
                                                   nullptr));

    AddSeparator(g_strCommon.Waterfall);
    AddInt(g_strGlobalSettings.WaterfallAngle, s.WaterfallAngle, 0, 90);
    AddInt(g_strGlobalSettings.WatrefallOverlap, s.WaterfallOverlap, 0, 100);
    AddInt(g_strGlobalSettings.WaterfallMaxSigCnt, s.WaterfallMaxGraphCnt, 0, 50000);

    AddSeparator(g_strCommon.Other);
    AddCombo(g_strCommon.PhaseType, {{g_strCommon.Phase_180, 2}, {g_strCommon.Phase_360, 1}}, s.PhaseType);
    // Preset to all readings, since ToRowValue does not touch it when it fails. A stored (3, 2),
    // for instance, shows the All entry and the pair becomes (0, -1), so row and settings agree.
    int interval = kIntervalAllValue;
    if (!DisplayInterval::ToRowValue(s.DispTimeIntType, s.DispTimeIntSize, interval)) {
        // A pair the row cannot show becomes "all readings"; the dialog's
        // Cancel puts the stored pair back, OK stores the new one.
        s.DispTimeIntType = 0;
        s.DispTimeIntSize = -1;
    }
    grid.AddProperty(new CComboIntTextProperty(Ctrl(), g_strGlobalSettings.DispRecInt, DisplayInterval::Entries(),
                                               interval, true, 1, DisplayInterval::kMaxReadings, nullptr));
    AddInt(g_strGlobalSettings.StackedMaxGrphCnt, s.StackedGraphCnt, 2, 16);
    grid.AddProperty(new CComboIntTextProperty(Ctrl(), g_strGlobalSettings.StackedColGrphCnt,
                                               {{g_strCommon.Auto, -1},
                                                {QStringLiteral("1"), 1},
                                                {QStringLiteral("2"), 2},
                                                {QStringLiteral("3"), 3},
                                                {QStringLiteral("4"), 4}},
                                               s.StackedGraphColumnCnt, true, 1, kMaxStackedColumns, nullptr));
    // The order is the one shown to the user, while the numbers are the stored ones: Off is listed
    // last but stored as 1. The Grid row below works the same way with None.
    AddCombo(g_strCommon.LegendPos,
             {{g_strCommon.LeftTop, 2},
              {g_strCommon.CenterTop, 3},
              {g_strCommon.RightTop, 4},
              {g_strCommon.RightMiddle, 5},
              {g_strCommon.Off, 1}},
             s.LegendAlign);
    AddYesNo(g_strGlobalSettings.DispUserLabel, s.DisplayUserLabel);
    AddCombo(g_strCommon.Grid,
             {{g_strGridType.Comlete, 4},
              {g_strGridType.Horizontal, 2},
              {g_strGridType.Vertical, 3},
              {g_strGridType.None, 1}},
             s.Grid);

    AddSeparator(g_strGlobalSettings.FixedScale);
    AddYesNo(g_strGlobalSettings.FixedScaleEnable, s.FixScaleYEnable);
    // The settings hold float and the row works with double, so the value is widened here and
    // narrowed again in ApplyToSettings.
    for (const FixedScaleRow& row : FixedScaleRows())
        grid.AddProperty(new CEditDblProperty(Ctrl(), *row.caption, double(s.*row.field), 0.0, kMaxFixedScale,
                                              nullptr));
    // Has to come after the loop, because it finds the fixed-scale rows by their captions.
    UpdateUnitSuffixes();
    grid.Focus();
}

bool CSettingsAllGrphDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    cUserGlobalSettings& s = Settings();
    ReadCombo(g_strGlobalSettings.AlignTime, s.AlignTime);
    ReadCombo(g_strGlobalSettings.LockCursor, s.LockCursor);
    // Pairs each caption with the address of its field, so that one loop serves all the rows that
    // accept typed numbers. They are read through value, where ordinary drop-downs go through
    // ReadCombo.
    const std::pair<const QString*, int*> lines[] = {
        {&g_strGlobalSettings.HarmonicLine, &s.HarmonicCount},
        {&g_strGlobalSettings.SidebandLine, &s.SidebandCount},
        {&g_strGlobalSettings.PeriodicLine, &s.PeriodicCount},
        {&g_strGlobalSettings.StackedColGrphCnt, &s.StackedGraphColumnCnt},
    };
    for (const auto& [caption, field] : lines)
        if (const auto* row = FindRow<CComboIntTextProperty>(*caption))
            *field = row->value;
    ReadInt(g_strGlobalSettings.WaterfallAngle, s.WaterfallAngle);
    ReadInt(g_strGlobalSettings.WatrefallOverlap, s.WaterfallOverlap);
    ReadInt(g_strGlobalSettings.WaterfallMaxSigCnt, s.WaterfallMaxGraphCnt);
    ReadCombo(g_strCommon.PhaseType, s.PhaseType);
    // One row value is unpacked into two settings: choosing Year gives -6, which stores type 4 and
    // size 1.
    if (const auto* row = FindRow<CComboIntTextProperty>(g_strGlobalSettings.DispRecInt))
        DisplayInterval::FromRowValue(row->value, s.DispTimeIntType, s.DispTimeIntSize);
    ReadInt(g_strGlobalSettings.StackedMaxGrphCnt, s.StackedGraphCnt);
    ReadCombo(g_strCommon.LegendPos, s.LegendAlign);
    ReadCombo(g_strGlobalSettings.DispUserLabel, s.DisplayUserLabel);
    ReadCombo(g_strCommon.Grid, s.Grid);
    ReadCombo(g_strGlobalSettings.FixedScaleEnable, s.FixScaleYEnable);
    // The lookup by plain caption still works although the rows carry a unit, because the suffix
    // does not count as part of the name.
    for (const FixedScaleRow& row : FixedScaleRows())
        if (const auto* edit = FindRow<CEditDblProperty>(*row.caption))
            s.*row.field = float(edit->value);
    return true;
}

void CSettingsAllGrphDlg::OnPageActivated()
{
    // Without a units page no unit can have been changed in the dialog, so the suffixes set by
    // FillGrid still hold.
    if (!GetOwnerDialog() || !GetOwnerDialog()->GetUnitPage())
        return;
    UpdateUnitSuffixes();
}

void CSettingsAllGrphDlg::UpdateUnitSuffixes()
{
    for (const FixedScaleRow& row : FixedScaleRows()) {
        IPropertyItem* item = FindRow<CEditDblProperty>(*row.caption);
        // A row that is not there is skipped, and so are all of them when the page has no grid
        // yet, because FindRow then returns null.
        if (!item)
            continue;
        const UnitDesc unit = ShownUnit(GetOwnerDialog(), *row.unitCaption, Settings());
        const QString suffix = QStringLiteral(" [") + GetUnitText(unit) + QStringLiteral("]");
        // Sets the suffix only when it differs, which spares unchanged rows an update. A unit text
        // of mm/s, for example, gives the suffix " [mm/s]".
        if (item->GetNameSuffix() != suffix)
            item->SetNameSuffix(suffix);
    }
}

// Static-graphs page

namespace {

// Built anew at each call, so the captions are the current texts. Fill and apply match only while
// those texts stay the same between the two calls.
std::vector<ComboRow> StaticRows()
{
    // The caption of the two-channel choice is joined from the two channel names with a space
    // between them.
    const QString ab = g_strChannelSensors.Channel_2D_A + QStringLiteral(" ") + g_strChannelSensors.Channel_2D_B;
    return {
        {g_strGlobalSettings.ViewType, nullptr, {}},
        {g_strDataType.APS,
         &cUserGlobalSettings::APSViewType,
         {{g_strGraphViewType.AmpPhsSpd_Time, 1},
          {g_strGraphViewType.AmpPhs_Time, 2},
          {g_strGraphViewType.AmpPhs_Speed, 3},
          {g_strGraphViewType.Amp_Speed, 4},
          {g_strGraphViewType.Polar, 5}}},
        {g_strDataType.Centerline, &cUserGlobalSettings::CentlnViewType, {{ab, 2}, {g_strDataType.Centerline, 1}}},
        {g_strCommon.Other, nullptr, {}},
        {g_strGlobalSettings.DisplayUnitX, &cUserGlobalSettings::DisplayUnitX, YesNo()},
        {g_strGlobalSettings.LimitViewType,
         &cUserGlobalSettings::LimitView,
         {{g_strCommon.Yes, 1}, {g_strCommon.No, 2}}},
    };
}

// Shared by the spectrum and the order rows, whose two settings therefore use the same numbers.
// The stacked view is 6 here although it is listed before the waterfall with 4.
SettingsEntries SpectrumViews()
{
    return {{g_strGraphViewType.Amplitude, 1},
            {g_strGraphViewType.AmplitudePhase, 2},
            {g_strGraphViewType.AmplitudeTrend, 3},
            {g_strGraphViewType.AmplitudeStacked, 6},
            {g_strGraphViewType.Waterfall, 4}};
}

// The numbers have a meaning only within their own field: AmplitudeStacked is 3 for the time view,
// 2 for KRYL and 6 for spectrum and order. Entries must not be copied from one row to another
// without checking them.
std::vector<ComboRow> DynamicRows()
{
    return {
        {g_strGlobalSettings.ViewType, nullptr, {}},
        {g_strDataType.Time,
         &cUserGlobalSettings::TimeViewType,
         {{g_strGraphViewType.Amplitude, 1}, {g_strGraphViewType.AmplitudeStacked, 3}}},
        {g_strDataType.Spec, &cUserGlobalSettings::SpecViewType, SpectrumViews()},
        {g_strDataType.KRYL,
         &cUserGlobalSettings::KRYLViewType,
         {{g_strGraphViewType.Amplitude, 1},
          {g_strGraphViewType.AmplitudeStacked, 2},
          {g_strGraphViewType.AmplitudeSpectrum, 3}}},
        {g_strDataType.Order, &cUserGlobalSettings::OrdaViewType, SpectrumViews()},
        {g_strDataType.Orbit,
         &cUserGlobalSettings::OrbitViewType,
         {{g_strGraphViewType.SignalA, 1},
          {g_strGraphViewType.SignalB, 2},
          {g_strGraphViewType.Orbit, 4},
          {g_strGraphViewType.OrbitAB, 5}}},
        {g_strCommon.Other, nullptr, {}},
        {g_strGlobalSettings.SpecAxeYType,
         &cUserGlobalSettings::SpecTpAxeTypeY,
         {{g_strCommon.Linear, 1}, {g_strCommon.Logarithmic, 2}, {g_strCommon.Decibel, 3}}},
        {g_strGlobalSettings.SpecAxeXType,
         &cUserGlobalSettings::SpecTpAxeTypeX,
         {{g_strCommon.Linear, 1}, {g_strCommon.Logarithmic, 2}}},
        {g_strCommon.SortBy,
         &cUserGlobalSettings::SortMeasBy,
         {{g_strUnits.Time, 1}, {g_strUnits.Speed, 3}, {g_strUnits.Order, 2}}},
        {g_strCommon.OrderType, &cUserGlobalSettings::OrderType, {{g_strCommon.Asc, 1}, {g_strCommon.Desc, 2}}},
        {g_strGlobalSettings.SpectrumDetectType,
         &cUserGlobalSettings::DetectType,
         {{g_strCommon.RMS, 1}, {g_strCommon.ZeroPeak, 2}, {g_strCommon.PeakPeak, 3}}},
        {g_strGlobalSettings.BandViewType,
         &cUserGlobalSettings::BandViewType,
         {{g_strCommon.Off, 1}, {g_strBands.ViewType_Basic, 2}, {g_strBands.ViewType_WithLimits, 3}}},
        {g_strGlobalSettings.DispGenLabel,
         &cUserGlobalSettings::DispGenLabelTp,
         {{g_strCommon.Off, 0},
          {g_strCommon.Bearings, 2},
          {g_strCommon.Blades, 5},
          {g_strCommon.Gear, 4},
          {g_strCommon.General, 3}}},
    };
}

} // namespace

void CSettingsStaticGrphDlg::FillGrid()
{
    // StaticRows serves here and in ApplyToSettings, so a row added to the table is both shown and
    // stored without further code.
    FillCombos(*Grid(), Ctrl(), Settings(), StaticRows());
    Grid()->Focus();
}

bool CSettingsStaticGrphDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    ApplyCombos(*Grid(), Settings(), StaticRows());
    return true;
}

void CSettingsDynamicGrphDlg::FillGrid()
{
    FillCombos(*Grid(), Ctrl(), Settings(), DynamicRows());
    Grid()->Focus();
}

bool CSettingsDynamicGrphDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    // Each DynamicRows entry with a field is read back by its caption, so two rows of this page
    // must not share one.
    ApplyCombos(*Grid(), Settings(), DynamicRows());
    return true;
}
