/*
 * Checks the base data cell through a small subclass whose kind, unit and conditions a test sets
 * by hand, so rules that depend on the kind run without the real kind classes. The cells talk to
 * an in-memory database that gives canned answers and counts requests, so a test can prove both a
 * result and the saves, re-reads and count queries behind it. A fixture builds a root branch with
 * one measuring point, and added cells hang under that point. Since one database serves a whole
 * test, loops reset its counters before the call they measure.
 */
#include "model/DataCell.h"

#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "platform/InfoWnd.h"
#include "settings/UserGlobalSettings.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr double kDayMs = 86400000.0;

// A cell of any kind id with its unit and conditions, standing in for the
// kind classes.
class KindCell : public CDataCell
{
public:
    // The base constructor runs before Kind is set, and a virtual GetKind() call made there would
    // reach the base version, so nothing done there can depend on this kind.
    KindCell(I_Db* db, I_DB_TreeItem* parent, int kind) : CDataCell(db, parent), Kind(kind) {}

    int GetKind() const override { return Kind; }
    UnitDesc GetUnit(UnitDesc& unit, int) const override
    {
        unit = Unit;
        return unit;
    }
    bool GetMeasConditions(CellMeasDef& def) const override
    {
        def = Def;
        def.kind = Kind;
        return true;
    }
    bool SetMeasConditions(const CellMeasDef& def) override
    {
        // Takes the block alone and leaves def.kind aside, so conditions from another cell can't
        // change the kind this one reports.
        Def.block = def.block;
        return true;
    }
    CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const override
    {
        auto* copy = new KindCell(db, parent, Kind);
        // CopyToClone belongs to the base class and knows nothing of Def, so the conditions reach
        // the copy through the virtual GetMeasConditions and SetMeasConditions. Unit stays at its
        // default in the copy.
        CopyToClone(*copy, db, parent);
        return copy;
    }

    int Kind;
    UnitDesc Unit;
    CellMeasDef Def;
};

// FakeDb with the cell rows: saves, the stored Modified, re-reads and counts.
class CellDb : public FakeDb
{
public:
    bool SaveCell(CDataCell*) override
    {
        // Counted before the outcome is decided, so a save that is made to fail still shows up as
        // an attempt.
        ++CellSaves;
        return !FailCellSave;
    }
    bool GetCellModified(CDataCell*, SYSTEMTIME& modified) override
    {
        if (!HasCellModified)
            return false;
        modified = CellModified;
        return true;
    }
    bool ReadCell(CDataCell* cell) override
    {
        ++CellReads;
        cell->LoadFromRow(Row);
        return true;
    }
    bool CountStatValues(CDataCell*, int& count) override
    {
        Counted.push_back("stat");
        count = StoredCount;
        return true;
    }
    bool CountDynRecords(CDataCell*, int& count) override
    {
        Counted.push_back("dyn");
        count = StoredCount;
        return true;
    }
    bool CountBinRecords(int, int type, int& count) override
    {
        Counted.push_back(type == 0 ? "bin0" : "bin");
        count = StoredCount;
        return true;
    }

    int CellSaves = 0;
    bool FailCellSave = false;
    bool HasCellModified = true;
    SYSTEMTIME CellModified;
    int CellReads = 0;
    CellItemRec Row;
    int StoredCount = 0;
    std::vector<std::string> Counted;
};

// Keeps the percentages from both calls that carry one in a single list, in order of arrival, so
// it doesn't matter which of the two a cell uses.
class ProgressSpy : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double percent) override { Reported.push_back(percent); }
    void SetTextAndProgress(const QString&, double percent) override { Reported.push_back(percent); }
    void SetCaption(const QString&) override {}
    std::vector<double> Reported;
};

// Restores the user settings a test changes.
class SettingsGuard
{
public:
    // The destructor puts the values back by index, so a setting added here must take the same
    // place there, and m_saved must grow with it.
    SettingsGuard() : m_saved{GetUserSettings().RouteIntType, GetUserSettings().RouteIntSize,
                              GetUserSettings().ToRoute, GetUserSettings().DetectType}
    {
    }
    // Runs also when a failed ASSERT leaves the test early, so changed settings don't leak into
    // later tests in the same process.
    ~SettingsGuard()
    {
        cUserGlobalSettings& s = GetUserSettings();
        s.RouteIntType = m_saved[0];
        s.RouteIntSize = m_saved[1];
        s.ToRoute = m_saved[2];
        s.DetectType = m_saved[3];
    }

private:
    int m_saved[4];
};

class DataCellTest : public ::testing::Test
{
protected:
    DataCellTest()
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        db.TreeRoot.Reset(root);
        point = new CBranch(&db, root, kBranchMeasPoint1D);
        root->AddChild(point);
    }

    // A parent passed to the constructor gives the cell its Parent and SortId but does not enter
    // it in the parent's child list; AddChild does that. SortId is worked out from the children
    // already there. Tests use the returned pointer without deleting it.
    KindCell* AddCell(int kind, const QString& name)
    {
        auto* cell = new KindCell(&db, point, kind);
        cell->Name = name;
        point->AddChild(cell);
        return cell;
    }

    CellDb db;
    CBranch* root = nullptr;
    CBranch* point = nullptr;
};

