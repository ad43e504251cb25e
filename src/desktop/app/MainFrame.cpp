/*
 * Runs the main window: a ribbon above an area of child windows, tied together by numeric command
 * ids. Ribbon buttons, shortcuts, the window menus and the window list send their ids to
 * OnCommand, which offers each to the back ends, the database list, the looks and
 * CMainFrameCommands before the active database window. OnUpdateCommand answers for the same ids,
 * and UpdateCommandStates copies its answers to the ribbon on a timer, on focus changes and after
 * most commands. The constructor only prepares; Create builds the child area, timers and ribbon
 * content that the other methods use.
 */
#include "app/MainFrame.h"

#include "app/AppLook.h"
#include "app/AppTexts.h"
#include "app/ArrangeGeometry.h"
#include "app/ChildFrame.h"
#include "app/CommandLine.h"
#include "app/DbWindow.h"
#include "app/IconTheme.h"
#include "app/InfoDlg.h"
#include "app/KeyboardCustomizeDlg.h"
#include "app/LogInDlg.h"
#include "app/MainFrameCommands.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"
#include "app/TitleRule.h"
#include "app/UserAccountsDlg.h"
#include "app/WindowListDlg.h"
#include "app/settingsdlg/GlobalSettingsDlg.h"
#include "common/FileUtils.h"
#include "common/MemLimiter.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StrDb.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QShortcut>
#include <QStyleFactory>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

#include <algorithm>

// Set in Create and cleared in the destructor, so it is null before and after the frame's working
// life and needs a test before use.
CMainFrame* theMainFrame = nullptr;

void UpdateMainFrameTitle()
{
    if (theMainFrame)
        theMainFrame->OnUpdateFrameTitle();
}

namespace {

// How often the enable and check states follow the program's state, as the
// platform's idle update does.
constexpr int kIdleUpdateMs = 250;

void WarnNoPermission(QWidget* owner)
{
    QMessageBox::warning(owner, AppText("Common", "Warning", "Warning"),
                         AppText("Common", "msgNoPremision", "You don't have permission for this operation!"));
}

// A static inside the function is built at first use, so a maker may be registered during static
// initialisation, whatever the order of the source files.
std::vector<InstrumentWindowMaker>& InstrumentMakers()
{
    static std::vector<InstrumentWindowMaker> makers;
    return makers;
}
// While this is empty, help pages open in the desktop's own program for the file.
HelpViewer g_helpViewer;

// The frame as its own commands see it.
class FrameCommandHost : public IMainFrameCommandHost
{
public:
    explicit FrameCommandHost(CMainFrame* frame) : m_frame(frame) {}

