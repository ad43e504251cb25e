/*
 * Decides which page, report and multigraph commands are enabled, and carries them out through the
 * host interface, which supplies the pages, dialogs and tree. OnUpdate and OnCommand switch over
 * the same ids and return false for ids they do not handle, so a caller can try elsewhere. Simple
 * commands become one host call, while saving, reports and multigraphs have their own methods. No
 * page state is kept here: the facts are read from the host on each call. The summary switch and
 * the compact report mode live in the shared user settings.
 */
#include "dbwindow/DbPageCommands.h"

#include "app/AppTexts.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The stored-pages section is named with a trailing blank.
constexpr const char* kTreePage = "strTreePage ";

QString TreePageText(const char* key, const char* english) { return AppText(kTreePage, key, english); }

// Returns the first stored template with exactly this name, or null. Empty list entries are
// skipped. The pointer stays owned by the database's list, so it is valid only while the entry
// remains there.
Protocol* FindTemplate(I_Db* db, const QString& name)
{
    for (auto& stored : db->TabTemplates)
        if (stored.Get() && stored->Name == name)
            return stored.Get();
    return nullptr;
}

} // namespace

bool DbPageCommands::OnUpdate(int id, bool& enabled, bool& checked)
{
    // Cleared before the switch, so each case sets only what applies and an unknown id leaves both
    // flags false.
    enabled = false;
    checked = false;
    I_Db* db = m_host.CommandDb();
    switch (id) {
    case DbPageCmd::PageNew:
    case DbPageCmd::GraphsCascade:
    case DbPageCmd::GraphsTile:
    case DbPageCmd::GraphsHorizontal:
    case DbPageCmd::GraphsVertical:
    case DbPageCmd::PagePrevious:
    case DbPageCmd::PageNext:
        enabled = true;
        return true;
    case DbPageCmd::ReportAlarm:
    case DbPageCmd::ReportStructure:
    case DbPageCmd::ReportBasic:
        enabled = !m_host.ReportPageBusy();
        return true;
    case DbPageCmd::PageOpen:
    case DbPageCmd::PageDelete:
        enabled = db && !db->TabTemplates.empty();
        return true;
    case DbPageCmd::PageClose:
    case DbPageCmd::PageSave:
    case DbPageCmd::PageSaveAs:
    case DbPageCmd::PageSaveAsTemplate:
    case DbPageCmd::PageRename:
    case DbPageCmd::PageExpand:
        enabled = m_host.ActivePage().IsClosable();
        return true;
    case DbPageCmd::PagePrint: {
        const ActivePageFacts page = m_host.ActivePage();
        enabled = page.exists && (page.isReport || page.IsOrdinary());
        return true;
    }
    case DbPageCmd::PageTextBox:
    case DbPageCmd::PageTimeBox:
    case DbPageCmd::PageImage: {
        const ActivePageFacts page = m_host.ActivePage();
        enabled = page.IsOrdinary() && page.pageFormat != 1;
        return true;
    }
    case DbPageCmd::MultiGraph: {
        std::vector<CDataCell*> cells;
        m_host.SelectedCells(cells);
        // The count is tested first, so the tree's rule is asked only about two or more cells.
        enabled = cells.size() >= 2 && m_host.CanShowTogether(cells);
        return true;
    }
    case DbPageCmd::Summary:
        enabled = true;
        checked = GetUserSettings().AutoGenItemSummary != 0;
        return true;
    default:
        return false;
    }
}

