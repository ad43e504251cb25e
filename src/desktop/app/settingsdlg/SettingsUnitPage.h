#pragma once

#include "app/settingsdlg/SettingsPage.h"

#include "common/Units.h"

#include <vector>

class cUserGlobalSettings;

// One quantity row of the units page: its caption, its setting and the unit
// whose quantity the row offers.
struct UnitQuantityRow
{
    QString caption;
    UnitDesc cUserGlobalSettings::*field;
    UnitDesc reference;
};

// The ten quantity rows in display order.
std::vector<UnitQuantityRow> UnitQuantityRows();

// The units a quantity row offers in a unit system (2: all of the quantity),
// in the order of the predefined list.
std::vector<UnitDesc> UnitChoices(const UnitDesc& reference, int system);

// The units page: the unit system and the display unit of ten quantities. A
// change of unit system that leaves some chosen units outside the new system
// asks first and then moves those units into it.
class CSettingsUnitDlg : public ISettingsDlg, public ICallBack
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
    // The Unit System row's drop-down closed.
    void OnPropertyChanged(IPropertyItem* property, int reserved) override;

    // The unit the row of that caption shows now; the no-unit descriptor when
    // the row is missing or offers nothing.
    UnitDesc GetChosenUnit(const QString& caption) const;
    // Captions of the rows whose unit lies outside the system, joined by ", ".
    QString AffectedQuantities(int system) const;

private:
    void UnitSystemChosen();
    void Rebuild();
};
