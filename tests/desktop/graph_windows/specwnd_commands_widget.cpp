// The spectrum window's commands over stored spectra: the menu it builds of
// itself, what each command changes, refused rights (nothing stored), the
// entered speed, labels read back unchanged, the export of the trend mode
// only, a stale context and a printed page.
#include "GraphWndTestKit.h"

#include "lines/BufferSpec.h"
#include "lines/RecSpec.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/LimitPackDialogHook.h"
#include "graph/MovableOverlays.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/ZoomModel.h"
#include "graph_windows/GraphWndSpec.h"
#include "graph_windows/SpecMenuRules.h"
#include "common/DataPaths.h"
#include "model/BandXml.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using graphkit::FakePage;

using PassWnd = graphkit::Counted<GraphWnd_Spec>;

// Prompts that answer every dialog of the window as scripted and count the
// dialogs that opened.
class SpecPrompts : public graphkit::ScriptedPrompts
{
public:
    // Joins caption and text with " | " so a test can compare the whole question as one string. It
    // leaves the dialogs counter alone, so a test that expects a question but no dialog checks the
    // two separately.
    bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override
    {
        questions << caption + QStringLiteral(" | ") + text;
        return answer;
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override { warnings << text; }
    void ShowInfo(QWidget*, const QString&, const QString& text) override { infos << text; }
    // Keeps the proposed text before replacing it. With an empty labelText the proposal is
    // accepted as it stands, so a test that wants its own text sets labelText first.
    bool AskLabel(QWidget*, CLabelDlgModel& model) override
    {
        ++dialogs;
        proposedLabels << model.text;
        if (!labelText.isEmpty())
            model.text = labelText;
        return true;
    }
    // The copy in proposedBand is taken before editBand runs, so it holds what the window offered
    // and not what the test made of it. Without an editBand the offer is accepted unchanged.
    bool AskBand(QWidget*, GraphBandAnswer& band) override
    {
        ++dialogs;
        proposedBand = band;
        if (editBand)
            editBand(band);
        return true;
    }
    // The text argument carries the proposal in and the answer out, so the proposal has to be
    // saved before it is overwritten with speedText.
    bool AskEditCombo(QWidget*, const QString&, const QString& label, const QStringList&, QString& text) override
    {
        ++dialogs;
        speedLabel = label;
        proposedSpeed = text;
        text = speedText;
        return true;
    }
    bool AskChoice(QWidget*, const QString&, const QString&, const std::vector<std::pair<QString, int>>&,
                   int& value) override
    {
        ++dialogs;
        value = choice;
        return true;
    }
    // Collects the page names and then answers as cancelled, so the scales stay as they were. The
    // list is cleared first because one test opens the dialog twice and compares the pages of the
    // second call alone.
    bool AskZoom(QWidget*, CZoomDlgModel& model) override
    {
        ++dialogs;
        zoomPages.clear();
        for (int i = 0; i < model.GetPageCount(); ++i)
            zoomPages << model.GetPage(i)->GetName();
        return false;
    }
    bool AskUnit(QWidget*, const std::vector<UnitDesc>&, const UnitDesc&, const UnitDesc&, UnitDesc&) override
    {
        ++dialogs;
        return false;
    }
    // The pointer is kept so a test can tell whether an export was started. The tests compare it
    // with null and do not look into the line.
    void ShowTrendExport(QWidget*, IProviderTrend* line, const UnitDesc&) override
    {
        ++dialogs;
        exported = line;
    }

    bool answer = true;
    int dialogs = 0;
    QString labelText;
    GraphBandAnswer proposedBand;
    // Stays in force once set, so later band dialogs in the same test are changed by it too.
    std::function<void(GraphBandAnswer&)> editBand;
    QString speedText;
    QString speedLabel;
    QString proposedSpeed;
    int choice = 1;
    IProviderTrend* exported = nullptr;
    QStringList questions;
    QStringList warnings;
    QStringList infos;
    QStringList proposedLabels;
    QStringList zoomPages;
};

// The limit pack opener is a plain function with no access to the fixture, so its count lives in a
// global. SetUp sets it back to zero, and the refused-rights test does so again for each row.
int g_limitDialogs = 0;
bool FakeLimitDialog(QWidget*, CDataCell*, const QString&)
{
    ++g_limitDialogs;
    return true;
}

// A spectrum cell in mm/s on a pump running at 25 Hz: three records of 400
// lines 0.5 Hz apart with peaks at 1x and 2x, one a minute; the cell holds two
// bands around 1x and 2x.
class SpecWindow : public ::testing::Test
{
protected:
    // Builds the plant from the top down: folders, database, branches, cell, records. A branch is
    // saved after its parent and the records after their cell, because the record calls refer to
    // the saved cell.
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        // The copy is taken before the first assertion. TearDown also runs when an assertion in
        // SetUp fails, and it writes this copy back into the settings shared by the whole process.
        saved = s;
        s.SpecViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        s.DisplayUserLabel = 0;
        // With Hz as the user's speed unit, a typed "30" is expected to read back as 30 Hz without
        // conversion.
        s.Speed = UnitDesc(UR_Hz, UP_None);
        SetUserDisplayUnits(UserDisplayUnits());
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        auto* machine = new CBranch(db.get(), root, kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        root->AddChild(machine);
        ASSERT_TRUE(machine->SaveToDb());
        auto* point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Bearing");
        point->Speed_Hz = 25.0;
        machine->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        cell = dbtest::AddSavedCell<CDataCellSpec>(db.get(), point, QStringLiteral("Spectrum"));
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        BandList bands;
        // The ranges enclose the peaks of the records below: 20 to 30 around 25 Hz and 45 to 55
        // around 50 Hz. Tests that count bands start from these two.
        for (const auto& [name, lo, hi] : {std::tuple{"1x", 20.0, 30.0}, std::tuple{"2x", 45.0, 55.0}}) {
            auto band = std::make_unique<BandXml>();
            band->guid = CreateGuidString();
            band->name = QString::fromLatin1(name);
            band->min = lo;
            band->max = hi;
            band->unit = 1;
            band->detectTp = 1;
            bands.push_back(std::move(band));
        }
        cell->SetBands(bands);
        ASSERT_TRUE(cell->SaveToDb());
        for (int r = 0; r < 3; ++r) {
            std::vector<ValueItem> items(400);
            for (int i = 0; i < 400; ++i) {
                const double f = 0.5 * i;
                // The first peak grows by 1 with each record while the second stays the same. At
                // 25 Hz the stored values are 2.05, 3.05 and 4.05, at 50 Hz 1.05, and far from
                // both about 0.05. Checks for an automatic scale below 100 rest on these small
                // values.
                const double a = (2.0 + r) * std::exp(-std::pow(f - 25.0, 2)) + 1.0 * std::exp(-std::pow(f - 50.0, 2));
                items[size_t(i)].Value = float(0.05 + a);
            }
            DynRecordHeader header;
            header.DataLength = 400;
            header.DataStep = 0.5;
            header.Speed_Hz = 25.0;
            // Passed to the save as 0 and then used to address the same record when its speed is
            // set, so the two calls must keep this order.
            int id = 0;
            ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, items.data()));
            ASSERT_TRUE(cell->SetRecordSpeedParams(id, DynRecordSpeedParams{25.0, 0.0f, 0.0f, 0}));
        }
        // The opener is shared by the whole process, so TearDown sets it back to null.
        SetDynLimitPackOpener(&FakeLimitDialog);
        g_limitDialogs = 0;
        page.show();
    }
    void TearDown() override
    {
        // The windows go first because they were given the database pointer and have the page as
        // their parent. Deleting the database before them would leave them with a dangling
        // pointer.
        windows.clear();
        SetDynLimitPackOpener(nullptr);
        GetUserSettings() = saved;
        db.reset();
        dbtest::ClearTestFolders();
    }
    // Creates a window in the given view type, starts its load and waits for the first pass. The
    // returned pointer stays valid until TearDown: the vector owns the windows through unique_ptr,
    // so opening another one does not move them.
    PassWnd* Open(int viewType)
    {
        auto* params = new GraphParams;
        params->AddCell(cell);
        params->ViewParams.ViewType = viewType;
        params->ViewParams.AxeXUnit = 1;
        // Switches user labels on for this window although the user settings above switch them
        // off. UserLabel and the stored-label tests look for them on the drawn line.
        params->ViewParams.DisplayUserLabel = 1;
        auto window = std::make_unique<PassWnd>(params, db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), QSize(640, 420)));
        window->show();
        windows.push_back(std::move(window));
        PassWnd* made = windows.back().get();
        Pass(made, [made] { made->RestartLoad(); });
        return made;
    }
    // Runs act and waits for the pass it requested.
    static bool Pass(PassWnd* window, const std::function<void()>& act)
    {
        // The count is read before the action, because a pass may already be finished when the
        // wait begins. Waiting for one more than the old count then still succeeds.
        const int before = window->passes.Passes();
        act();
        const bool done = window->passes.WaitFor(before + 1);
        QCoreApplication::processEvents();
        return done;
    }
    // A right click in the middle of the amplitude pane (no overlay).
    void PointAtAmplitude(PassWnd* window, IMovable* overlay = nullptr)
    {
        IGraph* canvas = window->GetAmplitudeCanvas();
        ASSERT_NE(canvas, nullptr);
        window->Context().Set(QPoint(300, 150), canvas, overlay);
    }
    // Returns null when the line is of another type, has no band list or has an empty one. The
    // tests ask again after each pass and do not hold on to the pointer, since the line may have
    // been built anew.
    CMovableBand* FirstBand(PassWnd* window)
    {
        auto* line = dynamic_cast<CProviderSpecAmplitude*>(window->GetAmplitudeLine());
        std::vector<CMovableBand*>* bands = line ? line->GetBandList() : nullptr;
        return bands && !bands->empty() ? bands->front() : nullptr;
    }
    // Reads the bands from the cell and not from the drawn line, so it shows what a command has
    // stored there.
    int CellBands() const
    {
        BandList bands;
        cell->GetBands(bands, true);
        return int(bands.size());
    }
    CMovableLabel* UserLabel(PassWnd* window)
    {
        auto* line = dynamic_cast<IProviderSpecLine*>(window->GetAmplitudeLine());
        MovableList* labels = line ? line->GetLabelList() : nullptr;
        // When there is no list the loop runs over an empty temporary. Otherwise the conditional
        // yields a copy of the list, and the loop walks that copy; the labels it points to are
        // still those of the line.
        for (IMovable* movable : labels ? *labels : MovableList()) {
            auto* label = dynamic_cast<CMovableLabel*>(movable);
            if (label && label->m_type == CMovableLabel::kTypeUser)
                return label;
        }
        return nullptr;
    }
    // The record's user labels as stored (a line break is kept as CR there).
    QStringList StoredLabels(PassWnd* window)
    {
        QStringList texts;
        CRecSpec* record = window->GetBuffer()->GetCurrentRecord();
        Labels stored;
        // A failed read gives a list with one marker text and not an empty list, so a test that
        // expects no labels cannot pass because the labels could not be read.
        if (!record || !db->ReadDynRecordLabels(cell, record->Header.Id, stored))
            return {QStringLiteral("unreadable")};
        for (int i = 0; i < stored.vLabels.GetCount(); ++i)
            texts << stored.vLabels.GetAt(i)->text;
        return texts;
    }
    // A user label stored through the window, then the window reloaded.
    void AddStoredLabel(PassWnd* window, const QString& text)
    {
        prompts.labelText = text;
        PointAtAmplitude(window);
        ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33560); }));
        // The reload makes the label on the line come from the database and not from what the
        // command left in memory.
        ASSERT_TRUE(Pass(window, [window] { window->Reload(true); }));
        // Cleared so that a later label dialog in the test accepts its proposal again.
        prompts.labelText.clear();
    }

    // Declared first and therefore destroyed last, after the database and windows that use files
    // in the folder.
    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    CDataCellSpec* cell = nullptr;
    FakePage page;
    SpecPrompts prompts;
    graphkit::RightScope granted{true};
    std::vector<std::unique_ptr<PassWnd>> windows;
    cUserGlobalSettings saved;
};

