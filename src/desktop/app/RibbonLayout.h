#pragma once

#include "app/AppTexts.h"

#include <QString>

#include <vector>

// The ribbon of the main frame as data: seven tabs, their panels and the
// elements of each panel with command ids, texts and image indexes. The ribbon
// widget builds itself from this table; tests check it without a window.

enum class RibbonElementKind
{
    Button,   // a button; with sub-items it shows them as a drop-down
    CheckBox, // a check box (no images)
};

// Elements the main frame keeps a handle to, because their content changes
// while the program runs.
enum class RibbonRole
{
    None,
    DatabaseNew,   // 32824, sub-items: one per database back end
    DatabaseList,  // 33747, sub-items: the registered databases
    Filter,        // 33320
    AddCell,       // 32809
    Templates,     // 33504, sub-item of the add-cell button
    AddCellKinds,  // placeholder for the 16 add-cell entries
    CursorType,    // 33229
    GraphType,     // 33334
    AutoRefresh,   // 33922
};

struct RibbonSubItem
{
    int id = 0;
    TextRef text;
    int smallImage = -1;
    int largeImage = -1;
    RibbonRole role = RibbonRole::None;
};

struct RibbonElement
{
    RibbonElementKind kind = RibbonElementKind::Button;
    int id = 0;
    TextRef text;
    int smallImage = -1;
    int largeImage = -1;
    RibbonRole role = RibbonRole::None;
    std::vector<RibbonSubItem> subItems;
};

struct RibbonPanel
{
    TextRef text;
    std::vector<RibbonElement> elements;
};

struct RibbonTab
{
    TextRef text;
    int smallStrip = 0; // image strip resources of the tab
    int largeStrip = 0;
    QChar keyTip;
    std::vector<RibbonPanel> panels;
};

// Ids of the database list: entry i gets kFirstRecentDbId + i, up to
// kLastRecentDbId; the list shows only with 2 to 16 registered databases.
constexpr int kFirstRecentDbId = 57616;
constexpr int kLastRecentDbId = 57631;
constexpr int kMinListedDbs = 2;
constexpr int kMaxListedDbs = kLastRecentDbId - kFirstRecentDbId + 1;
// Templates drop-down: entry i gets kFirstTemplateId + i.
constexpr int kFirstTemplateId = 33452;

// Command ids the frame and its tests use by name.
namespace RibbonCmd {
constexpr int TreeNew = 32824;
constexpr int TreeOpen = 33747;
constexpr int TreeClose = 33322;
constexpr int TileHorizontal = 33833;
constexpr int TileVertical = 33834;
constexpr int Cascade = 33835;
constexpr int AutoRefresh = 33922;
constexpr int Help = 33314;
constexpr int About = 33315;
constexpr int Properties = 32812;
constexpr int Filter = 33320;
constexpr int AutoScale = 33621;
constexpr int PeakJumpSpectrum = 33604;
constexpr int Shortcuts = 33316;
} // namespace RibbonCmd

// The seven tabs in their order. The database panel of the Tree tab holds its
// three buttons without sub-items (they are filled at run time), the add-cell
// button its templates entry followed by the add-cell entries.
const std::vector<RibbonTab>& GetRibbonLayout();

// A click anywhere on the element's button opens its drop-down, not only a
// click on its arrow: elements without a command of their own (id 0) and the
// add-cell button, whose command stands only for the kinds in its drop-down.
bool OpensMenuOnly(const RibbonElement& element);

// The 16 add-cell commands {id, kind name} in their order.
struct AddCellCommand
{
    int id = 0;
    int kind = 0;
    TextRef name;
};
const std::vector<AddCellCommand>& GetAddCellCommands();

// Default entries of the cursor-type and graph-type drop-downs.
const std::vector<RibbonSubItem>& GetDefaultCursorItems();
const std::vector<RibbonSubItem>& GetDefaultGraphTypeItems();

// One entry of the database list.
struct DatabaseListEntry
{
    int id = 0;
    QString name;
};
// The database list for the registered names: entries only with 2 to 16
// names, their ids never past kLastRecentDbId.
std::vector<DatabaseListEntry> BuildDatabaseList(const std::vector<QString>& names);
// The result the frame reports: the entries made, or the database count when none.
int DatabaseListResult(const std::vector<DatabaseListEntry>& entries, int registeredCount);
// Index into the registered list of a database-list command; -1 for ids outside.
int RecentDatabaseIndex(int commandId, int registeredCount);

// The visual styles of the tab row's Style button: {id, text}.
struct LookEntry
{
    int id = 0;
    const char* text = nullptr;
};
const std::vector<LookEntry>& GetLookEntries();

// Keyboard shortcuts of the frame: {key sequence text, command id}.
struct ShortcutEntry
{
    const char* keys = nullptr;
    int id = 0;
};
const std::vector<ShortcutEntry>& GetFrameShortcuts();

// How a panel shows its elements when its tab is narrower than its panels: as
// built (large buttons), with every button small in columns of three, or as one
// drop-down button that holds all its commands.
enum class RibbonPanelSize
{
    Large,
    Small,
    Collapsed,
};

// A panel's width in pixels in each size.
struct RibbonPanelWidths
{
    int large = 0;
    int small = 0;
    int collapsed = 0;
};

// The size of each panel so that they fit into available pixels, as ribbons do:
// first the panels turn small, from the right, then they collapse, from the
// right, each only as far as needed; a size that is not narrower is skipped.
// When even every panel collapsed does not fit, they all stay collapsed.
std::vector<RibbonPanelSize> FitRibbonPanels(const std::vector<RibbonPanelWidths>& panels, int available);
