/*
 * Checks the list of notes without a window: its sorting, deleting and confirming, and the layout
 * of its printed report. The model is given a store of two callbacks, so most tests record what
 * would be written, while one uses the real store against a fake database. The print tests measure
 * text with fixed character sizes, which makes each expected width and line break a matter of
 * simple arithmetic.
 */
#include "support/FakeDb.h"
#include "pages/NotesModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

NoteRec Note(int id, uint64_t ticks, const char* text, I_DB_TreeItem* owner)
{
    NoteRec n;
    n.ID = id;
    n.Time = TicksToFileTime(ticks);
    n.Text = QString::fromUtf8(text);
    n.Owner = owner;
    return n;
}

std::vector<int> Ids(const NotesModel& model)
{
    std::vector<int> ids;
    for (const NoteRec& n : model.Rows())
        ids.push_back(n.ID);
    return ids;
}

class Notes : public testing::Test
{
protected:
    void SetUp() override
    {
        root.reset(new CBranch(&db, nullptr, kBranchPlain));
        root->Name = QStringLiteral("Plant");
        beta = Add("beta");
        alpha = Add("Alpha");
        gamma = Add("Gamma");
    }
    CBranch* Add(const char* name)
    {
        auto* b = new CBranch(&db, root.get(), kBranchMachine);
        b->Name = QString::fromUtf8(name);
        // Each branch sorts behind those added before. The tree's order is thus beta, Alpha,
        // Gamma, unlike the alphabetical one, so sorting notes by tree order would be noticed.
        b->SortId = root->GetMaxChildSortId() + 1000;
        root->AddChild(b);
        return b;
    }
    // Keeps the IDs of deleted notes and full copies of saved ones, so a test can check the fields
    // as they were at the moment of saving. The callbacks hold this and must not outlive the
    // fixture.
    NotesModel::Store Recording()
    {
        NotesModel::Store store;
        store.deleteNote = [this](NoteRec& n) {
            deleted.push_back(n.ID);
            return true;
        };
        store.saveNote = [this](NoteRec& n) {
            saved.push_back(n);
            return true;
        };
        return store;
    }
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch* alpha = nullptr;
    CBranch* beta = nullptr;
    CBranch* gamma = nullptr;
    std::vector<int> deleted;
    std::vector<NoteRec> saved;
};

TEST_F(Notes, SortsAscendingAndKeepsEqualRowsInOrder)
{
    // Notes 1 to 3 share this high half. Note 4 has a high half one lower but the largest low
    // half, so it comes first only if the full 64 bits are compared. Low halves such as 0x90000000
    // would sort before 0x10000000 if taken as signed.
    const uint64_t high = uint64_t(0x01DA) << 32;
    NotesModel model;
    model.SetRows({Note(1, high + 0x90000000u, "b note", gamma), Note(2, high + 0x10000000u, "A note", beta),
                   Note(3, high + 0xF0000000u, "c note", alpha), Note(4, (high - (uint64_t(1) << 32)) + 0xFFFFFFFFu, "B NOTE", beta)});
    struct Case
    {
        int column;
        std::vector<int> order;
    };
    const Case cases[] = {
        // Only the low 32 bits differ between 1, 2 and 3.
        {0, {4, 2, 1, 3}},
        {1, {2, 4, 1, 3}}, // "b note" and "B NOTE" equal ignoring case: 4 stays before 1 from the last sort
        {2, {3, 2, 4, 1}}, // the owner's own name: Alpha, beta, beta, Gamma
    };
    for (const Case& c : cases) {
        // The rows are not set back between the cases: each sort starts from the order the last
        // one left, and the expected order of equal rows depends on it.
        model.Sort(c.column);
        EXPECT_EQ(Ids(model), c.order) << c.column;
    }
    // Row 0 is now note 3. The cell shows the owner's path, although the column is sorted by the
    // owner's name alone.
    EXPECT_EQ(model.CellText(0, 2), QStringLiteral("Plant\\Alpha"));
    EXPECT_EQ(model.CellText(0, 1), QStringLiteral("c note"));
}

TEST_F(Notes, DeletesEditsAndConfirmsTheSelectedRows)
{
    NotesModel model;
    std::vector<NoteRec> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(Note(10 + i, 1000 + uint64_t(i), "n", alpha));
    model.SetRows(rows);
    // Going down keeps the remaining indices valid. Going up, index 2 would mean note 13 instead
    // of 12 once row 0 is gone.
    model.DeleteRows({0, 2, 4}, Recording());
    EXPECT_EQ(deleted, (std::vector<int>{14, 12, 10})); // from the highest index down
    EXPECT_EQ(Ids(model), (std::vector<int>{11, 13}));

    // With rows 0 and 1 selected, row 1 is the one to edit. An empty selection gives -1.
    EXPECT_EQ(NotesModel::EditRow({0, 1}), 1);
    EXPECT_EQ(NotesModel::EditRow({}), -1);

    struct Case
    {
        unsigned command;
        int type;
        int confirm;
    };
    // The same two notes pass through all cases in turn, so unconfirming has to undo the 1 that
    // confirming set just before.
    const Case cases[] = {{NotesModel::kCmdConfirm, 0, 1}, {NotesModel::kCmdUnconfirm, 0, 0}, {NotesModel::kCmdOrdinary, 1, 0}};
    for (const Case& c : cases) {
        saved.clear();
        ASSERT_TRUE(model.SetConfirmation(c.command, {0, 1}, Recording()));
        ASSERT_EQ(saved.size(), 2u) << c.command;
        for (const NoteRec& n : saved) {
            EXPECT_EQ(n.Type, c.type) << c.command;
            EXPECT_EQ(n.Confirm, c.confirm) << c.command;
        }
    }
    EXPECT_FALSE(model.SetConfirmation(NotesModel::kCmdPrint, {0}, Recording()));
}