TEST_F(SpecWindow, MenuIsBuiltFromTheWindowsState)
{
    PassWnd* window = Open(3);
    PointAtAmplitude(window);
    CGraphMenu menu = window->BuildContextMenu();
    ASSERT_NE(menu.Find(kSpecCmdExport), nullptr);
    EXPECT_TRUE(menu.Find(33578)->enabled); // the cell has bands
    EXPECT_NE(menu.Find(33560), nullptr);
    EXPECT_TRUE(menu.Find(33595)->enabled); // the record has a speed

    // A generated or user label under the point gets the label menus.
    AddStoredLabel(window, QStringLiteral("mine"));
    // A menu is a snapshot of the moment it was built, so it is built again after the context has
    // changed. Over a user label it has two entries, with editing first; over a generated one it
    // has a single entry.
    PointAtAmplitude(window, UserLabel(window));
    menu = window->BuildContextMenu();
    ASSERT_EQ(menu.Items().size(), 2u);
    EXPECT_EQ(menu.Items()[0].id, 33566);

    ASSERT_TRUE(Pass(window, [window] { window->ApplyViewType(4); }));
    // Sets the context directly because the helper points at the amplitude canvas, while this view
    // is checked on its waterfall canvas. Adding a label and exporting are not offered there.
    window->Context().Set(QPoint(300, 150), window->GetWaterfallCanvas(), nullptr);
    menu = window->BuildContextMenu();
    EXPECT_EQ(menu.Find(33560), nullptr);
    EXPECT_EQ(menu.Find(kSpecCmdExport), nullptr);
}

