/*
 * Exercises how DB_SQLite stores notes, tree marks and graph marks, against a real database file
 * in a temporary folder. The fixture opens the database and makes two branches and two cells that
 * share the ids 5 and 6, so a query that mixes up owner classes or owners shows at once. Tests
 * write through the save methods, or by direct SQL where rows or triggers must be forced, and then
 * read back or count rows. Refusing triggers on Tbl_TreeNotes serve both to prove that nothing was
 * written and to make a write fail.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "common/TimeValue.h"
#include "common/Units.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// Texts that must come back unchanged: quotes, printf directives, SQL.
const std::vector<QString> kTexts = {
    QStringLiteral("plain"),
    QStringLiteral("it's \"quoted\"; 100% %s %d %n"),
    QStringLiteral("'); DROP TABLE Tbl_CellNotes;--"),
    QString(),
    QStringLiteral("Lager \u00fcberpr\u00fcft \u2013 \u6e29\u5ea6"),
};

// A time value with milliseconds, as FILETIME.
FILETIME At(double ms) { return TimeValueToFileTime(5.0e11 + ms); }

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// a newly created database. The items are not saved as rows; they merely carry the ids that the
// notes and marks refer to.
class Notes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("notes.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("notes"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        // A branch and a cell with the same id: their rows must stay apart.
        branch = std::make_unique<CBranch>(db.get(), nullptr, kBranchMachine);
        branch->ID = 5;
        otherBranch = std::make_unique<CBranch>(db.get(), nullptr, kBranchMachine);
        otherBranch->ID = 6;
        cell = std::make_unique<CDataCell>(db.get(), nullptr);
        cell->ID = 5;
        otherCell = std::make_unique<CDataCell>(db.get(), nullptr);
        otherCell->ID = 6;
    }
    // The tree is freed while the database is still open. The four items belong to the fixture and
    // are destroyed later, with the members.
    void TearDown() override
    {
        db->FreeTree();
        db->Close();
    }

    // The value starts at -1, so a query that delivers nothing cannot be taken for a count of
    // zero. The condition goes into the SQL as it is; the text 1 counts the whole table.
    int Count(const char* table, const QString& where)
    {
        std::int32_t value = -1;
        db->SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where), {value});
        return value;
    }
    // Adds a new note, as id 0 matches no stored row. The confirm time is set 1000 ms after the
    // note time, so swapping the two columns would be noticed.
    bool AddTreeNote(I_DB_TreeItem* item, double ms, const QString& text, int type = 0, bool confirm = false)
    {
        return db->SaveTreeNote(item, 0, FileTimeToTimestamp(At(ms)), FileTimeToTimestamp(At(ms + 1000)), text, type,
                                confirm);
    }
    // A failed read is reported but does not stop the test, so callers check the size before they
    // index where the count matters.
    std::vector<NoteRec> TreeNotes(I_DB_TreeItem* item)
    {
        std::vector<NoteRec> notes;
        EXPECT_TRUE(db->ReadTreeNotes(item, notes));
        return notes;
    }
    // Makes SQLite abort each row-level INSERT, UPDATE or DELETE on Tbl_TreeNotes, as named by
    // event. The trigger is called refuse_ plus the event, and a test that wants to write again
    // must drop it by that name. A statement that touches no row does not fire it.
    void Refuse(const char* event)
    {
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Tbl_TreeNotes "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                    .arg(QLatin1String(event))));
    }

    // Members are destroyed in reverse order: first the items, which hold a pointer to the
    // database, then the database, then the sink it reports to, and the folder with the file last.
    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<CBranch> branch;
    std::unique_ptr<CBranch> otherBranch;
    std::unique_ptr<CDataCell> cell;
    std::unique_ptr<CDataCell> otherCell;
};

TEST_F(Notes, CellNotesSavedUpdatedAndReadBack)
{
    // Starts with two leftover records to show that reading replaces the content of the vector
    // instead of appending to it.
    std::vector<NoteRec> notes(2);
    ASSERT_TRUE(db->ReadCellNotes(cell.get(), notes));
    EXPECT_TRUE(notes.empty());

    // Id -1 adds a note here, and id 0 does so below for the other cell. Steps of 1001 ms change
    // both the second and the millisecond part: the third note lies at 2002 ms.
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        ASSERT_TRUE(db->SaveCellNote(cell.get(), -1, FileTimeToTimestamp(At(double(i) * 1001.0)), kTexts[i]));
    ASSERT_TRUE(db->SaveCellNote(otherCell.get(), 0, FileTimeToTimestamp(At(0)), QStringLiteral("other")));

    ASSERT_TRUE(db->ReadCellNotes(cell.get(), notes));
    ASSERT_EQ(notes.size(), kTexts.size());
    // Notes come back in the order they were saved, so index i can be compared directly with the
    // text it was made from.
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        EXPECT_EQ(notes[i].Text, kTexts[i]) << i;
        EXPECT_EQ(notes[i].OwnerId, 5) << i;
        EXPECT_EQ(FileTimeToTicks(notes[i].Time), FileTimeToTicks(At(double(i) * 1001.0))) << i;
        // Saving a cell note takes no confirm time, type or confirm flag, so these fields must
        // read as zero.
        EXPECT_EQ(FileTimeToTicks(notes[i].ConfirmTime), 0u) << i;
        EXPECT_EQ(notes[i].Type, 0) << i;
        EXPECT_EQ(notes[i].Confirm, 0) << i;
    }

    // A stored id rewrites that row in place: the number of notes, the id and the position stay as
    // they were.
    ASSERT_TRUE(db->SaveCellNote(cell.get(), notes[1].ID, FileTimeToTimestamp(At(42)), QStringLiteral("changed")));
    std::vector<NoteRec> again;
    ASSERT_TRUE(db->ReadCellNotes(cell.get(), again));
    ASSERT_EQ(again.size(), kTexts.size());
    EXPECT_EQ(again[1].ID, notes[1].ID);
    EXPECT_EQ(again[1].Text, QStringLiteral("changed"));
    EXPECT_EQ(FileTimeToTicks(again[1].Time), FileTimeToTicks(At(42)));

    // The branch of the same id has no cell notes, nor does an item never saved.
    std::vector<NoteRec> treeNotes;
    ASSERT_TRUE(db->ReadTreeNotes(branch.get(), treeNotes));
    EXPECT_TRUE(treeNotes.empty());
    CDataCell unsaved(db.get(), nullptr);
    // The vector still holds the notes of the first read, so this also shows that a read without
    // hits empties it and still succeeds.
    ASSERT_TRUE(db->ReadCellNotes(&unsaved, notes));
    EXPECT_TRUE(notes.empty());
}

TEST_F(Notes, TreeNotesKeepTypeConfirmAndConfirmTime)
{
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        ASSERT_TRUE(AddTreeNote(branch.get(), double(i) * 7.0, kTexts[i], int(i % 3), i % 2 == 1));
    ASSERT_TRUE(AddTreeNote(otherBranch.get(), 1.0, QStringLiteral("other")));

    const std::vector<NoteRec> notes = TreeNotes(branch.get());
    ASSERT_EQ(notes.size(), kTexts.size());
    // Type runs 0, 1, 2, 0, 1 and confirm is set for the odd indexes. For i = 3 this gives type 0,
    // confirm 1, a time offset of 21 ms and a confirm offset of 1021 ms.
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        EXPECT_EQ(notes[i].Text, kTexts[i]) << i;
        EXPECT_EQ(notes[i].OwnerId, 5) << i;
        EXPECT_EQ(notes[i].Type, int(i % 3)) << i;
        EXPECT_EQ(notes[i].Confirm, i % 2 == 1 ? 1 : 0) << i;
        EXPECT_EQ(FileTimeToTicks(notes[i].Time), FileTimeToTicks(At(double(i) * 7.0))) << i;
        EXPECT_EQ(FileTimeToTicks(notes[i].ConfirmTime), FileTimeToTicks(At(double(i) * 7.0 + 1000))) << i;
    }
    // Rewrites the first note with new values in all fields. The percent directive must again be
    // stored as plain text.
    ASSERT_TRUE(db->SaveTreeNote(branch.get(), notes[0].ID, FileTimeToTimestamp(At(3)), FileTimeToTimestamp(At(4)),
                                 QStringLiteral("%s confirmed"), 2, true));
    const std::vector<NoteRec> again = TreeNotes(branch.get());
    EXPECT_EQ(again[0].ID, notes[0].ID);
    EXPECT_EQ(again[0].Text, QStringLiteral("%s confirmed"));
    EXPECT_EQ(again[0].Type, 2);
    EXPECT_EQ(again[0].Confirm, 1);
    EXPECT_EQ(FileTimeToTicks(again[0].ConfirmTime), FileTimeToTicks(At(4)));
}

// A null id deletes every row of the item and no other item's rows.
TEST_F(Notes, DeletingOneAndAllNotes)
{
    // Four owners get three rows each. Cell and branch 5 are the ones deleted from; cell and
    // branch 6 show whether a delete reaches too far.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(db->SaveCellNote(cell.get(), 0, FileTimeToTimestamp(At(i)), QStringLiteral("c%1").arg(i)));
        ASSERT_TRUE(db->SaveCellNote(otherCell.get(), 0, FileTimeToTimestamp(At(i)), QStringLiteral("o%1").arg(i)));
        ASSERT_TRUE(AddTreeNote(branch.get(), i, QStringLiteral("t%1").arg(i)));
        ASSERT_TRUE(AddTreeNote(otherBranch.get(), i, QStringLiteral("u%1").arg(i)));
    }
    std::vector<NoteRec> notes;
    ASSERT_TRUE(db->ReadCellNotes(cell.get(), notes));
    // The id is passed by pointer into the vector, which is refilled only after the call. Deleting
    // c1 leaves c0 and c2, so c2 moves to index 1.
    ASSERT_TRUE(db->DeleteCellNotes(cell.get(), &notes[1].ID));
    ASSERT_TRUE(db->ReadCellNotes(cell.get(), notes));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].Text, QStringLiteral("c2"));
    const std::vector<NoteRec> tree = TreeNotes(branch.get());
    ASSERT_TRUE(db->DeleteTreeNotes(branch.get(), &tree[0].ID));
    EXPECT_EQ(TreeNotes(branch.get()).size(), 2u);

    // An id that no row has is not an error: deleting nothing succeeds.
    const int missing = 9999;
    EXPECT_TRUE(db->DeleteTreeNotes(branch.get(), &missing));
    ASSERT_TRUE(db->DeleteCellNotes(cell.get(), nullptr));
    ASSERT_TRUE(db->DeleteTreeNotes(branch.get(), nullptr));
    EXPECT_EQ(Count("Tbl_CellNotes", QStringLiteral("CellId = 5")), 0);
    EXPECT_EQ(Count("Tbl_CellNotes", QStringLiteral("CellId = 6")), 3);
    EXPECT_EQ(Count("Tbl_TreeNotes", QStringLiteral("TreeId = 5")), 0);
    EXPECT_EQ(Count("Tbl_TreeNotes", QStringLiteral("TreeId = 6")), 3);
}

TEST_F(Notes, TreeMarksSavedReadAndDeleted)
{
    UnitDesc user;
    // The unit text holds a byte outside ASCII, given with code page 1252, as well as quotes and a
    // percent sign. All of it must survive the trip through the database.
    user.SetUserUnit(QByteArray("m/s\xb2 '%'"), 1252);
    struct Case
    {
        QString name;
        double value;
        UnitDesc unit;
        int group;
    };
    // The cases cover a built-in unit, a user unit and a default unit, plus a null name, a
    // negative value and a negative group. The values 1480.5 and -0.25 are exact in binary, so
    // they can be compared with ==.
    const std::vector<Case> cases = {{QStringLiteral("Speed 'nominal' 100%"), 1480.5, UnitDesc(UR_Meter, UP_None), 3},
                                     {QStringLiteral("User unit"), -0.25, user, 0},
                                     {QString(), 0.0, UnitDesc(), -7}};
    for (const Case& c : cases) {
        TreeMarkRec mark;
        mark.ID = -1;
        mark.Name = c.name;
        mark.Value = c.value;
        mark.Unit = c.unit;
        mark.IdGroup = c.group;
        ASSERT_TRUE(db->SaveTreeMark(branch.get(), mark));
    }
    TreeMarkRec foreign;
    foreign.Name = QStringLiteral("foreign");
    ASSERT_TRUE(db->SaveTreeMark(otherBranch.get(), foreign));

    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(db->ReadTreeMarks(branch.get(), marks));
    ASSERT_EQ(marks.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The marks were saved with id -1, so a positive id shows that the database assigned one.
        EXPECT_GT(marks[i].ID, 0) << i;
        EXPECT_EQ(marks[i].Name, cases[i].name) << i;
        EXPECT_EQ(marks[i].Value, cases[i].value) << i;
        // Units are compared in their byte form, which is also how the other database test matches
        // stored units.
        EXPECT_EQ(marks[i].Unit.ToBytes(), cases[i].unit.ToBytes()) << i;
        EXPECT_EQ(marks[i].IdGroup, cases[i].group) << i;
    }

    // The record now carries its stored id, so saving it updates the row. The size check below
    // would catch an insert.
    marks[0].Name = QStringLiteral("renamed \"x\"");
    marks[0].Value = 2.0;
    ASSERT_TRUE(db->SaveTreeMark(branch.get(), marks[0]));
    std::vector<TreeMarkRec> again;
    ASSERT_TRUE(db->ReadTreeMarks(branch.get(), again));
    ASSERT_EQ(again.size(), cases.size());
    EXPECT_EQ(again[0].Name, QStringLiteral("renamed \"x\""));
    EXPECT_EQ(again[0].Value, 2.0);

    ASSERT_TRUE(db->DeleteTreeMarks(branch.get(), &again[1].ID));
    ASSERT_TRUE(db->ReadTreeMarks(branch.get(), again));
    EXPECT_EQ(again.size(), 2u);
    ASSERT_TRUE(db->DeleteAllTreeMarks(branch.get()));
    ASSERT_TRUE(db->ReadTreeMarks(branch.get(), again));
    EXPECT_TRUE(again.empty());
    // Deleting again when no marks are left still succeeds.
    EXPECT_TRUE(db->DeleteAllTreeMarks(branch.get()));
    // A null id removes all marks of the item. With the foreign mark gone as well, the whole table
    // must be empty.
    ASSERT_TRUE(db->DeleteTreeMarks(otherBranch.get(), nullptr));
    EXPECT_EQ(Count("Tbl_TreeMarks", QStringLiteral("1")), 0);
}

// Graph marks have no writer of their own; earlier databases hold them.
TEST_F(Notes, GraphMarksOfCellAndDataId)
{
    // Rows one and two match cell 5 with data id -1; the third differs in data id and the fourth
    // in cell, so neither may appear. ShowLine 257 is 256 + 1 and 256 has an empty low byte, so a
    // plain test for non-zero would give the wrong answer for the second row. The doubled quotes
    // are SQL escapes and read back as single ones.
    ASSERT_TRUE(db->Execute(QStringLiteral(
        "INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, IDUnitType, TextPosX, TextPosY, Text, ValueX, ValueY,"
        " OldType, ShowLine) VALUES (2, -1, 5, 3, 0.5, 0.25, 'peak ''1x'' 50%', 24.5, 1.5, 4, 257),"
        "(2, -1, 5, 0, 0, 0, 'b', 0, 0, 0, 256), (2, 7, 5, 0, 0, 0, 'other data', 0, 0, 0, 1),"
        "(2, -1, 6, 0, 0, 0, 'other cell', 0, 0, 0, 1)")));
    std::vector<GraphMarkRec> marks;
    ASSERT_TRUE(db->ReadGraphMarks(cell.get(), -1, marks));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].IDGraph, 2);
    EXPECT_EQ(marks[0].IDData, -1);
    EXPECT_EQ(marks[0].IDUnitType, 3);
    EXPECT_EQ(marks[0].TextPosX, 0.5);
    EXPECT_EQ(marks[0].TextPosY, 0.25);
    EXPECT_EQ(marks[0].Text, QStringLiteral("peak '1x' 50%"));
    EXPECT_EQ(marks[0].ValueX, 24.5);
    EXPECT_EQ(marks[0].ValueY, 1.5);
    EXPECT_EQ(marks[0].OldType, 4);
    EXPECT_TRUE(marks[0].ShowLine);  // low byte 1
    EXPECT_FALSE(marks[1].ShowLine); // low byte 0
    // The same vector is used again: its two earlier marks must give way to the one with data id
    // 7.
    ASSERT_TRUE(db->ReadGraphMarks(cell.get(), 7, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].IDData, 7);
}

// SaveTreeNotes compares entry i of the list with stored row i. Equal pairs are skipped, differing
// ones update the stored row, entries beyond the stored rows are inserted, and stored rows beyond
// the list are deleted. The ids in the list play no part in the pairing.
TEST_F(Notes, SaveTreeNotesPairsByPosition)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AddTreeNote(branch.get(), i * 10.0, QStringLiteral("n%1").arg(i)));
    const std::vector<NoteRec> stored = TreeNotes(branch.get());

    // Unchanged, even with a time less than a millisecond off: nothing written.
    std::vector<NoteRec> edited = stored;
    // A FILETIME tick is 100 ns, so 10000 ticks make a millisecond. Adding 9999 to a time on a
    // whole millisecond stays inside it and counts as unchanged.
    edited[2].Time = TicksToFileTime(FileTimeToTicks(edited[2].Time) + 9999);
    edited[2].ID = 12345; // the stored row's id counts, not the edited one's
    // With all three kinds of write refused, a successful save proves that no row was touched.
    Refuse("UPDATE");
    Refuse("INSERT");
    Refuse("DELETE");
    EXPECT_TRUE(db->SaveTreeNotes(branch.get(), edited));
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER refuse_UPDATE")));
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER refuse_INSERT")));
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER refuse_DELETE")));

    // Removing a note from the middle moves the later ones up a row.
    edited = stored;
    // Stored are n0, n1, n2, n3 and the list is n0, n2, n3. Row 1 is rewritten with n2, row 2 with
    // n3, and row 3 is deleted. The first three ids therefore stay while their texts move.
    edited.erase(edited.begin() + 1);
    ASSERT_TRUE(db->SaveTreeNotes(branch.get(), edited));
    std::vector<NoteRec> now = TreeNotes(branch.get());
    ASSERT_EQ(now.size(), 3u);
    const QStringList texts = {now[0].Text, now[1].Text, now[2].Text};
    EXPECT_EQ(texts, QStringList({"n0", "n2", "n3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now[i].ID, stored[i].ID) << i;

    // A changed confirm flag rewrites; an extra note is added.
    edited = now;
    // The flag alone makes the pair differ. The extra note stands at position 3, where no stored
    // row is left, so it is inserted.
    edited[0].Confirm = 1;
    NoteRec extra;
    extra.Time = At(77);
    extra.ConfirmTime = At(78);
    extra.Text = QStringLiteral("extra 'x' %d");
    extra.Type = 2;
    edited.push_back(extra);
    ASSERT_TRUE(db->SaveTreeNotes(branch.get(), edited));
    now = TreeNotes(branch.get());
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0].Confirm, 1);
    EXPECT_EQ(now[3].Text, extra.Text);
    EXPECT_EQ(now[3].Type, 2);

    // The first failed write ends it: nothing is deleted then.
    Refuse("UPDATE");
    // The list has two entries against four stored rows, so a full run would also delete two.
    // Because the update of the first row fails before that, all four must still be there.
    edited = {now[0], now[1]};
    edited[0].Text = QStringLiteral("changed");
    EXPECT_FALSE(db->SaveTreeNotes(branch.get(), edited));
    EXPECT_EQ(TreeNotes(branch.get()).size(), 4u);
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER refuse_UPDATE")));

    // An empty list has no pairs, so all stored notes of the branch are deleted.
    ASSERT_TRUE(db->SaveTreeNotes(branch.get(), {}));
    EXPECT_TRUE(TreeNotes(branch.get()).empty());
}

// What a cascade deletes: only the rows of the item of that class.
TEST_F(Notes, DeleteNotesMarksAndOldBandsOfCellOrBranch)
{
    // Gives a branch and a cell one row in each table concerned. Tbl_CellBands gets two rows, and
    // since both items have the same id, IsBranch alone tells them apart. An ASSERT in here leaves
    // the lambda, not the test.
    auto fill = [&](I_DB_TreeItem* b, CDataCell* c) {
        ASSERT_TRUE(AddTreeNote(b, 1, QStringLiteral("tree")));
        TreeMarkRec mark;
        mark.Name = QStringLiteral("mark");
        ASSERT_TRUE(db->SaveTreeMark(b, mark));
        ASSERT_TRUE(db->SaveCellNote(c, 0, FileTimeToTimestamp(At(1)), QStringLiteral("cell")));
        ASSERT_TRUE(db->Execute(
            QStringLiteral("INSERT INTO Tbl_GraphMarks(IDData, IDDataCell, Text) VALUES(-1, %1, 'g')").arg(c->ID)));
        ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_CellBands(CellId, Name, IsBranch) VALUES"
                                               "(%1, 'b', 1), (%2, 'c', 0)")
                                    .arg(b->ID)
                                    .arg(c->ID)));
    };
    fill(branch.get(), cell.get());
    fill(otherBranch.get(), otherCell.get());

    // One expected row count: the table, the condition that picks the rows, and how many must
    // remain.
    struct Left
    {
        const char* table;
        const char* where;
        int count;
    };
    // For the cell its notes, graph marks and the band row with IsBranch 0 go. The band row, note
    // and mark of the branch with the same id stay.
    ASSERT_TRUE(db->DeleteNotesMarksAndOldBands(cell.get()));
    const std::vector<Left> afterCell = {
        {"Tbl_CellNotes", "CellId = 5", 0},       {"Tbl_GraphMarks", "IDDataCell = 5", 0},
        {"Tbl_CellBands", "CellId = 5 AND IsBranch = 0", 0}, {"Tbl_CellBands", "CellId = 5 AND IsBranch = 1", 1},
        {"Tbl_TreeNotes", "TreeId = 5", 1},       {"Tbl_TreeMarks", "TreeId = 5", 1},
        {"Tbl_CellNotes", "CellId = 6", 1},       {"Tbl_GraphMarks", "IDDataCell = 6", 1}};
    for (const Left& l : afterCell)
        EXPECT_EQ(Count(l.table, QLatin1String(l.where)), l.count) << l.table << " " << l.where;

    ASSERT_TRUE(db->DeleteNotesMarksAndOldBands(branch.get()));
    // No band row is left for id 5, because the cell's row went in the step before and the
    // branch's row goes now. Id 6 keeps both of its band rows.
    const std::vector<Left> afterBranch = {{"Tbl_TreeNotes", "TreeId = 5", 0},
                                           {"Tbl_TreeMarks", "TreeId = 5", 0},
                                           {"Tbl_CellBands", "CellId = 5", 0},
                                           {"Tbl_TreeNotes", "TreeId = 6", 1},
                                           {"Tbl_TreeMarks", "TreeId = 6", 1},
                                           {"Tbl_CellBands", "CellId = 6", 2}};
    for (const Left& l : afterBranch)
        EXPECT_EQ(Count(l.table, QLatin1String(l.where)), l.count) << l.table << " " << l.where;

    // A branch that was never saved has nothing to delete and succeeds, while a null item is a
    // failure.
    CBranch unsaved(db.get(), nullptr, kBranchMachine);
    EXPECT_TRUE(db->DeleteNotesMarksAndOldBands(&unsaved));
    EXPECT_FALSE(db->DeleteNotesMarksAndOldBands(nullptr));
    // The other branch still has a tree note, so the trigger fires and the refused delete must
    // come back as false.
    Refuse("DELETE");
    EXPECT_FALSE(db->DeleteNotesMarksAndOldBands(otherBranch.get()));
}

// Each read, save and delete method called here must report false for a null item instead of using
// it.
TEST_F(Notes, NullItemsFail)
{
    std::vector<NoteRec> notes;
    std::vector<TreeMarkRec> marks;
    std::vector<GraphMarkRec> graphMarks;
    const DbTimestamp t = FileTimeToTimestamp(At(0));
    EXPECT_FALSE(db->ReadCellNotes(nullptr, notes));
    EXPECT_FALSE(db->ReadTreeNotes(nullptr, notes));
    EXPECT_FALSE(db->ReadTreeMarks(nullptr, marks));
    EXPECT_FALSE(db->ReadGraphMarks(nullptr, -1, graphMarks));
    EXPECT_FALSE(db->SaveCellNote(nullptr, 0, t, QStringLiteral("x")));
    EXPECT_FALSE(db->SaveTreeNote(nullptr, 0, t, t, QStringLiteral("x"), 0, false));
    EXPECT_FALSE(db->SaveTreeMark(nullptr, TreeMarkRec()));
    EXPECT_FALSE(db->DeleteCellNotes(nullptr, nullptr));
    EXPECT_FALSE(db->DeleteTreeNotes(nullptr, nullptr));
    EXPECT_FALSE(db->DeleteTreeMarks(nullptr, nullptr));
    EXPECT_FALSE(db->DeleteAllTreeMarks(nullptr));
    // The sum over the three tables shows that the refused saves left no row without an owner
    // behind.
    EXPECT_EQ(Count("Tbl_CellNotes", QStringLiteral("1")) + Count("Tbl_TreeNotes", QStringLiteral("1")) +
                  Count("Tbl_TreeMarks", QStringLiteral("1")),
              0);
}

} // namespace