// True means the id belongs here, not that something happened: a command whose conditions fail
// still counts as handled. Several cases test the page again instead of relying on an earlier
// OnUpdate.
bool DbPageCommands::OnCommand(int id)
{
    switch (id) {
    case DbPageCmd::PageNew:
        m_host.DoPageOp(PageOp::New);
        return true;
    case DbPageCmd::PageOpen:
        m_host.RunStoredPagesDialog(0);
        return true;
    case DbPageCmd::PageDelete:
        m_host.RunStoredPagesDialog(1);
        return true;
    case DbPageCmd::PageClose:
        if (m_host.ActivePage().IsClosable())
            m_host.DoPageOp(PageOp::Close);
        return true;
    case DbPageCmd::PageSave:
    case DbPageCmd::PageSaveAs:
    case DbPageCmd::PageSaveAsTemplate:
        SaveActivePage(id);
        return true;
    case DbPageCmd::PagePrint:
        if (m_host.ActivePage().exists && m_host.ActivePage().name != QStringLiteral("+"))
            m_host.DoPageOp(PageOp::Print);
        return true;
    case DbPageCmd::PageRename:
        if (m_host.ActivePage().IsOrdinary())
            m_host.DoPageOp(PageOp::Rename);
        return true;
    case DbPageCmd::PageExpand:
        if (m_host.ActivePage().IsOrdinary())
            m_host.DoPageOp(PageOp::Expand);
        return true;
    case DbPageCmd::PageTextBox:
    case DbPageCmd::PageTimeBox:
    case DbPageCmd::PageImage: {
        const ActivePageFacts page = m_host.ActivePage();
        if (!page.IsOrdinary() || page.pageFormat == 1)
            return true;
        if (id == DbPageCmd::PageTextBox) {
            int w = 0;
            int h = 0;
            // The text box scales with the page window: at 1000 x 800 pixels it starts at 50, 40
            // and measures 333 x 200. The time and image boxes have fixed sizes at the top left
            // corner.
            m_host.PageWindowSize(w, h);
            m_host.AddPageBox(PageBox::Text, w / 20, h / 20, w / 3, h / 4);
        } else if (id == DbPageCmd::PageTimeBox) {
            m_host.AddPageBox(PageBox::Time, 0, 0, 140, 40);
        } else {
            m_host.AddPageBox(PageBox::Image, 0, 0, 200, 200);
        }
        return true;
    }
    case DbPageCmd::GraphsCascade:
        m_host.DoPageOp(PageOp::Cascade);
        return true;
    case DbPageCmd::GraphsTile:
        m_host.DoPageOp(PageOp::Tile);
        return true;
    case DbPageCmd::GraphsHorizontal:
        m_host.DoPageOp(PageOp::TileHorizontal);
        return true;
    case DbPageCmd::GraphsVertical:
        m_host.DoPageOp(PageOp::TileVertical);
        return true;
    case DbPageCmd::PagePrevious:
    case DbPageCmd::PageNext: {
        const ActivePageFacts page = m_host.ActivePage();
        // With no active page, Next starts at tab 0, while Previous works from the default index
        // -1 and gets -2, which the range test rejects. There is no wrap-around: Next on index 2
        // of 3 pages gives 3 and activates nothing. The tree gets the focus in either case.
        const int target = id == DbPageCmd::PageNext ? (page.exists ? page.index + 1 : 0) : page.index - 1;
        if (target >= 0 && target < page.count && (!page.exists || target != page.index))
            m_host.ActivatePage(target);
        m_host.TreeFocus();
        return true;
    }
    case DbPageCmd::MultiGraph:
        CreateMultiGraph();
        return true;
    case DbPageCmd::Summary: {
        // A reference into the settings, so the toggle takes effect there at once and OnUpdate
        // shows the new check mark. Switching on prepares pages for the current selection;
        // switching off closes the generated ones.
        int& on = GetUserSettings().AutoGenItemSummary;
        on = on ? 0 : 1;
        if (on)
            m_host.PrepareSelectionPages();
        else
            m_host.CloseGeneratedPages();
        return true;
    }
    case DbPageCmd::ReportAlarm:
        RunReport(ReportKind::Alarm);
        return true;
    case DbPageCmd::ReportStructure:
        RunReport(ReportKind::Structure);
        return true;
    case DbPageCmd::ReportBasic:
        RunReport(ReportKind::Basic);
        return true;
    default:
        return false;
    }
}