using KindTest = bool (CDataCell::*)() const;

struct KindTestCase {
    const char* name;
    KindTest test;
    std::set<int> kinds;
};

// Asks each question of the ids from -1 to 21, which goes past the known kinds 1 to 20 at both
// ends; ids without a kind must answer no throughout. For kind 8 the sets expect yes from
// IsDynamic, IsSpectrum and IsEnvelope, among others, and no from IsStatic and IsTimeWave.
TEST(DataCellKinds, FixedAnswersOfEveryKind)
{
    const std::set<int> staticKinds{1, 2, 3, 4, 5, 6, 11, 14, 17, 18, 20};
    const std::vector<KindTestCase> cases = {
        {"IsStatic", &CDataCell::IsStatic, staticKinds},
        {"IsSingleValue", &CDataCell::IsSingleValue, {1, 2, 3, 4, 5, 6, 11, 20}},
        {"IsDynamic", &CDataCell::IsDynamic, {7, 8, 9, 10, 12, 13, 15}},
        {"IsSpectrum", &CDataCell::IsSpectrum, {7, 8}},
        {"IsTimeWave", &CDataCell::IsTimeWave, {9, 10}},
        {"IsOrbit", &CDataCell::IsOrbit, {12}},
        {"IsOrder", &CDataCell::IsOrder, {13}},
        {"IsAPS", &CDataCell::IsAPS, {14}},
        {"IsKRYL", &CDataCell::IsKRYL, {15}},
        {"IsSpeed", &CDataCell::IsSpeed, {6}},
        {"IsDC", &CDataCell::IsDC, {4}},
        {"IsRecord", &CDataCell::IsRecord, {16}},
        {"IsCL", &CDataCell::IsCL, {17}},
        {"IsPhaseShift", &CDataCell::IsPhaseShift, {18}},
        {"IsImage", &CDataCell::IsImage, {19}},
        {"IsEnvelope", &CDataCell::IsEnvelope, {2, 8, 10}},
        {"IsRouteCapable", &CDataCell::IsRouteCapable,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"HasRouteEntry", &CDataCell::HasRouteEntry, staticKinds},
        {"HasUnit", &CDataCell::HasUnit, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"IsOneChannel", &CDataCell::IsOneChannel, {1, 2, 4, 7, 8, 9, 10, 13, 14, 15}},
        {"IsTwoChannel", &CDataCell::IsTwoChannel, {5, 12, 17, 18}},
        {"SupportsAbsLimits", &CDataCell::SupportsAbsLimits, {1, 2, 3, 4, 5, 6, 7, 8, 11}},
        {"HasSpectrumParams", &CDataCell::HasSpectrumParams, {7, 8}},
    };
    CellDb db;
    for (int kind = -1; kind <= 21; ++kind) {
        KindCell cell(&db, nullptr, kind);
        for (const KindTestCase& c : cases)
            EXPECT_EQ((cell.*c.test)(), c.kinds.count(kind) == 1) << c.name << " kind " << kind;
    }
}

