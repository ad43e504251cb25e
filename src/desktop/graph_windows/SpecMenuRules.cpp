/*
 * Builds the spectrum window's context menu as plain data from a SpecMenuState snapshot.
 * BuildSpecMenu first deals with the cases that replace the whole menu (no records, a click on a
 * label) and then appends the full menu from top to bottom, so the order of the calls is the order
 * on screen. The choice tables pair a command id with the setting value it stands for. The same
 * rows supply the submenus here and are handed out through the accessor functions. The setting
 * helpers turn stored values into the effective ones the state expects.
 */
#include "graph_windows/SpecMenuRules.h"

#include "graph_windows/GraphWnd.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/SpecTrendRules.h"

namespace {

QString Text(const char* section, const char* key, const char* english)
{
    return GraphWndText(section, key, english);
}

// Each row holds the text section, text key, English text, command id and setting value. Ids don't
// follow the values (Decibel is 33855 with value 3, Logarithmic 33857 with value 2), so a value
// must be looked up, not calculated from the id.
constexpr GraphMenuChoice kAxisYTypeChoices[] = {
    {"Common", "Linear", "Linear", 33854, 1},
    {"Common", "Logarithmic", "Logarithmic", 33857, 2},
    {"Common", "Decibel", "Decibel", 33855, 3},
};
constexpr GraphMenuChoice kAxisXTypeChoices[] = {
    {"Common", "Linear", "Linear", 33849, 1},
    {"Common", "Logarithmic", "Logarithmic", 33850, 2},
};
constexpr GraphMenuChoice kBandViewChoices[] = {
    {"Common", "Off", "Off", 33626, 1},
    {"Bands", "ViewType_Basic", "Basic", 33627, 2},
    {"Bands", "ViewType_WithLimits", "With Limits", 33628, 3},
};
// No row carries 0, the off state. It is reached by choosing the ticked layer again, which
// SpecChosenLabelLayer turns into 0.
constexpr GraphMenuChoice kLabelLayerChoices[] = {
    {"Labels", "DisplayBearing", "Display Bearings", 33652, 2},
    {"Labels", "DisplayGeneral", "Display General", 33643, 3},
    {"Labels", "DisplayGear", "Display Gear", 33645, 4},
    {"Labels", "DisplayBlade", "Display Blade", 33653, 5},
    {"Labels", "DisplaySpeed", "Display Speed", 33779, 6},
};
// Rows stand in menu order, so Off comes last although its value is 1.
constexpr GraphMenuChoice kLegendPosChoices[] = {
    {"Common", "LeftTop", "Left Top", 33809, 2},
    {"Common", "CenterTop", "Center Top", 33789, 3},
    {"Common", "RightTop", "Right Top", 33790, 4},
    {"Common", "RightMiddle", "Right Middle", 33791, 5},
    {"Common", "Off", "Off", 33792, 1},
};

} // namespace

// The spans point into the constant tables above, which live as long as the program, so callers
// may keep them.
std::span<const GraphMenuChoice> SpecAxisYTypeChoices() { return kAxisYTypeChoices; }
std::span<const GraphMenuChoice> SpecAxisXTypeChoices() { return kAxisXTypeChoices; }
std::span<const GraphMenuChoice> SpecBandViewChoices() { return kBandViewChoices; }
std::span<const GraphMenuChoice> SpecLabelLayerChoices() { return kLabelLayerChoices; }
std::span<const GraphMenuChoice> SpecLegendPosChoices() { return kLegendPosChoices; }

int SpecSetting(int stored, int lo, int hi, int userDefault)
{
    // Both ends belong to the range. The user default is returned unchecked, so the caller must
    // pass a usable one.
    return stored >= lo && stored <= hi ? stored : userDefault;
}

// A stored 0 or 1 lies below the range and therefore yields the user default, not "off".
int SpecLabelLayerSetting(int stored, int userDefault) { return SpecSetting(stored, 2, 6, userDefault); }

