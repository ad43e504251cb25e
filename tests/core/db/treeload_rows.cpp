/*
 * Builds trees of branches and cells from rows written in the tests and checks their shape, order
 * and contents; one test alone opens a database file. BuildBranchTree has to run first, because it
 * sets up TreeRoot and fills the TreeIdMap through which AttachCells and LoadCells find the parent
 * of each cell row. AttachCells takes a ready array, while LoadCells pulls rows through
 * ReadCellsEach, which a subclass here overrides to choose their order and to break off. The tests
 * of bands and of record texts start from trees built the same way and then work on the items in
 * memory.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "db/TreeLoader.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "platform/InfoWnd.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// Keeps the last percentage from either progress call, but counts plain SetProgress calls alone.
// The start value -1 is no percentage, so a loader that never reports is noticed.
class LastProgress : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double percent) override
    {
        last = percent;
        ++calls;
    }
    void SetTextAndProgress(const QString&, double percent) override { last = percent; }
    void SetCaption(const QString&) override {}
    double last = -1.0;
    int calls = 0;
};

class BandCell : public CDataCell
{
public:
    BandCell(I_Db* db, I_DB_TreeItem* parent) : CDataCell(db, parent) {}
    int GetKind() const override { return DCK_Wideband; }
};

// A minimal branch row; in the rows of these tests Parent 0 marks the root. An ID of 7 gives the
// name B7.
TreeItemRec Branch(int id, int parent, int sortId = 0)
{
    TreeItemRec row;
    row.ID = id;
    row.Parent = parent;
    row.SortId = sortId;
    row.Type = kBranchPlain;
    row.Name = QStringLiteral("B%1").arg(id);
    return row;
}

CellItemRec Cell(int id, int parent, int kind, int sortId)
{
    CellItemRec row;
    row.ID = id;
    row.Parent = parent;
    row.DataType = kind;
    row.SortId = sortId;
    row.Name = QStringLiteral("C%1").arg(id);
    return row;
}

std::vector<int> ChildIds(const I_DB_TreeItem* item)
{
    std::vector<int> ids;
    for (const I_DB_TreeItem* child : item->GetChildren())
        ids.push_back(child->ID);
    return ids;
}

class TreeLoad : public ::testing::Test
{
protected:
    // Declared before db, which is given its address, so that it outlives db.
    RecordingSink sink;
    DB_SQLite db{QStringLiteral("plant"), &sink};
    TreeIdMap map;
};

TEST_F(TreeLoad, ZeroRowsFail)
{
    EXPECT_FALSE(BuildBranchTree(db, nullptr, 0, map, nullptr, 0, 20));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Failed to read tree!")});
    EXPECT_FALSE(db.TreeRoot);
    EXPECT_EQ(FindBranch(db, 1), nullptr);
}

TEST_F(TreeLoad, ChildrenFollowSortIdAndLevelsFollowTheTree)
{
    // 11 is linked under 12 before 12 itself is linked under the root.
    const std::vector<TreeItemRec> rows = {Branch(1, 0), Branch(2, 1, 2000), Branch(3, 1, 1000), Branch(11, 12),
                                           Branch(12, 3)};
    LastProgress progress;
    ASSERT_TRUE(BuildBranchTree(db, rows.data(), int(rows.size()), map, &progress, 0, 20));
    CBranch* root = db.TreeRoot.Get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ID, 1);
    EXPECT_EQ(ChildIds(root), (std::vector<int>{3, 2}));
    // Five rows give four calls, the last at 20 * 4 / 5 = 16, so the end of the range, 20, is not
    // reported here.
    EXPECT_EQ(progress.calls, 4);
    EXPECT_NEAR(progress.last, 16.0, 1e-9);
    CBranch* deep = FindBranch(db, 11);
    ASSERT_NE(deep, nullptr);
    // The path is 1, 3, 12, 11, three steps below the root, so the level must come out right even
    // though 11 got its parent before 12 did.
    EXPECT_EQ(deep->GetLevel(), 3);
    EXPECT_EQ(FindBranch(db, 1), root);
    // FindBranchById looks below the branch it is given and does not return that branch itself,
    // unlike FindBranch, which finds the root by its ID.
    EXPECT_EQ(FindBranchById(root, 1), nullptr);
    EXPECT_EQ(map.size(), 5u);
}

// Rows that cannot reach the root: the branches are not in the tree, nothing
// reaches them through the map, and (checked by the address sanitizer) none of
// them is leaked.
TEST_F(TreeLoad, UnreachableRowsAreLeftOutAndFreed)
{
    struct Case
    {
        const char* what;
        std::vector<TreeItemRec> rows;
        std::vector<int> absent;
    };
    // The root is 1 in each case. Branch 5 has a parent, but that parent hangs on 99, which has no
    // row; 9 hangs on the loop of 6 and 7; in the last case 2, 3 and 4 lead round to each other
    // although none is its own parent.
    const std::vector<Case> cases = {
        {"missing parent", {Branch(1, 0), Branch(2, 1), Branch(4, 99), Branch(5, 4)}, {4, 5}},
        {"own parent", {Branch(1, 0), Branch(2, 1), Branch(8, 8)}, {8}},
        {"two-branch loop", {Branch(1, 0), Branch(6, 7), Branch(7, 6), Branch(9, 7)}, {6, 7, 9}},
        {"loop through a descendant", {Branch(1, 0), Branch(2, 4), Branch(3, 2), Branch(4, 3)}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one db and one map, so each call must drop the former tree and entries:
        // branch 2 is in the map after the first two cases and has to be gone after the last.
        ASSERT_TRUE(BuildBranchTree(db, c.rows.data(), int(c.rows.size()), map, nullptr, 0, 20));
        for (int id : c.absent) {
            EXPECT_EQ(FindBranch(db, id), nullptr) << id;
            EXPECT_EQ(map.count(id), 0u) << id;
        }
        // Cells under them are not built either.
        std::vector<CellItemRec> cells;
        for (int id : c.absent)
            cells.push_back(Cell(100 + id, id, DCK_Wideband, 1000));
        ASSERT_TRUE(AttachCells(db, cells.data(), int(cells.size()), map, nullptr, 40, 60));
        for (int id : c.absent)
            EXPECT_EQ(FindDataCellById(db.TreeRoot.Get(), 100 + id), nullptr);
    }
}

TEST_F(TreeLoad, CellsOfUnknownKindsAreSkipped)
{
    // Checked first, since a factory that built nothing would make the skipped cells below look
    // right. The probe joins no tree, hence the unique_ptr.
    std::unique_ptr<CDataCell> probe(CreateDataCellFromRow(&db, Cell(1, 1, DCK_Wideband, 0)));
    ASSERT_NE(probe, nullptr) << "the factory builds no cell of a known kind";
    const std::vector<TreeItemRec> rows = {Branch(1, 0), Branch(2, 1)};
    ASSERT_TRUE(BuildBranchTree(db, rows.data(), int(rows.size()), map, nullptr, 0, 20));
    // Kinds 0 and 21 yield no cell, and parent 77 is in no branch row, so of six rows just 10, 13
    // and 14 become cells.
    std::vector<CellItemRec> cells = {Cell(10, 1, DCK_Spec, 1000), Cell(11, 2, 0, 1000), Cell(12, 2, 21, 2000),
                                      Cell(13, 2, DCK_Wideband, 3000), Cell(14, 2, DCK_Record, 4000),
                                      Cell(15, 77, DCK_Wideband, 1000)};
    for (int i = 0; i < 16; ++i)
        cells[4].MeasConditions[size_t(4 + i)] = static_cast<unsigned char>(i + 1);
    LastProgress progress;
    ASSERT_TRUE(AttachCells(db, cells.data(), int(cells.size()), map, &progress, 40, 60));
    EXPECT_NEAR(progress.last, 60.0, 1e-9);
    EXPECT_EQ(ChildIds(FindBranch(db, 2)), (std::vector<int>{13, 14}));
    CDataCell* spectrum = FindDataCellById(db.TreeRoot.Get(), 10);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetKind(), DCK_Spec);
    EXPECT_EQ(spectrum->GetParent(), db.TreeRoot.Get());
    EXPECT_EQ(FindDataCellById(db.TreeRoot.Get(), 15), nullptr);
}

// Hands its rows to LoadCells in the order given, as a back end reading the
// table in its own order does; a read can fail after some rows.
class ListedCells : public DB_SQLite
{
public:
    explicit ListedCells(IDbError* sink) : DB_SQLite(QStringLiteral("plant"), sink) {}
    bool ReadCellsEach(const std::function<bool(const CellItemRec&)>& onRow, I_InfoWnd*, double, double) override
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            // With failAfter = 2 the rows 0 and 1 are handed over and the read then fails. The
            // value must be below the number of rows to have an effect, and -1 never matches an
            // index.
            if (int(i) == failAfter)
                return false;
            if (!onRow(rows[i]))
                return false;
        }
        return true;
    }
    std::vector<CellItemRec> rows;
    int failAfter = -1;
};

// Rows in any order give the cells AttachCells gives from rows ordered by
// Parent, SortId, ID: each branch's cells follow SortId, then ID.
TEST_F(TreeLoad, CellsReadInAnyOrderAreLinkedBySortIdThenId)
{
    ListedCells listed(&sink);
    const std::vector<TreeItemRec> branches = {Branch(1, 0), Branch(2, 1, 1000), Branch(3, 1, 2000)};
    ASSERT_TRUE(BuildBranchTree(listed, branches.data(), int(branches.size()), map, nullptr, 0, 20));
    // Cells 20 and 21 share SortId 1000, and 21 comes first here, so the ID has to decide between
    // them. Cell 50 has no parent in the tree and 23 is of a kind that yields no cell.
    listed.rows = {Cell(30, 2, DCK_Wideband, 3000), Cell(21, 2, DCK_Wideband, 1000), Cell(40, 3, DCK_Wideband, 500),
                   Cell(20, 2, DCK_Wideband, 1000), Cell(22, 2, DCK_Wideband, 2000), Cell(50, 99, DCK_Wideband, 1),
                   Cell(23, 2, 0, 1500),           Cell(10, 1, DCK_Wideband, 9000)};
    LastProgress progress;
    ASSERT_TRUE(LoadCells(listed, map, &progress, 40, 80));
    EXPECT_NEAR(progress.last, 80.0, 1e-9);
    EXPECT_EQ(ChildIds(FindBranch(listed, 2)), (std::vector<int>{20, 21, 22, 30}));
    EXPECT_EQ(ChildIds(FindBranch(listed, 3)), (std::vector<int>{40}));
    EXPECT_EQ(ChildIds(listed.TreeRoot.Get()), (std::vector<int>{2, 3, 10}));
    CDataCell* cell = FindDataCellById(listed.TreeRoot.Get(), 22);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetParent(), FindBranch(listed, 2));
    EXPECT_EQ(FindDataCellById(listed.TreeRoot.Get(), 50), nullptr);
    EXPECT_EQ(FindDataCellById(listed.TreeRoot.Get(), 23), nullptr);
    listed.FreeTree();
}

// A read that fails half-way links no cell, and the cells built so far are
// freed (checked by the address sanitizer).
TEST_F(TreeLoad, AFailedCellReadLinksNoCell)
{
    ListedCells listed(&sink);
    const std::vector<TreeItemRec> branches = {Branch(1, 0), Branch(2, 1)};
    ASSERT_TRUE(BuildBranchTree(listed, branches.data(), int(branches.size()), map, nullptr, 0, 20));
    listed.rows = {Cell(20, 2, DCK_Wideband, 1000), Cell(21, 2, DCK_Wideband, 2000), Cell(22, 2, DCK_Wideband, 3000)};
    // Cells 20 and 21 have been handed over when the read breaks off before 22; neither may show
    // up under branch 2.
    listed.failAfter = 2;
    EXPECT_FALSE(LoadCells(listed, map, nullptr, 40, 80));
    EXPECT_TRUE(ChildIds(FindBranch(listed, 2)).empty());
    listed.FreeTree();
}

// Each row of the SQLite read starts empty: a row without conditions does not
// show those of the row before it.
TEST(CellRowRead, EachRowStartsFromAnEmptyRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("plant"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath(QStringLiteral("plant.wqd"))));
    // The full row has the lower ID and SortId. If it is read first, a record reused from row to
    // row would carry its bytes and text into the second one.
    ASSERT_TRUE(db.Execute(QStringLiteral(
        "INSERT INTO Tbl_Cell(ID, Name, Parent, SortId, DataType, MeasConditions, GraphView) "
        "VALUES(5, 'first', 1, 1000, 1, X'0102030405', 'view'), (6, 'second', 1, 2000, 1, NULL, NULL);")));
    std::vector<CellItemRec> read;
    ASSERT_TRUE(db.ReadCellsEach(
        [&](const CellItemRec& row) {
            read.push_back(row);
            return true;
        },
        nullptr, 40, 80));
    ASSERT_EQ(read.size(), 2u);
    // The rows are told apart by ID, so the test does not depend on the order of the read.
    const CellItemRec& second = read[0].ID == 6 ? read[0] : read[1];
    const CellItemRec& first = read[0].ID == 6 ? read[1] : read[0];
    EXPECT_EQ(first.MeasConditions[4], 5);
    EXPECT_EQ(first.GraphView, QStringLiteral("view"));
    EXPECT_EQ(second.Name, QStringLiteral("second"));
    EXPECT_TRUE(std::all_of(second.MeasConditions.begin(), second.MeasConditions.end(),
                            [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(second.GraphView.isEmpty());
    db.Close();
}

TEST_F(TreeLoad, EffectiveBandsFollowTheFilters)
{
    const std::vector<TreeItemRec> rows = {Branch(1, 0), Branch(2, 1)};
    ASSERT_TRUE(BuildBranchTree(db, rows.data(), int(rows.size()), map, nullptr, 0, 20));
    CBranch* upper = db.TreeRoot.Get();
    CBranch* lower = FindBranch(db, 2);
    auto addBand = [](BandsXml& list, const char* guid, int ignore) {
        BandXml* band = list.BandVect.AddNew();
        band->guid = QString::fromLatin1(guid);
        band->ignore = ignore;
    };
    // The upper branch has band A; the lower one has B and filters out A; the cell has C, D with
    // its ignore flag set, and a filter for B.
    addBand(*upper->Bands, "{A}", 0);
    addBand(*lower->Bands, "{B}", 0);
    lower->IgnrInhBands = QStringLiteral("{A}");
    auto* cell = new BandCell(&db, lower);
    lower->AddChild(cell);
    addBand(*cell->Bands, "{C}", 0);
    addBand(*cell->Bands, "{D}", 1);
    cell->IgnrInhBands = QStringLiteral("{B}");

    struct Case
    {
        I_DB_TreeItem* item;
        int own;
        int nested;
        QStringList guids;
    };
    // For the cell with nested 0, A falls to the lower branch's filter, B to the cell's own and D
    // to its ignore flag, which leaves C. With nested 1 the cell's own filter and flag do not
    // count, so B and D return, but A stays dropped.
    const std::vector<Case> cases = {
        // The cell drops B by its own filter, the lower branch drops A.
        {cell, 1, 0, {"{C}"}},
        {cell, 1, 1, {"{B}", "{C}", "{D}"}},
        // A branch asked for itself does not apply its own filter.
        {lower, 1, 0, {"{A}", "{B}"}},
        {upper, 1, 0, {"{A}"}},
    };
    for (const Case& c : cases) {
        BandList out;
        // The list starts with a null entry and must still end with one after the bands are added,
        // so the loop below skips nulls.
        out.push_back(nullptr);
        EXPECT_EQ(CollectEffectiveBands(c.item, out, c.own, c.nested), 1);
        QStringList guids;
        for (const auto& band : out) {
            if (band)
                guids << band->guid;
        }
        EXPECT_EQ(guids, c.guids) << c.item->ID << " own " << c.own << " nested " << c.nested;
        EXPECT_EQ(out.back(), nullptr);
    }
    BandList unchanged;
    // For an item that is neither branch nor cell the call answers 0 instead of 1.
    I_DB_TreeItem plain(&db);
    EXPECT_EQ(CollectEffectiveBands(&plain, unchanged, 1, 0), 0);
}

} // namespace

namespace {

// The five record texts a cell writes back, in the order of its row.
QStringList WrittenTexts(const CDataCell& cell)
{
    // CellWithTexts uses the same order, and the tests index into it: 0 graph view, 1 labels, 2
    // bands, 3 limits, 4 parameters.
    return {cell.GetGraphView()->ToText(), cell.GetLabels()->ToText(), cell.GetBandsXml()->ToText(),
            cell.GetLimits()->ToText(), cell.GetCellParams()->ToText()};
}

CellItemRec CellWithTexts(int id, const QStringList& texts)
{
    CellItemRec row = Cell(id, 1, DCK_Wideband, id * 1000);
    row.GraphView = texts[0];
    row.Labels = texts[1];
    row.Bands = texts[2];
    row.Limits = texts[3];
    row.XmlParams = texts[4];
    return row;
}

} // namespace

// Texts equal to a record's defaults are not parsed; every cell must still
// write back exactly what it was read from, and cells that were read from the
// same default text stay independent of each other.
TEST_F(TreeLoad, CellsWriteBackTheirTextsAndDefaultsStayPerCell)
{
    const QStringList defaults = {GraphView().ToText(), Labels().ToText(), BandsXml().ToText(),
                                  LimPackVect().ToText(), XmlCellParams().ToText()};
    GraphView view;
    view.ViewType = 3;
    // -0.0 compares equal to 0.0 though its sign differs, so judging by value could take this
    // member for an untouched default and lose the sign.
    view.WaterfallAngle = -0.0;
    Labels labels;
    labels.vLabels.AddNew()->guid = QStringLiteral("{label <1>}");
    BandsXml bands;
    bands.BandVect.AddNew()->name = QStringLiteral("1x");
    LimPackVect limits;
    limits.limVect.AddNew()->name = QStringLiteral("ISO");
    XmlCellParams params;
    params.ConfirmDtTm = 12345.5;
    const QStringList custom = {view.ToText(), labels.ToText(), bands.ToText(), limits.ToText(), params.ToText()};
    // Default texts with their members in another order are parsed like any other.
    QStringList reordered = defaults;
    reordered[0] = QStringLiteral("<GraphView><Grid>1</Grid><ViewType>0</ViewType></GraphView>\n");

    const std::vector<TreeItemRec> branches = {Branch(1, 0)};
    ASSERT_TRUE(BuildBranchTree(db, branches.data(), 1, map, nullptr, 0, 20));
    const std::vector<CellItemRec> rows = {CellWithTexts(1, defaults), CellWithTexts(2, defaults),
                                           CellWithTexts(3, custom), CellWithTexts(4, reordered)};
    ASSERT_TRUE(AttachCells(db, rows.data(), int(rows.size()), map, nullptr, 40, 60));
    CDataCell* first = FindDataCellById(db.TreeRoot.Get(), 1);
    CDataCell* second = FindDataCellById(db.TreeRoot.Get(), 2);
    CDataCell* changed = FindDataCellById(db.TreeRoot.Get(), 3);
    CDataCell* other = FindDataCellById(db.TreeRoot.Get(), 4);
    ASSERT_TRUE(first && second && changed && other);

    struct Case
    {
        const char* what;
        CDataCell* cell;
        QStringList texts;
    };
    QStringList reorderedWritten = defaults;
    GraphView reread;
    reread.FromText(reordered[0]);
    // The cell writes its members in the record's own order, so the expected text is that of a
    // GraphView which has read the same input, not the input itself.
    reorderedWritten[0] = reread.ToText();
    const std::vector<Case> untouched = {{"default texts", first, defaults},
                                         {"the same default texts", second, defaults},
                                         {"texts of their own", changed, custom},
                                         {"default values in another order", other, reorderedWritten}};
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrittenTexts(*c.cell), c.texts);
    }
    EXPECT_EQ(reorderedWritten[0].count(QStringLiteral("<Grid>1</Grid>")), 1);

    // Editing a cell read from the default text leaves the other one alone.
    first->GetGraphView()->ViewType = 7;
    first->GetCellParams()->ConfirmDtTm = 1.0;
    first->GetLabels()->vLabels.AddNew()->guid = QStringLiteral("{new}");
    // Had the two cells shared one record, ViewType 7 and the new label would show up here.
    EXPECT_EQ(WrittenTexts(*second), defaults);
    GraphView expectedView;
    expectedView.ViewType = 7;
    EXPECT_EQ(first->GetGraphView()->ToText(), expectedView.ToText());
    EXPECT_NE(first->GetLabels()->ToText(), defaults[1]);

    // A cell with its own texts, changed, writes what the full reading would
    // have made of the same change.
    changed->GetGraphView()->Grid = 2;
    // If the cell had dropped part of its text, a change to Grid alone would write a text that
    // lacks ViewType 3 or the angle; full is parsed from the complete text and serves as the
    // measure.
    GraphView full;
    full.FromText(custom[0]);
    full.Grid = 2;
    EXPECT_EQ(changed->GetGraphView()->ToText(), full.ToText());
    EXPECT_EQ(WrittenTexts(*second), defaults);
}