TEST_F(SpecWindow, RefusedRightOpensNoDialogAndStoresNothing)
{
    // One command and the overlay it needs under the point. The right overlay matters: without a
    // band or label the command could stop for that reason and the row would say nothing about the
    // refused right.
    struct Row
    {
        const char* name;
        int id;
        bool overBand;
        bool overLabel;
    };
    const Row rows[] = {
        {"add label at the point", 33560, false, false},
        {"add label at the cursor", 33639, false, false},
        {"edit label", 33566, false, true},
        {"delete label", 33564, false, true},
        {"delete all user labels", 33657, false, false},
        {"add band", kSpecCmdAddBand, false, false},
        {"edit band", kSpecCmdEditBand, true, false},
        {"delete band", kSpecCmdDeleteBand, true, false},
        {"new limit pack", kSpecCmdNewBandLimits, true, false},
        {"edit limit pack", kSpecCmdEditBandLimits, true, false},
        {"enter speed", kSpecCmdEnterSpeed, false, false},
    };
    PassWnd* window = Open(1);
    AddStoredLabel(window, QStringLiteral("kept"));
    // Adding a label at the cursor needs a cursor, so one is set here. Otherwise that row could
    // stop for lack of a cursor and not because of the right.
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(1); }));
    // Taken after the label has been stored and before the right is withdrawn. Comparing all
    // tables with it later reveals a change anywhere in the database, not just in the labels or
    // bands.
    const QStringList before = dbtest::DumpTables(path);
    const QString refused = GraphWndText("Common", "msgNoPremision", "");
    for (const Row& row : rows) {
        graphkit::GrantRight() = false;
        prompts.dialogs = 0;
        prompts.warnings.clear();
        g_limitDialogs = 0;
        // A valid speed, so that a command which ignored the refusal would store it and change the
        // dump.
        prompts.speedText = QStringLiteral("30");
        IMovable* overlay = nullptr;
        if (row.overBand)
            overlay = FirstBand(window);
        else if (row.overLabel)
            overlay = UserLabel(window);
        PointAtAmplitude(window, overlay);
        // Called without Pass, because a refused command is not expected to request a drawing pass
        // and the wait would run out.
        window->OnCommand(row.id);
        QCoreApplication::processEvents();
        // The limit pack dialog is counted apart from the prompts, so both counts are added to
        // cover either kind.
        EXPECT_EQ(prompts.dialogs + g_limitDialogs, 0) << row.name;
        EXPECT_EQ(prompts.warnings, QStringList{refused}) << row.name;
        EXPECT_EQ(dbtest::DumpTables(path), before) << row.name;
    }
    graphkit::GrantRight() = true;
}

