/*
 * Builds the window for editing the user bearing library and passes its decisions to
 * BearingUserRules, which owns the bearings. The table model points straight at that library, so
 * table rows and library lines are the same numbers, and an edit must be followed by Refill to
 * bring the view back in step. A selection change runs RefreshBoxes, which fills the value boxes
 * and sets the mode. Typed values stay in the boxes until SaveAs hands them to the rules. The file
 * is read in the constructor and written in done.
 */
#include "tree/BearingDialogs.h"

#include "app/controls/InfoWindow.h"
#include "model/BearingLibrary.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 760;

// In a QDialog push buttons are auto-default, so Enter could press one of them. Turning this off
// leaves Enter to keyPressEvent.
QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// Members are initialised in the order the class declares them, so m_ownPrompts must come before
// m_prompts, and m_prompts before m_rules, which is given the dereferenced pointer. Prompts passed
// in by the caller are not owned and must outlive the dialog; without them the dialog makes its
// own.
BearingUserDlg::BearingUserDlg(QWidget* parent, IBearingPrompts* prompts, const QString& path)
    : QDialog(parent)
    , m_ownPrompts(prompts ? nullptr : std::make_unique<BearingWidgetPrompts>(this))
    , m_prompts(prompts ? prompts : m_ownPrompts.get())
    , m_path(path.isEmpty() ? GetBearingLibraryPath() : path)
    , m_rules(*m_prompts)
{
    setWindowTitle(g_strBearings.WndCptBSett);
    m_model = new BearingListModel(this);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->setMinimumWidth(kListWidth);
    // The integer widths fit: w is 737, the name column gets 147 and the eight value columns 73
    // each, 731 in all. The model must be set before this, because a header without columns
    // ignores widths.
    const int w = kListWidth - 23;
    m_list->setColumnWidth(0, w * 2 / 10);
    for (int c = 1; c < 9; ++c)
        m_list->setColumnWidth(c, w / 10);

    m_find = new QLineEdit(this);
    auto* find = Button(g_strBearings.Find, this);
    m_sizes = new QRadioButton(g_strBearings.BrgsDlgSize, this);
    m_coef = new QRadioButton(g_strBearings.BrgsDlgCoef, this);
    // Same order as the texts in BearingBoxes, since box i is read and filled by index.
    const QString* labels[] = {&g_strBearings.BrgsDlgNB,  &g_strBearings.BrgsDlgBD,  &g_strBearings.BrgsDlgPD,
                               &g_strBearings.BrgsDlgCA,  &g_strBearings.BrgsDlgFTF, &g_strBearings.BrgsDlgBSF,
                               &g_strBearings.BrgsDlgBPFO, &g_strBearings.BrgsDlgBPFI};
    auto* values = new QGridLayout;
    values->addWidget(m_sizes, 0, 0, 1, 3);
    values->addWidget(m_coef, 0, 3, 1, 2);
    for (int i = 0; i < 8; ++i) {
        m_boxes[std::size_t(i)] = new QLineEdit(this);
        m_boxes[std::size_t(i)]->setEnabled(false);
        // Geometry goes into the left columns and factors into the right: box 5 lands in row 2
        // with its label in column 3 and its edit in column 4. The computed labels in column 5
        // line up with the factor boxes in the same rows.
        const int col = i < 4 ? 0 : 3;
        values->addWidget(new QLabel(*labels[i], this), 1 + i % 4, col);
        values->addWidget(m_boxes[std::size_t(i)], 1 + i % 4, col + 1);
    }
    for (int i = 0; i < 4; ++i) {
        m_computed[std::size_t(i)] = new QLabel(QStringLiteral("-"), this);
        m_computed[std::size_t(i)]->setMinimumWidth(60);
        values->addWidget(m_computed[std::size_t(i)], 1 + i, 5);
    }
    m_counter = new QLabel(this);
    m_saveAs = Button(g_strCommon.SaveAs, this);
    m_delete = Button(g_strBearings.Delete, this);
    auto* exportButton = Button(g_strBearings.Export, this);
    exportButton->setEnabled(false);
    auto* import = Button(g_strBearings.Import, this);
    auto* importMdb = Button(g_strBearings.ImportFromMDB, this);
    auto* close = Button(g_strBearings.Close, this);

    auto* layout = new QVBoxLayout(this);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(m_find);
    findRow->addWidget(find);
    findRow->addStretch();
    findRow->addWidget(m_counter);
    layout->addLayout(findRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(values);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_saveAs, m_delete, exportButton, import, importMdb})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(kListWidth + 40, 620);

    connect(find, &QPushButton::clicked, this, &BearingUserDlg::RunFind);
    // The clicked signal comes from the user and not from setChecked, so code that sets the mode
    // itself, such as RefreshBoxes, has to call ApplyMode.
    connect(m_sizes, &QRadioButton::clicked, this, &BearingUserDlg::ApplyMode);
    connect(m_coef, &QRadioButton::clicked, this, &BearingUserDlg::ApplyMode);
    // The editingFinished signal is not sent by setText, so filling the boxes from a selected
    // bearing does not set off these handlers.
    for (int i = 0; i < 8; ++i) {
        if (i < 4)
            connect(m_boxes[std::size_t(i)], &QLineEdit::editingFinished, this, &BearingUserDlg::RefreshComputed);
        else
            connect(m_boxes[std::size_t(i)], &QLineEdit::editingFinished, this, &BearingUserDlg::FactorBoxLeft);
    }
    connect(m_saveAs, &QPushButton::clicked, this, &BearingUserDlg::SaveAs);
    connect(m_delete, &QPushButton::clicked, this, &BearingUserDlg::DeleteSelected);
    connect(import, &QPushButton::clicked, this, [this] { Refill(m_rules.Import(SelectedLines())); });
    connect(importMdb, &QPushButton::clicked, this, [this] { m_rules.ImportFromServiceDb(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_sizes->setChecked(true);
    ApplyMode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rules.Load(m_path);
    QApplication::restoreOverrideCursor();
    m_model->SetBearings(&m_rules.Library());
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would stay with the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BearingUserDlg::RefreshBoxes);
    SelectLine(0);
    // Called directly as well, because an empty library selects nothing and sends no signal, yet
    // the buttons and the counter still need their state.
    RefreshBoxes();
}

BearingUserDlg::~BearingUserDlg() = default;

void BearingUserDlg::done(int result)
{
    // Close, Esc and the close box all end here, and each saves.
    if (!m_closing) {
        // Set before Close, since a failed save can show a message whose event loop might bring
        // another call of done; the flag keeps that from saving again.
        m_closing = true;
        m_rules.Close(m_path);
    }
    QDialog::done(result);
}

std::vector<int> BearingUserDlg::SelectedLines() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise an order for selected rows, while the rules expect ascending lines.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BearingUserDlg::SelectLine(int line)
{
    // Cleared before the range check, so a line outside the table leaves nothing selected.
    m_list->clearSelection();
    if (line < 0 || line >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(line, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

BearingBoxes BearingUserDlg::ReadBoxTexts() const
{
    BearingBoxes boxes;
    for (int i = 0; i < 8; ++i)
        boxes.text[std::size_t(i)] = m_boxes[std::size_t(i)]->text();
    // Neither or both checked count as "Sizes".
    boxes.coefficients = m_coef->isChecked() && !m_sizes->isChecked();
    return boxes;
}

// Enables the four boxes of the current mode and disables the other four without erasing their
// texts. The mode is read from the radio buttons, so they must be set before this call.
void BearingUserDlg::ApplyMode()
{
    const bool geometry = BearingUserRules::GeometryEnabled(ReadBoxTexts().coefficients);
    for (int i = 0; i < 8; ++i)
        m_boxes[std::size_t(i)]->setEnabled(i < 4 ? geometry : !geometry);
    RefreshComputed();
}

void BearingUserDlg::RefreshComputed()
{
    const std::array<QString, 4> texts = BearingUserRules::ComputedTexts(ReadBoxTexts());
    for (int i = 0; i < 4; ++i)
        m_computed[std::size_t(i)]->setText(texts[std::size_t(i)]);
}

// Leaving a factor box drops the geometry, as sizes shown beside hand-entered factors would no
// longer describe the same bearing. The text used is the one NotNumberBox accepts as no value.
void BearingUserDlg::FactorBoxLeft()
{
    for (int i = 0; i < 4; ++i)
        m_boxes[std::size_t(i)]->setText(g_strCommon.None);
    for (QLabel* l : m_computed)
        l->setText(QStringLiteral("-"));
}

void BearingUserDlg::RefreshBoxes()
{
    const std::vector<int> lines = SelectedLines();
    // With 3 of 40 lines selected the counter reads "3 / 40", Delete is enabled and Save as is
    // not. With none selected it is the other way round, which allows saving into an empty
    // library.
    m_delete->setEnabled(BearingUserRules::DeleteEnabled(int(lines.size())));
    m_saveAs->setEnabled(BearingUserRules::SaveAsEnabled(int(lines.size())));
    m_counter->setText(BearingUserRules::CounterText(int(lines.size()), m_model->rowCount()));
    m_sizes->setEnabled(true);
    m_coef->setEnabled(true);
    if (lines.size() == 1) {
        const BearingBoxes boxes = BearingUserRules::BoxesOf(m_rules.Library()[std::size_t(lines.front())]);
        for (int i = 0; i < 8; ++i)
            m_boxes[std::size_t(i)]->setText(boxes.text[std::size_t(i)]);
        // Both buttons are set before ApplyMode, which reads them to decide which boxes to enable.
        m_sizes->setChecked(!boxes.coefficients);
        m_coef->setChecked(boxes.coefficients);
        ApplyMode();
        return;
    }
    for (int i = 0; i < 8; ++i) {
        m_boxes[std::size_t(i)]->clear();
        m_boxes[std::size_t(i)]->setEnabled(i < 4);
    }
    for (QLabel* l : m_computed)
        l->setText(QStringLiteral("-"));
}

// To be called after the library has changed. A line of 0 or more is selected; -1 keeps what is
// still selected and falls back to the first line when nothing is. The boxes are refreshed at the
// end even if the selection stayed the same.
void BearingUserDlg::Refill(int select)
{
    m_model->Reset();
    if (select >= 0)
        SelectLine(select);
    else if (SelectedLines().empty())
        SelectLine(0);
    RefreshBoxes();
}

void BearingUserDlg::SaveAs()
{
    const BearingBoxes boxes = ReadBoxTexts();
    const int line = m_rules.SaveAs(boxes, SelectedLines());
    if (line >= 0) {
        Refill(line);
        return;
    }
    // Back to the box that holds no number, its text ready to be typed over.
    if (const int box = BearingUserRules::NotNumberBox(boxes); box >= 0) {
        m_boxes[std::size_t(box)]->setFocus();
        m_boxes[std::size_t(box)]->selectAll();
    }
}

void BearingUserDlg::DeleteSelected()
{
    const int line = m_rules.Delete(SelectedLines());
    // The rules return -1 both when the user declines and when the last bearing is gone. Only the
    // second case changed the table, and the empty library tells them apart.
    if (line >= 0 || m_rules.Library().empty())
        Refill(line);
}

void BearingUserDlg::RunFind()
{
    const int line = RunBearingFind(m_rules.Library(), m_find->text(), *m_prompts);
    // A failed or cancelled search keeps the current selection. After a hit the list takes the
    // focus, so the Delete key then acts on the found bearing.
    if (line >= 0) {
        m_list->setFocus();
        SelectLine(line);
    }
}

void BearingUserDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only the find box acts on Enter; elsewhere it must not close unsaved.
        if (m_find->hasFocus())
            RunFind();
        return;
    }
    // Tied to the list's focus, so that pressing Delete while working in a text box does not
    // remove bearings.
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        DeleteSelected();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && m_list->hasFocus()) {
        m_list->selectAll();
        RefreshBoxes();
        return;
    }
    QDialog::keyPressEvent(event);
}
