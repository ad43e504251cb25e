/*
 * Keeps the notes as a plain vector and applies the page's commands to it by row index, passing
 * each change to the database through the Store callbacks. Sort reorders the vector itself, so
 * indexes taken before a sort or a deletion no longer point at the same notes. The second half is
 * the print layout, which is independent of the class: LayoutNotesPrint works out column widths,
 * breaks long texts with WrapNoteText and records frames, fills and texts as steps per sheet. It
 * draws nothing and knows fonts only through the measurer.
 */
#include "pages/NotesModel.h"

#include "common/TimeValue.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrBearings.h"

#include <algorithm>

// A row or column out of range gives an empty text, as does the branch of a note without an owner.
QString NotesModel::CellText(size_t row, int column) const
{
    if (row >= m_rows.size())
        return QString();
    const NoteRec& note = m_rows[row];
    switch (column) {
    case 0: return FormatFileTimeDate(note.Time);
    case 1: return note.Text;
    case 2: return note.Owner ? note.Owner->GetPath(true) : QString();
    default: return QString();
    }
}

QString NotesModel::Heading(int column)
{
    switch (column) {
    case 0: return g_strNotes.NotesColDate;
    case 1: return g_strNotes.NotesColNote;
    default: return g_strNotes.NotesColBranch;
    }
}

int NotesModel::ColumnWidth(int pageWidth, int column)
{
    static const int kPercent[kColumns] = {10, 50, 40};
    if (column < 0 || column >= kColumns)
        return 0;
    // The 16 pixels are taken off before the shares are formed, and fractions are cut: a page of
    // 1016 pixels gives 100, 500 and 400.
    return int(double(pageWidth - 16) * kPercent[column] / 100.0);
}

void NotesModel::Sort(int column)
{
    // A stable sort gives the order of repeated adjacent swaps.
    auto ownerName = [](const NoteRec& n) { return n.Owner ? n.Owner->GetName() : QString(); };
    switch (column) {
    case 0:
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const NoteRec& a, const NoteRec& b) {
            // Compares the time values and not the formatted texts, so the order does not depend
            // on the date format.
            return FileTimeToTicks(a.Time) < FileTimeToTicks(b.Time);
        });
        break;
    case 1:
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const NoteRec& a, const NoteRec& b) {
            return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
        });
        break;
    case 2: {
        // Each name once, not once per comparison.
        std::vector<std::pair<QString, size_t>> keys;
        keys.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys.emplace_back(ownerName(m_rows[i]), i);
        // Only the light pairs of name and old index are sorted; the notes are moved once,
        // afterwards.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        std::vector<NoteRec> sorted;
        sorted.reserve(m_rows.size());
        for (const auto& key : keys)
            sorted.push_back(std::move(m_rows[key.second]));
        m_rows = std::move(sorted);
        break;
    }
    // An unknown column leaves the order as it is.
    default: break;
    }
}

// Both callbacks find the database through the note's owner. A note without an owner, or whose
// owner has no database, is not written and the callback returns false.
NotesModel::Store NotesModel::DatabaseStore()
{
    Store store;
    store.deleteNote = [](NoteRec& note) {
        I_Db* db = note.Owner ? note.Owner->GetDb() : nullptr;
        const int id = note.ID;
        return db && db->DeleteTreeNotes(note.Owner, &id);
    };
    store.saveNote = [](NoteRec& note) {
        I_Db* db = note.Owner ? note.Owner->GetDb() : nullptr;
        return db && db->SaveTreeNote(note.Owner, note.ID, FileTimeToTimestamp(note.Time),
                                      FileTimeToTimestamp(note.ConfirmTime), note.Text, note.Type,
                                      note.Confirm != 0);
    };
    return store;
}

// Works on a sorted copy without duplicates, since a repeated index would otherwise remove a
// neighbour as well. A selection of 3, 1, 3 becomes 1, 3.
void NotesModel::DeleteRows(const std::vector<int>& selected, const Store& store)
{
    std::vector<int> order = selected;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // From the highest index down, because erasing a row shifts those behind it: removing 3 leaves
    // row 1 in place, while removing 1 first would turn row 3 into row 2.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it < 0 || size_t(*it) >= m_rows.size())
            continue;
        if (store.deleteNote)
            store.deleteNote(m_rows[size_t(*it)]);
        m_rows.erase(m_rows.begin() + *it);
    }
}

int NotesModel::EditRow(const std::vector<int>& selected)
{
    return selected.empty() ? -1 : *std::max_element(selected.begin(), selected.end());
}