    std::vector<IDbWindow*> GetDbWindows() override
    {
        std::vector<IDbWindow*> windows;
        // The cast rests on the rule that a child of kind MdiKindDatabase is an IDbWindow; a new
        // window class must keep to it. The result runs from the front window to the back.
        for (CMyChildFrame* child : m_frame->GetMdiChildren())
            if (child->GetWindowKind() == MdiKindDatabase)
                windows.push_back(static_cast<IDbWindow*>(child));
        return windows;
    }
    int GetChildCount() override { return m_frame->GetMdiChildCount(); }
    bool HasInstrumentWindow() override { return m_frame->FindInstrumentWindow() != nullptr; }
    void WarnNoPermission() override { ::WarnNoPermission(m_frame); }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        return QMessageBox::question(m_frame, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void ShowInfo(const QString& text, const QString& caption) override
    {
        QMessageBox::information(m_frame, caption, text);
    }
    // Qt keeps override cursors on a stack, so each call with true needs exactly one later call
    // with false, or the wait cursor stays.
    void SetWaitCursor(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void RunUserAccountsDlg() override
    {
        UserAccountsDlg dialog(m_frame);
        dialog.exec();
    }
    void RunLogInDlg() override
    {
        LogInDlg dialog(m_frame);
        dialog.exec();
    }
    void UpdateTitle() override { m_frame->OnUpdateFrameTitle(); }
    // Deletes at once rather than through the event loop, so the caller's pointer is dead on
    // return.
    void CloseDbWindow(IDbWindow* window) override { delete window; }
    std::vector<I_Db*> GetBackends() override { return GetDbBackends(); }
    // The chosen entry goes through OnCommand, which finds the back end again by its id and
    // creates the database. Closing the menu without a choice does nothing.
    void ShowBackendMenu(const std::vector<I_Db*>& backends) override
    {
        QMenu menu(m_frame);
        for (I_Db* backend : backends) {
            QAction* action = menu.addAction(backend->GetDisplayName());
            action->setData(backend->GetNewCommandId());
        }
        if (QAction* chosen = menu.exec(QCursor::pos()))
            m_frame->OnCommand(chosen->data().toInt());
    }
    bool CreateNewDatabase(I_Db* backend) override { return m_frame->CreateNewDatabase(backend); }
    void UpdateDatabaseList() override { m_frame->UpdateDatabaseList(); }
    void RunOpenDbDlg() override
    {
        COpenDbDlg dialog(m_frame);
        dialog.exec();
    }
    bool RunSettingsDlg() override
    {
        GlobalSettingsDlg dialog(m_frame);
        return dialog.exec() == QDialog::Accepted;
    }
    void OpenInstrumentWindow(int id) override
    {
        // An id that no maker knows ends the command without a message.
        CMyChildFrame* window = MakeInstrumentWindow(id);
        if (!window)
            return;
        // The first title; a window that names its instrument keeps that name.
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(AppText("Menu", "Instrument", "Instrument"));
        m_frame->GetMdiArea()->addSubWindow(window);
        window->show();
        m_frame->ArrangeChildWindows();
    }
    // A folder of that name does not count as a file.
    bool FileExists(const QString& path) override { return QFileInfo(path).isFile(); }
    void ShowHelpPage(const QString& path) override
    {
        if (g_helpViewer)
            g_helpViewer(path, CMainFrameCommands::HelpFolder(), AppText("Common", "Help", "Help"), m_frame);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    void OpenUrl(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }
    void RunWindowListDlg() override
    {
        CWindowListDlg dialog(m_frame->GetMdiArea(), [this](int id) { m_frame->OnCommand(id); }, m_frame);
        dialog.exec();
    }

private:
    CMainFrame* m_frame;
};

} // namespace

// A null maker or one already listed is ignored, so registering twice is harmless. The order of
// registration is the order of asking.
void AddInstrumentWindowMaker(InstrumentWindowMaker maker)
{
    auto& makers = InstrumentMakers();
    if (maker && std::find(makers.begin(), makers.end(), maker) == makers.end())
        makers.push_back(maker);
}

// The first maker to return a window wins, and null means that none knows the id. The window has
// no parent from here; the caller puts it into the child area, which then owns it.
CMyChildFrame* MakeInstrumentWindow(int id)
{
    for (InstrumentWindowMaker maker : InstrumentMakers())
        if (CMyChildFrame* window = maker(id))
            return window;
    return nullptr;
}

void SetHelpViewer(HelpViewer viewer)
{
    g_helpViewer = std::move(viewer);
}

CMainFrame::CMainFrame(const QString& startupFile) : m_startupFile(startupFile)
{
    // The name by which a second instance used to find the frame.
    setObjectName(QStringLiteral("PVX_2014"));
    // The commands keep a reference to the host, so the host is made first and has to stay alive
    // as long as they do.
    m_commandHost = std::make_unique<FrameCommandHost>(this);
    m_commands = std::make_unique<CMainFrameCommands>(*m_commandHost);
    // Only read here; Create applies it.
    m_look = ReadApplicationLook();
    m_ribbon = new CMyMFCRibbonBar(this);
}

CMainFrame::~CMainFrame()
{
    // The focus moves as the widgets go down; no longer to this frame.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // No tick may reach the frame while its children are going down.
    m_refreshTimer->stop();
    m_idleTimer->stop();
    // The children go first, so each closes its database before the settings
    // are saved and the data-provider threads end.
    if (m_mdi) {
        // The list is a copy, so deleting children does not disturb the loop.
        for (QMdiSubWindow* child : m_mdi->subWindowList())
            delete child;
    }
    GetUserSettings().Save();
    DeleteDelayedMemoryRelease();
    DeleteMemoryLimiter();
    // Another frame may have taken the pointer meanwhile; only an own entry is cleared.
    if (theMainFrame == this)
        theMainFrame = nullptr;
}

// A second call returns true without building anything again.
bool CMainFrame::Create()
{
    if (m_created)
        return true;
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    // Set before the rest is built, so that code called from here on can already reach the frame.
    theMainFrame = this;
    ApplyLook(m_look);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiClient"));
    m_mdi->setBackground(QColor(0xAB, 0xAB, 0xAB));
    setCentralWidget(m_mdi);
    setMenuWidget(m_ribbon);
    // The window list is reached from every child's window menu.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        // A child is activated many times, and the property records that its menu already has the
        // entry; without it each activation would add another. A null child means that no window
        // is active.
        if (!child || !child->systemMenu() || child->property("pvxWindowList").toBool())
            return;
        child->setProperty("pvxWindowList", true);
        child->systemMenu()->addSeparator();
        QAction* list = child->systemMenu()->addAction(QStringLiteral("&Windows..."));
        connect(list, &QAction::triggered, this, [this]() { OnCommand(CMainFrameCommands::kWindowList); });
    });
    setWindowIcon(ApplicationIcon());

    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &CMainFrame::OnAutoRefreshTimer);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleUpdateMs);
    connect(m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    // A change of focus updates the buttons at once instead of up to 250 ms later. The frame as
    // context object ends the connection with it.
    connect(qApp, &QApplication::focusChanged, this, [this]() { UpdateCommandStates(); });

    // Building the ribbon.
    setWindowTitle(AppText("Common", "Title", "PVX 2014"));
    m_ribbon->Build(GetRibbonLayout());
    m_ribbon->SetTabChanging([this](int tab) { return OnRibbonCategoryChanging(tab) != 0; });
    connect(m_ribbon, &CMyMFCRibbonBar::CommandTriggered, this, &CMainFrame::OnCommand);
    // One entry per back end, named as the back end names itself.
    std::vector<std::pair<int, QString>> backends;
    // The button gets a list only when there are at least two back ends to choose from.
    if (GetDbBackends().size() > 1) {
        for (I_Db* backend : GetDbBackends())
            backends.emplace_back(backend->GetNewCommandId(), backend->GetDisplayName());
        m_ribbon->SetSubItems(RibbonRole::DatabaseNew, backends, 0);
    }
    // These calls fill drop-downs of the ribbon, so they come after Build has made them.
    UpdateDatabaseList();
    FillCursorRibbonMenu();
    FillGraphTypeRibbonMenu();
    m_keyboard.Load();
    ApplyShortcuts();
    // With the setting off, the timer exists but stays idle until the AutoRefresh command starts
    // it.
    StartAutoRefreshTimer(GetUserSettings().AutoResfresh != 0);

    // Replaces the plain title set above by the one with version and user.
    OnUpdateFrameTitle();
    UpdateCommandStates();
    m_idleTimer->start();
    m_created = true;
    return true;
}

