// The statements the MS SQL Server back end sends, against their expected text,
// through a connection that only records (no MS SQL server runs here).
#include "support/DbTestSupport.h"

#include "db_server/DbMsSql.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/SensorRec.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/RecordRow.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/Labels.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace {

// Every statement is recorded; a row read answers with the next scripted
// integer in its first integer column (1 when none is left), a row list with
// no rows.
template <class Base>
class Recording : public Base
{
public:
    using Base::Base;
    // Plain statements are recorded as they are and reported as done, so a call under test runs
    // through to its last statement. The order of the list is the order of sending.
    bool Execute(const QString& sql) override
    {
        sent << sql;
        return true;
    }
    // Keeps the number of bound values behind the text, not the values: an insert with 14 question
    // marks ends in "[14]". A placeholder without its value, or a value too many, shows up as a
    // different number.
    bool ExecuteBound(const QString& sql, const std::vector<ParamBinding>& params) override
    {
        sent << QStringLiteral("%1 [%2]").arg(sql).arg(params.size());
        return true;
    }
    // Writes one number at most; the targets of the other columns keep what the caller had in
    // them. An answer is used up by each row read, even by one that has no integer column, so
    // scripted answers have to be counted per call and not per number needed.
    int SelectRow(const QString& sql, const std::vector<ColumnBinding>& columns) override
    {
        sent << sql;
        // The default of 1 suits both common questions: a count then says that something is there,
        // and a new row gets the id 1.
        const int answer = answers.empty() ? 1 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        for (const ColumnBinding& c : columns) {
            if (c.type == BindType::Integer) {
                std::memcpy(c.target, &answer, sizeof answer);
                // Stops at the first integer column. In a read of a whole row that is usually the
                // id, so the object being read takes the answer as its own id.
                break;
            }
        }
        return 1;
    }
    // Reports success with no rows, whatever an earlier count said. Readers therefore send their
    // list statement but get nothing to build objects from.
    bool SelectWithProgress(const QString& sql, int& rowCount, int, I_InfoWnd*, const QString&,
                            const std::vector<ColumnBinding>&, double, double) override
    {
        sent << sql;
        rowCount = 0;
        return true;
    }
    // Every table asked for is there.
    bool HasTable(const QString&, bool) override { return true; }
    // The calls append here, and a test may rewrite entries before they are compared.
    QStringList sent;
    // Taken from the front, one for each row read. Assigning a new list drops answers that are
    // left over from earlier calls.
    std::deque<int> answers;
};
using RecordingMsSql = Recording<DB_MsSql_2008>;

class RecordingProgress : public I_InfoWnd
{
public:
    void SetProgress(double percent) override { steps << percent; }
    QList<double> steps;
};

// One case of the table: the calls to make and the complete list of statements they must send. The
// lists are compared as a whole, so an extra, missing or reordered statement fails just as a
// changed word does.
struct Golden
{
    const char* what;
    // The layout the connection starts with: 1 for the shared tables with a CellId, 0 for a table
    // per cell. A run may switch it halfway.
    int routeFormat;
    // Gets the connection, a root branch with id 1 and a child cell of type 1 with id 5. These
    // numbers come back in the expected texts.
    std::function<void(RecordingMsSql&, CBranch*, CDataCell*)> run;
    QStringList expected;
};