TEST(DataCellKinds, BaseGivesTheAnswersOfKindZero)
{
    CellDb db;
    CDataCell cell(&db, nullptr);
    EXPECT_EQ(cell.GetKind(), 0);
    EXPECT_EQ(cell.GetItemClass(), kItemClassCell);
    EXPECT_FALSE(cell.IsStatic());
    EXPECT_EQ(cell.GetSpeedChannel(), -1);
    EXPECT_EQ(cell.GetBinInputParam(), -1);
    EXPECT_EQ(cell.GetLines(), 0);
    EXPECT_EQ(cell.GetFmax(), 0.0f);
    EXPECT_EQ(cell.GetChannel(1), 0);
    CellMeasDef def;
    EXPECT_FALSE(cell.GetMeasConditions(def));
    EXPECT_FALSE(cell.SetMeasConditions(def));
    // Starts as a real unit, so the check shows that GetUnit cleared it. The count of 7 further
    // down serves the same purpose.
    UnitDesc unit(UR_G, UP_None);
    EXPECT_EQ(cell.GetUnit(unit, 0).row, UR_None);
    EXPECT_EQ(unit.row, UR_None);
    EXPECT_FALSE(cell.HasDynamicUnit());
    int count = 7;
    EXPECT_FALSE(cell.GetDataCount(count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cell.Clone(&db, nullptr), nullptr);
    EXPECT_EQ(CreateDataCell(0, &db, nullptr), nullptr);

    ProgressSpy progress;
    // The base returns false yet still has two effects: SeverityId drops to -1, and the end of the
    // given progress range is reported. The ranges 10 to 40 and 40 to 70 therefore leave 40 and 70
    // in the list. A null progress window is accepted.
    cell.SeverityId = 4;
    EXPECT_FALSE(cell.EvaluateAlarms(&progress, 10, 40));
    EXPECT_EQ(cell.SeverityId, -1);
    cell.SeverityId = 4;
    EXPECT_FALSE(cell.ClearAlarmStates(&progress, 40, 70));
    EXPECT_EQ(cell.SeverityId, -1);
    EXPECT_FALSE(cell.EvaluateAlarms(nullptr, 0, 100));
    EXPECT_EQ(progress.Reported, (std::vector<double>{40, 70}));
}

TEST_F(DataCellTest, NewCellTakesRouteSettingsAndSortsAfterTheLastChild)
{
    SettingsGuard guard;
    GetUserSettings().RouteIntType = 2;
    GetUserSettings().RouteIntSize = 5;
    GetUserSettings().ToRoute = 0;
    // Assigned after creation, so these values replace what the constructor chose. The next cell
    // takes the last one plus 1000: 2000 + 1000 = 3000.
    AddCell(DCK_Wideband, "a")->SortId = 1000;
    AddCell(DCK_Wideband, "b")->SortId = 2000;

    KindCell cell(&db, point, DCK_Spec);
    EXPECT_EQ(cell.SortId, 3000);
    EXPECT_EQ(cell.Parent, point);
    EXPECT_EQ(point->GetChildCount(), 2u);
    EXPECT_EQ(cell.ID, -1);
    EXPECT_EQ(cell.SeverityId, -1);
    EXPECT_EQ(cell.IcoId, -1);
    EXPECT_EQ(cell.IntervalType, 2);
    EXPECT_EQ(cell.Interval, 5);
    EXPECT_EQ(cell.ToRoute, 0);
    EXPECT_EQ(cell.RouteEntry, 2);
    EXPECT_EQ(cell.DbFlags, 0);
    EXPECT_EQ(cell.LastMeasured.wYear, 2000);
    EXPECT_EQ(cell.LastMeasured.wMonth, 1);
    EXPECT_EQ(cell.LastMeasured.wDay, 1);
    ASSERT_NE(cell.GetGraphView(), nullptr);
    ASSERT_NE(cell.GetCellParams(), nullptr);
    EXPECT_EQ(cell.GetLabels()->vLabels.GetCount(), 0);
    EXPECT_FALSE(cell.HasData()); // never saved: no database question
    EXPECT_TRUE(db.Counted.empty());

    KindCell orphan(&db, nullptr, DCK_Spec);
    EXPECT_EQ(orphan.SortId, 0);
}

// Loading fills the plain fields, turns the text records back into objects and converts the times,
// but leaves Parent and the measuring conditions as they were.
TEST_F(DataCellTest, LoadFromRowTakesFieldsAndRecords)
{
    CellItemRec row;
    row.ID = 42;
    row.Name = "Bearing DE";
    row.SortId = 7000;
    row.SubType = 3;
    row.DbFlags = 1;
    row.IntervalType = 3;
    row.Interval = 2;
    row.ToRoute = 1;
    row.RouteEntry = 3;
    row.MaxSeverityId = 12;
    // The last number is a fraction in billionths of a second; 123000000 / 1000000 gives the 123
    // milliseconds checked below.
    row.Modified = {2023, 4, 5, 6, 7, 8, 123000000u};
    row.LastMeasured = {2022, 12, 31, 23, 59, 58, 999000000u};
    row.IgnrInhBands = "g1;g2";
    GraphView view;
    view.ViewDetectTp = 3;
    row.GraphView = view.ToText();
    Labels labels;
    labels.vLabels.AddNew()->text = "peak";
    row.Labels = labels.ToText();
    BandsXml bands;
    bands.BandVect.AddNew()->name = "1x";
    row.Bands = bands.ToText();
    LimPackVect limits;
    limits.limVect.AddNew()->name = "ISO";
    row.Limits = limits.ToText();
    XmlCellParams params;
    params.ConfirmDtTm = 1234.0;
    params.EnableInOnline = 1;
    row.XmlParams = params.ToText();

    KindCell cell(&db, point, DCK_Spec);
    cell.Def.block[0] = 0x5A;
    cell.LoadFromRow(row);
    EXPECT_EQ(cell.ID, 42);
    EXPECT_EQ(cell.Name, "Bearing DE");
    EXPECT_EQ(cell.SortId, 7000);
    EXPECT_EQ(cell.SubType, 3);
    EXPECT_EQ(cell.DbFlags, 1);
    EXPECT_EQ(cell.IntervalType, 3);
    EXPECT_EQ(cell.Interval, 2);
    EXPECT_EQ(cell.ToRoute, 1);
    EXPECT_EQ(cell.RouteEntry, 3);
    EXPECT_EQ(cell.SeverityId, 12);
    EXPECT_EQ(cell.Parent, point);
    EXPECT_EQ(cell.Def.block[0], 0x5A);
    EXPECT_EQ(cell.Modified.wYear, 2023);
    EXPECT_EQ(cell.Modified.wSecond, 8);
    EXPECT_EQ(cell.Modified.wMilliseconds, 123);
    // The day of the week is not worked out: 5 April 2023 was a Wednesday, which would be 3, and
    // the field stays 0.
    EXPECT_EQ(cell.Modified.wDayOfWeek, 0);
    EXPECT_EQ(cell.LastMeasured.wDay, 31);
    EXPECT_EQ(cell.LastMeasured.wMilliseconds, 999);
    EXPECT_EQ(cell.GetIgnoredInheritedBands(), "g1;g2");
    EXPECT_EQ(cell.GetViewDetectType(false), 3);
    ASSERT_EQ(cell.GetLabels()->vLabels.GetCount(), 1);
    EXPECT_EQ(cell.GetLabels()->vLabels.GetAt(0)->text, "peak");
    ASSERT_EQ(cell.GetBandsXml()->BandVect.GetCount(), 1);
    EXPECT_EQ(cell.GetBandsXml()->BandVect.GetAt(0)->name, "1x");
    ASSERT_EQ(cell.GetLimits()->limVect.GetCount(), 1);
    EXPECT_EQ(cell.GetConfirmDtTm(), 1234.0);
    EXPECT_EQ(cell.GetEnableInOnline(), 1);

    // Severity 12 was taken as it stood, but 10001 is out of range and becomes -1. This
    // constructor gets no parent, so Parent is null while the rest loads as before.
    row.MaxSeverityId = 10001;
    CDataCell fromRow(&db, row);
    EXPECT_EQ(fromRow.SeverityId, -1);
    EXPECT_EQ(fromRow.ID, 42);
    EXPECT_EQ(fromRow.Parent, nullptr);
    EXPECT_EQ(fromRow.GetLimits()->limVect.GetAt(0)->name, "ISO");
}

TEST_F(DataCellTest, CloneCopiesConditionsViewAndLabelsOnly)
{
    KindCell* source = AddCell(DCK_Spec, "Spectrum H");
    source->ID = 9;
    source->SortId = 1000;
    source->Def.block[10] = 0x77;
    source->RouteEntry = 3;
    source->IntervalType = 2;
    source->Interval = 4;
    source->ToRoute = 0;
    source->SeverityId = 5;
    source->SubType = 8;
    source->DbFlags = 1;
    source->IgnrInhBands = "x";
    source->GetGraphView()->ViewDetectTp = 2;
    source->GetGraphView()->ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
    for (const char* text : {"one", "two"}) {
        Label* label = source->GetLabels()->vLabels.AddNew();
        label->guid = QString("guid-") + text;
        label->text = text;
    }
    source->GetBandsXml()->BandVect.AddNew()->name = "band";
    source->GetLimits()->limVect.AddNew()->name = "pack";
    source->SetConfirmDtTm(5000.0);

    CellDb otherDb;
    CBranch otherPoint(&otherDb, nullptr, kBranchMeasPoint1D);
    // Gives the target branch a sibling, which as a first child takes SortId 1000. The clone must
    // sort after it at 2000 and not keep the source's 1000.
    otherPoint.AddChild(new KindCell(&otherDb, &otherPoint, DCK_DC));
    // Clone doesn't add the copy to the parent's list, so the caller holds it. Declared after
    // otherDb and otherPoint, it is destroyed before them.
    std::unique_ptr<CDataCell> copy(source->Clone(&otherDb, &otherPoint));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), DCK_Spec);
    EXPECT_EQ(copy->Name, "Spectrum H");
    EXPECT_EQ(copy->GetDb(), &otherDb);
    EXPECT_EQ(copy->ID, -1);
    EXPECT_EQ(copy->Parent, &otherPoint);
    EXPECT_EQ(copy->SortId, 2000);
    EXPECT_EQ(otherPoint.GetChildCount(), 1u);
    EXPECT_EQ(static_cast<KindCell*>(copy.get())->Def.block, source->Def.block);
    EXPECT_EQ(copy->RouteEntry, 3);
    EXPECT_EQ(copy->IntervalType, 2);
    EXPECT_EQ(copy->Interval, 4);
    EXPECT_EQ(copy->ToRoute, 0);
    EXPECT_EQ(copy->SeverityId, 5);
    EXPECT_EQ(copy->GetViewDetectType(false), 2);
    EXPECT_TRUE(copy->GetGraphView()->ViewUnit.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    ASSERT_EQ(copy->GetLabels()->vLabels.GetCount(), 2);
    std::set<QString> guids;
    for (int i = 0; i < 2; ++i) {
        const Label* original = source->GetLabels()->vLabels.GetAt(i);
        const Label* copied = copy->GetLabels()->vLabels.GetAt(i);
        EXPECT_EQ(copied->text, original->text);
        EXPECT_NE(copied->guid, original->guid);
        EXPECT_EQ(copied->guid.size(), 36);
        guids.insert(copied->guid);
    }
    EXPECT_EQ(guids.size(), 2u);
    // From here on, what a clone must not carry over. The has-data flag in DbFlags, for one, would
    // be untrue for a new cell whose ID is still -1.
    EXPECT_EQ(copy->GetBandsXml()->BandVect.GetCount(), 0);
    EXPECT_EQ(copy->GetLimits()->limVect.GetCount(), 0);
    EXPECT_EQ(copy->SubType, 0);
    EXPECT_EQ(copy->DbFlags, 0);
    EXPECT_TRUE(copy->IgnrInhBands.isEmpty());
    EXPECT_EQ(copy->GetConfirmDtTm(), 0.0);
    EXPECT_EQ(source->GetLabels()->vLabels.GetAt(0)->guid, "guid-one");
}

