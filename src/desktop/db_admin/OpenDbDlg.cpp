/*
 * Shows the registered databases as a table with command buttons, and opens a database in a window
 * of the registered host. Rows, selection and button states come from m_model: a command goes
 * through Run into the model, and Refresh then brings the result back to the widgets. The model
 * calls back through IOpenDbDlgUi for what needs a widget or the host, such as menus, import
 * dialogs and list-change notices. The window host and the import file chooser are process-wide,
 * and OpenDatabase fails while no host is set. An import uses two callbacks in order:
 * RunImportSource fills m_source, then RunConversion reads it.
 */
#include "db_admin/OpenDbDlg.h"

#include "db/DbOpen.h"
#include "db_admin/DbAdminTexts.h"
#include "db_admin/DialogParts.h"
#include "db_admin/ImportDbDlgs.h"
#include "db_admin/PvxDb.h"
#include "db/DbRegistry.h"
#include "platform/Launch.h"
#include "settings/StrCommon.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StrDb.h"
#include "platform/InfoWnd.h"
#include "settings/StrManager.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Null until SetWindowHost is called; OpenDatabase then returns 0 without a message and
// DatabaseListChanged does nothing.
IDbWindowHost* g_host = nullptr;

ImportFileChooser g_chooser = ChooseImportFile;

// Open result codes of I_Db::Open that need their own message.
constexpr int kResultNewerVersion = 5;
constexpr int kResultUpgradeDeclined = 8;

// Chooses the message for a failed I_Db::Open by its result code. Codes without a case of their
// own get the general connection text, and without registered prompts nothing is shown.
void ShowOpenFailure(I_Db* db, int code)
{
    // An empty or foreign file has been reported already, by its name.
    if (code == kResultUpgradeDeclined || code == kResultNotADatabase)
        return;
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    QString text = g_strDb.FailToConnect;
    if (code == kResultNewerVersion) {
        text = g_strDb.CantOpenHighVer;
        QString version;
        // The version is added only when the database can name it; otherwise the general "higher
        // version" text stands alone.
        db->GetWriterVersionText(version);
        if (!version.isEmpty())
            text += QLatin1Char(' ') + FormatPrintf(g_strDb.TryOpenInPVXVer, {version});
    }
    if (prompts)
        prompts->ShowMessage(text, QStringLiteral("Error"), IDbOpenPrompts::Icon::Error, false);
}

} // namespace

void COpenDbDlg::SetWindowHost(IDbWindowHost* host)
{
    g_host = host;
}

IDbWindowHost* COpenDbDlg::GetWindowHost()
{
    return g_host;
}

int COpenDbDlg::OpenDatabase(I_Db* db, QWidget* owner)
{
    if (!db || !g_host)
        return 0;
    // A server database whose link was lost: its window shows what was in memory
    // then. It goes, and the database opens again as the server stores it, in a
    // window as the old one was.
    bool maximized = false;
    // This test comes before ActivateDbWindow, because activating the old window would count as
    // success and leave the stale data on screen. The maximised state must be read before the
    // window is closed, as it cannot be asked for afterwards.
    if (!db->IsFileBased() && !db->IsOpen()) {
        maximized = g_host->IsDbWindowMaximized(db);
        g_host->CloseDbWindow(db);
    } else if (g_host->ActivateDbWindow(db)) {
        return 1;
    }
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    if (prompts)
        prompts->BeginWaitCursor();
    // The information window is handed to Open as a raw pointer, so it must live until Open
    // returns; it is null when there are no prompts.
    std::unique_ptr<I_InfoWnd> info = prompts ? prompts->ShowInfoWindow(g_strDb.TreeReading, QString()) : nullptr;
    int code = 1;
    const bool opened = db->Open(code, false, info.get());
    // The information window and the wait cursor both end before a failure message can appear, so
    // the message is not shown under a busy cursor.
    info.reset();
    if (prompts)
        prompts->EndWaitCursor();
    if (!opened) {
        ShowOpenFailure(db, code);
        return 0;
    }
    // A new window is maximised when the one it replaces was, or when no other window is open.
    // With two windows open and a file database chosen, maximized is false and the count is 2, so
    // it opens at normal size.
    return g_host->CreateDbWindow(db, maximized || g_host->GetMdiChildCount() == 0) ? 1 : 0;
}