TEST_F(SpecWindow, EnteredSpeedIsStoredOnlyWhenValid)
{
    struct Row
    {
        const char* typed;
        bool stored;
        double speedHz; // the record's own speed read back (0: none)
    };
    // The order matters, since the rows share one record. The rejected inputs come first and
    // expect the 25 Hz from SetUp; after "30" has been stored they would read back 30. "1e400" is
    // beyond the range of a double, and "1,500" shows that a comma is taken as a thousands
    // separator.
    const Row rows[] = {
        {"abc", false, 25.0}, {"0", false, 25.0}, {"-5", false, 25.0}, {"1e400", false, 25.0},
        {"30", true, 30.0},   {"1,500", true, 1500.0}, {"< None >", true, 0.0},
    };
    PassWnd* window = Open(1);
    for (const Row& row : rows) {
        prompts.speedText = QString::fromLatin1(row.typed);
        prompts.warnings.clear();
        const int before = window->passes.Passes();
        // Sent without Pass because the rejected rows are not expected to redraw; the wait below
        // is made for stored rows alone.
        window->OnCommand(kSpecCmdEnterSpeed);
        if (row.stored) {
            ASSERT_TRUE(window->passes.WaitFor(before + 1)) << row.typed;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(prompts.warnings.isEmpty(), row.stored) << row.typed;
        // Read back through a buffer of its own.
        std::atomic<int32_t> cancel{0};
        // A separate buffer loads the record from the database, so the check does not depend on
        // what the window keeps in memory.
        CBuffer_Spec fresh(db.get(), window->GetParams(), &cancel, nullptr);
        ASSERT_TRUE(fresh.ReloadShown());
        const double speed = fresh.GetCurrentRecord()->Header.Header.Speed_Hz;
        // The 0 in the table is a marker of this test. A record without a speed reads back as a
        // huge number above 1e300, not as zero.
        if (row.speedHz == 0.0) {
            EXPECT_GT(speed, 1e300) << row.typed;
        } else {
            EXPECT_NEAR(speed, row.speedHz, 1e-6) << row.typed;
        }
        ASSERT_TRUE(Pass(window, [window] { window->Reload(true); }));
    }
    // Without a cursor the proposal is the record speed in the user's unit.
    EXPECT_TRUE(prompts.speedLabel.startsWith(QStringLiteral("Speed [")));
}

TEST_F(SpecWindow, LabelsAreStoredAndReadBackUnchanged)
{
    PassWnd* window = Open(1);
    // Mixes angle brackets, a semicolon, an equals sign, both kinds of quotes and a line break,
    // which are the characters most likely to suffer when text is packed for storage.
    const QString text = QStringLiteral("<a> ; b=\"c\" 'd'\r\nsecond line");
    AddStoredLabel(window, text);
    // The stored form has a lone CR where the text has CR LF. The label read back through the
    // window must show CR LF again, which the check on GetText covers.
    EXPECT_EQ(StoredLabels(window), QStringList{QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))});
    ASSERT_NE(UserLabel(window), nullptr);
    EXPECT_EQ(UserLabel(window)->GetText(), text);
    // Its proposal was the value at the point in both units.
    ASSERT_EQ(prompts.proposedLabels.size(), 1);
    EXPECT_TRUE(prompts.proposedLabels[0].contains(QStringLiteral("Hz; \r\n"))) << prompts.proposedLabels[0].toStdString();

    // Edited through the window, read back unchanged.
    const QString edited = QStringLiteral("x<y>;z=\"1\"\r\n2");
    prompts.labelText = edited;
    PointAtAmplitude(window, UserLabel(window));
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33566); }));
    // Still one label: the edit replaces the stored text and does not add a second entry.
    EXPECT_EQ(StoredLabels(window).size(), 1);
    ASSERT_TRUE(Pass(window, [window] { window->Reload(true); }));
    ASSERT_NE(UserLabel(window), nullptr);
    EXPECT_EQ(UserLabel(window)->GetText(), edited);

    // At the cursor no dialog opens; the text is the cursor's value.
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(1); }));
    prompts.dialogs = 0;
    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33639); }));
    EXPECT_EQ(prompts.dialogs, 0);
    EXPECT_EQ(StoredLabels(window).size(), 2);

    // Delete All User asks first; Cancel keeps them.
    prompts.answer = false;
    PointAtAmplitude(window);
    // Cancel must leave everything alone, so no pass is awaited here. The same command goes
    // through Pass below, once the answer is OK.
    window->OnCommand(33657);
    EXPECT_EQ(StoredLabels(window).size(), 2);
    prompts.answer = true;
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33657); }));
    EXPECT_TRUE(StoredLabels(window).isEmpty());
}