// The second confirmation becomes the current time, and the one it replaces goes to the backup:
// after 1000 and 2000 the current time is 2000 and the backup 1000.
TEST_F(DataCellTest, ConfirmedTwiceKeepsTheFirstTimeAsBackup)
{
    KindCell* cell = AddCell(DCK_Wideband, "Wb");
    TimeValue time = -1;
    EXPECT_FALSE(cell->QueryConfirmTime(time));
    EXPECT_EQ(time, -1);
    EXPECT_TRUE(cell->SetConfirmDtTm(1000.0));
    EXPECT_TRUE(cell->SetConfirmDtTm(2000.0));
    EXPECT_EQ(cell->GetConfirmDtTm(), 2000.0);
    EXPECT_EQ(cell->GetConfirmDtTmBckp(), 1000.0);
    EXPECT_TRUE(cell->QueryConfirmTime(time));
    EXPECT_EQ(time, 2000.0);

    // With the record gone, the getters fall back to 0 and the setters return false; they don't
    // create a new record.
    cell->Params.reset();
    EXPECT_FALSE(cell->SetConfirmDtTm(3000.0));
    EXPECT_EQ(cell->GetConfirmDtTm(), 0.0);
    EXPECT_EQ(cell->GetConfirmDtTmBckp(), 0.0);
    EXPECT_EQ(cell->GetEnableInOnline(), 0);
    EXPECT_FALSE(cell->SetEnableInOnline(1));
}