// Runs each case on a fresh recording connection. The texts have to match character by character,
// including tabs, double spaces, missing semicolons and the places where the [dbo]. prefix is
// absent. Ids in the texts are either set by hand or come from the scripted answers, which is why
// the order of the calls within a case must not change.
TEST(MsSqlTexts, StatementsOfEveryFamily)
{
    const Golden rows[] = {
        {"tree: a new branch, its update, the list and the re-reads", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell*) {
             // The branch has no id yet, so the first save inserts it.
             auto* branch = new CBranch(&db, root, 1);
             root->AddChild(branch);
             // The identity read answers 1, and the branch becomes number 1. Its sensor count then
             // also answers 1 while the list brings no row, so six sensor rows are inserted
             // between the branch's insert and its update.
             db.SaveTreeItem(branch);
             // The branch has its id now, so the second save is an update with the same 14 values.
             db.SaveTreeItem(branch);
             TreeItemRec* rows = nullptr;
             int count = 0;
             // The count answers 1, so the list statement follows. It delivers no rows, and the
             // array is the caller's to delete.
             db.ReadBranches(rows, count, nullptr, 0, 100);
             delete[] rows;
             db.RereadTreeItem(branch);
             DbTimestamp t;
             // Asks for the Modified column alone, where the re-read before it fetches the whole
             // row.
             db.GetTreeItemModified(branch, t);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree(Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, IcoId, Bands, IgnrInhBands, Groups, XmlParams, Modified) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?); [14]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Sensors WHERE TreeId = 1;"),
             QStringLiteral("SELECT ID, TreePos, Channel, SensorId, Type, K, Q, Unit, Powering, Pos, Angle FROM [dbo].Tbl_Tree_Sensors WHERE TreeId = 1"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Bearings WHERE TreeId = 1;"),
             QStringLiteral("SELECT ID, TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed  FROM [dbo].Tbl_Tree_Bearings WHERE TreeId = 1 ORDER BY Name ASC;"),
             QStringLiteral("UPDATE [dbo].Tbl_Tree SET Name = ?, Parent = ?, SortId = ?, Type = ?, IcoId = ?, Speed_Hz = ?, Speed_Factor = ?, Tacho_Factor = ?, Stopped = ?, Bands = ?, IgnrInhBands = ?, Groups = ?, XmlParams = ?, Modified = ? WHERE ID = 1; [14]"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_Tree;"),
             QStringLiteral("SELECT \t\t\t\t  ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, IcoId, \t\t\t\t  Labels, Bands, IgnrInhBands, Groups, XmlParams \t\t\t\t  FROM [dbo].Tbl_Tree ORDER BY ID, SortId, Parent ASC"),
             QStringLiteral("SELECT \t\t\t\t  \t\tID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, IcoId, \t\t\t\t\t\tLabels, Bands, IgnrInhBands, Groups, XmlParams, Modified  \t\t\t\t   FROM Tbl_Tree WHERE ID = 1"),
             QStringLiteral("SELECT Modified FROM Tbl_Tree WHERE ID = 1")}},
        {"cells: insert, update, list, re-read, graph settings and labels", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell* cell) {
             // A new cell without an id, as a counterpart to the ready made cell 5: saving the
             // first inserts, saving the second updates.
             CDataCell* added = CreateDataCell(7, &db, root);
             root->AddChild(added);
             db.SaveCellRow(added);
             db.SaveCellRow(cell);
             CellItemRec* rows = nullptr;
             int count = 0;
             db.ReadCells(rows, count, nullptr, 0, 100);
             delete[] rows;
             // The row read puts the default answer 1 into the cell's first integer column, its
             // id. The cell is number 5 before this call and number 1 after it.
             db.ReadCell(cell);
             // Therefore names ID = 1 in its text, not 5.
             db.SaveGraphView(cell);
             Labels labels;
             // Labels belong to the record with id 8. Saving and reading both ask first whether
             // that record exists, and the default answer 1 lets them go on.
             db.SaveDynRecordLabels(added, 8, labels);
             db.ReadDynRecordLabels(added, 8, labels);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Cell(Name, Parent, DataType, SortId, SubType, MeasConditions, DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, Labels, Bands, Limits, IgnrInhBands, XmlParams, Modified) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?); [19]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell SET Name = ?, Parent = ?, DataType = ?, SortId = ?, SubType = ?, MeasConditions = ?, DbFlags = ?, LastMeasured = ?, IntervalType = ?, Interval = ?, ToRoute = ?, RouteEntry = ?, MaxSeverityId = ?, Labels = ?, Bands = ?, Limits = ?, IgnrInhBands = ?, XmlParams = ?, Modified = ? WHERE ID = 5; [19]"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_Cell;"),
             QStringLiteral("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, LastMeasured, IntervalType, Interval, ToRoute, \t\t\t\t  RouteEntry, MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams FROM [dbo].Tbl_Cell ORDER BY Parent, SortId, ID ASC"),
             QStringLiteral("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, LastMeasured, IntervalType, Interval, ToRoute, \t\t\t\t  RouteEntry, MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams FROM [dbo].Tbl_Cell WHERE ID = 5"),
             QStringLiteral("UPDATE Tbl_Cell SET GraphView = ? WHERE ID = 1; [1]"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_Cell_Dyns WHERE ID = 8;"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyns SET Labels=? WHERE ID = 8; [1]"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_Cell_Dyns WHERE ID = 8;"),
             QStringLiteral("SELECT Labels FROM [dbo].Tbl_Cell_Dyns WHERE ID = 8;")}},
        {"deletes of a branch and of cells in both layouts", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell* cell) {
             auto* branch = new CBranch(&db, root, 1);
             // Set by hand so that the branch counts as stored and its id can be told from the
             // root's 1 and the cell's 5.
             branch->ID = 9;
             root->AddChild(branch);
             // The tree row goes first, then the rows that hang on it. Bands of branches and cells
             // share one table, so IsBranch = 1 has to keep a cell with the same number out of the
             // delete.
             db.DeleteTreeItem(branch, nullptr, 0, 100);
             // Two zeros for the two counts, states and limit groups: with nothing there, no
             // deletes are sent for them.
             db.answers = {0, 0};
             db.DeleteCellRows(cell);
             // The same call in the other layout: instead of deleting the cell's rows from the
             // shared table it drops the table Tbl_Cell_Stat_5.
             db.Route_Format = 0;
             // The first call has used up its zeros. Without new ones the counts would answer 1,
             // and further statements would follow.
             db.answers = {0, 0};
             db.DeleteCellRows(cell);
             // The calls above remove rows and leave the object to the test, which used it twice.
             delete cell;
         },
         {
             QStringLiteral("DELETE FROM [dbo].Tbl_Tree WHERE Id = 9;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Tree_Sensors WHERE TreeId = 9;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TreeNotes WHERE TreeId = 9;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Tree_Bearings WHERE TreeId = 9;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_CellBands WHERE CellId = 9 AND IsBranch = 1;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_CellStates;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE DataCellId = 5;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Cell_Stats WHERE CellId = 5;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Cell WHERE Id = 5;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_CellStates;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE DataCellId = 5;"),
             QStringLiteral("DROP TABLE [dbo].Tbl_Cell_Stat_5;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Cell WHERE Id = 5;")}},
        {"dynamic records", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell*) {
             // Type 7 is a cell with dynamic records, so its texts name the Dyn tables, while cell
             // 5 of type 1 uses the Stat tables.
             CDataCell* spectra = CreateDataCell(7, &db, root);
             spectra->ID = 6;
             root->AddChild(spectra);
             DynRecordHeader h;
             const unsigned char data[4] = {1, 2, 3, 4};
             int id = 0;
             // Answers the identity read after the insert, so the new record becomes number 42.
             db.answers = {42};
             // The cell id 6 stands in the text as a number and is not bound: 19 columns are
             // named, but 18 values are passed.
             db.SaveDynRecord(spectra, id, TimeValueToFileTime(0), h, data, 4, 1);
             // The first call stored 42 in id, which turns the same call into an update of that
             // record.
             db.SaveDynRecord(spectra, id, TimeValueToFileTime(0), h, data, 4, 1);
             const FILETIME at = TimeValueToFileTime(0);
             // A null time leaves the Time column out, which makes 8 values. With a time, as in
             // the next call, there are 9.
             db.UpdateDynRecordParams(spectra, id, h, nullptr);
             db.UpdateDynRecordParams(spectra, id, h, &at);
             DynRecordEntry* entries = nullptr;
             int count = 0;
             // A count of 0 ends the listing, so no list statement is expected after it.
             db.answers = {0};
             db.ListDynRecords(spectra, entries, count, nullptr, 0, 100);
             unsigned char* out = nullptr;
             int length = 0, form = 0;
             FILETIME t;
             db.ReadDynRecord(spectra, id, t, h, out, length, form);
             // The buffer comes from ReadDynRecord and is released with std::free, even where
             // nothing was read.
             std::free(out);
             // In the shared table the reset needs the CellId condition, or it would clear the
             // severities of other cells too.
             db.ResetDynSeverities(spectra);
             TimeValue a, b;
             // The two ends of the range are asked for separately, the minimum first.
             db.GetDynTimeRange(spectra, a, b);
             // From here on the texts name Tbl_Cell_Dyn_6. The insert has no CellId column there,
             // and the reset has no condition, because the table belongs to one cell.
             db.Route_Format = 0;
             // A fresh 0 is needed, since id still holds 42 and would lead to an update.
             int none = 0;
             db.SaveDynRecord(spectra, none, TimeValueToFileTime(0), h, data, 4, 1);
             db.ResetDynSeverities(spectra);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Cell_Dyns(CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, Type, Instrument, MaxSeverityId) \t\t\t\t\t\t  VALUES(6,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?); [18]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyns SET Time = ?, Data = ?, Size = ?, DataLength = ?, DataStep = ?, Min1 = ?, Min2 = ?, Max1 = ?, Max2 = ?, DC_A = ?, DC_B = ?, Avg = ?, FFTWindow = ?, Speed_Hz = ?, Flags = ?, Type = ?, Instrument = ?, MaxSeverityId = ? WHERE ID = 42; [18]"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyns SET DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, FFTWindow = ?, Speed_Hz = ?, MaxSeverityId = ?, Instrument = ? WHERE ID = 42; [8]"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyns SET DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, FFTWindow = ?, Speed_Hz = ?, MaxSeverityId = ?, Instrument = ?, Time = ? WHERE ID = 42; [9]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Cell_Dyns WHERE CellId = 6;"),
             QStringLiteral("SELECT Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, Type, Instrument, MaxSeverityId, DATALENGTH(Data) FROM [dbo].Tbl_Cell_Dyns WHERE ID = 42;"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyns SET MaxSeverityId=0 WHERE CellId = 6;"),
             QStringLiteral("SELECT MIN(Time) FROM [dbo].Tbl_Cell_Dyns WHERE CellId=6;"),
             QStringLiteral("SELECT MAX(Time) FROM [dbo].Tbl_Cell_Dyns WHERE CellId=6;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Cell_Dyn_6(Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, Type, Instrument, MaxSeverityId) \t\t\t\t\t\t  VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?); [18]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Dyn_6 SET MaxSeverityId=0;")}},
        {"250 records by their ids, then all of a cell", 1,
         [](RecordingMsSql& db, CBranch*, CDataCell* cell) {
             // 250 ids, 1000 to 1249, are enough to fill more than two batches.
             std::vector<int> ids(250);
             for (int i = 0; i < 250; ++i)
                 ids[std::size_t(i)] = 1000 + i;
             // The first id goes alone, then come batches of up to 100: 1 + 100 + 100 + 49 = 250.
             // The newest time left in the cell is asked for once, after the last batch.
             db.DeleteDynRecordsByIds(cell, ids.data(), 250, nullptr, 0, 100);
             // Replaces each long delete by the number of ids in it, counted as commas plus one:
             // 99 commas make 100 ids. Just the statements of the first call are in the list at
             // this point, so the delete of the second call below keeps its full text.
             for (QString& s : db.sent) {
                 // Only the number of ids each batch names.
                 if (s.startsWith(QStringLiteral("DELETE")))
                     s = QStringLiteral("DELETE of %1 ids").arg(s.count(QLatin1Char(',')) + 1);
             }
             // A single id of -1 stands for all records of the cell and leads to one delete by
             // CellId.
             const int all = -1;
             db.DeleteDynRecordsByIds(cell, &all, 1, nullptr, 0, 100);
         },
         {
             QStringLiteral("DELETE of 1 ids"),
             QStringLiteral("DELETE of 100 ids"),
             QStringLiteral("DELETE of 100 ids"),
             QStringLiteral("DELETE of 49 ids"),
             QStringLiteral("SELECT MAX(Time) FROM [dbo].Tbl_Cell_Dyns WHERE CellId = 5;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Cell_Dyns WHERE CellId = 5;"),
             QStringLiteral("SELECT MAX(Time) FROM [dbo].Tbl_Cell_Dyns WHERE CellId = 5;")}},
        {"statistics blocks", 1,
         [](RecordingMsSql& db, CBranch*, CDataCell* cell) {
             // A block without an id is inserted. No identity read follows in the expected list,
             // so the new id does not come back into the block.
             StatBlockInfo block;
             const unsigned char data[3] = {7, 8, 9};
             block.Size = 3;
             // The checksum may be negative. It travels as a bound value, so the sign does not
             // appear in the text.
             block.CRC = -5;
             db.StoreStatBlock(cell, block, data);
             // With an id the same call updates that row, and the later read and delete name 12 as
             // well.
             block.Id = 12;
             db.StoreStatBlock(cell, block, data);
             StatBlockInfo* blocks = nullptr;
             int count = 0;
             // Lists the blocks without their data. The bytes come from ReadStatBlock, one block
             // at a time.
             db.ListStatBlocks(cell, blocks, count);
             delete[] blocks;
             unsigned char* out = nullptr;
             // Gives the read a size of 3, which fits the three bytes above, where the default
             // would be 1.
             db.answers = {3, 3};
             db.ReadStatBlock(cell, block, out);
             std::free(out);
             db.DeleteStatBlock(cell, block);
             TimeValue a, b;
             // The range runs from the earliest TimeFrom to the latest TimeTo, because a block
             // covers a span of time and has no single moment.
             db.GetStatTimeRange(cell, a, b);
             SYSTEMTIME modified;
             // The time of change comes from the cell's own row, not from its blocks.
             db.GetCellModified(cell, modified);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Cell_Stats(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) VALUES(5,?,?,?,?,?,?,?); [7]"),
             QStringLiteral("UPDATE [dbo].Tbl_Cell_Stats SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ?, CRC = ?, Flags = ? WHERE Id = 12; [7]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Cell_Stats WHERE CellId=5;"),
             QStringLiteral("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM [dbo].Tbl_Cell_Stats WHERE CellId = 5;"),
             QStringLiteral("SELECT TimeFrom, TimeTo, Size, Count, CRC, Flags, Data, DATALENGTH(Data) FROM [dbo].Tbl_Cell_Stats WHERE Id = 12;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Cell_Stats WHERE Id = 12;"),
             QStringLiteral("SELECT MIN(TimeFrom) FROM [dbo].Tbl_Cell_Stats WHERE CellId=5;"),
             QStringLiteral("SELECT MAX(TimeTo) FROM [dbo].Tbl_Cell_Stats WHERE CellId=5;"),
             QStringLiteral("SELECT Modified FROM  Tbl_Cell WHERE Id = 5;")}},
        {"notes and marks", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell* cell) {
             // Bound as a value wherever it is used, so the date does not appear in any expected
             // text.
             const DbTimestamp t{2024, 1, 2, 3, 4, 5, 0};
             std::vector<NoteRec> notes;
             // The count answers 1, so the select is sent too. The same holds for the other reads
             // of this case.
             db.ReadCellNotes(cell, notes);
             db.ReadTreeNotes(root, notes);
             const int id = 3;
             // A pointer to an id deletes that one note. The null pointer in the next call deletes
             // all notes of the cell. Tree notes and tree marks follow the same rule.
             db.DeleteCellNotes(cell, &id);
             db.DeleteCellNotes(cell, nullptr);
             db.DeleteTreeNotes(root, &id);
             db.DeleteTreeNotes(root, nullptr);
             // Id 0 inserts and id 3 updates. The cell id is part of the insert text, and the
             // update leaves it alone, so both bind two values.
             db.SaveCellNote(cell, 0, t, QStringLiteral("a"));
             db.SaveCellNote(cell, 3, t, QStringLiteral("a"));
             // Tree notes also carry a type, a confirmation and its time, which makes 5 bound
             // values instead of 2.
             db.SaveTreeNote(root, 0, t, t, QStringLiteral("a"), 2, true);
             db.SaveTreeNote(root, 3, t, t, QStringLiteral("a"), 2, true);
             std::vector<GraphMarkRec> marks;
             // Both the record and the cell are in the condition: with a table per cell, record
             // ids repeat from cell to cell, so 12 alone would not be unique.
             db.ReadGraphMarks(cell, 12, marks);
             std::vector<TreeMarkRec> treeMarks;
             db.ReadTreeMarks(root, treeMarks);
             db.DeleteTreeMarks(root, &id);
             db.DeleteTreeMarks(root, nullptr);
             // A mark as constructed counts as new and is inserted.
             TreeMarkRec mark;
             db.SaveTreeMark(root, mark);
             // Set by hand because no identity read follows the insert. The next save is then an
             // update of mark 4.
             mark.ID = 4;
             db.SaveTreeMark(root, mark);
         },
         {
             QStringLiteral("SELECT COUNT(Id) FROM [dbo].Tbl_CellNotes WHERE CellId =5;"),
             QStringLiteral("SELECT Id, CellId, Time, Text FROM [dbo].Tbl_CellNotes WHERE CellId = 5;"),
             QStringLiteral("SELECT COUNT(Id) FROM [dbo].Tbl_TreeNotes WHERE TreeId =1;"),
             QStringLiteral("SELECT Id, TreeId, Time, Text, Type, Confirm, ConfirmTime FROM [dbo].Tbl_TreeNotes WHERE TreeId = 1;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_CellNotes WHERE Id = 3;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_CellNotes WHERE CellId = 5;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TreeNotes WHERE Id = 3;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TreeNotes WHERE TreeId = 1;"),
             QStringLiteral("INSERT INTO Tbl_CellNotes(CellId, Time, Text) VALUES(5, ?, ?); [2]"),
             QStringLiteral("UPDATE [dbo].Tbl_CellNotes SET Time = ?, Text = ? WHERE ID = 3; [2]"),
             QStringLiteral("INSERT INTO [dbo].Tbl_TreeNotes(TreeId, Time, Text, Type, Confirm, ConfirmTime) VALUES(1, ?, ?, ?, ?, ?); [5]"),
             QStringLiteral("UPDATE [dbo].Tbl_TreeNotes SET Time = ?, Text = ?, Type = ?, Confirm = ?, ConfirmTime = ? WHERE ID = 3; [5]"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_GraphMarks WHERE IDData = 12 AND IDDataCell = 5;"),
             QStringLiteral("SELECT ID, IdGraph, IdUnitType, TextPosX, TextPosY, Text, ValueX, ValueY, OldType, ShowLine FROM [dbo].Tbl_GraphMarks WHERE IDData = 12 AND IDDataCell = 5;"),
             QStringLiteral("SELECT COUNT(Id) FROM [dbo].Tbl_TreeMarks WHERE TreeId =1;"),
             QStringLiteral("SELECT Id, Name, Value, Unit, IdGroup FROM [dbo].Tbl_TreeMarks WHERE TreeId = 1;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TreeMarks WHERE Id = 3;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TreeMarks WHERE TreeId = 1;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_TreeMarks(TreeId, Name, Value, Unit, IdGroup) VALUES(1, ?, ?, ?, ?); [4]"),
             QStringLiteral("UPDATE [dbo].Tbl_TreeMarks SET Name = ?, Value = ?, Unit = ?, IdGroup = ? WHERE ID = 4; [4]")}},
        {"limit groups and levels", 1,
         [](RecordingMsSql& db, CBranch*, CDataCell* cell) {
             std::vector<LimitGroupRec> groups;
             // One zero for each of the three reads below, so each of them stops after its count.
             db.answers = {0, 0, 0};
             // Type 2 adds a condition on LimitGType. Type 4 in the next call adds none and takes
             // the groups of the cell whatever their type.
             db.ReadCellLimitGroups(5, 2, groups);
             db.ReadCellLimitGroups(5, 4, groups);
             db.ReadAllLimitGroups(groups);
             LimitGroupRec group;
             // The identity read gives the group the id 21, so the second save updates the row
             // that the first one made.
             db.answers = {21};
             db.SaveLimitGroup(group);
             db.SaveLimitGroup(group);
             // Group 8 is not there and group 9 is. A delete statement is sent for the second one
             // alone.
             db.answers = {0, 1};
             db.DeleteLimitGroup(8);
             db.DeleteLimitGroup(9);
             // Clearing the whole table also counts first and sends the delete because the answer
             // is not 0.
             db.answers = {2};
             db.DeleteAllLimitGroups();
             LimitLevelRec level;
             // An id of -1 marks a level that is not stored yet.
             level.ID = -1;
             // Neither the record nor the argument names a usable group here, and the expected
             // list holds no statement for this call.
             db.SaveLimitLevel(level, 0);
             // Becomes the level's id after the insert into group 21, so the next save is an
             // update of row 31.
             db.answers = {31};
             db.SaveLimitLevel(level, 21);
             db.SaveLimitLevel(level, 21);
             std::vector<LimitLevelRec> levels;
             db.ReadLimitLevels(21, levels);
             // The join drops levels whose alert type has no severity row and sorts the others by
             // severity. The count before it has no join, so it can be higher than the number of
             // rows that follow.
             db.ReadLimitLevelsWithSeverity(21, levels);
             // Levels are deleted without a count beforehand, unlike the groups above.
             db.DeleteLimitLevel(31);
             db.DeleteAllLimitLevels();
             (void)cell;
         },
         {
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE DataCellId = 5 AND LimitGType = 2;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE DataCellId = 5;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_LimitGroups(Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, L2Val, L1Val, H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, LimitGType, DetectType, LimitDetectTp) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?); [18]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_LimitGroups SET Name = ?, BandId = ?, StateId = ?, UnitId = ?, OneLastValId = ?, LastValCnt = ?, L3Val = ?, L2Val = ?, L1Val = ?, H1Val = ?, H2Val = ?, H3Val = ?, LimitsValid = ?, ChangeType = ?, DataCellId = ?, LimitGType = ?, DetectType = ?, LimitDetectTp = ? WHERE ID = 21; [18]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE Id = 8;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups WHERE Id = 9;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_LimitGroups WHERE Id = 9"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitGroups;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_LimitGroups"),
             QStringLiteral("INSERT INTO [dbo].Tbl_LimitLevels(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?); [9]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_LimitLevels SET LimitGroupId = ?, AlertType = ?, L3DownEnable = ?, L3ToL2 = ?, L2ToL1 = ?, L1ToH1 = ?, H1ToH2 = ?, H2ToH3 = ?, H3Up = ? WHERE Id = 31; [9]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitLevels WHERE LimitGroupId = 21;"),
             QStringLiteral("SELECT ID, LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up FROM [dbo].Tbl_LimitLevels WHERE LimitGroupId = 21;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_LimitLevels WHERE LimitGroupId = 21;"),
             QStringLiteral("SELECT l.ID, l.LimitGroupId, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, l.L1ToH1, l.H1ToH2, l.H2ToH3, l.H3Up FROM [dbo].Tbl_LimitLevels l INNER JOIN [dbo].Tbl_Severity s ON l.AlertType = s.Id WHERE l.LimitGroupId = 21 ORDER BY s.Severity ASC;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_LimitLevels WHERE Id = 31"),
             QStringLiteral("DELETE FROM [dbo].Tbl_LimitLevels")}},
        {"recordings and the move into the shared tables", 0,
         [](RecordingMsSql& db, CBranch* root, CDataCell*) {
             // Type 16 is a cell of recordings. Its rows live in Tbl_Records, with the cell id as
             // a condition, even in format 0.
             CDataCell* rec = CreateDataCell(16, &db, root);
             rec->ID = 7;
             root->AddChild(rec);
             RecordRow* rows = nullptr;
             int count = 0;
             db.ListRecordRows(rec, rows, count);
             delete[] rows;
             RecordRow row;
             // The id of the new recording, which StoreRecord writes into row.
             db.answers = {15};
             db.StoreRecord(rec, row, QString());
             // Updates recording 15 with 3 values. The insert had 4, because it also binds the
             // cell id.
             db.StoreRecord(rec, row, QString());
             // The same row is given twice, and one delete is sent for each entry, with no check
             // for duplicates.
             db.DeleteRecordRow(rec, {row, row}, nullptr, 0, 100);
             // Takes the tree away from the connection without destroying it. With no cells to
             // move, the conversion sends just the statement that stores the new format.
             db.TreeRoot.Release();
             db.ConvertToRouteFormat();
             // Hands the tree back, so that FreeTree at the end of the case has it to free.
             db.TreeRoot.Reset(root);
         },
         {
             QStringLiteral("SELECT COUNT(ID) FROM Tbl_Records WHERE CellId = 7;"),
             QStringLiteral("SELECT ID, Time, Note, Instrument FROM Tbl_Records WHERE CellId = 7;"),
             QStringLiteral("INSERT INTO Tbl_Records(CellId, Time, Note, Instrument) VALUES(?,?,?,?); [4]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE Tbl_Records SET Time = ?, Note = ?, Instrument = ? WHERE ID = 15; [3]"),
             QStringLiteral("DELETE FROM Tbl_Records WHERE ID=15;"),
             QStringLiteral("DELETE FROM Tbl_Records WHERE ID=15;"),
             QStringLiteral("UPDATE Tbl_Info SET Route_Format=1")}},
        {"sub types, routes, states, bands, severities, templates", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell* cell) {
             // The sub types are counted as 0, so the list statement is left out. The zeros
             // further down do the same for their tables.
             db.answers = {0};
             db.ReadSubTypes();
             // For sub types and routes -1 means not stored yet. The save replaces it with the id
             // from the server, here 17, which the update and the delete then use.
             int id = -1;
             db.answers = {17};
             db.SaveSubTypeRow(id, QStringLiteral("s"), MeasConditionsBlock{});
             db.SaveSubTypeRow(id, QStringLiteral("s"), MeasConditionsBlock{});
             db.DeleteSubTypeRow(id);
             RouteRow route;
             route.ID = -1;
             // The count and the list are separate fields and have to agree: one entry, the cell
             // 5.
             route.CellCount = 1;
             route.CellList = {5};
             // The id of the new route. The list below then runs on the default answer 1, so its
             // select is sent.
             db.answers = {3};
             db.SaveRouteRow(route);
             db.SaveRouteRow(route);
             RouteRow* routes = nullptr;
             unsigned count = 0;
             // Asks for the byte length of the cell list and not for its content. No row comes
             // back, so no content is fetched.
             db.ReadRoutes(routes, count);
             delete[] routes;
             // Built from the row after its save, so it carries the id 3 that the delete names.
             CRoute stored(&db, route);
             db.DeleteRouteRow(&stored);
             // Cell states start from 0 where sub types start from -1. The first save sets it to
             // 4, and the second one updates.
             int state = 0;
             db.answers = {4};
             db.SaveCellState(cell, state, QStringLiteral("st"), 0, 1);
             db.SaveCellState(cell, state, QStringLiteral("st"), 0, 1);
             // Asks for the state by its own id, 4, and not by its cell, after a count that
             // answers 1.
             db.ReadCellState(state);
             db.DeleteCellState(state);
             std::vector<CellBandRec> bands;
             db.answers = {0};
             // Called with the branch, so the condition is IsBranch = 1. The count of 0 ends it
             // without a delete.
             db.DeleteCellBands(root);
             // One new severity. The first save writes the id 6 into the element, so saving the
             // same list again updates it.
             std::vector<SeverityRec> levels(1);
             db.answers = {6};
             db.SaveSeverities(levels);
             db.SaveSeverities(levels);
             db.answers = {0};
             db.ReadSeverities();
             // The id is bound here and not written into the text, hence the question mark and the
             // [1].
             db.DeleteSeverityRow(6);
             // A new template. It gets the id 8 from its first save, and its update and delete use
             // that id.
             Protocol tab;
             db.answers = {8};
             db.SaveTabTemplateRow(&tab);
             db.SaveTabTemplateRow(&tab);
             db.answers = {0};
             db.ReadTabTemplates();
             db.DeleteTabTemplateRow(&tab);
         },
         {
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_SubTypes"),
             QStringLiteral("INSERT INTO [dbo].Tbl_SubTypes(Name, Data) VALUES(?,?); [2]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_SubTypes SET Name = ?, Data = ? WHERE Id = 17; [2]"),
             QStringLiteral("DELETE FROM [dbo].Tbl_SubTypes WHERE Id = 17"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Routes(Name, Guid, CellCount, CellList) VALUES(?,?,?,?); [4]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Routes SET Name = ?, Guid = ?, CellCount = ?, CellList = ? WHERE Id = 3; [4]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Routes;"),
             QStringLiteral("SELECT ID, Name, Guid, CellCount, DATALENGTH(CellList) FROM [dbo].Tbl_Routes;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Routes WHERE ID = 3;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_CellStates(CellId, Name, ValMin, ValMax) VALUES(?,?,?,?); [4]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_CellStates SET CellId = ?, Name = ?, ValMin = ?, ValMax = ? WHERE Id = 4; [4]"),
             QStringLiteral("SELECT COUNT(Id) FROM [dbo].Tbl_CellStates WHERE Id = 4;"),
             QStringLiteral("SELECT ID, CellId, Name, ValMin, ValMax FROM [dbo].Tbl_CellStates WHERE Id = 4;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_CellStates WHERE Id = 4"),
             QStringLiteral("SELECT COUNT(ID) FROM [dbo].Tbl_CellBands WHERE CellId = 1 AND IsBranch = 1;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Severity(Name, Color, Severity) VALUES(?,?,?); [3]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Severity SET Name = ?, Color = ?, Severity = ? WHERE ID = 6; [3]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Severity;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Severity WHERE Id = ? [1]"),
             QStringLiteral("INSERT INTO [dbo].Tbl_TabTempl(Name, Params) VALUES(?,?); [2]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_TabTempl SET Name = ?, Params = ? WHERE Id = 8; [2]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_TabTempl;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_TabTempl WHERE Id = 8 ")}},
        {"sensors, placements and bearings", 1,
         [](RecordingMsSql& db, CBranch* root, CDataCell*) {
             SensorRec sensor;
             // The sensor's id after the insert.
             db.answers = {2};
             db.SaveSensorRow(sensor);
             db.SaveSensorRow(sensor);
             db.answers = {0};
             db.ReadSensors();
             // Answers the count of places that still use sensor 2. It is asked after the delete,
             // and with 0 nothing more is sent.
             db.answers = {0};
             db.DeleteSensorRow(2);
             BearingRec bearing;
             db.answers = {3};
             db.SaveBearing(bearing);
             db.SaveBearing(bearing);
             db.answers = {0};
             db.ReadBearings();
             // The bearing is looked up before it is deleted. With 1 it is found and the delete
             // follows.
             db.answers = {1};
             db.DeleteBearing(&bearing.ID);
             // Bearings fitted to a branch are rows of their own: the text has the branch id and
             // the Fixed column besides the ten fields of a library bearing, 12 values in all.
             std::vector<BearingRec> fitted(1);
             // The id of the fitted bearing, written back into the element. The delete below names
             // it.
             db.answers = {4};
             db.SaveTreeBearings(root, fitted);
             db.answers = {0};
             std::vector<BearingRec> none;
             db.ReadTreeBearings(root, none);
             // The opposite of the library bearing above: the count says that row 4 is not there,
             // so no delete is sent.
             db.answers = {0};
             db.DeleteTreeBearing(root, &fitted[0].ID);
             TreeSensorSet set;
             // The leading 0 says that the branch has no sensor rows yet, so the list is not read.
             // The next six numbers become the ids of the six places, which are inserted one after
             // the other, each with its identity read.
             db.answers = {0, 11, 12, 13, 14, 15, 16};
             db.SaveTreeSensors(root, set);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Sensors(Name, Type, K, Q, Unit, Powering) VALUES(?,?,?,?,?,?); [6]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Sensors SET Name = ?, Type = ?, K = ?, Q = ?, Unit = ?, Powering = ? WHERE Id = 2; [6]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Sensors;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Sensors WHERE Id = 2"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Sensors WHERE SensorId = 2;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Bearings(Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver) VALUES(?,?,?,?,?,?,?,?,?,?); [10]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Bearings SET Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, FTF = ?, BSF = ?, BPFO = ?, BPFI = ?, Ver = ? WHERE Id = 3; [10]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Bearings;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Bearings WHERE Id = 3;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Bearings WHERE Id = 3"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Bearings(TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed) VALUES(?,?,?,?,?,?,?,?,?,?,?,?); [12]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Bearings WHERE TreeId = 1;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Bearings WHERE Id = 4;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Tree_Sensors WHERE TreeId = 1;"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("INSERT INTO [dbo].Tbl_Tree_Sensors(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, Pos, Angle) VALUES(?,?,?,?,?,?,?,?,?,?,?); [11]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);")}},
        {"the picture library", 1,
         [](RecordingMsSql& db, CBranch*, CDataCell*) {
             tImage image;
             image.Name = QStringLiteral("p");
             // A tiny picture is enough, as the image data is one bound value whatever its size.
             image.Picture = std::make_unique<QImage>(2, 2, QImage::Format_ARGB32);
             // QImage leaves new pixels undefined, so they are filled before the picture is saved.
             image.Picture->fill(Qt::red);
             // The first save gives the image the id 9, and the second one updates it.
             db.answers = {9};
             db.SaveImage(image);
             db.SaveImage(image);
             QImage* picture = nullptr;
             // One image in the library and 5 bytes of data: with both above 0 the third statement
             // fetches the data itself.
             db.answers = {1, 5};
             db.ReadImageData(9, picture);
             // Whatever picture the call leaves here belongs to the caller. Deleting a null
             // pointer does nothing.
             delete picture;
             // The same two questions, but a length of 0, so the data is not asked for.
             db.answers = {1, 0};
             db.ReadImage(9, image);
             std::vector<tImage*> images;
             // A library that is not empty lets the search go on. Its list of ids brings no rows,
             // so no image is loaded.
             db.answers = {1};
             db.ReadImagesOfType(images, 2);
             int id = 0;
             db.answers = {1};
             // Type 1 and sub type 4 are part of both the count and the select, which is ordered
             // by id.
             db.FindImageIdOfSubType(1, 4, id);
             db.answers = {1};
             // Changes all images with one statement without a condition, after checking that
             // there are any.
             db.RetypeAllImages();
             db.DeleteImage(9);
             db.DeleteImagesOfType(2);
         },
         {
             QStringLiteral("INSERT INTO [dbo].Tbl_Images(Name, Type, SubType, Note, ImgData) VALUES(?,?,?,?,?); [5]"),
             QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"),
             QStringLiteral("UPDATE [dbo].Tbl_Images SET Name = ?, Type = ?, SubType = ?, Note = ?, ImgData = ? WHERE ID = 9; [5]"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Images;"),
             QStringLiteral("SELECT DATALENGTH(ImgData) FROM [dbo].Tbl_Images WHERE ID = 9;"),
             QStringLiteral("SELECT ImgData FROM [dbo].Tbl_Images WHERE ID = 9;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Images;"),
             QStringLiteral("SELECT DATALENGTH(ImgData) FROM [dbo].Tbl_Images WHERE ID = 9;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Images;"),
             QStringLiteral("SELECT ID FROM [dbo].Tbl_Images WHERE Type = 2 ORDER BY Name;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Images WHERE Type = 1 AND SubType = 4;"),
             QStringLiteral("SELECT ID FROM [dbo].Tbl_Images WHERE Type = 1 AND SubType = 4 ORDER BY ID;"),
             QStringLiteral("SELECT COUNT(*) FROM [dbo].Tbl_Images;"),
             QStringLiteral("UPDATE [dbo].Tbl_Images SET Type = 1, SubType = 0;"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Images WHERE ID = 9"),
             QStringLiteral("DELETE FROM [dbo].Tbl_Images WHERE Type = 2")}},
    };
    // Each case gets its own connection and tree, so ids and answers left by one case cannot reach
    // the next.
    for (const Golden& row : rows) {
        // Adds the name of the case to a failure message, since all cases fail at the same
        // comparison.
        SCOPED_TRACE(row.what);
        RecordingMsSql db(QStringLiteral("P"), nullptr);
        db.Route_Format = row.routeFormat;
        auto* root = new CBranch(&db, nullptr, 0);
        // Root and cell get their ids by hand, which makes them stored objects: saving the cell
        // updates row 5 and does not insert.
        root->ID = 1;
        // Gives the tree to the connection. Children added later hang on this root and are freed
        // with it.
        db.TreeRoot.Reset(root);
        CDataCell* cell = CreateDataCell(1, &db, root);
        cell->ID = 5;
        root->AddChild(cell);
        row.run(db, root, cell);
        // Compares two string lists, so order and length count as well as the texts.
        EXPECT_EQ(db.sent, row.expected);
        // The branches and cells hold a pointer to db, so the tree is freed while the connection
        // still exists.
        db.FreeTree();
    }
}

// MySQL differs in the cell statements (Interval is a reserved word there) and in
// the length function of the pictures.
TEST(MySqlTexts, FormsThatDifferFromMsSql)
{
    // The same recorder over the MySQL class. Its table names carry no [dbo]. prefix.
    Recording<DB_MySql> db(QStringLiteral("P"), nullptr);
    db.Route_Format = 1;
    auto* root = new CBranch(&db, nullptr, 0);
    root->ID = 1;
    db.TreeRoot.Reset(root);
    CDataCell* cell = CreateDataCell(1, &db, root);
    cell->ID = 5;
    root->AddChild(cell);
    CellItemRec* rows = nullptr;
    int count = 0;
    // With a count of 0 the list of cells is not read, so the column list is checked through
    // ReadCell alone.
    db.answers = {0};
    db.ReadCells(rows, count, nullptr, 0, 100);
    db.answers = {0};
    db.ReadCell(cell); // the row read gives the cell id 0
    // Id 0 still leads to an update, as the expected WHERE ID = 0 shows.
    db.SaveCellRow(cell);
    QImage* picture = nullptr;
    // One image, but a length of 0: the call ends after the length query, which is the text of
    // interest here.
    db.answers = {1, 0};
    db.ReadImageData(3, picture);
    EXPECT_EQ(db.sent,
              (QStringList{
                  QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell;"),
                  QStringLiteral("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
                                 "LastMeasured, IntervalType, Tbl_Cell.Interval, ToRoute, \t\t\t\t  RouteEntry, "
                                 "MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams FROM Tbl_Cell "
                                 "WHERE ID = 5"),
                  QStringLiteral("UPDATE Tbl_Cell SET Name = ?, Parent = ?, DataType = ?, SortId = ?, SubType = ?, "
                                 "MeasConditions = ?, DbFlags = ?, LastMeasured = ?, IntervalType = ?, Tbl_Cell.Interval = ?, "
                                 "ToRoute = ?, RouteEntry = ?, MaxSeverityId = ?, Labels = ?, Bands = ?, Limits = ?, "
                                 "IgnrInhBands = ?, XmlParams = ?, Modified = ? WHERE ID = 0; [19]"),
                  QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;"),
                  QStringLiteral("SELECT LENGTH(ImgData) FROM Tbl_Images WHERE ID = 3;")}));
    // Done before db goes out of scope, because the tree's objects point to it.
    db.FreeTree();
}

} // namespace