TEST_F(SpecWindow, BandCommandsStoreInTheCell)
{
    PassWnd* window = Open(1);
    // Add: centred on the visible range with a nice half width.
    PointAtAmplitude(window);
    CScale visible;
    // The range is read before the command because the proposal is based on what is visible at
    // that moment. With a visible range of 0 to 200, for example, a proposal of 90 to 110 would
    // match the centre of 100.
    ASSERT_TRUE(window->GetAmplitudeCanvas()->GetXRange(&visible));
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdAddBand); }));
    EXPECT_EQ(prompts.proposedBand.name, QStringLiteral("New Band"));
    EXPECT_NEAR(0.5 * (prompts.proposedBand.lower + prompts.proposedBand.upper), 0.5 * (visible.min + visible.max),
                1e-9);
    EXPECT_EQ(prompts.proposedBand.unitCode, 1);
    EXPECT_EQ(CellBands(), 3);

    // Edit the first band's name; delete it after a question.
    prompts.editBand = [](GraphBandAnswer& band) { band.name = QStringLiteral("one x"); };
    PointAtAmplitude(window, FirstBand(window));
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdEditBand); }));
    ASSERT_NE(FirstBand(window), nullptr);
    EXPECT_EQ(FirstBand(window)->m_name, QStringLiteral("one x"));
    // The pass after the edit may have replaced the band objects, so the context is pointed at a
    // freshly fetched one.
    PointAtAmplitude(window, FirstBand(window));
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdDeleteBand); }));
    EXPECT_EQ(prompts.questions.back(), QStringLiteral("Delete? | Really want to delete?"));
    EXPECT_EQ(CellBands(), 2);

    // The limit pack dialog opens for a band under the point only.
    PointAtAmplitude(window);
    // No pass is awaited, since without a band under the point the command is expected to do
    // nothing.
    window->OnCommand(kSpecCmdNewBandLimits);
    EXPECT_EQ(g_limitDialogs, 0);
    PointAtAmplitude(window, FirstBand(window));
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdEditBandLimits); }));
    EXPECT_EQ(g_limitDialogs, 1);
}