TEST_F(DataCellTest, ConfirmationNoteGoesToTheParentBranch)
{
    KindCell* cell = AddCell(DCK_Wideband, "Wb 1");
    const TimeValue confirmed = 8.0 * 365 * kDayMs;
    ASSERT_TRUE(cell->AddConfirmationNote(confirmed));
    // A time of 0 means the confirmation is withdrawn. The text changes, and with no confirmation
    // time to store, the note's own Time goes into ConfirmTime as well.
    ASSERT_TRUE(cell->AddConfirmationNote(0.0));
    const std::vector<NoteRec>& notes = db.Notes[point];
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Type, 2);
    EXPECT_EQ(notes[0].Confirm, 1);
    EXPECT_EQ(FileTimeToTimeValue(notes[0].ConfirmTime), confirmed);
    EXPECT_EQ(notes[0].Text, "Confirmed value " + FormatFileTimeDate(TimeValueToFileTime(confirmed))
                                 + " in Data Cell Wb 1");
    EXPECT_EQ(notes[1].Text, "Confirmation was removed from Data Cell Wb 1");
    EXPECT_EQ(CompareFileTimes(notes[1].Time, notes[1].ConfirmTime), 0);

    db.FailNotes = true;
    EXPECT_FALSE(cell->AddConfirmationNote(confirmed));
    KindCell orphan(&db, nullptr, DCK_Wideband);
    // Lifted before the next attempt, so that the refusal comes from the missing parent and not
    // from the database.
    db.FailNotes = false;
    EXPECT_FALSE(orphan.AddConfirmationNote(confirmed));
    KindCell noDb(nullptr, point, DCK_Wideband);
    EXPECT_FALSE(noDb.AddConfirmationNote(confirmed));
    EXPECT_EQ(db.Notes[point].size(), 2u);
}