// Builds the widgets first and fills the model last, because Refresh writes to the list, the
// status label and two of the buttons. The model gets a reference to this dialog and must not
// outlive it.
COpenDbDlg::COpenDbDlg(QWidget* parent) : QDialog(parent), m_model(*this)
{
    setWindowTitle(g_strOpenDbDlg.Title);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QString(), g_strOpenDbDlg.DbName, g_strOpenDbDlg.DbDriver, g_strOpenDbDlg.DbSize});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setColumnWidth(0, 20);
    m_list->setColumnWidth(1, 212);
    m_list->setColumnWidth(2, 163);
    m_list->setColumnWidth(3, 75);
    // The columns take 20 + 212 + 163 + 75 = 470 pixels; with 8 more, the list never gets narrower
    // than 478.
    m_list->setMinimumWidth(20 + 212 + 163 + 75 + 8);
    // Sends the list's key presses through eventFilter first. The filter is on the list alone, so
    // the command keys do not work while a button has the focus.
    m_list->installEventFilter(this);
    left->addWidget(m_list);
    // The file of the selected database: a long path must not widen the dialog.
    m_status = new ElidedLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    left->addWidget(m_status);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    auto add = [this, buttons](const QString& text, const char* name, auto slot) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // then take Enter away from Open, the default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* open = add(g_strOpenDbDlg.Open, "open", [this]() { OnOpen(true); });
    open->setDefault(true);
    add(g_strOpenDbDlg.Add, "add", [this]() { Run(OpenDbDlgModel::Command::Add); });
    add(g_strOpenDbDlg.Remove, "remove", [this]() { Run(OpenDbDlgModel::Command::Remove); });
    m_setDefault = add(g_strOpenDbDlg.SetAsDefault, "setDefault", [this]() { Run(OpenDbDlgModel::Command::SetAsDefault); });
    buttons->addSpacing(12);
    // Shown but off until old databases can be converted: an import now would
    // only leave an empty new database behind.
    add(g_strOpenDbDlg.Import_MDB, "importMdb", [this]() { Run(OpenDbDlgModel::Command::ImportMdb); });
    add(g_strOpenDbDlg.Import_SQL, "importSql", [this]() { Run(OpenDbDlgModel::Command::ImportSql); });
    buttons->addSpacing(12);
    add(g_strOpenDbDlg.Delete, "delete", [this]() { Run(OpenDbDlgModel::Command::Delete); });
    m_shrink = add(g_strOpenDbDlg.Shrink, "shrink", [this]() { Run(OpenDbDlgModel::Command::Shrink); });
    buttons->addStretch(1);
    add(g_strCommon.Close, "close", [this]() { reject(); });
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &COpenDbDlg::OnSelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this]() { OnOpen(false); });
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, &COpenDbDlg::OnContextMenu);

    m_model.Fill();
    Refresh();
}

