#pragma once

#include "app/controls/DragFormats.h"
#include "pages/PageGeometry.h"
#include "pages/PageLayouts.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CDataCell;
class CPageGraphWnd;
class GraphParams;
class I_Db;
class ITabWnd;
class ProtocolItem;
class ProtocolTab;
class QPainter;
class QScrollBar;

// One page of the graph workspace: graph windows and page items kept at
// places given as fractions of the page, a free page or a paper page of one
// or more sheets stacked vertically (which scrolls instead of stretching).
// The window list is the stacking order (first = bottom); it holds plain
// pointers, every window deletes itself and leaves the list as it goes.
// User-interface thread only.
class CTab : public QWidget, public IDragTarget
{
    Q_OBJECT
public:
    static constexpr unsigned kCmdAddText = 33212;
    static constexpr unsigned kCmdAddTime = 33213;
    static constexpr unsigned kCmdAddText2 = 33864;
    // The alarm colour answered when no severity has one: no tab icon.
    static constexpr int kNoAlarmColor = 0x1FFFFFF;

    // A new empty page of a format (ProtocolTab::kFree ... kLegal).
    CTab(const QString& name, I_Db* db, int pageFormat, QWidget* parent = nullptr);
    // A page built from a saved page; it keeps its own copy of record.
    CTab(const QString& name, I_Db* db, const ProtocolTab* record, QWidget* parent = nullptr);
    ~CTab() override;

    const QString& GetName() const { return m_name; }
    I_Db* GetDb() const { return m_db; }
    std::vector<ITabWnd*> GetWindows() const { return m_windows; }
    ProtocolTab* GetOriginRecord() const { return m_origin.get(); }
    bool IsTemplate() const { return m_template; }
    int GetPageFormat() const { return m_format; }
    int GetSheets() const { return m_sheets; }
    // The "Expand" command: one sheet more, windows keep their pixel places.
    void AddSheet();

    // The plant tree's template matching (entry index of params): the cell of
    // its selection that matches, or false. Without it nothing matches.
    std::function<bool(GraphParams* params, int entry, CDataCell*& cell)> MatchTemplateCell;
    // The image picker over the database's images: the chosen id, or false.
    // Unset, the picker registered at start-up is used.
    std::function<bool(I_Db* db, int selectedId, int& chosenId)> PickImage;

    // Geometry (client coordinates of the page): the visible part, the whole
    // scrollable page and its width : height.
    QSize GetClientSize() const;
    QRect GetPageRect() const;
    float GetPageAspect() const;
    QPoint GetScrollPosition() const { return m_scroll; }
    const PageScroll& GetScrollBars() const { return m_bars; }

    // Windows of the page.
    void RemoveWindow(ITabWnd* window);
    void ChangeZOrder(ITabWnd* window, int mode);
    void BringItemsToTop();
    ITabWnd* GetFocusedWindow() const;
    void FocusNextWindow();
    void FocusNextAfter(ITabWnd* window);
    CPageGraphWnd* GetFirstGraphWnd() const;
    void CollectGraphWnds(std::vector<CPageGraphWnd*>& list) const;
    // The graph window with the focus (or whose child has it); the only
    // window when the page holds exactly one graph window; else null.
    CPageGraphWnd* GetActiveGraphWnd() const;
    // The one graph window that shows cell; null when none or several do.
    CPageGraphWnd* FindGraphOfCell(const CDataCell* cell) const;
    // An ordinary graph page: not the report or notes page, not named "+" and
    // not the fast-view page.
    bool IsGraphPage() const
    {
        return !IsReportPage() && !IsNotesPage() && m_name != QLatin1String("+") && !m_fastView;
    }
    // The strip's name change (its tab label is the strip's).
    void SetName(const QString& name) { m_name = name; }
    void SetFastView(bool fastView) { m_fastView = fastView; }
    bool IsFastView() const { return m_fastView; }
    // Pages the item summary made: cleared and refilled by name each time.
    void SetGenerated(bool generated) { m_generated = generated; }
    bool IsGenerated() const { return m_generated; }
    // A template page whose saved layout holds at least one item: it is
    // rebuilt when the tree's selection changes.
    bool HasTemplateLayout() const;

    // Record times between the graphs. BroadcastTime: every graph of windows
    // but sender gets time; false without a sender.
    static bool BroadcastTime(const std::vector<ITabWnd*>& windows, double time, const ITabWnd* sender);
    static void SetTimeAllGraphs(const std::vector<ITabWnd*>& windows, double time);
    // With two windows or more: the first graph's record time to every graph.
    void SyncTimeToFirstGraph();
    // Removes (and destroys) every graph window showing cell; keepView false
    // stops them storing their view as they close.
    void RemoveGraphsOfCell(const CDataCell* cell, bool keepView);
    // Destroys every window inside one transaction of the page's database,
    // which bundles what the graphs store as they close.
    void ClearPage();