// The stored and the loaded time count as equal up to 1 ms apart in either direction. From 2 ms on
// the cell is read again, also when the stored time is the older one.
TEST_F(DataCellTest, ReloadIfChangedRereadsOnlyBeyondOneMillisecond)
{
    struct Case {
        double deltaMs;
        bool reread;
    };
    const std::vector<Case> cases = {{0, false}, {1, false}, {-1, false}, {2, true}, {-2, true}, {60000, true}};
    const TimeValue base = 24.0 * 365 * kDayMs + 500.0;
    for (const Case& c : cases) {
        KindCell* cell = AddCell(DCK_Wideband, "old");
        cell->Modified = TimeValueToSystemTime(base);
        db.CellModified = TimeValueToSystemTime(base + c.deltaMs);
        db.Row.Name = "new";
        db.CellReads = 0;
        EXPECT_EQ(cell->ReloadIfChanged(), c.reread) << c.deltaMs;
        EXPECT_EQ(db.CellReads, c.reread ? 1 : 0) << c.deltaMs;
        EXPECT_EQ(cell->Name, c.reread ? "new" : "old") << c.deltaMs;
    }
    KindCell* cell = AddCell(DCK_Wideband, "old");
    db.HasCellModified = false;
    db.CellReads = 0;
    EXPECT_FALSE(cell->ReloadIfChanged());
    EXPECT_EQ(db.CellReads, 0);
}

// The first question goes to the store that fits the kind; a found record sets the has-data flag
// and saves the cell. HasData is then answered from the flag, with no further query or save.
TEST_F(DataCellTest, QueryHasDataAsksTheKindsStoreOnce)
{
    struct Case {
        int kind;
        const char* store;
    };
    for (const Case& c : std::vector<Case>{{DCK_Wideband, "stat"}, {DCK_BinInput, "stat"}, {DCK_CL, "stat"},
                                           {DCK_Spec, "dyn"}, {DCK_KRYL, "dyn"}, {DCK_Img, "bin0"}}) {
        KindCell* cell = AddCell(c.kind, "c");
        // Needed, since a cell with ID -1 answers no without asking the database.
        cell->ID = 5;
        db.StoredCount = 3;
        db.Counted.clear();
        db.CellSaves = 0;
        bool hasData = false;
        EXPECT_TRUE(cell->QueryHasData(hasData));
        EXPECT_TRUE(hasData) << c.kind;
        EXPECT_EQ(cell->DbFlags & kCellFlagHasData, kCellFlagHasData);
        EXPECT_EQ(db.CellSaves, 1);
        EXPECT_TRUE(cell->HasData());
        EXPECT_EQ(db.Counted, std::vector<std::string>{c.store}) << c.kind;
        EXPECT_EQ(db.CellSaves, 1);
    }

    // Nothing stored means no change of the flag and thus no save. hasData starts as true to show
    // that it is written.
    KindCell* empty = AddCell(DCK_Spec, "empty");
    empty->ID = 6;
    db.StoredCount = 0;
    db.CellSaves = 0;
    bool hasData = true;
    EXPECT_TRUE(empty->QueryHasData(hasData));
    EXPECT_FALSE(hasData);
    EXPECT_EQ(empty->DbFlags, 0);
    EXPECT_EQ(db.CellSaves, 0);

    // Kind 0 has no store, so the 4 doesn't count; the query still succeeds, with no data as its
    // answer.
    KindCell* unknown = AddCell(0, "kind 0");
    unknown->ID = 7;
    db.StoredCount = 4;
    EXPECT_TRUE(unknown->QueryHasData(hasData));
    EXPECT_FALSE(hasData);
}

TEST_F(DataCellTest, SetHasDataFlagSavesOnlyOnChange)
{
    struct Case {
        int32_t before;
        bool set;
        bool failSave;
        int32_t after;
        int saves;
        bool result;
    };
    // In the case with the failing save the call returns false, but the flag stays set in memory.
    // Clearing from 5 gives 4: the has-data bit goes and the other bit is kept.
    const std::vector<Case> cases = {
        {0, true, false, 1, 1, true},  {1, true, false, 1, 0, true},  {1, false, false, 0, 1, true},
        {0, false, false, 0, 0, true}, {0, true, true, 1, 1, false}, {5, false, false, 4, 1, true},
    };
    for (const Case& c : cases) {
        KindCell* cell = AddCell(DCK_Spec, "c");
        cell->DbFlags = c.before;
        db.CellSaves = 0;
        db.FailCellSave = c.failSave;
        EXPECT_EQ(cell->SetHasDataFlag(c.set), c.result);
        EXPECT_EQ(cell->DbFlags, c.after);
        EXPECT_EQ(db.CellSaves, c.saves);
    }
}

// The result compares the old time with the new one: -1 for older, 0 for equal, 1 for newer. The
// new time is stored even when it lies further back, as with t1, 1 ms before t2.
TEST_F(DataCellTest, SetLastMeasuredReportsTheOrder)
{
    KindCell* cell = AddCell(DCK_Wideband, "c");
    const SYSTEMTIME t1 = TimeValueToSystemTime(1000.0 * kDayMs);
    const SYSTEMTIME t2 = TimeValueToSystemTime(1000.0 * kDayMs + 1.0);
    EXPECT_EQ(cell->SetLastMeasured(t2), -1);
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, t2), 0);
    EXPECT_EQ(cell->SetLastMeasured(t2), 0);
    EXPECT_EQ(cell->SetLastMeasured(t1), 1);
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, t1), 0);
}