TEST_F(SpecWindow, TheTrendPaneLegendFollowsBandChanges)
{
    PassWnd* window = Open(3);
    ASSERT_TRUE(Pass(window, [window] { window->SetCursorType(6); }));
    std::vector<IMovable*> items;
    ASSERT_TRUE(window->TrendCanvasItems(window->GetTrendCanvas(), &items));
    ASSERT_NE(window->GetBandLegend(), nullptr);
    // The legend is expected to hold one entry per band of the cell, two at this point.
    const size_t before = window->GetBandLegend()->m_group.entries.size();
    ASSERT_EQ(before, size_t(CellBands()));

    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdAddBand); }));
    // The vector is filled by the call below, so the items of the earlier call are dropped first.
    items.clear();
    window->Cancel();
    ASSERT_TRUE(window->TrendCanvasItems(window->GetTrendCanvas(), &items));
    ASSERT_NE(window->GetBandLegend(), nullptr);
    EXPECT_EQ(window->GetBandLegend()->m_group.entries.size(), before + 1) << "an entry for the new band";

    // Down to one band: no legend at all.
    for (int i = 0; i < 2; ++i) {
        PointAtAmplitude(window, FirstBand(window));
        ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdDeleteBand); }));
    }
    items.clear();
    window->Cancel();
    window->TrendCanvasItems(window->GetTrendCanvas(), &items);
    EXPECT_EQ(window->GetBandLegend(), nullptr);
}

TEST_F(SpecWindow, ViewCommandsChangeTheirSettings)
{
    struct Row
    {
        const char* name;
        int id;
        std::function<bool(const GraphView&)> stored;
    };
    // All rows run on one window, so their order counts. The command for the speed labels appears
    // twice in a row: the first call sets the layer to 6 and the second, finding it already
    // chosen, sets it to 0. A row must also change something, because the loop waits for a new
    // pass.
    const Row rows[] = {
        {"detect P-P", 33602, [](const GraphView& v) { return v.ViewDetectTp == 3; }},
        {"bands off", 33626, [](const GraphView& v) { return v.BandViewType == 1; }},
        {"axis x logarithmic", 33850, [](const GraphView& v) { return v.SpecAxeTypeX == 2; }},
        {"axis y decibel", 33855, [](const GraphView& v) { return v.SpecAxeTypeY == 3; }},
        {"grid none", 33544, [](const GraphView& v) { return v.Grid == 1; }},
        {"legend off", 33792, [](const GraphView& v) { return v.LegendPos == 1; }},
        {"display speed labels", 33779, [](const GraphView& v) { return v.DisplayLabel == 6; }},
        {"the ticked layer again: off", 33779, [](const GraphView& v) { return v.DisplayLabel == 0; }},
        {"phase type -180..180", 33744, [](const GraphView& v) { return v.PhaseType == 2; }},
        {"order ascending", 33610, [](const GraphView& v) { return v.OrderType == 1; }},
        {"sort by speed", 33618, [](const GraphView& v) { return v.WaterfallAxeZ == 3; }},
        {"unit x CPM", 33593, [](const GraphView& v) { return v.AxeXUnit == 4; }},
    };
    PassWnd* window = Open(1);
    for (const Row& row : rows) {
        PointAtAmplitude(window);
        ASSERT_TRUE(Pass(window, [&] { window->OnCommand(row.id); })) << row.name;
        EXPECT_TRUE(row.stored(window->GetParams()->ViewParams)) << row.name;
    }
}

TEST_F(SpecWindow, FixedScaleKeepsItsRangeUnderSortAndOrder)
{
    PassWnd* window = Open(1);
    PointAtAmplitude(window);
    window->OnCommand(33708); // Scale Y > Fixed: only the type
    EXPECT_EQ(window->GetParams()->ViewParams.ScaleType, 2);
    EXPECT_FALSE(window->m_amplitudeScale.isAuto);
    window->m_amplitudeScale.min = 0.0;
    // Far above the highest value in the data, about 4.05, so a scale that was fitted to the data
    // by mistake would show clearly.
    window->m_amplitudeScale.max = 123.0;
    for (int id : {33618, 33611}) {
        window->m_depthScale.isAuto = 0;
        ASSERT_TRUE(Pass(window, [window, id] { window->OnCommand(id); }));
        EXPECT_DOUBLE_EQ(window->m_amplitudeScale.max, 123.0) << id;
    }
    // Automatic again: the range follows the data.
    ASSERT_TRUE(Pass(window, [window] {
        window->OnCommand(33707);
    }));
    EXPECT_LT(window->m_amplitudeScale.max, 100.0);
}

