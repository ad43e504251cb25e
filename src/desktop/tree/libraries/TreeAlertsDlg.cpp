/*
 * Shows the severity levels in a list dialog and a smaller dialog for one level, both working on a
 * CTreeAlertsList in memory. A tree row and a list position are the same number, so the handlers
 * read the selected rows, change the list, rebuild the tree with Fill and select a row again with
 * SelectOnly. OK hands the list to TreeAlertsStore::Store and closes the dialog only when it was
 * stored; Cancel drops the working copy.
 */
#include "tree/libraries/TreeAlertsDlg.h"

#include "tree/libraries/StrAlertsDlg.h"
#include "tree/libraries/TreeAlertsStore.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "graph/DrawPrimitives.h"
#include "graph_widgets/ColorButtonPicker.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/UserAccounts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One runner shared by all list dialogs of the process. It starts empty, which makes RunAddDialog
// call exec().
CTreeAlertsDlg::AddDialogRunner& Runner()
{
    static CTreeAlertsDlg::AddDialogRunner runner;
    return runner;
}

constexpr QRgb kLightYellow = qRgb(255, 250, 205);
constexpr QRgb kInactiveSelection = qRgb(160, 160, 160);

// Zebra rows, the selection grey unless the dialog itself has the focus, and
// the level's colour as a disc in the third column.
class AlertRowDelegate : public QStyledItemDelegate
{
public:
    AlertRowDelegate(QWidget* dialog, QObject* parent) : QStyledItemDelegate(parent), m_dialog(dialog) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        QColor back = index.row() % 2 == 0 ? QColor(kLightYellow) : QColor(Qt::white);
        QColor text = Qt::black;
        if (selected) {
            const bool dialogFocus = QApplication::focusWidget() == m_dialog;
            back = dialogFocus ? option.palette.color(QPalette::Highlight) : QColor(kInactiveSelection);
            text = Qt::white;
        }
        painter->fillRect(option.rect, back);
        if (index.column() == 2) {
            // Fill keeps the colour in the user data of column 0, so the colour column has to look
            // there.
            const int colour = index.siblingAtColumn(0).data(Qt::UserRole).toInt();
            PixelRect disc;
            disc.top = option.rect.top() + 3;
            // QRect::bottom() is the last pixel inside, so + 1 gives the outer edge and - 4 the
            // margin. A row at top 0 with height 20 gives top 3, bottom 16 and a disc of 13; in a
            // column 60 wide from 0 it spans 23 to 36.
            disc.bottom = option.rect.bottom() + 1 - 4;
            const int size = disc.bottom - disc.top;
            // A column dragged narrower than the disc shows none, rather than one running into its
            // neighbours.
            if (size < option.rect.width()) {
                disc.left = option.rect.left() + (option.rect.width() - size) / 2;
                disc.right = disc.left + size;
                DrawFilledCircle(0, COLORREF(colour), painter, disc);
            }
            return;
        }
        painter->setPen(text);
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
    }

private:
    QWidget* m_dialog;
};

} // namespace

// The result row starts as the row opened on, so a cancelled dialog still tells the caller what to
// select. Name and colour are taken from the list only when editing a valid row; otherwise the
// name is empty and the colour is the one for new levels.
CTreeAlertAdd::CTreeAlertAdd(QWidget* parent, CTreeAlertsList* list, int row, bool edit)
    : QDialog(parent), m_list(list), m_row(row), m_edit(edit), m_resultRow(row)
{
    setWindowTitle(g_strAlertsDlg.AddAlert);
    m_name = new QLineEdit(this);
    m_color = new CColorButtonPicker(this);
    int colour = CTreeAlertsList::kNewLevelColor;
    if (edit && list && row >= 0 && row < list->Count()) {
        m_name->setText(list->Levels()[size_t(row)].Name);
        colour = list->Levels()[size_t(row)].Color;
    }
    // The list holds colours as 0x00BBGGRR while the picker takes a QColor, so they are converted
    // here and back in accept(). 0x0000A6FF becomes red 255, green 166, blue 0.
    m_color->SetColor(ColorFromRef(COLORREF(colour)));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTreeAlertAdd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTreeAlertAdd::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(g_strAlertsDlg.Name + QLatin1Char(':'), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(g_strAlertsDlg.Color + QLatin1Char(':'), this), 1, 0);
    grid->addWidget(m_color, 1, 1, Qt::AlignLeft);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

// An empty name leaves the dialog open. A name that is too long is reported, but its shortened
// form is then stored and the dialog closes.
void CTreeAlertAdd::accept()
{
    // CheckName shortens this local copy in place, so after a cut it already holds the first 32
    // characters.
    QString name = m_name->text();
    switch (CTreeAlertsList::CheckName(name)) {
    case CTreeAlertsList::NameCheck::Empty:
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strAlertsDlg.nameErrText);
        return;
    case CTreeAlertsList::NameCheck::Cut:
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          FormatPrintf(g_strAlertsDlg.nameMaxLenErrText, {CTreeAlertsList::kMaxNameLength}));
        m_name->setText(name);
        break;
    case CTreeAlertsList::NameCheck::Ok:
        break;
    }
    const int colour = int(ColorToRef(m_color->GetColor()));
    // Editing keeps the row; adding takes the position the list really used, which RunAddDialog
    // selects afterwards.
    if (m_list) {
        if (m_edit)
            m_list->Edit(m_row, name, colour);
        else
            m_resultRow = m_list->Add(m_row, name, colour);
    }
    QDialog::accept();
}