TEST_F(DataCellTest, RouteMeasurementDueAfterTheInterval)
{
    struct Case {
        int interval;
        int type;
        double daysAgo;
        bool due;
    };
    // Pairs lie just short of and just past a limit. Type 1 counts days, so 3 falls between 2.9
    // and 3.1. Type 2 counts weeks: 2 * 7 = 14 lies between 13 and 15. Type 3 with an interval of
    // 1 falls due between 29 and 31 days. Type 4 doesn't go by elapsed time: 0 is due at once, 2
    // not even after 1000 days. Type 0 is not due after 1000 days either.
    const std::vector<Case> cases = {
        {2, 2, 13, false}, {2, 2, 15, true},  {2, 4, 1000, false}, {0, 4, 0, true},   {3, 1, 2.9, false},
        {3, 1, 3.1, true}, {1, 3, 29, false}, {1, 3, 31, true},    {1, 0, 1000, false},
    };
    // IsRouteMeasurementDue takes no time and reads the clock itself, a little later than this, so
    // the cases keep a distance from their limits; the closest, 0.1 day, is over two hours.
    const TimeValue now = GetNowTimeValue();
    for (const Case& c : cases) {
        KindCell* cell = AddCell(DCK_Wideband, "c");
        cell->Interval = c.interval;
        cell->IntervalType = c.type;
        cell->LastMeasured = TimeValueToSystemTime(now - c.daysAgo * kDayMs);
        EXPECT_EQ(cell->IsRouteMeasurementDue(), c.due) << c.interval << " " << c.type << " " << c.daysAgo;
    }
    KindCell* never = AddCell(DCK_Wideband, "never");
    never->Interval = 1;
    never->IntervalType = 1;
    // An all-zero time is not a valid date. The call counts the cell as due and also writes 1
    // January 2000 into LastMeasured, so asking can change the cell.
    never->LastMeasured = SYSTEMTIME{};
    EXPECT_TRUE(never->IsRouteMeasurementDue());
    EXPECT_EQ(never->LastMeasured.wYear, 2000);
}

// A 0 in the view means nothing chosen. With true the user's setting fills in, with false the 0
// comes back as it is. A missing view counts as nothing chosen.
TEST_F(DataCellTest, ViewDetectTypeFallsBackToTheUserSetting)
{
    SettingsGuard guard;
    GetUserSettings().DetectType = 2;
    KindCell* cell = AddCell(DCK_Spec, "c");
    EXPECT_EQ(cell->GetViewDetectType(false), 0);
    EXPECT_EQ(cell->GetViewDetectType(true), 2);
    cell->GetGraphView()->ViewDetectTp = 3;
    EXPECT_EQ(cell->GetViewDetectType(true), 3);
    cell->View.reset();
    EXPECT_EQ(cell->GetViewDetectType(false), 0);
    EXPECT_EQ(cell->GetViewDetectType(true), 2);
}

TEST_F(DataCellTest, UserDisplayUnitOfACell)
{
    const UserDisplayUnits user = GetUserDisplayUnits();
    KindCell* speed = AddCell(DCK_Speed, "speed");
    speed->Unit = UnitDesc(UR_Hz, UP_None);
    KindCell* spectrum = AddCell(DCK_Spec, "spectrum");
    spectrum->Unit = UnitDesc(UR_Gram, UP_Kilo);
    struct Case {
        UnitDesc unit;
        const CDataCell* cell;
        UnitDesc expected;
    };
    // The measured quantity selects the user's unit, not the exact unit given. Hz and RPM form one
    // group, where a speed cell gets the speed unit and a spectrum cell or no cell gets the
    // frequency unit. Seconds belong to no group here and fall back to the cell's own unit, or to
    // none without a cell.
    const std::vector<Case> cases = {
        {UnitDesc(UR_MeterPerSec, UP_None), spectrum, user.Velocity},
        {UnitDesc(UR_MeterPerSec2, UP_None), nullptr, user.Acceleration},
        {UnitDesc(UR_Hz, UP_None), speed, user.Speed},
        {UnitDesc(UR_RPM, UP_None), spectrum, user.Frequency},
        {UnitDesc(UR_Hz, UP_None), nullptr, user.Frequency},
        {UnitDesc(UR_Second, UP_None), spectrum, UnitDesc(UR_Gram, UP_Kilo)},
        {UnitDesc(UR_Second, UP_None), nullptr, EmptyUnitDesc()},
    };
    for (const Case& c : cases) {
        UnitDesc out(UR_Watt, UP_None);
        GetUserDisplayUnit(&c.unit, c.cell, out);
        EXPECT_TRUE(out.IsEqual(c.expected)) << c.unit.row << " -> " << out.row;
    }
    UnitDesc out(UR_Watt, UP_None);
    GetUserDisplayUnit(nullptr, spectrum, out);
    EXPECT_EQ(out.row, UR_None);

    out = UnitDesc(UR_Watt, UP_None);
    GetCellDisplayUnit(nullptr, out);
    EXPECT_EQ(out.row, UR_None);
    GetCellDisplayUnit(speed, out);
    EXPECT_TRUE(out.IsEqual(user.Speed));
}

