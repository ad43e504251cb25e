#pragma once

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class I_Db;
class Protocol;

// Command ids of the page, report and multigraph commands.
namespace DbPageCmd {
constexpr int PageNew = 33381;
constexpr int PageOpen = 33379;
constexpr int PageDelete = 33380;
constexpr int PageClose = 33385;
constexpr int PageSave = 33392;
constexpr int PageSaveAs = 33384;
constexpr int PageSaveAsTemplate = 33525;
constexpr int PagePrint = 33382;
constexpr int PageRename = 33397;
constexpr int PageExpand = 33383;
constexpr int PageTextBox = 33212;
constexpr int PageTimeBox = 33213;
constexpr int PageImage = 33350;
constexpr int GraphsCascade = 32943;
constexpr int GraphsTile = 32944;
constexpr int GraphsHorizontal = 32945;
constexpr int GraphsVertical = 32946;
constexpr int PagePrevious = 33886;
constexpr int PageNext = 33887;
constexpr int MultiGraph = 33777;
constexpr int Summary = 33882;
constexpr int ReportAlarm = 33360;
constexpr int ReportStructure = 33359;
constexpr int ReportBasic = 33374;
} // namespace DbPageCmd

// The active page as these commands see it.
struct ActivePageFacts
{
    bool exists = false;
    bool isPlusTab = false;
    bool isQuickView = false;
    bool isReport = false;
    bool isNotes = false;
    int pageFormat = 0; // 1: the free layout that follows the window
    int index = -1;
    int count = 0;      // pages of the tab strip
    QString name;

    bool IsOrdinary() const { return exists && !isPlusTab && !isQuickView && !isReport && !isNotes; }
    bool IsClosable() const { return exists && !isPlusTab && !isQuickView && !isReport; }
};

enum class PageOp { New, Close, Print, Rename, Expand, Cascade, Tile, TileHorizontal, TileVertical };
enum class PageBox { Text, Time, Image };
enum class ReportKind { Alarm, Structure, Basic };
enum class YesNoCancel { Yes, No, Cancel };

// What the page commands need of the graph pane, its tab strip, the tree and
// the boxes. The window implements it; tests replace it.
class IDbPageHost
{
public:
    virtual ~IDbPageHost() = default;

    virtual I_Db* CommandDb() = 0;
    virtual bool HasTree() = 0;
    virtual ActivePageFacts ActivePage() = 0;
    virtual void ActivatePage(int index) = 0;
    virtual void TreeFocus() = 0;
    virtual void DoPageOp(PageOp op) = 0;
    // Adds a box at the rectangle in page-window pixels.
    virtual void AddPageBox(PageBox box, int x, int y, int w, int h) = 0;
    virtual void PageWindowSize(int& w, int& h) = 0;
    virtual void RunStoredPagesDialog(int mode) = 0;

    // The active page serialised; null when it cannot be.
    virtual std::unique_ptr<Protocol> SerializeActivePage(bool asTemplate) = 0;
    virtual int ProtocolPageCount(const Protocol& protocol) = 0;
    // The single page of the object takes the name.
    virtual void RenameSinglePage(Protocol& protocol, const QString& name) = 0;

    virtual bool AskText(const QString& title, int maxLength, QString& text) = 0;
    virtual YesNoCancel AskYesNoCancel(const QString& text) = 0;
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;
    virtual void ShowWarning(const QString& text, const QString& caption) = 0;

    // Reports: false when the report page cannot be had. A report that found
    // nothing returns an empty text.
    virtual bool ActivateReportPage() = 0;
    virtual bool AskReportSpan() = 0;
    virtual QString BuildReport(ReportKind kind, bool compact) = 0;
    virtual void AppendReport(const QString& html) = 0;
    // True while the report page still loads its last document: the report
    // commands wait for it.
    virtual bool ReportPageBusy() { return false; }

    // The selection's cells (selected cells and those below selected branches,
    // no duplicates), limited to the filter's when it is active.
    virtual void SelectedCells(std::vector<CDataCell*>& cells) = 0;
    // The cells one graph window can show together (the tree's own rule).
    virtual bool CanShowTogether(const std::vector<CDataCell*>& cells) = 0;
    // Target of a multigraph: true when there is one; quickView tells which.
    virtual bool MultiGraphTarget(bool& quickView) = 0;
    virtual void ClearQuickView() = 0;
    virtual void AddGraphWindow(const std::vector<CDataCell*>& cells) = 0;

    virtual void PrepareSelectionPages() = 0;
    // Closes, from the last to the first, every page but the "+" tab, the notes
    // page and the quick-view page.
    virtual void CloseGeneratedPages() = 0;
};

// Enable rules and actions of the page, report and multigraph commands.
// Widget free; user-interface thread only.
class DbPageCommands
{
public:
    explicit DbPageCommands(IDbPageHost& host) : m_host(host) {}

    bool OnUpdate(int id, bool& enabled, bool& checked);
    bool OnCommand(int id);

    // Stores the active page; true when a template was stored.
    bool SaveActivePage(int id);
    void RunReport(ReportKind kind);
    // The cells the multigraph gets: every static cell and the dynamic cells
    // of the first dynamic cell's kind.
    static std::vector<CDataCell*> MultiGraphCells(const std::vector<CDataCell*>& cells);
    void CreateMultiGraph();

    static constexpr int kPageNameMax = 100;
    static constexpr int kTemplateNameMax = 17;

private:
    IDbPageHost& m_host;
};
