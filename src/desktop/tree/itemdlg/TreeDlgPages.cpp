/*
 * Builds the speed, notes, marks and groups pages of the dialog and the prompts they open. Each
 * page is a thin widget over a model: a handler reads the controls, changes the model and then
 * fills the controls again from it, so the display follows what the model accepted. Prompts go
 * through replaceable hooks, which lets a caller answer them without a window. Notes are edited as
 * copies and reach the model only after the prompt was accepted. The property lists are bound to
 * strings held by the pages, so those strings must stay in place while rows exist.
 */
#include "tree/itemdlg/TreeDlgPages.h"

#include "tree/itemdlg/TreeDlgTexts.h"

#include "app/controls/DlgNotes.h"
#include "app/controls/NoteEditRules.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropLB.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrTreeNotesDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace TreeDlgPrompts {

namespace {
// A static inside a function is built on first use, so a hook can be set at any time, even during
// static initialisation. While it is empty the real dialog opens.
Question& QuestionHook()
{
    static Question hook;
    return hook;
}
EditNote& EditHook()
{
    static EditNote hook;
    return hook;
}
AskName& NameHook()
{
    static AskName hook;
    return hook;
}
} // namespace

// Passing an empty function brings the real dialog back.
void SetQuestion(Question question) { QuestionHook() = std::move(question); }
void SetEditNote(EditNote edit) { EditHook() = std::move(edit); }
void SetAskName(AskName ask) { NameHook() = std::move(ask); }

// The hook is not told which pair of buttons was wanted. With the message box, any way of closing
// it other than Yes or OK counts as a refusal.
bool Ask(QWidget* parent, const QString& caption, const QString& text, bool yesNo)
{
    if (QuestionHook())
        return QuestionHook()(parent, caption, text);
    if (yesNo)
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// The note is changed in place, so callers pass a copy and hand it to the model only on true.
bool Edit(QWidget* parent, NoteRec& note)
{
    if (EditHook())
        return EditHook()(parent, note);
    CDlgNotes dialog(parent, note);
    return dialog.exec() == QDialog::Accepted;
}

// The name goes in as the suggested text and, with the built-in dialog, is replaced only when that
// was accepted.
bool Name(QWidget* parent, const QString& caption, const QString& label, QString& name)
{
    if (NameHook())
        return NameHook()(parent, caption, label, name);
    OneParamDlg dialog(caption, label, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.GetValue();
    return true;
}

} // namespace TreeDlgPrompts

namespace {

constexpr int kPageWidth = 580;
constexpr int kListHeight = 220;

// Returns the unit by value so that it can be used in the constructor's initialiser list, where
// the model needs it.
UnitDesc SpeedUnit()
{
    UnitDesc unit;
    GetDefaultSpeedUnit(unit);
    return unit;
}

} // namespace

CTreeSpeedDlg::CTreeSpeedDlg(std::vector<CBranch*> selection, QWidget* parent)
    : QWidget(parent), m_model(std::move(selection), SpeedUnit()), m_choices{g_strTreeSpeedDlg.Undefined}
{
    m_model.Init();
    auto* placeholder = new QWidget(this);
    placeholder->setGeometry(8, 8, kPageWidth - 16, kListHeight);
    m_list = new CPropLB(this, placeholder, {}, {});
    m_list->InsertColumn(0, g_strTreeSpeedDlg.Property, 160);
    m_list->InsertColumn(1, g_strTreeSpeedDlg.Value, 100);
    // The last column takes what the first two leave: 564 - 265 = 299 pixels, with 5 spare and
    // never less than 40.
    m_list->InsertColumn(2, QString(), std::max(40, placeholder->width() - 265));
    // Fills the bound strings before the rows are added, so the cells start with the model's
    // texts.
    Show();
    const PropChangeFunction change = [this](QWidget*, int) { return OnValueChanged(); };
    m_list->AddRow(m_model.SpeedRowName(), 1, 1);
    // The cells keep pointers to the page's members: an edit arrives in m_speed, m_gear or
    // m_tacho, and the shared callback passes all three on.
    m_list->AddComboCell(CPropCombo::kDropDown, PropCellFlags::kText, &m_choices, &m_speed, change);
    m_list->AddEditCell(&m_inheritedShown, PropCellFlags::kText | PropCellFlags::kReadOnly);
    m_list->AddRow(g_strTreeSpeedDlg.Speed_Factor, 1, 1);
    m_list->AddEditCell(&m_gear, PropCellFlags::kText, change);
    m_list->AddRow(g_strTreeSpeedDlg.Tacho_Factor, 1, 1);
    m_list->AddEditCell(&m_tacho, PropCellFlags::kText, change);
    setMinimumSize(kPageWidth, kListHeight + 16);
}

CTreeSpeedDlg::~CTreeSpeedDlg() = default;

// The cells draw from the bound strings, so changing those needs a repaint and no new rows.
void CTreeSpeedDlg::Show()
{
    m_speed = m_model.SpeedText();
    m_gear = m_model.GearText();
    m_tacho = m_model.TachoText();
    m_inheritedShown = m_model.InheritedText();
    if (m_list)
        m_list->viewport()->update();
}

// The three texts are checked together. Show runs after a failure too, so the cells go back to
// what the model holds and its formatting replaces the typed one.
int CTreeSpeedDlg::OnValueChanged()
{
    QString error;
    if (!m_model.SetTexts(m_speed, m_gear, m_tacho, error))
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, error);
    Show();
    return 1;
}