// The signals are connected before the list is filled, so m_buttonsFollowSelection stays false
// until the initial button states are set.
CTreeAlertsDlg::CTreeAlertsDlg(QWidget* parent, I_Db* db) : QDialog(parent), m_db(db)
{
    setWindowTitle(g_strAlertsDlg.Alerts);
    m_listCtrl = new QTreeWidget(this);
    m_listCtrl->setRootIsDecorated(false);
    // Several rows may be selected for Delete. Edit then takes the topmost, while Up and Down need
    // exactly one.
    m_listCtrl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listCtrl->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not own its delegate; the list as parent is what deletes it.
    m_listCtrl->setItemDelegate(new AlertRowDelegate(this, m_listCtrl));
    m_listCtrl->setHeaderLabels({QStringLiteral("#"), g_strAlertsDlg.Name, g_strAlertsDlg.Color});
    m_listCtrl->setMinimumSize(300, 200);
    m_add = new QPushButton(g_strAlertsDlg.Add, this);
    m_editButton = new QPushButton(g_strAlertsDlg.Edit, this);
    m_delete = new QPushButton(g_strAlertsDlg.Delete, this);
    m_up = new QPushButton(g_strAlertsDlg.Up, this);
    m_down = new QPushButton(g_strAlertsDlg.Down, this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTreeAlertsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTreeAlertsDlg::reject);
    connect(m_add, &QPushButton::clicked, this, &CTreeAlertsDlg::OnAdd);
    connect(m_editButton, &QPushButton::clicked, this, &CTreeAlertsDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CTreeAlertsDlg::OnDelete);
    connect(m_up, &QPushButton::clicked, this, &CTreeAlertsDlg::OnUp);
    connect(m_down, &QPushButton::clicked, this, &CTreeAlertsDlg::OnDown);
    connect(m_listCtrl, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    // SelectOnly clears the selection before setting it, so this can also run with nothing
    // selected; UpdateButtons then leaves the states alone.
    connect(m_listCtrl, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_buttonsFollowSelection)
            UpdateButtons();
    });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_editButton, m_delete, m_up, m_down})
        side->addWidget(b);
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_listCtrl, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(g_strAlertsDlg.Severity, this));
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(420, 300);

    if (m_db) {
        std::vector<SeverityRec> levels;
        // The list sorts and renumbers its own copy, so later changes stay out of the database
        // until OK.
        m_list = CTreeAlertsList(m_db->GetSeverities(levels));
        m_listCtrl->header()->resizeSection(0, 20);
        // The name column gets what the list has left after 100 pixels, at least 40: a width of
        // 300 gives 200.
        m_listCtrl->header()->resizeSection(1, std::max(40, m_listCtrl->width() - 100));
        m_listCtrl->header()->resizeSection(2, 60);
        Fill();
        SelectOnly(0);
    }
    // Row 0 is already selected, yet only Add is on; Edit and the others wait for the first change
    // of the selection.
    const CTreeAlertsList::Buttons initial = CTreeAlertsList::InitialButtons();
    m_add->setEnabled(initial.add);
    m_editButton->setEnabled(initial.edit);
    m_delete->setEnabled(initial.remove);
    m_up->setEnabled(initial.up);
    m_down->setEnabled(initial.down);
    m_buttonsFollowSelection = true;
    m_listCtrl->setFocus();
}

// Clearing the tree deletes its items and with them the selection, so callers follow this with
// SelectOnly.
void CTreeAlertsDlg::Fill()
{
    m_listCtrl->clear();
    const std::vector<SeverityRec>& levels = m_list.Levels();
    for (size_t i = 0; i < levels.size(); ++i) {
        // Passing the tree as parent appends the item and gives the tree its ownership.
        auto* item = new QTreeWidgetItem(m_listCtrl, {QString::number(i + 1), levels[i].Name, QString()});
        item->setData(0, Qt::UserRole, levels[i].Color);
    }
}

