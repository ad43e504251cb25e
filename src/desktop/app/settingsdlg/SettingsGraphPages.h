#pragma once

#include "app/settingsdlg/SettingsPage.h"

// The "Display Readings from Last" row stands for a pair (type, size) of the
// settings: type 0 all readings, 2 weeks, 3 months, 4 years, 5 the last size
// readings. Its value is one of the entries -1 (one week) .. -7 (all), or a
// typed count of readings from 1 to kMaxDisplayReadings.
namespace DisplayInterval {
constexpr int kMaxReadings = 10000;
// The row value of a stored pair; false for a pair the row cannot show.
bool ToRowValue(int type, int size, int& value);
// The pair of a row value; a value the row cannot hold gives all readings (0, -1).
void FromRowValue(int value, int& type, int& size);
// The row's entries, in display order.
SettingsEntries Entries();
} // namespace DisplayInterval

// The all-graphs page: cursors, waterfall, general graph options and the
// fixed scales, whose rows show the unit chosen on the units page.
class CSettingsAllGrphDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
    // The fixed-scale rows take the units page's current units as suffixes.
    void OnPageActivated() override;

private:
    void UpdateUnitSuffixes();
};

// The static-graphs page: view types of speed-domain graphs, trend options.
class CSettingsStaticGrphDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
};

// The dynamic-graphs page: view types of time, spectrum, KRYL, order and
// orbit graphs, spectrum axes, sorting, detector, bands and generated labels.
class CSettingsDynamicGrphDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
};
