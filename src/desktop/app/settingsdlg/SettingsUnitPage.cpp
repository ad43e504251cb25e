/*
 * Shows the unit system and ten quantity units as grid rows and writes the chosen units back to
 * the settings. One table, UnitQuantityRows, ties each caption to its settings field and drives
 * both the filling and the reading of the grid. Choosing another system runs from
 * OnPropertyChanged through UnitSystemChosen, which may ask first, to Rebuild. The settings object
 * is the state that carries choices across a rebuild, because the rows themselves are thrown away.
 */
#include "app/settingsdlg/SettingsUnitPage.h"

#include "app/settingsdlg/SettingsPageSet.h"

#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"
#include "settings/UserGlobalSettings.h"

namespace {

// Sets all three units even when only one of them, or another quantity, was outside the new
// system. For example, a change to imperial turns a displacement in micrometres into mils. With a
// system other than these two nothing changes.
void MoveVibrationUnits(cUserGlobalSettings& s, int system)
{
    if (system == US_Metric) {
        s.Acceleration = UnitDesc(UR_G, UP_None);
        s.Velocity = UnitDesc(UR_MeterPerSec, UP_Milli);
        s.Displacement = UnitDesc(UR_Meter, UP_Micro);
    } else if (system == US_Imperial) {
        s.Acceleration = UnitDesc(UR_G, UP_None);
        s.Velocity = UnitDesc(UR_InchPerSec, UP_None);
        s.Displacement = UnitDesc(UR_Mil, UP_None);
    }
}

} // namespace

// Captions double as keys: ApplyToSettings finds each row again by its caption, so no two may be
// equal. The list is built anew on every call and takes the caption texts as they are at that
// moment.
std::vector<UnitQuantityRow> UnitQuantityRows()
{
    const UnitDesc hz(UR_Hz, UP_None);
    return {
        {g_strUnits.Speed, &cUserGlobalSettings::Speed, hz},
        {g_strUnits.Frequency, &cUserGlobalSettings::Frequency, hz},
        {g_strUnits.Acceleration, &cUserGlobalSettings::Acceleration, UnitDesc(UR_G, UP_None)},
        {g_strUnits.Velocity, &cUserGlobalSettings::Velocity, UnitDesc(UR_MeterPerSec, UP_Milli)},
        {g_strUnits.Displacem, &cUserGlobalSettings::Displacement, UnitDesc(UR_Meter, UP_Micro)},
        {g_strUnits.Current, &cUserGlobalSettings::Current, UnitDesc(UR_Ampere, UP_Milli)},
        {g_strUnits.Voltage, &cUserGlobalSettings::Voltage, UnitDesc(UR_Volt, UP_Milli)},
        {g_strUnits.Power, &cUserGlobalSettings::Power, UnitDesc(UR_Watt, UP_None)},
        {g_strUnits.Press, &cUserGlobalSettings::Press, UnitDesc(UR_Pascal, UP_None)},
        {g_strUnits.Temp, &cUserGlobalSettings::Temperature, UnitDesc(UR_Celsius, UP_None)},
    };
}

std::vector<UnitDesc> UnitChoices(const UnitDesc& reference, int system)
{
    std::vector<UnitDesc> units;
    GetCompatibleUnits(reference, system, units, false, false);
    return units;
}

void CSettingsUnitDlg::FillGrid()
{
    const cUserGlobalSettings& s = Settings();
    Grid()->RemoveAllProperties();
    AddCombo(g_strGlobalSettings.UnitsSys,
             {{g_strCommon.Both, US_Both}, {g_strCommon.Metric, US_Metric}, {g_strCommon.Imperial, US_Imperial}},
             s.UnitsSystem, this);
    // The member pointer in row.field picks the setting, so s.*row.field is the unit the row
    // starts with. The choices depend on s.UnitsSystem, which must therefore be set before the
    // grid is filled.
    for (const UnitQuantityRow& row : UnitQuantityRows())
        Grid()->AddProperty(new CComboUnitProperty(Ctrl(), row.caption, UnitChoices(row.reference, s.UnitsSystem),
                                                   s.*row.field, nullptr));
    Grid()->Focus();
}

bool CSettingsUnitDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    cUserGlobalSettings& s = Settings();
    ReadCombo(g_strGlobalSettings.UnitsSys, s.UnitsSystem);
    // A missing row is skipped, because GetChosenUnit would answer with the empty unit and that
    // would overwrite the setting.
    for (const UnitQuantityRow& row : UnitQuantityRows())
        if (FindRow<CComboUnitProperty>(row.caption))
            s.*row.field = GetChosenUnit(row.caption);
    return true;
}

UnitDesc CSettingsUnitDlg::GetChosenUnit(const QString& caption) const
{
    UnitDesc unit;
    const auto* row = FindRow<CComboUnitProperty>(caption);
    if (!row || !row->GetSelectedUnit(unit))
        return EmptyUnitDesc();
    return unit;
}

QString CSettingsUnitDlg::AffectedQuantities(int system) const
{
    QStringList affected;
    if (!Grid())
        return QString();
    for (IPropertyItem* item : Grid()->Properties()) {
        const auto* row = dynamic_cast<CComboUnitProperty*>(item);
        if (!row)
            continue;
        UnitDesc unit;
        // A row with no selected unit counts as affected too, since it has nothing that could be
        // kept.
        if (!row->GetSelectedUnit(unit) || !unit.IsInSystem(system))
            affected << row->GetName();
    }
    return affected.join(QStringLiteral(", "));
}

void CSettingsUnitDlg::OnPropertyChanged(IPropertyItem* property, int)
{
    if (!property || property->GetName() != g_strGlobalSettings.UnitsSys || !Grid())
        return;
    // Not called directly, because the rebuild removes all rows, including the one that is
    // reporting its change here.
    Grid()->RunLater([this] { UnitSystemChosen(); });
}

void CSettingsUnitDlg::UnitSystemChosen()
{
    auto* systemRow = FindRow<CComboTextDataProperty>(g_strGlobalSettings.UnitsSys);
    if (!systemRow)
        return;
    cUserGlobalSettings& s = Settings();
    const int system = systemRow->GetSelectedData();
    // Compares the units now in the rows with the new system, so it has to run before anything is
    // applied or rebuilt.
    const QString affected = AffectedQuantities(system);
    if (!affected.isEmpty()) {
        const QString text = g_strGlobalSettings.Msg_PreChangeUnitSys + QStringLiteral("\n\n") + affected
            + QStringLiteral("\n") + g_strGlobalSettings.Msg_ConfirmChange;
        if (!Prompts().AskYesNo(text, g_strCommon.Confirm, false)) {
            // The settings still hold the old system at this point, so the row can be set back
            // from them.
            systemRow->data = s.UnitsSystem;
            Grid()->Redraw();
            return;
        }
    }
    // The units chosen so far survive the rebuild; the dialog's Cancel puts
    // the settings back as they were when it opened.
    ApplyToSettings();
    // The system and the moved units must be in the settings before Rebuild, which reads both from
    // there.
    s.UnitsSystem = system;
    // A confirmed change moves the three vibration units into the new system;
    // the other listed rows take the first unit they offer there.
    if (!affected.isEmpty())
        MoveVibrationUnits(s, system);
    Rebuild();
}

void CSettingsUnitDlg::Rebuild()
{
    FillGrid();
    Grid()->Redraw();
    // The new rows may have settled on other units than the settings held; reading them back makes
    // both agree.
    ApplyToSettings();
}
