#pragma once

#include "model/dbinterface/NoteRec.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// The rules of the notes page, free of widgets: the rows, their texts and
// order, what the commands do to the selected rows, and the layout of the
// printed list. User-interface thread only.
class NotesModel
{
public:
    static constexpr int kColumns = 3;
    static constexpr unsigned kCmdDelete = 33020;
    static constexpr unsigned kCmdEdit = 33046;
    static constexpr unsigned kCmdConfirm = 33048;
    static constexpr unsigned kCmdUnconfirm = 33053;
    static constexpr unsigned kCmdOrdinary = 33054;
    static constexpr unsigned kCmdPrint = 33152;

    void SetRows(const std::vector<NoteRec>& rows) { m_rows = rows; }
    const std::vector<NoteRec>& Rows() const { return m_rows; }
    std::vector<NoteRec>& Rows() { return m_rows; }

    // Column 0 the date of Time, 1 the text, 2 the owner's path with the root.
    QString CellText(size_t row, int column) const;
    static QString Heading(int column);
    // Column widths in pixels for a page width: 10 %, 50 %, 40 % of width - 16.
    static int ColumnWidth(int pageWidth, int column);

    // Ascending by the column (0 the full 64-bit Time, 1 the text, 2 the
    // owner's own name, both ignoring case); equal rows keep their order.
    void Sort(int column);

    // The database's side of the page's changes; tests replace it.
    struct Store
    {
        std::function<bool(NoteRec& note)> deleteNote; // I_Db::DeleteTreeNote of the owner
        std::function<bool(NoteRec& note)> saveNote;   // I_Db::SaveTreeNote of the owner
    };
    static Store DatabaseStore();

    // Deletes the notes of the selected rows (indexes in list order), from the
    // highest down, from the database and from the rows.
    void DeleteRows(const std::vector<int>& selected, const Store& store);
    // The row an edit opens: the highest selected; -1 without a selection.
    static int EditRow(const std::vector<int>& selected);
    // Commands 33048, 33053, 33054: Type and Confirm of every selected row,
    // each saved; false for another command.
    bool SetConfirmation(unsigned command, const std::vector<int>& selected, const Store& store);

private:
    std::vector<NoteRec> m_rows;
};

// What the printed list is measured with: the extent of a text in one of the
// three fonts, in device units of the printer.
class INoteTextMeasurer
{
public:
    enum Font { Heading12 = 0, Title18 = 1, Cell10 = 2 };
    virtual ~INoteTextMeasurer() = default;
    virtual int TextWidth(Font font, const QString& text) const = 0;
    virtual int TextHeight(Font font, const QString& text) const = 0;
};

// One drawing step of a printed sheet.
struct NotePrintOp
{
    enum Kind { Frame, Fill, Text };
    Kind kind = Frame;
    QRect rect;     // frame: the outline with a black pen and a white inside
    INoteTextMeasurer::Font font = INoteTextMeasurer::Cell10;
    QString text;
    int align = 0;  // Qt::Alignment of a text
    QColor colour;  // text colour, or the fill
};

struct NotesPrintLayout
{
    std::vector<int> widths; // column widths
    std::vector<std::vector<NotePrintOp>> sheets;
};

// Lays the list out on sheets of the printable size (device units).
NotesPrintLayout LayoutNotesPrint(const std::vector<QString>& headings, const std::vector<std::vector<QString>>& cells,
                                  const QString& title, const INoteTextMeasurer& measure, int pageWidth,
                                  int pageHeight);
// The lines of a text wrapped to width w between any two characters; every
// line holds at least one character, also in a column narrower than one.
std::vector<QString> WrapNoteText(const QString& text, int width, const INoteTextMeasurer& measure);