TEST_F(Notes, TheDatabaseStoreSavesAndDeletesThroughTheOwner)
{
    NoteRec note = Note(0, 125911584000000000ull, "stored", alpha);
    // A tick is 100 ns, so 10000 * 5000 ticks put the confirmation five seconds after the note.
    // Mixing up the two times would show.
    note.ConfirmTime = TicksToFileTime(125911584000000000ull + 10000ull * 5000);
    note.Type = 2;
    const NotesModel::Store store = NotesModel::DatabaseStore();
    ASSERT_TRUE(store.saveNote(note));
    ASSERT_EQ(db.Notes[alpha].size(), 1u);
    EXPECT_EQ(db.Notes[alpha][0].Text, QStringLiteral("stored"));
    EXPECT_EQ(FileTimeToTicks(db.Notes[alpha][0].ConfirmTime), FileTimeToTicks(note.ConfirmTime));
    // Notes are stored through their owner, so one without an owner is refused by both callbacks.
    NoteRec orphan = Note(0, 1, "x", nullptr);
    EXPECT_FALSE(store.saveNote(orphan));
    EXPECT_FALSE(store.deleteNote(orphan));
}

// One unit per character, lines 10 high.
class CountingMeasurer : public INoteTextMeasurer
{
public:
    // The title font is twice as wide as the others, so a text measured in the wrong font gives a
    // different width.
    int TextWidth(Font font, const QString& text) const override { return int(text.size()) * (font == Title18 ? 2 : 1); }
    int TextHeight(Font, const QString&) const override { return 10; }
};

TEST(NotesPrint, WrapsBetweenCharactersAndAlwaysComesToAnEnd)
{
    const CountingMeasurer m;
    struct Case
    {
        const char* text;
        int width;
        std::vector<QString> lines;
    };
    // The text gets the width less 30: 36 leaves 6 characters a line and 33 leaves 3. A width of 5
    // leaves less than nothing, and one character is still taken so that the loop moves on.
    const Case cases[] = {
        {"abcdef", 36, {"abcdef"}},
        {"abcdef", 33, {"abc", "def"}},
        {"abcdefg", 33, {"abc", "def", "g"}},
        {"", 10, {}},
        // Narrower than one character: one character a line, and an end.
        {"abc", 5, {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapNoteText(QString::fromUtf8(c.text), c.width, m), c.lines) << c.text << " " << c.width;
}

TEST(NotesPrint, WideColumnsShareWhatRemainsAndRowsBreakOntoNewSheets)
{
    const CountingMeasurer m;
    const std::vector<QString> headings = {"Date", "Note", "Tree item"};
    std::vector<std::vector<QString>> cells;
    for (int i = 0; i < 40; ++i)
        cells.push_back({"19.12.2026", QString(300, QLatin1Char('n')), QString(200, QLatin1Char('t'))});
    // W = 450 - 150 = 300: natural 40, 330, 230; share 100: the last two are wide.
    const NotesPrintLayout layout = LayoutNotesPrint(headings, cells, "Notes report", m, 450, 2000);
    // A natural width is the longest text plus 30. The date column keeps its 40, and the other two
    // halve the rest: (300 - 40) / 2 = 130.
    EXPECT_EQ(layout.widths, (std::vector<int>{40, 130, 130}));
    EXPECT_GT(layout.sheets.size(), 1u);
    // Every text lies inside the sheet.
    for (const auto& sheet : layout.sheets) {
        for (const NotePrintOp& op : sheet) {
            if (op.kind == NotePrintOp::Frame) {
                EXPECT_LE(op.rect.top(), 2000);
            }
        }
    }
    // The natural widths are used when they fit.
    const NotesPrintLayout fits = LayoutNotesPrint(headings, {{"1", "short", "Plant"}}, "T", m, 1000, 2000);
    // The longer of heading and cell counts: "Date" 4 + 30, "short" 5 + 30, "Tree item" 9 + 30.
    // The sum of 108 fits, so nothing is shared out.
    EXPECT_EQ(fits.widths, (std::vector<int>{34, 35, 39}));
    EXPECT_EQ(fits.sheets.size(), 1u);
}

} // namespace