CGraphMenu BuildSpecMenu(const SpecMenuState& s)
{
    CGraphMenu menu;
    const QString close = Text("Common", "Close", "Close");
    const QString position = Text("PageItems", "Position", "Position");
    // Without records only these two items make sense, and no other field of the state is read.
    if (!s.hasRecords) {
        menu.AppendItem(close, 33581);
        menu.AppendSubmenu(position, PagePositionMenu());
        return menu;
    }
    // A click on a label gets a short menu of its own. SpecMenuOverlay::Other has no such branch:
    // it runs on into the full menu and only loses the Labels submenu further down.
    if (s.overlay == SpecMenuOverlay::UserLabel) {
        menu.AppendItem(Text("Common", "Edit", "Edit"), 33566);
        menu.AppendItem(Text("Common", "Delete", "Delete"), 33564);
        return menu;
    }
    if (s.overlay == SpecMenuOverlay::OtherLabel) {
        menu.AppendItem(Text("Labels", "SaveAsUser", "Save as User"), 33655);
        return menu;
    }

    menu.AppendSubmenu(Text("Common", "GraphType", "Graph Type"), GraphTypeMenu(s.graphTypes, s.mode));

    CGraphMenu cursor;
    for (const GraphRibbonEntry& entry : s.cursorTypes) {
        // Type 6 is the Band cursor, which needs a band to bind to. Without bands it stays listed
        // but disabled.
        const bool enabled = entry.value != 6 || s.cellHasBands;
        cursor.AppendItem(entry.text, entry.commandId, enabled, true, entry.value == s.cursorType);
    }
    menu.AppendSubmenu(Text("Common", "Cursor", "Cursor"), cursor);

    // Enabled for cursor types 1 to 5, the ones placed at an x value; no cursor (0) and the Band
    // cursor (6) disable it.
    menu.AppendItem(Text("Common", "PeakJump", "Peak Jump"), kSpecCmdPeakJump, s.cursorType != 0 && s.cursorType != 6,
                    true);
    menu.AppendItem(Text("Common", "EnterSpeed", "Enter speed"), kSpecCmdEnterSpeed, s.axisXUnit != 5, true);
    menu.AppendItem(Text("Common", "UnitY", "Unit Y"), 33583);

    // The unit symbols in the order of the x-unit dialog: CPS, Hz, CPM, RPM.
    CGraphMenu unitX;
    const std::vector<SpecXUnitChoice> units = SpecXUnitChoices();
    // Matched by position with SpecXUnitChoices: CPS 33591, Hz 33592, CPM 33593, RPM 33594.
    // Reordering one list alone would put a unit's text on another unit's command.
    const int unitIds[] = {33591, 33592, 33593, 33594};
    // Stops after four because the fifth choice, orders, is appended separately below: it is
    // enabled only when the record has a speed.
    for (size_t i = 0; i < 4 && i < units.size(); ++i)
        unitX.AppendItem(units[i].text, unitIds[i], true, true, units[i].mode == s.axisXUnit);
    unitX.AppendItem(Text("Units", "xOrd", "x Ord"), 33595, s.recordHasSpeed, true, s.axisXUnit == 5);
    menu.AppendSubmenu(Text("Common", "UnitX", "Unit X"), unitX);

    menu.AppendSubmenu(Text("Common", "AxeYType", "Axe Y Type"),
                       SettingChoiceMenu(SpecAxisYTypeChoices(), s.axisYType));
    menu.AppendSubmenu(Text("Common", "AxeXType", "Axe X Type"),
                       SettingChoiceMenu(SpecAxisXTypeChoices(), s.axisXType));
    menu.AppendSubmenu(Text("Common", "DetectType", "Detect Type"),
                       SettingChoiceMenu(DetectTypeChoices(), s.detectType));
    menu.AppendSubmenu(Text("Common", "OrderType", "Order Type"),
                       SettingChoiceMenu(OrderTypeChoices(), s.orderType));
    menu.AppendSubmenu(Text("Common", "SortBy", "Sort By"),
                       SettingChoiceMenu(SortKeyChoices(), s.sortBy));
    menu.AppendSubmenu(Text("Common", "PhaseType", "Phase Type"),
                       SettingChoiceMenu(PhaseTypeChoices(), s.phaseType));
    menu.AppendSubmenu(Text("Common", "Grid", "Grid"),
                       SettingChoiceMenu(GridChoices(), s.grid));
    menu.AppendSubmenu(Text("Bands", "Bands", "Bands"),
                       SettingChoiceMenu(SpecBandViewChoices(), s.bandViewType));

    CGraphMenu output = PictureOutputMenu();
    // The export command is added to this local menu in mode 3 only; the other modes get the
    // picture commands alone.
    if (s.mode == 3)
        output.AppendItem(Text("Common", "Export", "Export"), kSpecCmdExport);
    menu.AppendSubmenu(Text("Common", "ExportPrint", "Export / Print"), output);

    menu.AppendItem(Text("Common", "AutoScale", "Auto Scale"), 33621);
    menu.AppendSubmenu(Text("Common", "ScaleY", "Scale Y"),
                       SettingChoiceMenu(ScaleTypeChoices(), s.scaleType));
    menu.AppendItem(Text("Common", "Zoom", "Zoom"), 33691);
    menu.AppendItem(Text("Common", "DataSelect", "Data selection"), 33680);

    if (s.hasLabels && s.overlay == SpecMenuOverlay::None) {
        CGraphMenu labels;
        // The same text sends a different command depending on whether a cursor is on.
        labels.AppendItem(Text("Labels", "AddLabel", "Add Label"), s.cursorType != 0 ? 33639 : 33560);
        labels.AppendItem(Text("Labels", "DeleteAllLbl", "Delete All User"), 33657);
        labels.AppendSeparator();
        labels.AppendItem(Text("Labels", "DisplayUser", "Display User"), 33641, true, true, s.userLabelsShown);
        labels.AppendSeparator();
        const CGraphMenu layers = SettingChoiceMenu(SpecLabelLayerChoices(), s.labelLayer);
        // The layer choices are copied one by one so that they sit directly in the Labels submenu
        // instead of one level deeper; the tick has to be carried over by hand.
        for (const GraphMenuItem& item : layers.Items())
            labels.AppendItem(item.text, item.id, true, true, item.checked);
        menu.AppendSubmenu(Text("Common", "Labels", "Labels"), labels);
    }

    // All three conditions are needed: an existing legend, mode 3 and the Band cursor.
    if (s.bandLegend && s.mode == 3 && s.cursorType == 6)
        menu.AppendSubmenu(Text("Common", "LegendPos", "Legend Position"),
                           SettingChoiceMenu(SpecLegendPosChoices(), s.legendPos));

    menu.AppendSubmenu(position, PagePositionMenu());
    menu.AppendItem(close, 33581);
    return menu;
}