TEST_F(SpecWindow, XUnitMovesTheCursorAndQuantityCycles)
{
    PassWnd* window = Open(1);
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(1); }));
    window->GetSpecCursor().SetX(25.0, 0);
    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33593); }));
    // The cursor keeps its place on the axis while the unit changes: 25 Hz times 60 is 1500 CPM.
    EXPECT_NEAR(window->GetSpecCursor().GetX(), 1500.0, 1e-9);
    prompts.choice = 1;
    // This way asks for the unit through AskChoice, which answers 1. That is the unit the window
    // was opened with, so the cursor returns to 25.
    ASSERT_TRUE(Pass(window, [window] { window->ChangeXUnit(); }));
    EXPECT_NEAR(window->GetSpecCursor().GetX(), 25.0, 1e-9);
    EXPECT_EQ(window->GetAxisXMode(), 1);

    // mm/s is a velocity: acceleration, displacement, velocity again.
    EXPECT_TRUE(window->CanSwitchQuantity());
    // The three codes stand for acceleration, displacement and velocity in that order, so the
    // third step is back at the quantity of the cell.
    std::vector<int> quantities;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdQuantityCycle); }));
        quantities.push_back(window->GetParams()->ViewParams.ViewUnit.GetQuantity());
    }
    EXPECT_EQ(quantities, (std::vector<int>{2, 4, 3}));
}

TEST_F(SpecWindow, GeneratedLabelsLayersAndDoubleClick)
{
    PassWnd* window = Open(1);
    // The speed layer, then a generated label saved as the user's.
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33779); }));
    auto* line = dynamic_cast<IProviderSpecLine*>(window->GetAmplitudeLine());
    ASSERT_NE(line, nullptr);
    CMovableLabel* generated = nullptr;
    for (IMovable* movable : *line->GetLabelList()) {
        auto* label = dynamic_cast<CMovableLabel*>(movable);
        if (label && label->m_type != CMovableLabel::kTypeUser)
            generated = label;
    }
    ASSERT_NE(generated, nullptr);
    // Copied before the command runs, because the pass it causes may rebuild the line and with it
    // the label.
    const QString text = generated->GetText();
    PointAtAmplitude(window, generated);
    EXPECT_EQ(window->BuildContextMenu().Items().size(), 1u);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33655); }));
    EXPECT_EQ(StoredLabels(window), QStringList{text});

    // Change layer: from speed labels the next layer with labels is off
    // (this plant has neither bearings nor marks).
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(kSpecCmdChangeLayer); }));
    EXPECT_EQ(window->GetParams()->ViewParams.DisplayLabel, 0);
    EXPECT_FALSE(window->CanScrollLine());

    // A double click while user labels are hidden asks first; Cancel adds nothing.
    window->GetParams()->ViewParams.DisplayUserLabel = 0;
    prompts.answer = false;
    prompts.dialogs = 0;
    // Called without Pass: the answer is Cancel, so nothing is expected to be drawn. The question
    // itself is not counted as a dialog, which is why dialogs stays 0.
    window->OnCanvasDoubleClick(0, 300, 150, window->GetAmplitudeCanvas(), nullptr);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].startsWith(QStringLiteral("Add Label | User labels are not displayed")));
    EXPECT_EQ(prompts.dialogs, 0);
    // OK shows them and adds one at the point, keeping the stored one.
    prompts.answer = true;
    ASSERT_TRUE(Pass(window, [window] {
        window->OnCanvasDoubleClick(0, 300, 150, window->GetAmplitudeCanvas(), nullptr);
    }));
    EXPECT_EQ(window->GetParams()->ViewParams.DisplayUserLabel, 1);
    // The label saved from the generated one and the label just added by the double click.
    EXPECT_EQ(StoredLabels(window).size(), 2);

    // Delete All User keeps the generated labels on the line.
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33779); }));
    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33657); }));
    EXPECT_TRUE(StoredLabels(window).isEmpty());
    // Fetched again because the passes since the first lookup may have replaced the line.
    line = dynamic_cast<IProviderSpecLine*>(window->GetAmplitudeLine());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->GetLabelList()->empty());
    EXPECT_EQ(UserLabel(window), nullptr);
}

TEST_F(SpecWindow, RibbonFactsAndAutoScaleAtThePoint)
{
    PassWnd* window = Open(1);
    EXPECT_EQ(window->GetCursorMode(), 0);
    EXPECT_EQ(window->GetAxisXMode(), 1);
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(2); }));
    EXPECT_EQ(window->GetCursorMode(), 2);

    // Auto Scale at the amplitude pane refits the amplitude and frequency
    // axes that the user had fixed; the phase scale keeps its range.
    window->Cancel();
    window->m_amplitudeScale = CScale(0.0, 1000.0, 0);
    window->FrequencyScale() = CScale(0.0, 1000.0, 0);
    window->m_phaseScale = CScale(0.0, 1000.0, 0);
    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33621); }));
    // The limits are loose on purpose. The data reaches about 4.05 in height and ends at 199.5 Hz,
    // so fitted axes stay well below 100 and 300, while the fixed 1000 would fail both.
    EXPECT_LT(window->m_amplitudeScale.max, 100.0);
    EXPECT_LT(window->FrequencyScale().max, 300.0);
    EXPECT_DOUBLE_EQ(window->m_phaseScale.max, 1000.0);
}

