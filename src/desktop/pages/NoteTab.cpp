/*
 * Shows the notes as a list with one top-level item per model row, and turns clicks, keys and menu
 * choices into calls on NotesModel. The model's rows hold the data; after a change Rebuild makes
 * the items anew, so an item's position in the list is also its row index, and the selection
 * handling depends on that. The popup menu and the Delete key go through OnListCommand, while a
 * heading click and a double click call their methods directly. Dialogs and database access sit
 * behind replaceable callbacks. Printing collects the cell texts, lets LayoutNotesPrint turn them
 * into drawing steps and replays those on a painter.
 */
#include "pages/NoteTab.h"

#include "app/controls/DlgNotes.h"
#include "model/dbinterface/Protocol.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeWidget>

namespace {

// Extents in the printer's device units.
class PrinterMeasurer : public INoteTextMeasurer
{
public:
    explicit PrinterMeasurer(QPaintDevice* device)
    {
        // The loop index is the Font value, so kPoints must stay in the order of
        // INoteTextMeasurer::Font: 12 for Heading12, 18 for Title18, 10 for Cell10.
        for (int i = 0; i < 3; ++i)
            m_fonts[i] = MakeFont(device, kPoints[i]);
    }
    int TextWidth(Font font, const QString& text) const override
    {
        return QFontMetrics(m_fonts[font]).horizontalAdvance(text);
    }
    int TextHeight(Font font, const QString&) const override { return QFontMetrics(m_fonts[font]).height(); }
    const QFont& FontOf(Font font) const { return m_fonts[font]; }

private:
    static constexpr int kPoints[3] = {12, 18, 10};
    static QFont MakeFont(QPaintDevice* device, int points)
    {
        QFont font(QStringLiteral("Arial"));
        // A pixel size makes QFontMetrics, which is built without the printer, answer in the
        // printer's own units. At 600 dpi, 12 points give 600 * 12 / 72 = 100 pixels and 10 points
        // give 83. The lower bound of 1 is there because Qt accepts only pixel sizes above zero.
        font.setPixelSize(std::max(1, device->logicalDpiY() * points / 72));
        font.setWeight(QFont::Normal);
        return font;
    }
    QFont m_fonts[3];
};

} // namespace

CNoteTab::CNoteTab(const QString& name, I_Db* db, QWidget* parent) : CTab(name, db, ProtocolTab::kFree, parent)
{
    setAcceptDrops(false);
    m_list = new QTreeWidget(this);
    m_list->setGeometry(10, 10, 200, 200);
    m_list->setColumnCount(NotesModel::kColumns);
    m_list->setHeaderLabels({NotesModel::Heading(0), NotesModel::Heading(1), NotesModel::Heading(2)});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view take one row's height for all of them instead of measuring each item, which
    // keeps long lists quick.
    m_list->setUniformRowHeights(true);
    // Without clickable sections the header sends no sectionClicked, and sorting would stop
    // working.
    m_list->header()->setSectionsClickable(true);
    // A stretched last section would override the width that SetColumnWidths gives the third
    // column.
    m_list->header()->setStretchLastSection(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(at); });
    // Default answers for the editor and the delete question. The editor gets the caller's note by
    // reference, so what the dialog writes to it lands in the model's row.
    editNote = [](QWidget* parent, NoteRec& note) {
        CDlgNotes dialog(parent, note);
        return dialog.exec() == QDialog::Accepted;
    };
    askDelete = [this] {
        return QMessageBox::information(this, g_strNotes.PopUPDelete, g_strNotes.NotesDelete,
                                        QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    SetColumnWidths();
}

// The rows appear in the order given; an earlier sort by heading is not applied again to new
// notes.
void CNoteTab::FillList(const std::vector<NoteRec>& notes)
{
    m_model.SetRows(notes);
    Rebuild();
}

// Throws away the items and makes one per model row, in row order. New items start unselected, so
// a caller that needs the selection must read it before calling this.
void CNoteTab::Rebuild()
{
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    const auto& rows = m_model.Rows();
    items.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < NotesModel::kColumns; ++c)
            item->setText(c, m_model.CellText(i, c));
        item->setData(0, Qt::UserRole, int(i));
        items.push_back(item);
    }
    // The list takes ownership of the items here, and the next clear() deletes them. Adding them
    // in one call spares the view an update per row.
    m_list->addTopLevelItems(items);
    update();
}

void CNoteTab::SetColumnWidths()
{
    for (int c = 0; c < NotesModel::kColumns; ++c)
        m_list->setColumnWidth(c, NotesModel::ColumnWidth(width(), c));
}

void CNoteTab::resizeEvent(QResizeEvent* event)
{
    // The widths are shares of the page's width, so they are worked out again after each change of
    // size.
    CTab::resizeEvent(event);
    m_list->setGeometry(rect());
    SetColumnWidths();
    Rebuild();
}

void CNoteTab::paintEvent(QPaintEvent*)
{
    // The list covers the page.
}

// Walks the list from top to bottom, so the result is ascending whatever order the user clicked
// in. The positions can be used directly as indexes into the model's rows.
std::vector<int> CNoteTab::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

// Replaces the selection. Indexes outside the list are skipped, since topLevelItem gives null for
// them.
void CNoteTab::SelectRows(const std::vector<int>& rows)
{
    m_list->clearSelection();
    for (int row : rows) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            item->setSelected(true);
    }
}