CTreeNotesDlg::CTreeNotesDlg(int ownerId, QWidget* parent)
    : QWidget(parent)
    , m_ownerId(ownerId)
    , m_list(new QTreeWidget(this))
    , m_add(new QPushButton(g_strCommon.Add, this))
    , m_edit(new QPushButton(g_strCommon.Edit, this))
    , m_delete(new QPushButton(g_strCommon.Delete, this))
{
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({g_strTreeNotesDlg.Date, g_strTreeNotesDlg.Note});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    // Integer arithmetic: 563 * 15 / 100 is 84, plus 40 gives 124 pixels for the date column.
    m_list->header()->resizeSection(0, (kPageWidth - 17) * 15 / 100 + 40);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &CTreeNotesDlg::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CTreeNotesDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CTreeNotesDlg::OnDelete);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CTreeNotesDlg::UpdateButtons);
    // Works on a copy, so a cancelled edit changes nothing. The item's index is taken before Show
    // runs, since Show clears the list and deletes the item.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        NoteRec note = m_model.Notes()[size_t(m_list->indexOfTopLevelItem(item))];
        if (TreeDlgPrompts::Edit(this, note))
            Show(m_model.Replace(m_list->indexOfTopLevelItem(item), note));
    });
    // With the widget context the Delete key acts only while the list itself has the focus.
    auto* del = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &CTreeNotesDlg::OnDelete);
    setMinimumSize(kPageWidth, kListHeight + 16);
    UpdateButtons();
}

void CTreeNotesDlg::SetNotes(const std::vector<NoteRec>& notes)
{
    m_model.SetNotes(notes);
    Show(-1);
}

// Rebuilds all rows from the model and selects the given one; -1 selects none. Clearing deletes
// the items, so the scroll position is remembered as a row number, not as an item.
void CTreeNotesDlg::Show(int current)
{
    const int top = m_list->topLevelItemCount() > 0 ? m_list->indexOfTopLevelItem(m_list->itemAt(0, 0)) : -1;
    m_list->clear();
    for (int row = 0; row < m_model.RowCount(); ++row)
        m_list->addTopLevelItem(new QTreeWidgetItem({m_model.DateText(row), m_model.Text(row)}));
    // After a deletion the old top row may no longer exist, and the list then stays at its start.
    if (top >= 0 && top < m_list->topLevelItemCount())
        m_list->scrollToItem(m_list->topLevelItem(top), QAbstractItemView::PositionAtTop);
    if (current >= 0 && current < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(current));
    UpdateButtons();
}

// Qt does not promise the selected items in row order. Sorting makes front() the uppermost and
// back() the lowest row, which OnEdit and OnCommand rely on.
std::vector<int> CTreeNotesDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CTreeNotesDlg::UpdateButtons()
{
    const int selected = int(m_list->selectedItems().size());
    m_delete->setEnabled(TreeNotesModel::DeleteEnabled(selected));
    m_edit->setEnabled(TreeNotesModel::EditEnabled(selected));
}

// Add returns the row at which the new note landed, and Show selects it there.
void CTreeNotesDlg::OnAdd()
{
    NoteRec note = NoteEditRules::NewPlainNote(m_ownerId, GetLocalFileTime());
    if (TreeDlgPrompts::Edit(this, note))
        Show(m_model.Add(note));
}

// With several rows selected the lowest is edited: rows 2 and 5 open 5, while the menu command in
// OnCommand opens 2.
void CTreeNotesDlg::OnEdit()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    NoteRec note = m_model.Notes()[size_t(rows.back())];
    if (TreeDlgPrompts::Edit(this, note))
        Show(m_model.Replace(rows.back(), note));
}