TEST_F(SpecWindow, ZoomOffersThePagesOfTheMode)
{
    PassWnd* window = Open(1);
    window->OpenZoomDialog();
    EXPECT_EQ(prompts.zoomPages, (QStringList{QStringLiteral("Amplitude"), QStringLiteral("X")}));
    ASSERT_TRUE(Pass(window, [window] { window->ApplyViewType(3); }));
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(1); }));
    // The two trend pages below depend on a trend being shown, so the test first makes sure that
    // there is exactly one trend scale.
    ASSERT_EQ(window->m_trendScales.size(), 1u);
    window->OpenZoomDialog();
    EXPECT_EQ(prompts.zoomPages, (QStringList{QStringLiteral("Amplitude"), QStringLiteral("X"),
                                              QStringLiteral("Trend Amplitude"), QStringLiteral("Trend Time Interval")}));
}

TEST_F(SpecWindow, ExportRunsInTheTrendModeOnly)
{
    PassWnd* window = Open(1);
    window->OnCommand(kSpecCmdExport);
    EXPECT_EQ(prompts.exported, nullptr);
    ASSERT_TRUE(Pass(window, [window] { window->ApplyViewType(3); }));
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(1); }));
    // Separates the causes of a failure: without a trend line the export would have nothing to
    // hand over, whatever the rule for the mode.
    ASSERT_FALSE(window->GetTrendProviders().empty());
    window->OnCommand(kSpecCmdExport);
    EXPECT_NE(prompts.exported, nullptr);
}

TEST_F(SpecWindow, StaleContextDoesNothing)
{
    PassWnd* window = Open(1);
    AddStoredLabel(window, QStringLiteral("stays"));
    PointAtAmplitude(window, UserLabel(window));
    // Rebuilt canvases clear the reference; the ribbon's delete reaches nothing.
    ASSERT_TRUE(Pass(window, [window] { window->ApplyViewType(4); }));
    prompts.questions.clear();
    window->OnCommand(33564);
    window->OnCommand(kSpecCmdDeleteBand);
    // Deleting a band with one under the point asks first, as the band test shows. An empty list
    // here means that the command did not get that far.
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(StoredLabels(window), QStringList{QStringLiteral("stays")});
}

TEST_F(SpecWindow, AddedLabelSitsHalfwayUpAndIsDrawn)
{
    PassWnd* window = Open(1);
    ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(2); }));
    window->GetSpecCursor().SetX(25.0, 0);
    PointAtAmplitude(window);
    ASSERT_TRUE(Pass(window, [window] { window->OnCommand(33639); }));
    CMovableLabel* label = UserLabel(window);
    ASSERT_NE(label, nullptr);
    CScale y;
    ASSERT_TRUE(window->GetAmplitudeCanvas()->GetYRange(&y));
    // The label box is placed by the visible range and not by the data: on an axis from 0 to 5 it
    // would sit at 2.5.
    EXPECT_DOUBLE_EQ(label->m_boxY, y.min + 0.5 * (y.max - y.min));
    EXPECT_DOUBLE_EQ(label->m_anchorX, 25.0);
    // The pictures are written for viewing when the variable names a folder. Nothing is compared
    // with them, and without the variable the test ends here.
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty()) {
        window->RenderClientImage().save(QDir(QString::fromLocal8Bit(dir)).filePath("spec_commands_mode1.png"));
        ASSERT_TRUE(Pass(window, [window] { window->ApplyViewType(3); }));
        ASSERT_TRUE(Pass(window, [window] { window->ApplyCursorType(6); }));
        window->RenderClientImage().save(QDir(QString::fromLocal8Bit(dir)).filePath("spec_commands_mode3.png"));
    }
}

TEST_F(SpecWindow, PrintsOnePdfPage)
{
    PassWnd* window = Open(2);
    const QString file = tmp.path() + QStringLiteral("/spectrum.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(window->PrintTo(printer));
    QProcess info;
    // Needs the pdfinfo program on the search path; if it cannot be started the assertion below
    // fails.
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary after the 1 keeps page counts such as 10 or 12 from matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
}

} // namespace