// Rebuilds the items from the model. Items are added in row order and the list is not sorted, so
// an item's top-level index is also its row index in the model; the selection and menu handlers
// rely on that.
void COpenDbDlg::Refresh()
{
    // Selecting items below emits itemSelectionChanged. Without this flag, restoring the selection
    // {1, 3} would send {1} back to the model after the first item and replace the vector this
    // loop is walking.
    m_filling = true;
    m_list->clear();
    const auto& rows = m_model.GetRows();
    for (const OpenDbDlgModel::Row& row : rows) {
        auto* item = new QTreeWidgetItem(m_list, {row.mark, row.name, row.driver, row.size});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        const QColor colour = row.isDefault ? QColor(255, 0, 0) : QColor(0, 0, 0);
        for (int column = 0; column < 4; ++column)
            item->setForeground(column, colour);
    }
    for (int row : m_model.GetSelection())
        m_list->topLevelItem(row)->setSelected(true);
    // The focus row is -1 for an empty list, for which topLevelItem returns null. NoUpdate makes
    // the item current without changing the selection just restored.
    if (QTreeWidgetItem* focus = m_list->topLevelItem(m_model.GetFocusRow())) {
        m_list->setCurrentItem(focus, 0, QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(focus);
    }
    m_filling = false;
    UpdateButtons();
}

void COpenDbDlg::UpdateButtons()
{
    m_setDefault->setEnabled(m_model.IsSetAsDefaultEnabled());
    m_shrink->setEnabled(m_model.IsShrinkEnabled());
    m_status->setText(m_model.GetStatusText());
}

void COpenDbDlg::OnSelectionChanged()
{
    if (m_filling)
        return;
    std::vector<int> rows;
    // selectedItems gives no useful order; SetSelection sorts the indices.
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    m_model.SetSelection(std::move(rows));
    UpdateButtons();
}

void COpenDbDlg::OnOpen(bool checkRight)
{
    // The dialog closes only when the whole selection opened. After a failure it stays, with the
    // failure already reported.
    if (m_model.Open(checkRight))
        accept();
}

// Carries out a command from a button or key and then redraws, since the model may have replaced
// its rows. Open returns early because the dialog may have been accepted, and it leaves the rows
// as they were.
void COpenDbDlg::Run(OpenDbDlgModel::Command command)
{
    using Command = OpenDbDlgModel::Command;
    switch (command) {
    case Command::Open:
        OnOpen(true);
        return;
    case Command::Add:
        m_model.AddToList();
        break;
    case Command::Remove:
        m_model.Remove();
        break;
    case Command::Delete:
        m_model.Delete();
        break;
    case Command::SetAsDefault:
        m_model.SetAsDefault();
        // A click on the button took the focus; giving it back keeps the list's command keys
        // working.
        m_list->setFocus();
        break;
    case Command::Shrink:
        m_model.Shrink();
        break;
    case Command::ImportMdb:
    case Command::ImportSql:
        m_model.Import(command == Command::ImportSql);
        break;
    case Command::None:
        return;
    }
    Refresh();
}

// Turns key presses on the list into commands. A handled key is consumed, so the tree does not
// also use Space or a letter for its own selection or search.
bool COpenDbDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const auto command =
            OpenDbDlgModel::CommandForKey(key->key(), mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier));
        if (command != OpenDbDlgModel::Command::None) {
            Run(command);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void COpenDbDlg::OnContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_list->itemAt(pos);
    if (!item || m_list->selectedItems().size() != 1)
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    if (!m_model.CanOpenFolder(row))
        return;
    QMenu menu(this);
    QAction* folder = menu.addAction(g_strOpenDbDlg.OpenFolder);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the list. A dismissed menu returns null, which never equals folder.
    if (menu.exec(m_list->viewport()->mapToGlobal(pos)) == folder)
        m_model.OpenFolder(row);
}

// Each menu item carries its back end's command id as data. A dismissed menu gives 0, which
// AddToList takes as no choice.
int COpenDbDlg::ChooseBackend(const std::vector<I_Db*>& backends)
{
    QMenu menu(this);
    for (I_Db* backend : backends)
        menu.addAction(backend->GetDisplayName())->setData(backend->GetNewCommandId());
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

bool COpenDbDlg::ExploreFolder(const QString& folder)
{
    return platform::Launch(QStringLiteral("explore"), folder);
}

void COpenDbDlg::DatabaseListChanged()
{
    if (g_host)
        g_host->OnDatabaseListChanged();
}

bool COpenDbDlg::RunImportSource(bool sql)
{
    // Starts from an empty source, so nothing from an earlier import is carried over: a file
    // import after a server import has no server, user or password left in it.
    m_source = OldDbSource();
    m_source.sql = sql;
    if (!sql) {
        ImportDbDlg dialog(g_chooser, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        m_source.databasePath = dialog.GetDatabasePath();
        m_source.servicePath = dialog.GetServicePath();
        return true;
    }
    ImportDbDlg_SQL dialog(g_chooser, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_source.driver = dialog.GetDriver();
    m_source.server = dialog.GetServer();
    m_source.database = dialog.GetDatabaseName();
    m_source.user = dialog.GetUser();
    m_source.password = dialog.GetPassword();
    m_source.trusted = dialog.IsTrusted();
    m_source.servicePath = dialog.GetServicePath();
    return true;
}

// The kind of source is already in m_source, so the first parameter is not needed. The result
// tells only whether the target still exists: without a reader nothing has touched it, so the
// answer is true and Import keeps it registered.
bool COpenDbDlg::RunConversion(bool, I_Db* target)
{
    std::unique_ptr<CPVX_DB> reader = CreateOldDbReader(m_source, GetDbErrorSink());
    // The password is not kept beyond the import.
    m_source.password.clear();
    if (!reader)
        return true;
    reader->Convert(target);
    return !reader->IsTargetDeleted();
}

void COpenDbDlg::SetImportFileChooser(ImportFileChooser chooser)
{
    // An empty std::function would throw when called, so it is replaced by ChooseImportFile and
    // g_chooser can always be called.
    g_chooser = chooser ? std::move(chooser) : ImportFileChooser(ChooseImportFile);
}
