/*
 * Decides how the page strip behaves from plain values and touches no tab itself: the functions
 * return orders, names, indices or actions for the caller to carry out. The special kinds Plus,
 * FastView and Notes are treated apart throughout: they cannot be closed, block no name when a
 * stored page opens and yield no page record. BuildProtocol is the one function that changes its
 * argument, because it takes over the items.
 */
#include "pages/PageStrip.h"

#include "common/TextHelpers.h"
#include "model/dbinterface/Protocol.h"
#include "pages/PageTexts.h"
#include "settings/StrMenu.h"

#include <algorithm>

namespace PageStrip {

std::vector<Kind> StartupOrder(bool previewTab, bool notesTab)
{
    std::vector<Kind> tabs;
    if (notesTab)
        tabs.push_back(Kind::Notes);
    tabs.push_back(Kind::Plus);
    // The fast view goes in at the front, so with both flags the order is FastView, Notes, Plus;
    // without either, only Plus remains.
    if (previewTab)
        tabs.insert(tabs.begin(), Kind::FastView);
    return tabs;
}

int NewPageFormat(int givenFormat, int settingFormat) { return givenFormat != 0 ? givenFormat : settingFormat; }

QString NamePattern(int givenFormat)
{
    return givenFormat == 1 ? g_strTab.DefNamePlot : g_strTab.TabFmt;
}

QString ProposeName(const QString& pattern, const QStringList& names)
{
    // The pattern may be a translation without a usable placeholder. FillOnePlaceholder then uses
    // this English one, so each n gives a different name and the loop ends once the taken names
    // are passed. With Report_1 and Report_3 present, the result is Report_2.
    const QString fallback = pattern == g_strTab.DefNamePlot ? QStringLiteral("Plot_%d") : QStringLiteral("Report_%d");
    for (int n = 1;; ++n) {
        const QString name = FillOnePlaceholder(pattern, fallback, QString::number(n));
        if (!names.contains(name))
            return name;
    }
}

NameCheck CheckNewName(const QString& name, const QStringList& names)
{
    return names.contains(name) ? NameCheck::Taken : NameCheck::Accept;
}

NameCheck CheckRename(const QString& entered, const QString& current, const QStringList& others)
{
    // Comes before the other checks, so confirming the unchanged name never prompts again, even if
    // that name is blank.
    if (entered == current)
        return NameCheck::Keep;
    if (IsBlankText(entered))
        return NameCheck::AskAgain;
    if (others.contains(entered))
        return NameCheck::Taken;
    return NameCheck::Accept;
}

QString InsertLabel(const QString& name, bool isTemplate)
{
    return isTemplate ? name + QLatin1Char(' ') + g_strTab.TemplateTabSign : name;
}

QString RenamedLabel(const QString& name, bool isTemplate)
{
    return isTemplate ? name + QStringLiteral(" (*)") : name;
}

int ActivateAfterClose(int closedIndex, const std::vector<Kind>& kinds)
{
    const int count = int(kinds.size());
    if (count == 0)
        return -1;
    // After a close the next tab has moved into the closed index, or the last one is taken when
    // the closed tab stood at the end.
    int a = std::min(closedIndex, count - 1);
    const auto is = [&](int index, Kind kind) { return index >= 0 && index < count && kinds[size_t(index)] == kind; };
    // Each check steps left at most once, and their order matters. Closing index 2 of FastView,
    // Notes, Graph, Plus leaves FastView, Notes, Plus: 2 is Plus, 1 is Notes, so 0 is activated.
    // The result may fall to -1, which is() tolerates and the last line raises to 0.
    if (is(a, Kind::Plus))
        --a;
    if (is(a, Kind::Report))
        --a;
    if (is(a, Kind::Notes))
        --a;
    return std::max(a, 0);
}

// CloseAllOrder and RouteCommand share this rule, while OpenConflicts lists the same kinds itself,
// so a new special kind has to be added in both places.
bool IsClosable(Kind kind) { return kind != Kind::Plus && kind != Kind::FastView && kind != Kind::Notes; }

std::vector<int> CloseAllOrder(const std::vector<Kind>& kinds)
{
    std::vector<int> order;
    // Counting down keeps the collected indices valid while the caller closes tabs one by one:
    // FastView, Graph, Report, Plus gives 2, 1.
    for (int i = int(kinds.size()) - 1; i >= 0; --i) {
        if (IsClosable(kinds[size_t(i)]))
            order.push_back(i);
    }
    return order;
}

std::vector<MenuEntry> TabMenu(Kind kind)
{
    std::vector<MenuEntry> menu;
    if (kind == Kind::Plus || kind == Kind::Notes)
        return menu;
    const bool graph = kind == Kind::Graph;
    if (graph)
        menu.push_back({kCmdRename, g_strMenu.Page_Rename});
    menu.push_back({kCmdPrint, g_strTab.PrintProtocol});
    menu.push_back({kCmdClear, g_strTab.ClearTab});
    if (graph)
        menu.push_back({kCmdCloseAll, g_strTab.CloseAll});
    if (kind != Kind::FastView)
        menu.push_back({kCmdClose, g_strTab.Close});
    return menu;
}

Action RouteCommand(int command, bool hasPage, Kind kind)
{
    switch (command) {
    case kCmdClose:
        // Checks the kind again, so a close command does nothing on a special page, whatever menu
        // or click it came from.
        return hasPage && IsClosable(kind) ? Action::ClosePage : Action::None;
    case kCmdCloseAll:
        return Action::CloseAll;
    case kCmdClear:
        return hasPage ? Action::ClearPage : Action::None;
    case kCmdPrint:
        return Action::PrintActive;
    case kCmdRename:
        return Action::RenameActive;
    default:
        return Action::None;
    }
}

std::vector<int> OpenConflicts(const std::vector<PageFacts>& pages, const QString& name)
{
    std::vector<int> conflicts;
    // The indices ascend, so a caller that closes these pages one by one has to begin at the back
    // or allow for the shift.
    for (size_t i = 0; i < pages.size(); ++i) {
        const Kind kind = pages[i].kind;
        if (kind == Kind::Plus || kind == Kind::FastView || kind == Kind::Notes)
            continue;
        if (pages[i].name == name)
            conflicts.push_back(int(i));
    }
    return conflicts;
}

std::unique_ptr<Protocol> BuildProtocol(ProtocolSource* active, bool asTemplate)
{
    auto protocol = std::make_unique<Protocol>();
    if (!active)
        return protocol;
    const bool taken = active->kind != Kind::FastView && active->kind != Kind::Notes && active->kind != Kind::Plus &&
                       active->name != QLatin1String("+");
    // The source's items are given up on this path too: they are deleted and the list emptied, so
    // the caller must not use the pointers after the call.
    if (!taken) {
        for (ProtocolItem* item : active->items)
            delete item;
        active->items.clear();
        return protocol;
    }
    auto* tab = new ProtocolTab;
    tab->Name = active->name;
    tab->TabType = active->pageFormat;
    tab->PagesNo = active->sheets;
    tab->ProtocolType = asTemplate ? ProtocolTab::kTemplate : ProtocolTab::kStoredPage;
    for (ProtocolItem* item : active->items) {
        if (item)
            tab->Items.Add(item);
    }
    // The items now belong to the record; emptying the list leaves the source no second claim to
    // them. Null entries were skipped.
    active->items.clear();
    protocol->Tabs.Add(tab);
    protocol->Name = active->name;
    return protocol;
}

} // namespace PageStrip