bool NotesModel::SetConfirmation(unsigned command, const std::vector<int>& selected, const Store& store)
{
    int type = 0;
    int confirm = 0;
    switch (command) {
    case kCmdConfirm: type = 0; confirm = 1; break;
    case kCmdUnconfirm: type = 0; confirm = 0; break;
    case kCmdOrdinary: type = 1; confirm = 0; break;
    // Leaves before any row is touched, so an unknown command changes and saves nothing.
    default: return false;
    }
    for (int index : selected) {
        if (index < 0 || size_t(index) >= m_rows.size())
            continue;
        NoteRec& note = m_rows[size_t(index)];
        // Both fields are set before saveNote runs, because the database callback passes them on
        // from the note.
        note.Type = type;
        note.Confirm = confirm;
        if (store.saveNote)
            store.saveNote(note);
    }
    return true;
}

namespace {

constexpr int kP = 5;
constexpr int kMargin = 30;
constexpr int kLeft = 50;
constexpr int kTop = 130;

// The width a column needs for the text: its extent plus kMargin. LayoutNotesPrint adds the same
// margin to its column widths, so a text that set its column's width fits it exactly and is not
// wrapped.
int NaturalWidth(const QString& text, const INoteTextMeasurer& measure)
{
    return text.isEmpty() ? kMargin : measure.TextWidth(INoteTextMeasurer::Cell10, text) + kMargin;
}

} // namespace

// Cuts the text into pieces that, margin included, fit the width. With characters 10 wide and a
// width of 60, three fit (30 + 30), so "abcdefgh" becomes "abc", "def" and "gh".
std::vector<QString> WrapNoteText(const QString& text, int width, const INoteTextMeasurer& measure)
{
    std::vector<QString> lines;
    QString rest = text;
    // An empty text leaves here as one empty line if the width is at least kMargin; the loop below
    // would give it none.
    if (NaturalWidth(rest, measure) <= width) {
        lines.push_back(rest);
        return lines;
    }
    while (!rest.isEmpty()) {
        if (NaturalWidth(rest, measure) <= width) {
            lines.push_back(rest);
            break;
        }
        // The longest beginning that fits, but never less than one character:
        // a column narrower than a character still comes to an end.
        qsizetype length = rest.size() - 1;
        // Shortens by one character at a time and measures again, so it needs no assumption about
        // the width of single characters.
        while (length > 1 && NaturalWidth(rest.left(length), measure) > width)
            --length;
        // Reached with 0 when one character is left that does not fit. Taking it anyway keeps rest
        // shrinking, so the loop ends.
        if (length < 1)
            length = 1;
        lines.push_back(rest.left(length));
        rest = rest.mid(length);
    }
    return lines;
}