// Tells the caller whether the id belongs to this page. A known id gives true even when no row is
// selected and nothing happens.
bool CTreeNotesDlg::OnCommand(int id)
{
    constexpr int kDeleteNotes = 33020, kEditNotes = 33046, kConfirm = 33048, kUnconfirm = 33053, kPlain = 33054;
    switch (id) {
    case kDeleteNotes:
        OnDelete();
        return true;
    case kEditNotes: {
        // The first selected row, as a double click does.
        const std::vector<int> rows = SelectedRows();
        if (!rows.empty()) {
            NoteRec note = m_model.Notes()[size_t(rows.front())];
            if (TreeDlgPrompts::Edit(this, note))
                Show(m_model.Replace(rows.front(), note));
        }
        return true;
    }
    case kConfirm:
    case kUnconfirm:
    case kPlain:
        m_model.SetConfirmation(SelectedRows(), id == kConfirm     ? TreeNotesModel::Confirmation::Confirm
                                                : id == kUnconfirm ? TreeNotesModel::Confirmation::Unconfirm
                                                                   : TreeNotesModel::Confirmation::Plain);
        Show(-1);
        return true;
    default:
        return false;
    }
}

// The list is filled again even after a refused prompt, which also drops the selection.
void CTreeNotesDlg::OnDelete()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    if (TreeDlgPrompts::Ask(this, g_strNotes.PopUPDelete, g_strNotes.NotesDelete))
        m_model.Delete(rows);
    Show(-1);
}

TreeMarksDlg::TreeMarksDlg(I_Db* db, CBranch* branch, QWidget* parent)
    : QWidget(parent)
    , m_model(db, branch)
    , m_groups(new QComboBox(this))
    , m_add(new QPushButton(g_strCommon.Add, this))
    , m_delete(new QPushButton(g_strTreeMarksDlg.Delete, this))
{
    // Copied into a member because the unit combo cells keep a pointer to this list.
    for (const QString& unit : TreeMarksModel::UnitTexts())
        m_unitTexts.push_back(unit);
    auto* label = new QLabel(g_strTreeMarksDlg.Group, this);
    label->setGeometry(8, 10, 100, 24);
    m_groups->setGeometry(112, 8, 160, 26);
    m_groups->addItem(g_strTreeMarksDlg.General, 0);
    m_groups->addItem(g_strTreeMarksDlg.Gear, 1);
    m_groups->addItem(g_strTreeMarksDlg.Blades, 2);
    auto* placeholder = new QWidget(this);
    placeholder->setGeometry(8, 42, kPageWidth - 16, kListHeight - 40);
    placeholder->hide();
    // Delete is enabled as long as at least one row is selected, which takes a pass over all rows
    // at each change of selection.
    m_list = new CPropLB(
        this, placeholder, [this](QWidget*) {
            bool any = false;
            for (int r = 0; r < m_list->RowCount(); ++r)
                any = any || m_list->IsRowSelected(r);
            m_delete->setEnabled(any);
        },
        [this](QWidget*, int row) { OnDoubleClick(row); });
    m_list->InsertColumn(0, g_strTreeMarksDlg.Name, 140);
    m_list->InsertColumn(1, g_strTreeMarksDlg.Value, 100);
    m_list->InsertColumn(2, g_strTreeMarksDlg.Unit, 100);
    // Add spans 404 to 484 and Delete 492 to 572, which leaves 8 pixels between them and at the
    // right edge.
    m_add->setGeometry(kPageWidth - 176, kListHeight + 8, 80, 28);
    m_delete->setGeometry(kPageWidth - 88, kListHeight + 8, 80, 28);
    setMinimumSize(kPageWidth, kListHeight + 44);
    // Connected after the combo was filled: adding the first item changes the current index, and
    // the handler would then have called Fill before the list existed.
    connect(m_groups, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.SetGroup(m_groups->itemData(index).toInt());
        Fill();
    });
    connect(m_add, &QPushButton::clicked, this, &TreeMarksDlg::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &TreeMarksDlg::OnDelete);
    auto* del = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &TreeMarksDlg::OnDelete);
    Fill();
}

TreeMarksDlg::~TreeMarksDlg() = default;

// The rows must go before the strings are resized, because the old cells still point to them. Each
// change of group, name or number of marks comes through here.
void TreeMarksDlg::Fill()
{
    m_list->RemoveAllRows();
    const int rows = m_model.RowCount();
    // The cells are bound to these strings: sized once, before any row binds them.
    m_values.assign(size_t(rows), QString());
    m_units.assign(size_t(rows), QString());
    const PropChangeFunction change = [this](QWidget*, int row) { return OnCellChanged(row); };
    for (int r = 0; r < rows; ++r) {
        const TreeMarkRec* mark = m_model.Row(r);
        m_values[size_t(r)] = TreeMarksModel::ValueText(*mark);
        m_units[size_t(r)] = TreeMarksModel::UnitText(mark->Unit);
        m_list->AddRow(mark->Name, 1, 1);
        m_list->AddEditCell(&m_values[size_t(r)], PropCellFlags::kText, change, r);
        m_list->AddComboCell(CPropCombo::kDropDownList, PropCellFlags::kText, &m_unitTexts, &m_units[size_t(r)],
                             change, r);
    }
    m_delete->setEnabled(false);
    m_list->viewport()->update();
}