// Without a current user the login part is empty. The title is not part of the idle update, so a
// change of user has to call this.
void CMainFrame::OnUpdateFrameTitle()
{
    const UserAccount* user = GetUserAccounts().GetCurrentUser();
    const QString login = user ? user->GetName() : QString();
    setWindowTitle(BuildFrameTitle(AppText("Common", "Title", "PVX 2014"), GetRunningProgramVersion(), login));
}

// An id that is no look leaves everything as it was. Style and palette hold for the whole
// application, while the style sheet is limited to the ribbon.
void CMainFrame::ApplyLook(int id)
{
    if (!IsLookId(id))
        return;
    m_look = id;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(LookPalette(id));
    const QColor accent = LookAccent(id);
    // The first arg call fills places 1 and 2 with a lighter and a darker accent; the second fills
    // the lowest place left, 3, with the ribbon's font size, so that its buttons, check boxes and
    // labels share one size.
    m_ribbon->setStyleSheet(QStringLiteral("#ribbonPanels, #ribbonPage { background: %1; }"
                                           "#ribbonPanels { border-bottom: 1px solid %2; }"
                                           "#ribbonPanelCaption { color: #30415a; }"
                                           "#ribbonPage QToolButton { padding: 1px 0px; }"
                                           "#ribbonPage QToolButton, #ribbonPage QCheckBox, #ribbonPage QLabel"
                                           " { font-size: %3pt; }")
                                .arg(accent.lighter(118).name(), accent.darker(130).name())
                                .arg(m_ribbon->font().pointSizeF()));
}