// The one text of a refused connection names the server with its port as each
// back end's server field gives it, the user and the driver's reason; the
// password never, not even where the driver's message would repeat it.
TEST(ServerTexts, RefusedConnectionSaysServerPortUserAndReasonWithoutThePassword)
{
    // Each case gives the server field as a user would type it and the failure as the driver
    // reports it, then the whole message. Between them the cases cover a given port, the default
    // port, a named instance, a trusted connection and a driver that gives no reason.
    const struct
    {
        const char* what;
        // Picks the back end, and with it the way the port is written: after a colon for MySQL,
        // after a comma for MS SQL Server. MySQL without a port shows 3306, while a named instance
        // shows no port.
        bool mysql;
        QString server;
        // Replaces the user in the message by the account of the computer, even though a user name
        // is set below.
        bool trusted;
        // SQL state, the driver's own error number and its message. State 28000 with 1045 reads as
        // a refused login. HY000 is a general state, so there the number 2002 shows that the
        // server was not reached; 08001 says so by itself. 01000 leads to the neutral sentence.
        ConnectFailure failure;
        QString expected;
    } rows[] = {
        {"MySQL, its own port", true, QStringLiteral("db.example:3307"), false,
         {QStringLiteral("28000"), 1045, QStringLiteral("Access denied for user 'op' (password s3cr=t)")},
         QStringLiteral("Connecting failed...\n\nThe server refused the user name or the password.\n"
                        "Server: db.example, port 3307\nUser: \"op\"\n"
                        "The driver says: Access denied for user 'op' (password ********)")},
        {"MySQL, the standard port", true, QStringLiteral("db.example"), false,
         {QStringLiteral("HY000"), 2002, QStringLiteral("Can't connect to server on 'db.example' (115)")},
         QStringLiteral("Connecting failed...\n\nThe server could not be reached.\n"
                        "Server: db.example, port 3306\nUser: \"op\"\n"
                        "The driver says: Can't connect to server on 'db.example' (115)")},
        {"MS SQL, host and port", false, QStringLiteral("sql01,14330"), false,
         {QStringLiteral("08001"), 0, QStringLiteral("TCP Provider: Timeout error")},
         QStringLiteral("Connecting failed...\n\nThe server could not be reached.\n"
                        "Server: sql01, port 14330\nUser: \"op\"\nThe driver says: TCP Provider: Timeout error")},
        {"MS SQL, a named instance, trusted", false, QStringLiteral("sql01\\PLANT"), true,
         {QStringLiteral("01000"), 0, QString()},
         QStringLiteral("Connecting failed...\n\nThe connection could not be made.\n"
                        "Server: sql01\\PLANT\nUser: the account of this computer (trusted connection)\n"
                        "The driver says: (no reason given)")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // DB_MySql derives from DB_MsSql_2008, so one pointer type serves both and
        // ConnectionFailureText can differ in how it reads the server field.
        std::unique_ptr<DB_MsSql_2008> db(row.mysql ? new DB_MySql(QStringLiteral("P"), nullptr)
                                                    : new DB_MsSql_2008(QStringLiteral("P"), nullptr));
        db->Server = row.server;
        db->User = QStringLiteral("op");
        // The same text stands in the driver's message of the first case, where the expected
        // result has eight asterisks in its place. The equals sign tries the masking on more than
        // letters and digits.
        db->Password = QStringLiteral("s3cr=t");
        db->Trusted = row.trusted;
        // Builds the text from the fields and the given failure, so no connection is attempted.
        EXPECT_EQ(db->ConnectionFailureText(row.failure), row.expected);
    }
}