// Scans from top to bottom, so the rows come out ascending; callers rely on front() being the
// topmost one.
std::vector<int> CTreeAlertsDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_listCtrl->topLevelItemCount(); ++i) {
        if (m_listCtrl->topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

void CTreeAlertsDlg::SelectOnly(int row)
{
    m_listCtrl->clearSelection();
    // topLevelItem gives null for a row out of range, such as the -1 left by a cancelled Add on an
    // empty list; nothing is selected then.
    if (QTreeWidgetItem* item = m_listCtrl->topLevelItem(row)) {
        item->setSelected(true);
        // NoUpdate moves only the current item, for the keyboard, and leaves the selection made
        // above as it is.
        m_listCtrl->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        m_listCtrl->scrollToItem(item);
    }
}

// The topmost selected row alone decides: with rows 0 and 2 selected, Delete is off because of row
// 0. Add is not touched and stays on.
void CTreeAlertsDlg::UpdateButtons()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const std::optional<CTreeAlertsList::Buttons> b = CTreeAlertsList::ButtonsFor(rows.front(), m_list.Count());
    if (!b)
        return;
    m_editButton->setEnabled(b->edit);
    m_delete->setEnabled(b->remove);
    m_up->setEnabled(b->up);
    m_down->setEnabled(b->down);
}

// Passing an empty function brings the modal exec() back.
void CTreeAlertsDlg::SetAddDialogRunner(AddDialogRunner runner)
{
    Runner() = std::move(runner);
}

void CTreeAlertsDlg::RunAddDialog(int row, bool edit)
{
    // The dialog writes straight into m_list, so its return value is not needed: ResultRow fits
    // both endings.
    CTreeAlertAdd dialog(this, &m_list, row, edit);
    if (Runner())
        Runner()(dialog);
    else
        dialog.exec();
    // Refilled whether the level was stored or not, as the row comes back selected.
    Fill();
    SelectOnly(dialog.ResultRow());
    m_listCtrl->setFocus();
}

// The new level goes below the lowest selected row on screen: with rows 1 and 3 selected it
// becomes row 4.
void CTreeAlertsDlg::OnAdd()
{
    RunAddDialog(m_list.AddTarget(SelectedRows()), false);
}

void CTreeAlertsDlg::OnEdit()
{
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty())
        RunAddDialog(rows.front(), true);
}

void CTreeAlertsDlg::OnDelete()
{
    // Whether a level is in use is looked up in the tree, so without a root nothing is deleted.
    if (!m_db || !m_db->TreeRoot)
        return;
    const CTreeAlertsList::DeleteResult result = m_list.Delete(SelectedRows(), m_db->TreeRoot.Get());
    // The message covers only the levels kept; the other selected ones are already gone from the
    // list.
    if (result.anyInUse)
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, result.message);
    Fill();
    SelectOnly(result.selectRow);
}

void CTreeAlertsDlg::OnUp()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    // Up gives back the same row when the level can't move, so the refill is harmless then.
    const int row = m_list.Up(rows.front());
    Fill();
    SelectOnly(row);
    // Clicking the button may have taken the focus; the list needs it back for the Delete key.
    m_listCtrl->setFocus();
}

void CTreeAlertsDlg::OnDown()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const int row = m_list.Down(rows.front());
    Fill();
    SelectOnly(row);
    m_listCtrl->setFocus();
}

void CTreeAlertsDlg::keyPressEvent(QKeyEvent* event)
{
    // The key acts only while the list has the focus and does not depend on the Delete button. Row
    // 0 is left out by CTreeAlertsList::Delete itself.
    if (event->key() == Qt::Key_Delete && m_listCtrl->hasFocus()) {
        OnDelete();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTreeAlertsDlg::accept()
{
    TreeAlertsStore::Hooks hooks;
    // Store tells an error from a warning only by the caption, so the icon is chosen by comparing
    // it.
    hooks.message = [this](const QString& caption, const QString& text) {
        const bool error = caption == g_strCommon.Error;
        ShowDialogMessage(this, error ? QMessageBox::Critical : QMessageBox::Warning, caption, text);
    };
    // Store owns the returned window and destroys it on its return, which ends the progress
    // display.
    hooks.openProgress = []() -> std::unique_ptr<I_InfoWnd> {
        auto window = std::make_unique<CInfoWindow>(g_strCommon.Evaluation, QString(), true);
        window->show();
        return window;
    };
    const TreeAlertsStore::Outcome outcome =
        TreeAlertsStore::Store(m_db, m_list, HasWriteRight(RIGHT_DATA), hooks);
    // Any other outcome, a missing right included, keeps the dialog open.
    if (outcome.result == TreeAlertsStore::Result::Stored) {
        QDialog::accept();
        return;
    }
    // The stored list may have been read again: show what the dialog now holds.
    Fill();
    SelectOnly(0);
}

// The right is checked before opening and once more by Store when OK is pressed.
bool RunTreeAlertsDialog(QWidget* parent, I_Db* db)
{
    if (!HasWriteRight(RIGHT_DATA)) {
        ShowDialogMessage(parent, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoPremision);
        return false;
    }
    CTreeAlertsDlg dialog(parent, db);
    return dialog.exec() == QDialog::Accepted;
}