// Qt lists the stack from bottom to top; walking it backwards puts the topmost window first, and
// callers rely on the front element being that one. Sub windows of other classes are skipped.
// Before Create the result is empty.
std::vector<CMyChildFrame*> CMainFrame::GetMdiChildren() const
{
    std::vector<CMyChildFrame*> children;
    if (!m_mdi)
        return children;
    const QList<QMdiSubWindow*> stack = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (auto* child = qobject_cast<CMyChildFrame*>(*it))
            children.push_back(child);
    }
    return children;
}

int CMainFrame::GetMdiChildCount()
{
    return int(GetMdiChildren().size());
}

// Searches from the front and returns null when the database has no window.
IDbWindow* CMainFrame::FindDbChild(I_Db* db) const
{
    for (CMyChildFrame* child : GetMdiChildren()) {
        if (child->GetWindowKind() == MdiKindDatabase) {
            auto* window = static_cast<IDbWindow*>(child);
            if (window->GetDb() == db)
                return window;
        }
    }
    return nullptr;
}

CMyChildFrame* CMainFrame::FindInstrumentWindow() const
{
    for (CMyChildFrame* child : GetMdiChildren()) {
        if (child->GetWindowKind() == MdiKindInstrument)
            return child;
    }
    return nullptr;
}

// The free function of the same name computes the geometry from kind and minimised state alone,
// and the leading colons are needed because this method hides it. Its results run parallel to the
// children, and an empty one leaves that window where it is.
void CMainFrame::ArrangeChildWindows()
{
    const std::vector<CMyChildFrame*> children = GetMdiChildren();
    std::vector<MdiChildState> states;
    for (CMyChildFrame* child : children)
        states.push_back(MdiChildState{child->GetWindowKind(), child->isMinimized()});
    const std::vector<std::optional<QRect>> rects = ::ArrangeChildWindows(m_mdi->viewport()->rect(), states);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!rects[i])
            continue;
        // A maximised or minimised window leaves that state first, so that the geometry applies to
        // the normal window.
        children[i]->showNormal();
        children[i]->setGeometry(*rects[i]);
    }
}