// With false the getters give just what the view holds, which is none at first; true lets them
// fall back to the user's units. A unit set in the view wins over that fallback.
TEST_F(DataCellTest, DisplayUnitsPreferTheView)
{
    const UserDisplayUnits user = GetUserDisplayUnits();
    KindCell* cell = AddCell(DCK_Spec, "c");
    cell->Unit = UnitDesc(UR_MeterPerSec, UP_None);
    EXPECT_EQ(cell->GetDisplayUnit(false).row, UR_None);
    EXPECT_TRUE(cell->GetDisplayUnit(true).IsEqual(user.Velocity));
    EXPECT_EQ(cell->GetDisplaySpeedUnit(false).row, UR_None);
    EXPECT_TRUE(cell->GetDisplaySpeedUnit(true).IsEqual(user.Speed));

    cell->GetGraphView()->ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    cell->GetGraphView()->ViewSpeedUnit = UnitDesc(UR_Hz, UP_None);
    EXPECT_EQ(cell->GetDisplayUnit(true).row, UR_InchPerSec);
    EXPECT_EQ(cell->GetDisplaySpeedUnit(true).row, UR_Hz);

    KindCell* plain = AddCell(DCK_Record, "rec");
    EXPECT_EQ(plain->GetDisplayUnit(true).row, UR_None);
}

TEST_F(DataCellTest, SameKindAndUnitAndDynamicUnit)
{
    KindCell* a = AddCell(DCK_Spec, "a");
    KindCell* b = AddCell(DCK_Spec, "b");
    KindCell* c = AddCell(DCK_Time, "c");
    // All three share the unit, so c differs by kind alone. Later b gets another prefix, which is
    // enough to make the units differ.
    a->Unit = b->Unit = c->Unit = UnitDesc(UR_G, UP_None);
    EXPECT_TRUE(a->IsSameKindAndUnit(b));
    EXPECT_FALSE(a->IsSameKindAndUnit(c));
    EXPECT_FALSE(a->IsSameKindAndUnit(nullptr));
    b->Unit = UnitDesc(UR_G, UP_Milli);
    EXPECT_FALSE(a->IsSameKindAndUnit(b));

    for (const auto& [row, dynamic] : std::vector<std::pair<int, bool>>{{UR_None, false}, {UR_User, false},
                                                                       {UR_Meter, true}, {UR_Degree, true}}) {
        a->Unit = UnitDesc(row, UP_None);
        EXPECT_EQ(a->HasDynamicUnit(), dynamic) << row;
    }
}

TEST_F(DataCellTest, BandsAndLimitPacksAreOwnedCopies)
{
    KindCell* cell = AddCell(DCK_Spec, "c");
    BandList given;
    given.push_back(std::make_unique<BandXml>());
    given.back()->name = "on";
    given.back()->branchId = 12;
    given.push_back(nullptr);
    given.push_back(std::make_unique<BandXml>());
    given.back()->name = "off";
    given.back()->ignore = 1;
    cell->SetBands(given);
    // Destroys the originals; the reads below work only if the cell made its own copies. The null
    // entry was dropped, so three given entries leave two.
    given.clear();
    ASSERT_EQ(cell->GetBandsXml()->BandVect.GetCount(), 2);

    BandList out;
    // Already holds one band, to show that GetBands replaces the list and doesn't append: the size
    // is 1 afterwards, then 2 with the ignored band included.
    out.push_back(std::make_unique<BandXml>());
    cell->GetBands(out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->name, "on");
    EXPECT_EQ(out[0]->branchId, 12);
    cell->GetBands(out, true);
    EXPECT_EQ(out.size(), 2u);
    cell->SetBandsXml(nullptr);
    EXPECT_EQ(cell->GetBandsXml()->BandVect.GetCount(), 0);

    cell->GetLimits()->limVect.AddNew()->name = "old";
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(std::make_unique<LimitsPack>());
    packs.back()->name = "new";
    packs.push_back(nullptr);
    // The packs change hands here, unlike the bands, which are copied. The earlier pack is
    // replaced and the null entry left out.
    cell->SetLimitPacks(std::move(packs));
    ASSERT_EQ(cell->GetLimits()->limVect.GetCount(), 1);
    EXPECT_EQ(cell->GetLimits()->limVect.GetAt(0)->name, "new");
    // With no record present, SetLimitPacks must create one, even for an empty list, so that
    // GetLimits gives an object again.
    cell->Limits.reset();
    cell->SetLimitPacks({});
    ASSERT_NE(cell->GetLimits(), nullptr);
    EXPECT_EQ(cell->GetLimits()->limVect.GetCount(), 0);
}

} // namespace