// Sorting moves the model's rows themselves, so the old items no longer match and must be rebuilt.
// A second click on the same heading sorts ascending again; it does not reverse the order.
void CNoteTab::SortByColumn(int column)
{
    m_model.Sort(column);
    Rebuild();
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
}

void CNoteTab::DeleteSelected()
{
    // Read before Rebuild, which drops the selection. An unset askDelete counts as a refusal.
    const std::vector<int> selected = SelectedRows();
    if (askDelete && askDelete())
        m_model.DeleteRows(selected, store);
    Rebuild();
}

void CNoteTab::EditSelected()
{
    // With several rows selected the lowest one in the list is edited: rows 1 and 4 give 4.
    const int row = NotesModel::EditRow(SelectedRows());
    if (row < 0)
        return;
    // A reference into the model's vector, edited in place. The rows must not be replaced or
    // removed until the editor and saveNote have returned.
    NoteRec& note = m_model.Rows()[size_t(row)];
    if (editNote && editNote(parentWidget(), note) && store.saveNote)
        store.saveNote(note);
    Rebuild();
}

bool CNoteTab::OnListCommand(unsigned id)
{
    switch (id) {
    case NotesModel::kCmdDelete: DeleteSelected(); break;
    case NotesModel::kCmdEdit: EditSelected(); break;
    case NotesModel::kCmdConfirm:
    case NotesModel::kCmdUnconfirm:
    case NotesModel::kCmdOrdinary:
        // One call serves the three commands; the model picks the Type and Confirm values from the
        // id.
        m_model.SetConfirmation(id, SelectedRows(), store);
        Rebuild();
        break;
    case NotesModel::kCmdPrint: PrintWithDialog(); break;
    default: break;
    }
    return true;
}

// The entries depend on the selection, not on the row under the pointer: Edit and Delete need
// exactly one selected row, the three confirmation entries at least one, and Print is there
// whenever the list has rows.
void CNoteTab::ShowPopup(const QPoint& at)
{
    if (m_model.Rows().empty())
        return;
    QMenu menu(this);
    if (SelectedRows().size() == 1) {
        menu.addAction(g_strNotes.PopUPEdit, this, [this] { OnListCommand(NotesModel::kCmdEdit); });
        menu.addAction(g_strNotes.PopUPDelete, this, [this] { OnListCommand(NotesModel::kCmdDelete); });
        menu.addSeparator();
    }
    if (!SelectedRows().empty()) {
        // Confirmed, not yet confirmed, and no confirmation required.
        menu.addAction(g_strCommon.Confirm, this, [this] { OnListCommand(NotesModel::kCmdConfirm); });
        menu.addAction(g_strCommon.ConfirmUndo, this, [this] { OnListCommand(NotesModel::kCmdUnconfirm); });
        menu.addAction(g_strCommon.ConfirmCancel, this, [this] { OnListCommand(NotesModel::kCmdOrdinary); });
        menu.addSeparator();
    }
    menu.addAction(g_strNotes.PopUPPrint, this, [this] { OnListCommand(NotesModel::kCmdPrint); });
    // The position of the request is in viewport coordinates, below the header, so it is mapped
    // from the viewport and not from the list.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

bool CNoteTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
            OnListCommand(NotesModel::kCmdDelete);
        return true; // the list ignores every other key
    }
    return CTab::eventFilter(watched, event);
}

void CNoteTab::PrintWithDialog()
{
    if (m_model.Rows().empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer, QStringLiteral("Notes report"));
}

// Works in three stages: collect headings and texts, lay them out in printer units, then paint.
// The measurer supplies the fonts for both layout and painting, so the texts are drawn in the
// sizes they were measured in.
bool CNoteTab::PrintTo(QPrinter& printer, const QString& title)
{
    if (m_model.Rows().empty())
        return false;
    // Set before painting begins, because the name belongs to the print job that begin() starts.
    printer.setDocName(title);
    PrinterMeasurer measure(&printer);
    std::vector<QString> headings;
    for (int c = 0; c < NotesModel::kColumns; ++c)
        headings.push_back(NotesModel::Heading(c));
    std::vector<std::vector<QString>> cells;
    for (size_t r = 0; r < m_model.Rows().size(); ++r) {
        std::vector<QString> row;
        for (int c = 0; c < NotesModel::kColumns; ++c)
            row.push_back(m_model.CellText(r, c));
        cells.push_back(std::move(row));
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const NotesPrintLayout layout = LayoutNotesPrint(headings, cells, title, measure, page.width(), page.height());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (size_t s = 0; s < layout.sheets.size(); ++s) {
        // The painter starts on the first sheet, so a new page is needed only from the second one
        // on.
        if (s)
            printer.newPage();
        // The order of the steps matters: a Frame paints its inside white and would cover a Fill
        // or Text drawn in the same place before it.
        for (const NotePrintOp& op : layout.sheets[s]) {
            switch (op.kind) {
            case NotePrintOp::Frame:
                painter.setPen(Qt::black);
                painter.setBrush(Qt::white);
                painter.drawRect(op.rect);
                break;
            case NotePrintOp::Fill: painter.fillRect(op.rect, op.colour); break;
            case NotePrintOp::Text:
                painter.setFont(measure.FontOf(op.font));
                painter.setPen(op.colour);
                painter.drawText(op.rect, op.align, op.text);
                break;
            }
        }
    }
    painter.end();
    return true;
}