// Hidden and minimised windows are left out and take no share of the area. With five children of
// which two are minimised, three rectangles are requested, and the front window gets the first.
void CMainFrame::TileChildren(bool vertically)
{
    std::vector<CMyChildFrame*> shown;
    for (CMyChildFrame* child : GetMdiChildren()) {
        if (child->isVisible() && !child->isMinimized())
            shown.push_back(child);
    }
    const QRect area = m_mdi->viewport()->rect();
    const std::vector<QRect> rects =
        vertically ? TileVertically(area, int(shown.size())) : TileHorizontally(area, int(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(rects[i]);
    }
}

void CMainFrame::CascadeChildren()
{
    std::vector<CMyChildFrame*> shown;
    for (CMyChildFrame* child : GetMdiChildren()) {
        if (child->isVisible() && !child->isMinimized())
            shown.push_back(child);
    }
    // The bottom window first, so the active one ends on top at the last offset.
    std::reverse(shown.begin(), shown.end());
    // Taken after the reversal, so the first rectangle belongs to the bottom window.
    const std::vector<QRect> rects = Cascade(m_mdi->viewport()->rect(), int(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(rects[i]);
        // Raising in this order keeps the stack as it was: of three windows the back one is raised
        // first, then the middle one, then the front one.
        shown[i]->raise();
    }
}

// Missing rights or a missing default end quietly with false, as no user action asked for the
// database.
bool CMainFrame::OpenDefaultDatabase()
{
    if (!HasReadRight(RIGHT_DTBASE))
        return false;
    I_Db* db = FindRegisteredDb(GetDefaultDbName());
    if (!db)
        return false;
    // While it opens, db.ini names no default: a database that brings the
    // program down is not opened again at the next start.
    SetDefaultDb(nullptr);
    const int opened = COpenDbDlg::OpenDatabase(db, this);
    // The default comes back whatever the result, so a plain failure to open does not lose it;
    // only a program that never gets here leaves it empty.
    SetDefaultDb(db);
    // Any other result code counts as not opened.
    return opened == 1;
}

// Anything refused before opening gives 0 without a message; otherwise the result is that of
// COpenDbDlg::OpenDatabase. A file that is already registered is opened under its existing entry,
// so it does not appear twice in the list.
int CMainFrame::OpenDatabaseFile(const QString& path)
{
    if (path.isEmpty() || !HasReadRight(RIGHT_DTBASE) || !FileExists(path))
        return 0;
    if (!HasDatabaseExtension(path))
        return 0;
    QString drive, folder, name, extension;
    if (!SplitPath(path, drive, folder, name, extension))
        return 0;
    I_Db* db = nullptr;
    int sameName = 0;
    // One pass does two jobs: it looks for the entry of this very path and counts the SQLite
    // databases that already bear the file's base name.
    for (I_Db* registered : GetRegisteredDbs()) {
        auto* sqlite = dynamic_cast<DB_SQLite*>(registered);
        if (!sqlite)
            continue;
        if (!db && sqlite->GetDbFilePath() == path)
            db = registered;
        if (registered->GetName() == name)
            ++sameName;
    }
    if (!db) {
        I_Db* backend = FindDbBackendByType(QStringLiteral("SQLite"));
        if (!backend)
            return 0;
        // If one registered database from another folder is already called Plant, sameName is 1
        // and the new file is registered as Plant(2).
        const QString newName = sameName > 0 ? name + QStringLiteral("(%1)").arg(sameName + 1) : name;
        db = backend->OpenDatabaseFile(newName, path);
        if (!db)
            return 0;
    }
    // Remembered by name and looked up again afterwards. During the opening no default is stored,
    // for the same reason as in OpenDefaultDatabase.
    const QString previousDefault = GetDefaultDbName();
    SetDefaultDb(nullptr);
    const int opened = COpenDbDlg::OpenDatabase(db, this);
    // Only a database that opened becomes the default; otherwise the earlier
    // default stays.
    SetDefaultDb(opened ? db : FindRegisteredDb(previousDefault));
    // Runs after a failed opening too, because the file may have been newly registered above.
    UpdateDatabaseList();
    return opened;
}

// Creating, setting up, opening and showing follow one another, and the first that fails ends the
// call with false. The ribbon's database list is not refreshed here; OnCommand does that after
// success.
bool CMainFrame::CreateNewDatabase(I_Db* backend)
{
    if (!HasWriteRight(RIGHT_DTBASE)) {
        WarnNoPermission(this);
        return false;
    }
    if (!backend)
        return false;
    I_Db* made = backend->CreateNewDatabase(this);
    if (!made)
        return false;
    // The set-up step returns the object to go on with; the one from the first step is not used
    // after this.
    I_Db* db = backend->SetUpNewDatabase(made);
    if (!db)
        return false;
    int code = 1;
    if (!db->Open(code, false, nullptr)) {
        // The database stays registered, but nothing opened: a failure.
        QMessageBox::information(this, QString(), g_strDb.FailToConnect);
        return false;
    }
    return CreateDbWindow(db, false);
}

void CMainFrame::RestoreAndRaise()
{
    if (isMinimized()) {
        if (m_rememberedChild)
            m_rememberedChild->update();
        // Back as it was minimised: a maximised frame comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    // Raising changes only the stacking, while activating asks for the keyboard focus, which the
    // window system may decline.
    raise();
    activateWindow();
}

void CMainFrame::OnHandOff(const QString& text)
{
    if (text.isEmpty()) {
        // A second start without a file: the running program comes to the
        // front where and as it is. Minimising and restoring it would move it
        // by its title bar under a window manager and leave a maximised frame
        // normal.
        update();
        RestoreAndRaise();
        return;
    }
    // Refused before the frame is raised, so an unacceptable text has no visible effect.
    if (!IsAcceptableHandOffPath(text))
        return;
    // Paired with the restore at the end; no return may come between the two, or the wait cursor
    // stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RestoreAndRaise();
    OpenDatabaseFile(text);
    QApplication::restoreOverrideCursor();
}

// False tells the caller that the database has no window yet.
bool CMainFrame::ActivateDbWindow(I_Db* db)
{
    IDbWindow* window = FindDbChild(db);
    if (!window)
        return false;
    // Activating alone would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    m_mdi->setActiveSubWindow(window);
    return true;
}

// Null also when the active child is of another kind, such as an instrument window, even if
// database windows are open behind it.
I_Db* CMainFrame::GetActiveDb()
{
    auto* child = m_mdi ? qobject_cast<CMyChildFrame*>(m_mdi->activeSubWindow()) : nullptr;
    if (!child || child->GetWindowKind() != MdiKindDatabase)
        return nullptr;
    return static_cast<IDbWindow*>(child)->GetDb();
}

void CMainFrame::CloseDbWindow(I_Db* db)
{
    // Deleting null does nothing, so a database without a window needs no test.
    delete FindDbChild(db);
}

bool CMainFrame::IsDbWindowMaximized(I_Db* db)
{
    IDbWindow* window = FindDbChild(db);
    return window && window->isMaximized();
}

void CMainFrame::FocusDbTree(I_Db* db)
{
    if (IDbWindow* window = FindDbChild(db)) {
        m_mdi->setActiveSubWindow(window);
        window->setFocus();
    }
}

void CMainFrame::OnDatabaseListChanged()
{
    UpdateDatabaseList();
}

bool CMainFrame::CreateDbWindow(I_Db* db, bool maximized)
{
    IDbWindow* window = MakeDbWindow(db);
    if (!window)
        return false;
    window->setWindowIcon(ApplicationIcon());
    // The area takes ownership of the window, which is why it is later closed by deleting it.
    m_mdi->addSubWindow(window);
    if (maximized)
        window->showMaximized();
    else
        window->show();
    // Called once the window is in the area and shown. The signal comes last, so its receivers
    // find the window open and the templates menu filled.
    window->OnOpened();
    UpdateTemplatesMenu(db);
    Q_EMIT DatabaseWindowOpened(db);
    return true;
}

int CMainFrame::UpdateDatabaseList()
{
    // The names keep the order of the registry, because OnRecentDatabase turns an entry's id back
    // into an index into that registry.
    std::vector<QString> names;
    for (I_Db* db : GetRegisteredDbs())
        names.push_back(db->GetName());
    const std::vector<DatabaseListEntry> entries = BuildDatabaseList(names);
    std::vector<std::pair<int, QString>> items;
    for (const DatabaseListEntry& e : entries)
        items.emplace_back(e.id, e.name);
    m_ribbon->SetSubItems(RibbonRole::DatabaseList, items, 1);
    return DatabaseListResult(entries, int(names.size()));
}

void CMainFrame::FillCursorRibbonMenu()
{
    m_ribbon->SetSubItems(RibbonRole::CursorType, GetDefaultCursorItems());
}

void CMainFrame::FillGraphTypeRibbonMenu()
{
    m_ribbon->SetSubItems(RibbonRole::GraphType, GetDefaultGraphTypeItems());
}

// The ids follow the position: the third sub type gets kFirstTemplateId + 2. A null database
// leaves the previous menu in place.
void CMainFrame::UpdateTemplatesMenu(I_Db* db)
{
    if (!db)
        return;
    // Measurement templates of the database: its stored sub types.
    std::vector<std::pair<int, QString>> items;
    int index = 0;
    for (const SubTypeRec& subType : db->SubTypes)
        items.emplace_back(kFirstTemplateId + index++, subType.Name);
    m_ribbon->SetSubItems(RibbonRole::Templates, items);
}

int CMainFrame::ShowOnlineCategory(bool show)
{
    if (!m_ribbon)
        return 0;
    m_ribbon->ShowCategory(TabOnline, show);
    return 1;
}

void CMainFrame::RefreshGraphRibbonItems()
{
    // Only the topmost child is asked, and only a database window: without
    // graph windows the defaults stay.
    const std::vector<CMyChildFrame*> children = GetMdiChildren();
    if (children.empty() || children.front()->GetWindowKind() != MdiKindDatabase)
        return;
}

// Asked before the change, so the ribbon still reports the old tab. Entering the route tab stores
// the placement of the database windows, shows their route part and arranges the children; leaving
// it undoes this. Changes between other tabs touch no window, and the change is allowed in each
// case.
bool CMainFrame::OnRibbonCategoryChanging(int tab)
{
    const int current = m_ribbon->GetActiveTab();
    if (tab == TabRoute && current != TabRoute) {
        // Kept so that leaving the route tab can make the same window active again.
        m_rememberedChild = m_mdi->activeSubWindow();
        for (CMyChildFrame* child : GetMdiChildren()) {
            if (child->GetWindowKind() == MdiKindDatabase) {
                // A minimised window is not in its normal place, so it keeps the placement stored
                // earlier.
                if (!child->isMinimized())
                    child->StorePlacement();
                static_cast<IDbWindow*>(child)->ShowRouteWindow(true);
            }
        }
        // Arranging moves the windows, so it must come after the loop has stored where they stood.
        ArrangeChildWindows();
        if (CMyChildFrame* instrument = FindInstrumentWindow()) {
            instrument->show();
            instrument->raise();
        }
    } else if (current == TabRoute && tab != TabRoute) {
        if (CMyChildFrame* instrument = FindInstrumentWindow())
            instrument->hide();
        for (CMyChildFrame* child : GetMdiChildren()) {
            if (child->GetWindowKind() == MdiKindDatabase) {
                auto* window = static_cast<IDbWindow*>(child);
                if (window->IsRouteWindowShown())
                    window->ShowRouteWindow(false);
            }
            // Plain windows have no part in the switching and keep their position; minimised ones
            // stay minimised.
            if (child->GetWindowKind() != MdiKindPlain && !child->isMinimized())
                child->RestorePlacement();
        }
        // A window minimised in the meantime is not forced back to the front but forgotten.
        if (m_rememberedChild && !m_rememberedChild->isMinimized())
            m_mdi->setActiveSubWindow(m_rememberedChild);
        else
            m_rememberedChild = nullptr;
    }
    return true;
}

// False does not stop a running timer; StopAutoRefreshTimer does that.
void CMainFrame::StartAutoRefreshTimer(bool flag)
{
    if (!flag)
        return;
    // The setting is in seconds and the timer counts milliseconds, so 30 becomes 30000. Starting a
    // running timer begins the interval anew.
    m_refreshTimer->start(GetUserSettings().UsableAutoRefreshSeconds() * 1000);
}

// True only when a running timer was stopped, so a caller can later restart just what it stopped.
bool CMainFrame::StopAutoRefreshTimer()
{
    if (!IsAutoRefreshRunning())
        return false;
    m_refreshTimer->stop();
    return true;
}

bool CMainFrame::IsAutoRefreshRunning() const
{
    // The timer is created in Create; until then the answer is false.
    return m_refreshTimer && m_refreshTimer->isActive();
}

void CMainFrame::OnAutoRefreshTimer()
{
    for (CMyChildFrame* child : GetMdiChildren()) {
        if (child->GetWindowKind() != MdiKindDatabase)
            continue;
        auto* window = static_cast<IDbWindow*>(child);
        I_Db* db = window->GetDb();
        // Windows without a database and databases that are not online are passed over.
        if (!db || !db->IsOnlineDb())
            continue;
        window->RefreshOnlineData();
    }
}

// The ribbon entry may be used without the read right, so the right is tested again here, with a
// message.
void CMainFrame::OnRecentDatabase(int id)
{
    if (!HasReadRight(RIGHT_DTBASE)) {
        WarnNoPermission(this);
        return;
    }
    // Measured against the databases registered now, so an id beyond them is ignored.
    const int index = RecentDatabaseIndex(id, int(GetRegisteredDbs().size()));
    if (index < 0)
        return;
    COpenDbDlg::OpenDatabase(GetRegisteredDbs()[size_t(index)], this);
}

// The first group that knows the id ends the search, so ids must not overlap between groups. The
// early returns for databases and looks leave the button states to the next tick, at most about
// 250 ms later.
void CMainFrame::OnCommand(int id)
{
    if (I_Db* backend = FindDbBackendByCommand(id)) {
        if (CreateNewDatabase(backend))
            UpdateDatabaseList();
        return;
    }
    // Tested against the full length of the list rather than the present count, so an id of this
    // range is never passed on to the later groups; OnRecentDatabase then checks the real count.
    if (RecentDatabaseIndex(id, kMaxListedDbs) >= 0) {
        OnRecentDatabase(id);
        return;
    }
    if (IsLookId(id)) {
        ApplyLook(id);
        WriteApplicationLook(id);
        return;
    }
    if (m_commands->Run(id)) {
        UpdateCommandStates();
        return;
    }
    switch (id) {
    case RibbonCmd::TileVertical:
        TileChildren(true);
        break;
    case RibbonCmd::TileHorizontal:
        TileChildren(false);
        break;
    case RibbonCmd::Cascade:
        CascadeChildren();
        break;
    case RibbonCmd::AutoRefresh: {
        cUserGlobalSettings& settings = GetUserSettings();
        // Only the setting in memory changes here; the destructor saves the settings.
        settings.AutoResfresh = settings.AutoResfresh ? 0 : 1;
        if (settings.AutoResfresh)
            StartAutoRefreshTimer(true);
        else
            m_refreshTimer->stop();
        break;
    }
    case RibbonCmd::About:
        ShowInfoWindow(-1, this);
        break;
    case RibbonCmd::Shortcuts:
        RunKeyboardDialog();
        break;
    default:
        // Everything else belongs to the active database window.
        if (auto* window = dynamic_cast<IDbWindow*>(m_mdi->activeSubWindow()))
            window->OnCommand(id);
        break;
    }
    // Shows a toggled check mark or a changed window count at once.
    UpdateCommandStates();
}

// Builds all shortcut objects anew from the table. The old ones go first, because Qt treats two
// active shortcuts with the same keys as ambiguous and runs neither.
void CMainFrame::ApplyShortcuts()
{
    qDeleteAll(m_shortcutObjects);
    m_shortcutObjects.clear();
    for (const AcceleratorEntry& entry : m_keyboard.GetTable()) {
        auto* shortcut = new QShortcut(QKeySequence(entry.keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The id is captured by value, as the loop's entry is gone when the key is pressed.
        connect(shortcut, &QShortcut::activated, this, [this, id = entry.id]() { OnCommand(id); });
        m_shortcutObjects.push_back(shortcut);
    }
}

// The dialog edits the frame's own table directly, so there is nothing to cancel: however it is
// closed, the table is saved and its shortcuts take effect.
void CMainFrame::RunKeyboardDialog()
{
    CRibbonKeyboardCustomizeDlg dialog(m_keyboard, this);
    dialog.exec();
    m_keyboard.Save();
    ApplyShortcuts();
}

// Both results are cleared first, so an id that nobody knows comes back as false, disabled and
// unchecked. Commands added to OnCommand need an answer here as well, or their buttons stay grey.
bool CMainFrame::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
    if (m_commands->GetState(id, enabled, checked))
        return true;
    if (FindDbBackendByCommand(id)) {
        enabled = true;
        return true;
    }
    // The whole id range is answered here, also for entries without a database, which are
    // disabled.
    if (id >= kFirstRecentDbId && id <= kLastRecentDbId) {
        enabled = RecentDatabaseIndex(id, int(GetRegisteredDbs().size())) >= 0;
        return true;
    }
    if (IsLookId(id)) {
        enabled = true;
        checked = id == m_look;
        return true;
    }
    switch (id) {
    case RibbonCmd::TileVertical:
    case RibbonCmd::TileHorizontal:
    case RibbonCmd::Cascade:
        // Arranging makes sense from two windows on; hidden or minimised ones are counted too.
        enabled = GetMdiChildCount() > 1;
        return true;
    case RibbonCmd::AutoRefresh:
        enabled = true;
        checked = GetUserSettings().AutoResfresh != 0;
        return true;
    case RibbonCmd::About:
    case RibbonCmd::Shortcuts:
        enabled = true;
        return true;
    default:
        // The commands of the database window answer for themselves.
        if (auto* window = dynamic_cast<IDbWindow*>(m_mdi->activeSubWindow()))
            return window->OnUpdateCommand(id, enabled, checked);
        return false;
    }
}

void CMainFrame::UpdateCommandStates()
{
    // An enable handler that shows a box (a database error) runs the box's event
    // loop, whose focus changes and idle ticks come back here: one update at a time,
    // or each box would open the next.
    static bool updating = false;
    if (!m_ribbon || updating)
        return;
    // Resets the flag on every way out of the function; left set, it would stop all later updates.
    const QScopedValueRollback<bool> once(updating, true);
    for (QAction* action : m_ribbon->GetActions()) {
        const int id = action->data().toInt();
        if (id == 0 || action->menu())
            continue; // drop-down only: always open
        bool enabled = false;
        bool checked = false;
        // The return value is not needed: for an unknown id both flags stay false and the button
        // is disabled.
        OnUpdateCommand(id, enabled, checked);
        // Only a difference is written, as this runs several times a second for every button.
        if (action->isEnabled() != enabled)
            action->setEnabled(enabled);
        if (action->isCheckable() && action->isChecked() != checked)
            action->setChecked(checked);
        // The filter button shows whether the tree's filter is on.
        if (id == RibbonCmd::Filter)
            m_ribbon->SetRoleImage(RibbonRole::Filter, enabled && checked ? 14 : 15);
    }
}
