#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Protocol;
class ProtocolItem;

// The rules of the page strip, free of widgets: which special pages stand
// where, the names it proposes and accepts, the page it activates after a
// close, the tab menu of each page kind and what its commands do. The strip
// (CGraphTabCtrl) applies them to its tabs. Names compare case-sensitively.
namespace PageStrip {

enum class Kind
{
    Plus,     // "+": the last tab, makes new pages
    FastView, // the plant tree's fast view
    Notes,
    Report,
    Graph, // an ordinary graph page (also a template page)
};

// Commands of the tab menu.
constexpr int kCmdClose = 1;
constexpr int kCmdCloseAll = 2;
constexpr int kCmdClear = 4;
constexpr int kCmdPrint = 5;
constexpr int kCmdRename = 6;

// Prompts for page names take at most this many characters.
constexpr int kNameMax = 15;

// The tabs made when the strip starts, left to right: the notes page (when
// notesTab), the "+" page, then the fast view at the front (when previewTab).
std::vector<Kind> StartupOrder(bool previewTab, bool notesTab);

// The format of a new page of the user: the given one, or the setting when
// the given one is 0. The name pattern: "Plot_%d" for format 1 given, else
// "Report_%d" (from the language texts).
int NewPageFormat(int givenFormat, int settingFormat);
QString NamePattern(int givenFormat);
// The pattern filled with the smallest n >= 1 that no name in names has.
QString ProposeName(const QString& pattern, const QStringList& names);

enum class NameCheck
{
    Accept,
    Taken,    // "Page with this name exists!", then the prompt again
    AskAgain, // the prompt again without a message
    Keep,     // nothing changes
};
// A new page's name: any name that no page has, blanks included.
NameCheck CheckNewName(const QString& name, const QStringList& names);
// A new name for a page named current; others are the other pages' names.
NameCheck CheckRename(const QString& entered, const QString& current, const QStringList& others);

// The tab's label when a page is inserted and after the user renamed it.
QString InsertLabel(const QString& name, bool isTemplate);
QString RenamedLabel(const QString& name, bool isTemplate);

// The tab to activate after the active page was closed: closedIndex is the
// index it had, kinds the tabs that remain. -1 when no tab remains.
int ActivateAfterClose(int closedIndex, const std::vector<Kind>& kinds);
// The tabs "Close All" closes, last first: all but "+", fast view and notes.
std::vector<int> CloseAllOrder(const std::vector<Kind>& kinds);
// A middle click, and the tab menu's "Close", close these pages only.
bool IsClosable(Kind kind);

struct MenuEntry
{
    int command = 0;
    QString text;
    bool operator==(const MenuEntry&) const = default;
};
// The tab menu of a page kind, top to bottom; empty: no menu.
std::vector<MenuEntry> TabMenu(Kind kind);

enum class Action
{
    None,
    ClosePage,     // the page of the remembered tab
    CloseAll,
    ClearPage,     // the page of the remembered tab
    PrintActive,
    RenameActive,
};
// What a tab-menu command does to the page of the remembered tab (kind, or
// hasPage false when the tab holds no page).
Action RouteCommand(int command, bool hasPage, Kind kind);

struct PageFacts
{
    Kind kind = Kind::Graph;
    QString name;
};
// The pages that must close before a stored page of that name opens: every
// page but "+", fast view and notes of exactly that name.
std::vector<int> OpenConflicts(const std::vector<PageFacts>& pages, const QString& name);

// What a saved page record is made of.
struct ProtocolSource
{
    Kind kind = Kind::Graph;
    QString name;
    int pageFormat = 1;
    int sheets = 1;
    std::vector<ProtocolItem*> items; // handed over to the record
};
// The active page as a new record: one page unless it
// is the fast view, "+" or the notes page, a template when asTemplate. A null
// source gives a record without pages.
std::unique_ptr<Protocol> BuildProtocol(ProtocolSource* active, bool asTemplate);

} // namespace PageStrip
