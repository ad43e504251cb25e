/*
 * Shows the units held by the controller as rows of a list and passes the user's actions on to it.
 * The dialog also serves as the controller's user interface, so a command started here may call
 * back for messages, file names or the edit dialog before it returns. Afterwards FillRows rebuilds
 * the whole list from the controller, and the selection is set again where it matters. A row's
 * index in the list is its index in the controller, which ties the selection to the commands. OK
 * and Cancel are reported to the controller before the dialog closes.
 */
#include "online_widgets/OnlineInstrumentsDlg.h"

#include "app/controls/OneValueDialogs.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online_widgets/OnlineInstrEditDlg.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "Config (*.cfg)|*.cfg||" in the form of Qt's file dialogs.
QString QtFilter(const QString& filter) { return filter.section(u'|', 0, 0); }

} // namespace

// The controller gets the dialog as its interface while the widgets do not exist yet; Open is
// called at the end, when they do. The cast is possible here because the private base is
// accessible inside the class.
COnlineInstrumentsDlg::COnlineInstrumentsDlg(I_Db* db, QWidget* parent)
    : QDialog(parent), m_controller(std::make_unique<OnlineUnitsController>(db, static_cast<IOnlineUnitsUi&>(*this)))
{
    setWindowTitle(g_strCommon.K2316Units);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels(OnlineUnitsController::ColumnTitles());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    auto* add = new QPushButton(g_strCommon.Add, this);
    m_edit = new QPushButton(g_strCommon.Edit, this);
    m_delete = new QPushButton(g_strCommon.Delete, this);
    auto* refresh = new QPushButton(g_strCommon.Refresh, this);
    auto* ok = new QPushButton(g_strCommon.OK, this);
    auto* cancel = new QPushButton(g_strCommon.Cancel, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, m_edit, m_delete, refresh})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(820, 360);
    // The list's client width in the dialog's first size, until it is shown.
    FitColumns();

    connect(add, &QPushButton::clicked, this, [this] {
        m_controller->Add();
        FillRows();
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_controller->Edit(SelectedRows());
        FillRows();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        m_controller->Edit(SelectedRows());
        FillRows();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Delete answers which row to select next; that can only be done after the list has been
        // rebuilt.
        const int next = m_controller->Delete(SelectedRows());
        FillRows();
        SelectRow(next);
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_controller->Refresh();
        FillRows();
    });
    connect(ok, &QPushButton::clicked, this, &COnlineInstrumentsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COnlineInstrumentsDlg::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &COnlineInstrumentsDlg::UpdateButtons);
    connect(m_list, &QWidget::customContextMenuRequested, this, &COnlineInstrumentsDlg::ShowMenu);

    // FillRows reads its rows from the controller, so Open comes first. On an empty list
    // SelectRow(0) just updates the buttons.
    m_controller->Open();
    FillRows();
    SelectRow(0);
}

COnlineInstrumentsDlg::~COnlineInstrumentsDlg() = default;

void COnlineInstrumentsDlg::FitColumns()
{
    QHeaderView* header = m_list->header();
    // What each column must show whole: its title and every row's text, with
    // its icon ("Disconnected" beside the state's picture).
    // (The tree view keeps its measure of a column's rows protected; the item
    // view's public entry reaches the same.)
    const QAbstractItemView* rows = m_list;
    std::vector<int> needed;
    for (int i = 0; i < m_list->columnCount(); ++i)
        needed.push_back(std::max(header->sectionSizeHint(i), rows->sizeHintForColumn(i)));
    // Before the first show the viewport has no laid-out width, so 780 stands in for it, somewhat
    // less than the dialog's initial 820.
    const int client = m_list->isVisible() ? m_list->viewport()->width() : 780;
    const std::vector<int> widths = OnlineUnitsController::ColumnWidths(client, needed);
    for (size_t i = 0; i < widths.size(); ++i)
        m_list->setColumnWidth(int(i), widths[i]);
}

void COnlineInstrumentsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window; skipping it keeps the column widths the user has set.
    if (!event->spontaneous()) {
        // The layout is applied first so that FitColumns reads the viewport's real width.
        layout()->activate();
        FitColumns();
    }
}

// Clearing the list drops the items and with them the selection, so a caller that needs the
// selection must read it before and restore it after.
void COnlineInstrumentsDlg::FillRows()
{
    m_list->clear();
    for (int row = 0; row < m_controller->RowCount(); ++row) {
        auto* item = new QTreeWidgetItem(m_list, m_controller->RowTexts(row));
        item->setTextAlignment(6, Qt::AlignCenter);
        // Image 0 is the connected picture; other numbers show the disconnected one.
        item->setIcon(0, QIcon::fromTheme(m_controller->RowImage(row) == 0 ? QStringLiteral("network-connect")
                                                                           : QStringLiteral("network-disconnect")));
    }
    // The states and names may have changed their widths.
    FitColumns();
    UpdateButtons();
}