    // Page items (record to restore from or null; client pixels); answer 1.
    int AddTextItem(const ProtocolItem* record, const QRect& rect);
    int AddText2Item(const ProtocolItem* record, const QRect& rect);
    int AddTimeItem(const ProtocolItem* record, const QRect& rect);
    int AddImageItem(const ProtocolItem* record, const QRect& rect);

    // The factory: the window class for the kind of the first cell found.
    // Takes params; on failure (no class for the kind) deletes it and answers
    // false with *out null.
    bool CreateGraphWnd(GraphParams* params, CPageGraphWnd** out, const QRect& rect);
    void AddGraphForCell(CDataCell* cell, CPageGraphWnd** out, const QRect& rect);
    void AddGraphForCells(std::vector<CDataCell*> cells, CPageGraphWnd** out, const QRect& rect);

    // Builds the windows from the origin record (nothing without one).
    void LoadProtocolTab();
    // The same after the windows were removed: the template flag follows the
    // layout's type again.
    void BuildFromLayout();
    // The fast view: one graph per cell over the client area (FastViewFill),
    // in list order; the windows made are appended to windows (the caller
    // starts their loading). With the time-align setting the times follow
    // the first graph.
    void ShowCellsOneGraphEach(const std::vector<CDataCell*>& cells, std::vector<CPageGraphWnd*>& windows);
    // Arrangements of the page's windows in list order (PageLayouts); each
    // placed window stores its relative rectangle.
    void TileItems();
    void TileRows();
    void TileColumns();
    void CascadeItems();
    // Shows the page over the strip's page area; the fast view tiles itself.
    void ShowPage();

    // Plant-tree items dragged over and dropped on the page ("TreeLB").
    // DragOver: the link effect when a dragged item is a data cell. Drop:
    // 1 for another format and when graphs were laid out, 0 for a payload
    // that does not decode or holds no cell. A drop on the "+" page goes to a
    // new page that onDropOnNewPage makes.
    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;
    std::function<CTab*()> onDropOnNewPage;

    // Renders sheet number sheet (from 0) into (0, 0, width, height) of the
    // painter: the background, every graph window framed with its title bar
    // and every page item, mapped from the sheet of the page. Afterwards the
    // graphs lay their canvases out for the screen again.
    void PrintSheet(QPainter& painter, int sheet, int width, int height);
    // Every graph window reloads its data (fullRescale: its scales too).
    void ReloadGraphs(bool fullRescale);
    // With two windows or more: every graph takes the record time of the
    // active graph window.
    void AlignTimeToActiveGraph();
    // The page as a saved page, owned by the caller.
    std::unique_ptr<ProtocolTab> MakeProtocolTab() const;
    // The notes page and the report page empty themselves their own way.
    virtual void RemoveAllItems();
    virtual bool IsReportPage() const { return false; }
    virtual bool IsNotesPage() const { return false; }

    void UpdateScrollBars();
    void UpdateFreePageScroll();
    void HideVerticalScroll();
    void LayoutWindows();
    void StoreAllRelativeRects();
    void ResetScroll();
    void ScrollBy(Qt::Orientation orientation, ScrollAction action, int tracked = 0);

    // Always 1; colour gets kNoAlarmColor when no graph has a known severity.
    int GetAlarmColor(int* colour);

    // Commands that reach the page; the add commands use the remembered
    // right-click point.
    void OnCommand(unsigned id);
    void SetMenuPoint(QPoint point) { m_menuPoint = point; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Events run marked busy: a command from the page's own menu may empty
    // or close it, and its windows then go once the event loop is back.
    bool event(QEvent* event) override;

private:
    void Init();
    void AppendWindow(ITabWnd* window);
    void ApplyBars();
    void ApplyLayout(const PageLayout& layout);
    // The page rectangle moved to the origin.
    PxRect PageRectAtOrigin() const;
    void ScrollTo(QPoint position);
    void UpdateAlarmColor();

    QString m_name;
    I_Db* m_db = nullptr;
    std::vector<ITabWnd*> m_windows;
    int m_alarmColor = -1;
    bool m_alarmComputed = false;
    std::unique_ptr<ProtocolTab> m_origin;
    bool m_template = false;
    int m_format = 1;
    int m_sheets = 1;
    QPoint m_menuPoint{-1, -1};
    QPoint m_scroll;
    PageScroll m_bars;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    bool m_applyingBars = false;
    bool m_fastView = false;
    bool m_generated = false;
};

// The picture library dialog that image items of every page open (parent: the
// page). The pages lie below the plant tree's dialogs, so the database window
// registers it at start-up; unregistered, an image item cannot pick a picture.
using PageImagePicker = std::function<bool(QWidget* parent, I_Db* db, int selectedId, int& chosenId)>;
void SetPageImagePicker(PageImagePicker picker);
const PageImagePicker& GetPageImagePicker();