NotesPrintLayout LayoutNotesPrint(const std::vector<QString>& headings, const std::vector<std::vector<QString>>& cells,
                                  const QString& title, const INoteTextMeasurer& measure, int pageWidth,
                                  int pageHeight)
{
    using F = INoteTextMeasurer;
    NotesPrintLayout layout;
    const int columns = int(headings.size());
    // The room for the sum of the column widths. Each column later adds 2 * kP of padding and the
    // table starts at kLeft, so three columns that fill W end at 50 + W + 30, which is pageWidth -
    // 70.
    const int W = pageWidth - 150;
    const int B = pageHeight;
    // The bottom of the title box: room for a title line, a gap of 15 and a heading line below
    // kTop. The heading row starts another 15 further down.
    const int T = kTop + measure.TextHeight(F::Title18, QStringLiteral("Width")) + 3 * kP +
                  measure.TextHeight(F::Heading12, QStringLiteral("Width"));
    const int h = measure.TextHeight(F::Cell10, QStringLiteral("Width"));

    std::vector<int> natural(size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        int widest = measure.TextWidth(F::Heading12, headings[size_t(i)]);
        for (const auto& row : cells) {
            const QString& text = size_t(i) < row.size() ? row[size_t(i)] : QString();
            // An empty cell is measured as one letter, so a column without texts keeps a visible
            // width.
            widest = std::max(widest, measure.TextWidth(F::Cell10, text.isEmpty() ? QStringLiteral("E") : text));
        }
        natural[size_t(i)] = kMargin + widest;
    }
    int total = 0;
    for (int w : natural)
        total += w;
    layout.widths = natural;
    if (total > W && columns > 0) {
        // Columns up to an equal share keep their width; the wider ones split what is left evenly.
        // With W = 900 and natural widths of 100, 700 and 400 the share is 300, the first column
        // stays at 100 and the other two get (900 - 100) / 2 = 400 each.
        const int share = W / columns;
        int others = 0;
        int wide = 0;
        for (int w : natural) {
            if (w > share)
                ++wide;
            else
                others += w;
        }
        const int each = wide ? (W - others) / wide : 0;
        for (int& w : layout.widths) {
            if (w > share)
                w = each;
        }
    }

    layout.sheets.emplace_back();
    auto* sheet = &layout.sheets.back();
    const QColor headingColour(114, 106, 16);
    int y = T + 3 * kP;
    int x = kLeft;
    for (int i = 0; i < columns; ++i) {
        const int w = layout.widths[size_t(i)];
        // For each heading the frame comes first, as it paints its inside white; the grey fill is
        // inset by 2 units to leave the outline visible, and the text goes on top.
        sheet->push_back({NotePrintOp::Frame, QRect(QPoint(x, y), QPoint(x + w + 2 * kP, y + h + 4 * kP)), F::Cell10, {}, 0, {}});
        sheet->push_back({NotePrintOp::Fill, QRect(QPoint(x + 2, y + 2), QPoint(x + w + 2 * kP - 2, y + h + 4 * kP - 2)),
                          F::Cell10, {}, 0, QColor(220, 220, 220)});
        sheet->push_back({NotePrintOp::Text, QRect(QPoint(x + kP, y + kP), QPoint(x + kP + w, y + 2 * kP + h)), F::Cell10,
                          headings[size_t(i)], int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine),
                          headingColour});
        x += w + 2 * kP;
    }
    const int right = x;
    y += h + 4 * kP;
    // Added after the heading cells because the box spans the whole table, whose right edge is
    // known only now.
    sheet->push_back({NotePrintOp::Frame, QRect(QPoint(kLeft, kTop), QPoint(right, T)), F::Cell10, {}, 0, {}});
    const int titleHeight = measure.TextHeight(F::Title18, title);
    sheet->push_back({NotePrintOp::Text, QRect(QPoint(kLeft, 150 + kP), QPoint(right, 150 + kP + titleHeight)), F::Title18,
                      title, int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), QColor(115, 115, 115)});

    y += 5 * kP;
    for (const auto& row : cells) {
        if (B < y + h + 4 * kP) {
            layout.sheets.emplace_back();
            // Adding a sheet can move the existing ones in memory, so the pointer must be taken
            // again. The new sheet carries on with rows at kTop; title and headings are on the
            // first sheet only.
            sheet = &layout.sheets.back();
            y = kTop;
        }
        // The row grows only for the first of its widest texts.
        int widestColumn = 0;
        int widest = -1;
        for (int i = 0; i < columns; ++i) {
            const int natural = NaturalWidth(size_t(i) < row.size() ? row[size_t(i)] : QString(), measure);
            if (natural > widest) {
                widest = natural;
                widestColumn = i;
            }
        }
        int extra = 0;
        if (columns > 0 && layout.widths[size_t(widestColumn)] < widest) {
            const auto lines = WrapNoteText(row[size_t(widestColumn)], layout.widths[size_t(widestColumn)], measure);
            // Every further line adds h + 25. With h = 20 and three lines, extra is 90 and the
            // frame ends at y + 25 + 20 + 90 = y + 135, exactly where the third line ends (3 *
            // 45).
            extra = int(lines.size() - 1) * (h + 5 * kP);
        }
        int bottom = y;
        x = kLeft;
        for (int i = 0; i < columns; ++i) {
            const int w = layout.widths[size_t(i)];
            const QString text = size_t(i) < row.size() ? row[size_t(i)] : QString();
            const auto lines = WrapNoteText(text, w, measure);
            // All cells of the row use the same extra, so their frames end at the same height.
            const QRect frame(QPoint(x, y), QPoint(x + w + 2 * kP, y + 5 * kP + h + extra));
            sheet->push_back({NotePrintOp::Frame, frame, F::Cell10, {}, 0, {}});
            bottom = std::max(bottom, frame.bottom());
            int lineTop = y + kP;
            for (size_t j = 0; j < lines.size(); ++j) {
                const int lineBottom = y + int(j + 1) * (5 * kP + h);
                // The text starts 25 units inside the cell. A line that fits is at most w - 30
                // wide, so it ends by x + w - 5, before the frame's right edge at x + w + 10.
                sheet->push_back({NotePrintOp::Text, QRect(QPoint(x + 5 * kP, lineTop), QPoint(x + 5 * kP + w, lineBottom)),
                                  F::Cell10, lines[j], int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                                  Qt::black});
                lineTop = lineBottom;
            }
            x += w + 2 * kP;
        }
        // The next row starts on this row's bottom edge, so the two frames share one line.
        y = bottom;
    }
    return layout;
}
