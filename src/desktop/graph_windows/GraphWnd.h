#pragma once

#include "graph/CursorBar.h"
#include "graph/GraphWorker.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphContext.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CCursorBarWidget;
class CDynBufferBase;
class CGraphMenu;
class GraphParams;
class I_Db;
class IGraphDocument;
class IGraphPage;
class QPainter;
class QPrinter;

// The base of every graph window: the window on its page (a 4-pixel frame and a
// 22-pixel caption strip with the close box around a client area), its worker
// (IGraphThread) and what every kind shares: focus and keys, stacking on the
// page, the worker's three messages, the time and cursor hand-over between the
// windows of a page, the data-list link, saving on close, the teardown and the
// picture output (picture file, printer, clipboard).
//
// The page and the document are reached only through IGraphPage and
// IGraphDocument, found among the window's ancestors; without them the window
// does nothing that needs them. Questions to the user go through
// GetGraphPrompts(). User-interface thread only, except the worker's stages.
//
// Canvases and the cursor bar are children of the client widget
// (GetClientWidget); GetCanvasArea is in its coordinates. Kinds register their
// canvas widgets with AdoptCanvasWidget, so that Tab and Space reach the window
// before Qt's focus chain.
//
// Lifetime: the window deletes itself (deleteLater) after its teardown, which
// runs once whichever way it closes (close box, page, document). Derived
// destructors call StopWorker() first, since the worker calls their stages.
class CGraphWnd : public QWidget, public IGraphWnd, public IGraphThread
{
    Q_OBJECT
public:
    // params: owned when ownsParams (the window deletes it); db: not owned. Either
    // may be null: the kinds then make no buffer and do nothing.
    CGraphWnd(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~CGraphWnd() override;

    GraphParams* GetParams() const { return m_params; }
    I_Db* GetDb() const { return m_db; }
    const QString& GetCaption() const { return m_caption; }
    // A changed text is stored, becomes the window title and repaints the frame.
    void SetCaption(const QString& text);
    bool GetSaveOnClose() const { return m_saveOnClose; }
    void SetSaveOnClose(bool save) override { m_saveOnClose = save; }
    // Cleared while the window renders itself as a picture (no stacked view).
    bool IsStackedAllowed() const { return m_stackedAllowed; }
    void SetStackedAllowed(bool allowed) { m_stackedAllowed = allowed; }

    // Geometry. The client rectangle in window coordinates; the canvas area in
    // client coordinates: the client less the cursor bar at its top while the
    // bar exists.
    QRect GetClientRect() const;
    QRect GetCanvasArea() const;
    QWidget* GetClientWidget() const { return m_client; }
    bool IsMaximised() const { return m_maximised; }
    // Maximised within the page, or back to the place it had; after a restore
    // the page restacks. The place is stored either way.
    void ToggleMaximised();

    // The cursor bar: the rules and, once created, its widget at the client's top.
    CCursorbar& GetCursorBar() { return m_cursorBar; }
    bool CreateCursorBar();
    bool DestroyCursorBar();
    CCursorBarWidget* GetCursorBarWidget() const { return m_cursorBarWidget; }
    // The next RebuildCursorBar first removes all items.
    void SetCursorBarDirty() { m_cursorBarDirty = true; }
    bool IsCursorBarDirty() const { return m_cursorBarDirty; }
    void ClearCursorBarDirty() { m_cursorBarDirty = false; }
    // The start of a kind's RebuildCursorBar: a bar marked dirty is emptied;
    // true when the bar exists and has no items (the kind adds them).
    bool CursorBarWantsItems();

    // Worker messages, queued to the window (1224 data, 1225 clear bar, 1226
    // scales); each is dropped when the window is gone or torn down by then.
    void HandleWorkerMessage(int message);
    void ClearCursorBar();
    void OnDataReady() override;
    void OnScalesReady() override;
    void InvalidateCursorBar();
    virtual void RebuildCursorBar();

    // Page sync and the data list.
    virtual void SetTime(double time);
    virtual bool GetTime(double& time);
    void GoToRecordTime(double time) override { SetTime(time); }
    bool GetCurrentRecordTime(double& time) override { return GetTime(time); }
    // AlignTime: the time to the page; DisplayDataList: the list's row of the time.
    virtual void SyncTime();
    // The data list bound to this window and on its time (DisplayDataList only).
    void SyncDataList();
    void SyncDataList(unsigned flags, QPoint point) override;
    // While the cursor (of that type) is on: x to the page's other windows.
    bool SendCursorToPage(int cursorType, double x);
    void RefreshDocumentViews() override;
    void FocusNextWindow();
    void FocusPlantTree();
    void OnCanvasFocus(IGraph* canvas, bool focused) override;

    // The worker as the canvases see it.
    bool RequestStage(int stage) override { return Request(stage); }
    int GetWorkerState() override { return GetState(); }
    void CancelWorker() override { Cancel(); }
    void PostScalesReady() override;
    void PostDataReady() override;
    // The first load: prepare the mode, create the canvases, enable, stage 2.
    void RestartLoad() override;

    // Saving: SaveChanges when the user holds the data write right.
    bool SaveChangesIfAllowed();
    // The view stored as the window closes, by the saving rule and
    // ViewSaveEpisodes: while its database refuses views, the view goes to the
    // cell in memory only.
    void SaveViewOnClose();
    virtual bool SaveChanges();
    // A view-setting reset to a fresh default view.
    void ResetViewParams();

    // Closing: the teardown once, then deleteLater. Also what the close box does.
    void CloseWindow();
    // The teardown alone, run once: data list released, worker cancelled,
    // changes saved by the saving rule, the page left, canvases destroyed. A
    // holder that deletes the window itself calls it first.
    void Teardown();
    bool IsTornDown() const { return m_tornDown; }

    // Stacking commands (33396, 33761, 33763, 33764); the kinds handle theirs first.
    bool OnCommand(int id) override;

    // The window drawn into target of painter (pictures, print, page drawing);
    // caption receives the caption. Kinds supply it; false here.
    virtual bool DrawTo(QPainter* painter, const QRect& target, QString* caption);
    // A shown cell has data stored since the load: the kind reloads, true. The
    // kinds without records of their own (picture, empty) have none: false.
    virtual bool ReloadIfNewData() { return false; }
    // Picture output. SaveAsPng: Failed when the picture could not be written
    // (an empty path, a missing folder or a failed encode or write, each shown
    // as msgFilePathNoExist); Cancelled writes nothing and is no failure.
    // PrintGraph: false when cancelled or the page failed.
    enum class PictureResult
    {
        Saved,
        Cancelled,
        Failed,
    };
    PictureResult SaveAsPng();
    bool PrintGraph();
    // Prints on a printer already set up (the dialog's part done).
    bool PrintTo(QPrinter& printer);
    // The client area as a picture of the client size.
    QImage RenderClientImage();
    // An empty picture of the client size (at least 1x1) on the graph
    // background: what the kinds' DrawTo paint their canvases into.
    QImage NewClientPicture() const;
    bool CopyToClipboard();
    bool CopyWithTitleToClipboard();

    // Before a command that stores labels, bands, limits or the speed opens its
    // dialog: the data write right and a database that is not view-only.
    // Refused: the warning msgNoPremision, false.
    bool CheckDataWrite();
    // Before a new label while labels are hidden: the question whether to show
    // them and add one; on yes they are switched on and redrawn. True to go on.
    bool ConfirmHiddenLabels();
    // Labels switched on (without asking) when they are hidden; the stored
    // labels come back first through ReloadLabelsToShow.
    void SwitchLabelsOn();
    // After a label change whose store was refused (the database said why):
    // the lines show again what the database holds, so that no label is shown
    // as stored that is not.
    void ShowStoredLabels();

    // Who called: the context menu, double-click or key handler's reference.
    CGraphContext& Context() { return m_context; }
    // Shows a kind's menu at the global point and runs the chosen command
    // through OnCommand; false when nothing was chosen.
    bool TrackMenu(const CGraphMenu& menu, const QPoint& globalPoint);
    // The same at point of source (the canvas widget clicked; the client
    // without one); an empty menu shows nothing.
    bool TrackMenuAt(const CGraphMenu& menu, QWidget* source, const QPoint& point);

    // Every canvas widget of the kind goes through this (key filter, mouse source).
    void AdoptCanvasWidget(QWidget* widget);
    // A canvas's widget on the client at pane (client coordinates), adopted and
    // shown; the kind keeps it and disposes of it with its canvas.
    QWidget* ShowCanvasWidget(IGraph* canvas, const QRect& pane);

protected:
    // Kinds' hooks.
    virtual void OnSize();
    virtual void DestroyCanvases();
    virtual void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas);
    // The stored labels of the kind's lines loaded again as they are switched
    // on: a line stores its whole list, and an unloaded list would drop them.
    virtual void ReloadLabelsToShow();
    void OnCanvasKey(int key, int repeat, unsigned flags, IGraph* canvas) override;
    // Tab (the page's next window) and Space (the plant tree) mean the same in
    // every kind; true when the key was one of them and has been handled.
    bool OnFocusKey(int key);
    void OnCanvasMouseDown(unsigned flags, int x, int y) override;
    void OnCanvasMouseMove(unsigned flags, int x, int y) override;