// Serves both the value and the unit cell of a row. A row the model does not know gives 0 and
// changes nothing.
int TreeMarksDlg::OnCellChanged(int row)
{
    const TreeMarkRec* mark = m_model.Row(row);
    if (!mark)
        return 0;
    QString error;
    // An unchanged text is not parsed again, so choosing another unit does not write the displayed
    // form of the number back over the stored value.
    if (m_values[size_t(row)] != TreeMarksModel::ValueText(*mark) &&
        !m_model.SetValueText(row, m_values[size_t(row)], error)) {
        ShowDialogMessage(this, QMessageBox::Critical, g_strTreeMarksDlg.MBError, error);
        // A refused text is replaced by the mark's present value with 4 as the format's precision
        // argument; the unit is still applied below.
        m_values[size_t(row)] = FormatNumber(mark->Value, 4);
    }
    m_model.SetUnitText(row, m_units[size_t(row)]);
    m_list->viewport()->update();
    return 1;
}

// The name is edited as a copy, and the rows are rebuilt after an accepted prompt.
void TreeMarksDlg::OnDoubleClick(int row)
{
    const TreeMarkRec* mark = m_model.Row(row);
    if (!mark)
        return;
    QString name = mark->Name;
    if (TreeDlgPrompts::Name(this, g_strCommon.NewName, g_strCommon.Name, name)) {
        m_model.Rename(row, name);
        Fill();
    }
}

void TreeMarksDlg::OnAdd()
{
    QString name = g_strCommon.Label;
    if (!TreeDlgPrompts::Name(this, g_strTreeMarksDlg.AddLabel, g_strCommon.Name, name))
        return;
    m_model.Add(name);
    Fill();
}

void TreeMarksDlg::OnDelete()
{
    // Collected before the prompt opens, so the deletion applies to the rows that were selected
    // when the user asked for it.
    std::vector<int> rows;
    for (int r = 0; r < m_list->RowCount(); ++r) {
        if (m_list->IsRowSelected(r))
            rows.push_back(r);
    }
    if (rows.empty())
        return;
    const QString& text = rows.size() == 1 ? g_strTreeMarksDlg.RemoveMark : g_strTreeMarksDlg.RemoveMarks;
    if (!TreeDlgPrompts::Ask(this, g_strCommon.Confirm, text))
        return;
    m_model.Delete(rows);
    Fill();
}

CTreeGroupsDlg::CTreeGroupsDlg(CBranch* branch, QWidget* parent)
    : QWidget(parent), m_model(branch), m_list(new QListWidget(this)), m_members(new QLabel(this))
{
    auto* remove = new QPushButton(g_strCommon.Delete, this);
    m_members->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_members->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_members->setMinimumWidth(220);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(g_strTreeGroupsDlg.Name, this), 0, 0);
    grid->addWidget(new QLabel(g_strTreeGroupsDlg.Points, this), 0, 1);
    grid->addWidget(m_list, 1, 0);
    grid->addWidget(m_members, 1, 1);
    grid->addWidget(remove, 2, 0, Qt::AlignLeft);
    m_list->addItems(m_model.Names());
    // Selected before the signal is connected, so the constructor calls ShowMembers itself at the
    // end.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::currentRowChanged, this, &CTreeGroupsDlg::ShowMembers);
    connect(remove, &QPushButton::clicked, this, &CTreeGroupsDlg::OnDelete);
    setMinimumSize(kPageWidth, kListHeight + 16);
    ShowMembers();
}

// The row is -1 when the list is empty and goes to the model as it is.
void CTreeGroupsDlg::ShowMembers()
{
    QString text = m_model.MembersText(m_list->currentRow());
    // The label shows lines; the model's rows end in CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_members->setText(text);
}

void CTreeGroupsDlg::OnDelete()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const QString text = FormatPrintf(g_strTreeGroupsDlg.DeleteConfirmFmt, {m_list->item(row)->text()});
    if (!TreeDlgPrompts::Ask(this, g_strCommon.Confirm, text, true))
        return;
    // The model goes first and returns the row to select next, so both lists have lost the same
    // entry when that row is used.
    const int next = m_model.Delete(row);
    // Taking an item out moves the current row, and ShowMembers would run in the middle of the
    // removal. The signals stay blocked until the function ends, hence the direct call below.
    const QSignalBlocker quiet(m_list);
    // takeItem hands the item over to the caller, which has to delete it.
    delete m_list->takeItem(row);
    m_list->setCurrentRow(next);
    ShowMembers();
}