// Serialises the active page, settles its name, then stores it in the database's template list.
// Every refusal or Cancel before the store returns false and leaves that list as it was. Plain
// Save asks for no name at first and uses the one in the serialised object.
bool DbPageCommands::SaveActivePage(int id)
{
    I_Db* db = m_host.CommandDb();
    if (!db || !m_host.ActivePage().exists)
        return false;
    // Storing a page writes the database.
    if (!HasWriteRight(RIGHT_DATA)) {
        m_host.ShowWarning(AppText("Common", "msgNoPremision", "Access denied! Insufficient access rights."),
                           AppText("Common", "Warning", "Warning"));
        return false;
    }
    const bool asTemplate = id == DbPageCmd::PageSaveAsTemplate;
    std::unique_ptr<Protocol> object = m_host.SerializeActivePage(asTemplate);
    if (!object)
        return false;
    QString name = object->Name;
    if (id == DbPageCmd::PageSaveAs) {
        if (!m_host.AskText(TreePageText("EditPageName", "Edit Page Name"), kPageNameMax, name))
            return false;
    } else if (asTemplate) {
        if (!m_host.AskText(TreePageText("EditTemplatePageName", "Edit Template Name"), kTemplateNameMax, name))
            return false;
    }
    Protocol* replaced = nullptr;
    // Repeats until the name is free or the user agrees to overwrite. No asks for another name,
    // which is checked again: if "A" and "B" both exist, answering No to "A" and typing "B" brings
    // up the question for "B".
    for (;;) {
        Protocol* existing = FindTemplate(db, name);
        if (!existing)
            break;
        const QString question =
            TreePageText("OverwritePageFmt", "Overwrite Page '%s'?").replace(QStringLiteral("%s"), name);
        const YesNoCancel answer = m_host.AskYesNoCancel(question);
        if (answer == YesNoCancel::Cancel)
            return false;
        if (answer == YesNoCancel::Yes) {
            // Only remembered here; the entry is deleted after the store below has succeeded.
            replaced = existing;
            break;
        }
        if (!m_host.AskText(TreePageText("EditPageName", "Edit Page Name"), kPageNameMax, name))
            return false;
    }
    object->Name = name;
    // A single page carries its own name inside the object, so it must be changed before the store
    // to match. With several pages, the pages keep their names.
    if (m_host.ProtocolPageCount(*object) == 1)
        m_host.RenameSinglePage(*object, name);
    // The raw pointer is passed while the unique_ptr still owns the object, so a refused store
    // frees it on return. Releasing before the call would leak it in that case.
    Protocol* stored = object.get();
    // The old template goes only once the new one is stored, so a refused
    // store loses neither.
    if (!db->SaveTabTemplate(stored))
        return false;
    // The database's list owns it now.
    object.release();
    if (replaced)
        db->DeleteTabTemplate(replaced);
    return true;
}

// The report page is activated before anything is built, and the time span is asked for only once
// that page and a tree are there. Cancelling the span leaves the report page active but adds
// nothing.
void DbPageCommands::RunReport(ReportKind kind)
{
    if (m_host.ReportPageBusy())
        return;
    if (!m_host.ActivateReportPage() || !m_host.HasTree())
        return;
    if (kind == ReportKind::Basic && !m_host.AskReportSpan())
        return;
    const bool compact = GetUserSettings().ReportCompackMode != 0;
    // The structure report is never built compact, whatever the setting says. It is also exempt
    // from the empty-result message below, so its text is appended even when empty.
    const QString html = m_host.BuildReport(kind, kind != ReportKind::Structure && compact);
    if (kind != ReportKind::Structure && html.isEmpty()) {
        const QString text = kind == ReportKind::Alarm ? AppText("HTML_Protocol", "InfoMsg_NoAlarmFound", "No Alarm found")
                                                       : AppText("HTML_Protocol", "InfoMsg_NoRecordFound",
                                                                 "No Reading found");
        m_host.ShowInfo(text, AppText("Common", "Info", "Info"));
        return;
    }
    m_host.AppendReport(html);
}

std::vector<CDataCell*> DbPageCommands::MultiGraphCells(const std::vector<CDataCell*>& cells)
{
    std::vector<CDataCell*> kept;
    // 0 means that no dynamic cell has been met yet. The first one fixes the kind, so selection
    // order matters: static, kind 2, kind 3, kind 2 keeps the static cell and both cells of kind
    // 2.
    int dynamicKind = 0;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (cell->IsStatic()) {
            kept.push_back(cell);
            continue;
        }
        if (dynamicKind == 0)
            dynamicKind = cell->GetKind();
        if (cell->GetKind() == dynamicKind)
            kept.push_back(cell);
    }
    return kept;
}

void DbPageCommands::CreateMultiGraph()
{
    if (!m_host.HasTree())
        return;
    bool quickView = false;
    if (!m_host.MultiGraphTarget(quickView))
        return;
    std::vector<CDataCell*> cells;
    m_host.SelectedCells(cells);
    const std::vector<CDataCell*> kept = MultiGraphCells(cells);
    if (kept.empty())
        return;
    // The quick view is emptied only after it is certain that there are cells to show, so a
    // selection that yields none leaves its content alone.
    if (quickView)
        m_host.ClearQuickView();
    m_host.AddGraphWindow(kept);
}