    IGraphPage* FindPage() const;
    IGraphDocument* FindDocument() const;
    // The window's time (GetTime) to the other windows of its page; nothing
    // without page or time.
    void BroadcastTimeToPage();
    // The time of a record buffer's current record; 0 and false without
    // buffer or record.
    static bool CurrentRecordTime(CDynBufferBase* buffer, double& time);
    // What the record windows answer alike from their record buffer; false
    // or null without buffer. The alarm level is -1 unless the buffer gives one.
    static bool BufferContainsCell(CDynBufferBase* buffer, const CDataCell* cell);
    static bool BufferAlarmLevel(CDynBufferBase* buffer, int& level);
    static CDataCell* BufferCurrentCell(CDynBufferBase* buffer);
    // The end of the fixed value range of a record buffer's current cell in
    // its view unit (FixedYRange with the user's unit of the cell's quantity);
    // false without buffer or cell, or when the range does not apply.
    bool FixedRangeEnd(CDynBufferBase* buffer, double& end);
    // The widget the page places (this window or its holder).
    QWidget* PlacedWidget() const;
    bool HasFocusInside() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every event of the window runs marked busy: a command from its own mouse
    // or keys may close or rebuild it, which then waits for the event loop.
    bool event(QEvent* event) override;

private:
    void UnbindDataList();
    void PaintFrame(QPainter& painter);
    void StoreRelativeRect();

    QString m_caption;
    bool m_saveOnClose = true;
    CCursorbar m_cursorBar;
    CCursorBarWidget* m_cursorBarWidget = nullptr;
    bool m_cursorBarDirty = false;
    GraphParams* m_params = nullptr;
    bool m_ownsParams = true;
    bool m_stackedAllowed = true;
    I_Db* m_db = nullptr;

    QWidget* m_client = nullptr;
    CGraphContext m_context;
    bool m_tornDown = false;
    bool m_maximised = false;
    QRect m_normalGeometry;
    // Caption drag and border sizing.
    enum class Drag { None, Move, Size };
    Drag m_drag = Drag::None;
    Qt::Edges m_sizeEdges;
    QPoint m_dragStart;
    QRect m_dragGeometry;
    // The canvas widget of the mouse event being handled (page coordinates of moves).
    QPointer<QWidget> m_mouseSource;
};

// The window's text of a language key with its English default, as the windows use them.
QString GraphWndText(const char* section, const char* key, const char* english);