void COnlineInstrumentsDlg::SelectRow(int row)
{
    // topLevelItem gives null for an index outside the list, such as -1, and then the selection
    // stays as it is.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
    UpdateButtons();
}

// Walking the list from the top gives the rows in ascending order, whatever order the user clicked
// them in.
std::vector<int> COnlineInstrumentsDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (m_list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

void COnlineInstrumentsDlg::UpdateButtons()
{
    // The rules for both buttons depend on the number of selected rows alone.
    const int selected = int(SelectedRows().size());
    m_edit->setEnabled(OnlineUnitsController::CanEdit(selected));
    m_delete->setEnabled(OnlineUnitsController::CanDelete(selected));
}

bool COnlineInstrumentsDlg::eventFilter(QObject* object, QEvent* event)
{
    // The key left of "1" held opens the developer group.
    if (object == m_list && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat can arrive as pairs of release and press while the key is held, which would
        // make the flag flicker. The event is passed on, so the list still sees the key.
        if (key->key() == Qt::Key_QuoteLeft && !key->isAutoRepeat())
            m_developerKey = event->type() == QEvent::KeyPress;
    }
    return QDialog::eventFilter(object, event);
}

void COnlineInstrumentsDlg::ShowMenu(const QPoint& at)
{
    // The rows are taken once, so the command acts on the same rows the menu was built for.
    const std::vector<int> rows = SelectedRows();
    const std::vector<UnitMenuItem> items = m_controller->Menu(rows, m_developerKey);
    if (items.empty())
        return;
    QMenu menu(this);
    for (const UnitMenuItem& item : items) {
        // Puts one separator where the texts starting with # begin: "A", "#B", "#C" gets it before
        // "#B" only. A menu that starts with such a text gets none at its top.
        if (item.text.startsWith(u'#') && !menu.actions().isEmpty() && !menu.actions().last()->text().startsWith(u'#'))
            menu.addSeparator();
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    // The position arrives in viewport coordinates. Dismissing the menu gives null, and nothing is
    // run or refilled.
    QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at));
    if (!chosen)
        return;
    m_controller->RunCommand(chosen->data().toInt(), rows);
    FillRows();
    // The rebuilt list has new items, so the old rows are selected again by index; an index past
    // the end is skipped.
    for (int row : rows)
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            item->setSelected(true);
}

void COnlineInstrumentsDlg::accept()
{
    m_controller->Ok();
    QDialog::accept();
}

// Escape and the window's close button also arrive here through QDialog, so the controller hears
// of them as Cancel.
void COnlineInstrumentsDlg::reject()
{
    m_controller->Cancel();
    QDialog::reject();
}

void COnlineInstrumentsDlg::Message(Box box, const QString& text)
{
    switch (box) {
    case Box::Error: QMessageBox::critical(this, g_strCommon.Error, text); break;
    case Box::Warning: QMessageBox::warning(this, g_strCommon.Warning, text); break;
    case Box::Info: QMessageBox::information(this, g_strCommon.Info, text); break;
    }
}

bool COnlineInstrumentsDlg::AskYesNo(const QString& text)
{
    // Closing the box without an answer counts as no.
    return QMessageBox::question(this, g_strCommon.Question, text) == QMessageBox::Yes;
}

QString COnlineInstrumentsDlg::AskSaveFile(const QString& filter, const QString& folder, const QString& name)
{
    // The unit's folder is a path on the unit; locally only the plain name is proposed.
    Q_UNUSED(folder);
    // Cancelling the file dialog gives an empty string.
    return QFileDialog::getSaveFileName(this, QString(), name, QtFilter(filter));
}

QString COnlineInstrumentsDlg::AskOpenFile(const QString& filter, const QString& name)
{
    return QFileDialog::getOpenFileName(this, QString(), name, QtFilter(filter));
}

void COnlineInstrumentsDlg::ShowText(const QString& caption, const QString& text)
{
    // The viewer receives the address of the text; exec returns only after it has closed, so the
    // text outlives its use.
    CTextViewerDlg viewer(&text, caption, this);
    viewer.exec();
}

void COnlineInstrumentsDlg::SetWaitCursor(bool on)
{
    // Override cursors form a stack in Qt, so each call with true needs one with false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool COnlineInstrumentsDlg::RunEditDialog(const QString& caption, bool addMode, UnitEditValues& values)
{
    // Add mode does not read the caller's values: the dialog starts with its own defaults and gets
    // the list to check against.
    std::unique_ptr<OnlineInstrEditDlg> dialog =
        addMode ? std::make_unique<OnlineInstrEditDlg>(this, caption, m_controller->List())
                : std::make_unique<OnlineInstrEditDlg>(this, caption, values);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The caller's values change only after OK; on Cancel they stay as they were.
    values = dialog->Values();
    return true;
}
