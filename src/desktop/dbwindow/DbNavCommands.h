#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <atomic>
#include <utility>
#include <vector>

class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
struct RightRequest;
struct TimeValueRange;

// Command ids of the navigation, confirmation, route, online and database commands.
namespace DbNavCmd {
constexpr int NextMachine = 33879;
constexpr int NextPoint = 33880;
constexpr int DateInterval = 33965;
constexpr int DateIntervalOn = 33963;
constexpr int Confirm = 33897;
constexpr int ConfirmCancel = 33899;
constexpr int ConfirmUndo = 33901;
constexpr int RouteNew = 32851;
constexpr int RouteDelete = 32852;
constexpr int RouteDeleteItems = 32855;
constexpr int RouteRename = 32856;
constexpr int Start = 33837;
constexpr int Stop = 33838;
constexpr int OnlineUnits = 33867;
constexpr int Compress = 33506;
// Sent by the tree's menu only.
constexpr int AssignOnlineUnit = 33868;
} // namespace DbNavCmd

// The route list operations the route commands forward.
enum class RouteListOp { New, Delete, DeleteItems, Rename };

// What these commands need of their database window, its panes, dialogs and
// boxes, the service layer and the clock. Tests replace it.
class IDbNavHost
{
public:
    virtual ~IDbNavHost() = default;

    virtual I_Db* CommandDb() = 0;
    virtual bool HasTree() = 0;
    // The graph pane exists and shows a page.
    virtual bool HasActivePage() = 0;
    virtual void SelectedItems(std::vector<I_DB_TreeItem*>& items) = 0;
    // The selection expanded to whole subtrees.
    virtual void SelectedSubtrees(std::vector<I_DB_TreeItem*>& items) = 0;

    virtual void ShowWarning(const QString& text, const QString& caption) = 0;
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;
    virtual void ShowError(const QString& text, const QString& caption) = 0;
    virtual bool AskOkCancel(const QString& text, const QString& caption) = 0;
    // One date-time value; false on Cancel.
    virtual bool AskDateTime(const QString& title, TimeValue& time) = 0;
    virtual bool AskDateRange(const QString& title, TimeValueRange& range) = 0;
    // One of the choices {text, value}; false on Cancel.
    virtual bool AskChoice(const QString& title, const QString& label,
                           const std::vector<std::pair<QString, int>>& choices, QString& text, int& value) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Shown only while a progress dialog runs; may be null.
    virtual I_InfoWnd* Progress() = 0;

    // The active page's active graph window reports its current record time.
    virtual bool ActiveGraphRecordTime(TimeValue& time) = 0;
    virtual void FocusActiveGraph() = 0;
    virtual void TreeGoTo(I_DB_TreeItem* item) = 0;
    virtual void TreeRepaint() = 0;
    virtual void RecalcTabIcons() = 0;
    virtual void ReloadActivePageGraphs() = 0;

    virtual bool RouteListCan(RouteListOp op) = 0;
    virtual void RouteListDo(RouteListOp op) = 0;

    // The service layer: whether the named collection service runs.
    virtual bool IsServiceRunning(const QString& serviceName) = 0;
    virtual QString ComputerName() = 0;
    virtual TimeValue Now() = 0;
    // The collection log window, modal: mode 1 start, 2 stop. False when the
    // service layer cannot start or stop the service from here.
    virtual bool RunCollectionLog(int mode, const QString& title) = 0;
    // The online-units dialog, modal; true on OK.
    virtual bool RunOnlineUnitsDialog() = 0;
    // Compression with an information window titled as given.
    virtual bool RunCompress(const QString& title) = 0;
    virtual void CloseWindow() = 0;
};

// The collection state of the window's database, read at most every 3 s.
struct CollectionState
{
    double pollTime = -1.0;
    int serviceRunning = 0;
    int lockSet = 0;
    int lockMine = 0;
    // Set by the collection log's worker; cleared by the poll.
    std::atomic<int> startPending{0};
    std::atomic<int> stopPending{0};
};

// Enable rules and actions of these commands. Widget free: the window routes
// ids here. User-interface thread only (the pending flags excepted).
class DbNavCommands
{
public:
    DbNavCommands(IDbNavHost& host, CollectionState& state) : m_host(host), m_state(state) {}

    bool OnUpdate(int id, bool& enabled, bool& checked);
    bool OnCommand(int id);

    void PollCollectionState();
    bool IsStartEnabled() const;
    bool IsStopEnabled() const;

    void GoToNext(bool machine);
    void Confirm();
    void RemoveConfirmation();
    void UndoConfirmation();
    void Start();
    void Stop();
    void AssignOnlineUnit();
    void CompressDatabase();

private:
    bool CheckWrite(const RightRequest& category);
    // The one selected item, after the boxes for none or several; null then.
    I_DB_TreeItem* SingleSelected();
    void Progress(double percent);
    void AfterConfirmChange();

    IDbNavHost& m_host;
    CollectionState& m_state;
    QString m_computerName;
    bool m_computerNameRead = false;
};
