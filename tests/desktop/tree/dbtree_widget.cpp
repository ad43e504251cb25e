/*
 * Checks a database tree widget against a small plant: row texts, icons, heights, colours,
 * keyboard handling, alarm sums and painting. The base fixture builds the plant and the tree once
 * per test, and a derived fixture adds items and an active window for the keyboard tests. The tree
 * reports to a recording host whose call list is emptied by reading it, so tests drain it before
 * an action and compare it afterwards. Most tests run a table of cases against one tree, so
 * settings, caches and icon ids carry over from case to case unless the loop sets them again.
 * Expected heights are worked out from the current fonts, because text height differs between
 * machines.
 */
#include "PlantFixture.h"
#include "RecordingHost.h"

#include "tree/DBTree.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeFilter.h"
#include "tree/TreeIconCache.h"

#include "app/IconTheme.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphLayout.h"
#include "model/TreeParams.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/SeverityRec.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <functional>
#include <limits>

namespace {

// The largest double marks a speed that was not entered. It is distinct from 0.0, and the row text
// shows no S for either: Fan carries this marker and Motor carries 0.0.
constexpr double kNoValue = std::numeric_limits<double>::max();

// Every item below and with root, parents first: the order of the rows of a
// tree expanded all.
std::vector<I_DB_TreeItem*> PreOrder(I_DB_TreeItem* root)
{
    std::vector<I_DB_TreeItem*> items;
    // The lambda calls itself, so it needs a named std::function captured by reference; with auto
    // it could not refer to its own name. An item goes in before its children, which gives parents
    // first.
    std::function<void(I_DB_TreeItem*)> walk = [&](I_DB_TreeItem* item) {
        items.push_back(item);
        for (I_DB_TreeItem* child : item->GetChildren())
            walk(child);
    };
    walk(root);
    return items;
}

// Plant / Pump 1 (machine: bearings, speed; P2 2-D in group Bearings; P3 3-D in
// group G1; P4 3-D in no group; Velocity, Accel, Confirmed cells under P2),
// Fan (machine, no speed), Motor (machine, speed 0), P5 1-D assigned to a
// unit and excluded from online collection.
class DbTreeView : public PlantFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: the root, the database and the helpers that add branches and cells
        // belong to the base fixture.
        PlantFixture::SetUp();
        Settings().DisplayTreeIcons = 0;
        Settings().DisplayTreeExtInfo = 1;
        pump = AddBranch(Root(), kBranchMachine, "Pump 1");
        BearingRec bearing;
        bearing.Name = "6205";
        pump->Bearings = {bearing};
        // The bearing is put straight into the object and not saved here, so the loaded flag is
        // set by hand along with the list.
        pump->BearingsLoaded = 1;
        pump->Speed_Hz = 24.5;
        p2 = AddBranch(pump, kBranchMeasPoint2D, "P2");
        p3 = AddBranch(pump, kBranchMeasPoint3D, "P3");
        p4 = AddBranch(pump, kBranchMeasPoint3D, "P4");
        // Groups refer to points by ID, so the points have to be added before their groups. P4 is
        // left out on purpose for the row text without a group name.
        AddGroup(pump, "Bearings", p2);
        AddGroup(pump, "G1", p3);
        velocity = AddCell(p2, DCK_Wideband, "Velocity");
        // Velocity gets both cell markers, R from the route flag and # from being disabled for
        // online use. Accel below has its route flag cleared, so its row text is the bare name.
        velocity->ToRoute = 1;
        velocity->SetEnableInOnline(0);
        accel = AddCell(p2, DCK_Wideband, "Accel");
        accel->ToRoute = 0;
        confirmed = AddCell(p2, DCK_Spec, "Confirmed");
        confirmed->ToRoute = 0;
        // A confirmation time is what makes the row read "Confirmed [C]"; the tests do not look at
        // the value itself.
        confirmed->SetConfirmDtTm(4.0e11);
        fan = AddBranch(Root(), kBranchMachine, "Fan");
        fan->Speed_Hz = kNoValue;
        fan->BearingsLoaded = 1;
        motor = AddBranch(Root(), kBranchMachine, "Motor");
        motor->Speed_Hz = 0.0;
        motor->BearingsLoaded = 1;
        p5 = AddBranch(motor, kBranchMeasPoint1D, "P5");
        p5->BearingsLoaded = 1;
        // The instrument id gives the O marker and the next line the #, so the row reads "P5 [1D,
        // O, #]". The tests need no matching instrument.
        p5->SetOnlineInstrumentGuid("0f0e0d0c-0000-4000-8000-000000000001");
        p5->SetEnableInOnline(0);
        for (CBranch* b : {p2, p3, p4})
            b->BearingsLoaded = 1;
        db->GetSeverities(severities);
        // A database without alarm levels gets the default set, and the list is read again because
        // the first read left it empty. If the assertion fails, GoogleTest skips the test body but
        // still runs TearDown, where resetting a null tree does nothing.
        if (severities.empty()) {
            ASSERT_TRUE(db->CreateDefaultSeverities());
            db->GetSeverities(severities);
        }
        // Created after the items exist, because the constructor already fills the rows: tests
        // expand items and count rows without calling Reload first. Items added later need a
        // Reload to appear.
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 400);
    }
    void TearDown() override
    {
        // The clipboard is one shared instance, so items a test puts there would still be listed
        // in the next test.
        TreeClipboard::Instance().Clear();
        // The tree works on the items of the base fixture, so it goes before the base tears the
        // plant down.
        tree.reset();
        PlantFixture::TearDown();
    }

    // Puts a point into a named group of its machine. Membership is stored as the point's ID, not
    // as a pointer, so the point must already have its ID when this is called.
    void AddGroup(CBranch* machine, const QString& name, CBranch* point)
    {
        GroupXml* group = machine->Groups->GroupVect.AddNew();
        group->GroupName = name;
        group->MPoints.Add(new SDS_INT(point->ID));
    }

    // Declared before the tree, which is given its address. Members are destroyed in reverse
    // order, so the host outlives the tree even if TearDown did not reset it.
    RecordingHost host;
    std::vector<SeverityRec> severities;
    std::unique_ptr<CDBTree> tree;
    CBranch *pump{}, *p2{}, *p3{}, *p4{}, *fan{}, *motor{}, *p5{};
    CDataCell *velocity{}, *accel{}, *confirmed{};
};

TEST_F(DbTreeView, RowTextsCarryTheMarkersOfEachItemKind)
{
    struct Case
    {
        const char* what;
        // The lambdas return branch or cell pointers, and the std::function converts them to the
        // common item type, so one table can hold both.
        std::function<I_DB_TreeItem*()> item;
        int extInfo;
        bool filtered;
        QString text;
    };
    // Markers come in a fixed order. Pump 1 has one bearing and 24.5 Hz, which gives M, B, S; a
    // point shows its dimension, then its group or its online marks. The filter mark on the root
    // does not depend on the marker setting, hence the two filtered cases with 0 and 1.
    const Case cases[] = {
        {"machine with bearings and speed", [&] { return pump; }, 1, false, "Pump 1 [M, B, S]"},
        {"2-D point in a point group", [&] { return p2; }, 1, false, "P2 [2D, Bearings]"},
        {"3-D point in group G1", [&] { return p3; }, 1, false, "P3 [3D, G1]"},
        {"3-D point in no group", [&] { return p4; }, 1, false, "P4 [3D]"},
        {"speed is the no-value marker", [&] { return fan; }, 1, false, "Fan [M]"},
        {"speed exactly 0", [&] { return motor; }, 1, false, "Motor [M]"},
        {"point of an online unit, excluded", [&] { return p5; }, 1, false, "P5 [1D, O, #]"},
        {"cell for routes and excluded from online", [&] { return velocity; }, 1, false, "Velocity [R, #]"},
        {"cell without markers", [&] { return accel; }, 1, false, "Accel"},
        {"confirmed cell", [&] { return confirmed; }, 1, false, "Confirmed [C]"},
        {"markers off", [&] { return pump; }, 0, false, "Pump 1"},
        {"markers off, cell", [&] { return velocity; }, 0, false, "Velocity"},
        {"root of a filtered tree", [&] { return Root(); }, 0, true, "Plant [Filtered]"},
        {"root of a filtered tree, markers on", [&] { return Root(); }, 1, true, "Plant [Filtered]"},
        {"root unfiltered", [&] { return Root(); }, 1, false, "Plant"},
    };
    for (const Case& c : cases) {
        // Both switches are set for each case, so no row text depends on the case before it.
        Settings().DisplayTreeExtInfo = c.extInfo;
        tree->GetFilter()->SetActive(c.filtered);
        EXPECT_EQ(tree->GetRowText(c.item()), c.text) << c.what;
    }
}

TEST_F(DbTreeView, FilterScopeBranchIsMarkedEvenWithoutMarkers)
{
    Settings().DisplayTreeExtInfo = 0;
    tree->GetFilter()->SetActive(true);
    // The scope moves the mark from the root to the chosen branch, written as F. Motor is asked as
    // well to show that other machines stay unmarked.
    tree->GetFilter()->SetScopeItem(fan);
    EXPECT_EQ(tree->GetRowText(fan), "Fan [F]");
    EXPECT_EQ(tree->GetRowText(motor), "Motor");
}

TEST_F(DbTreeView, IconsAreLoadedOncePerKindGroupAndPicture)
{
    struct KindCase
    {
        int kind;
        int key;
    };
    // Kinds that share a picture share a key: the two spectrum kinds map to 7, and the speed
    // process, binary input and wideband kinds to 8. Kinds without a picture give -1.
    const KindCase kinds[] = {{DCK_SpeedProc, 8}, {DCK_BinInput, 8}, {DCK_Wideband, 8}, {DCK_KRYL, 11},
                              {DCK_Spec, 7},      {DCK_EnvSpec, 7},  {DCK_Img, 16},     {0, -1},
                              {21, -1}};
    for (const KindCase& k : kinds)
        EXPECT_EQ(TreeIconCache::KindKey(k.kind), k.key) << k.kind;

    struct FitCase
    {
        QSize in;
        QSize out;
    };
    // The longer side is brought down to the limit and the other follows in proportion, rounded:
    // 300 x 100 becomes 128 wide and 100 * 128 / 300 = 42.67, so 43 high. 100 x 60 already fits
    // and is not enlarged.
    const FitCase fits[] = {{{300, 100}, {128, 43}}, {{200, 200}, {128, 128}}, {{100, 60}, {100, 60}},
                            {{100, 300}, {43, 128}}};
    for (const FitCase& f : fits)
        EXPECT_EQ(TreeIconCache::FitToMax(f.in, 128), f.out) << f.in.width() << "x" << f.in.height();

    int loads = 0;
    // Replacing the loader lets the test count how often the cache really asks for a picture,
    // without needing picture files.
    tree->IconCache().SetKindPictureLoader([&loads](int key) {
        ++loads;
        // Kind group 11 cannot be loaded.
        return key == 11 ? nullptr : std::make_unique<QImage>(26, 17, QImage::Format_ARGB32_Premultiplied);
    });
    const QImage* picture = nullptr;
    EXPECT_TRUE(tree->GetCellKindIcon(DCK_Wideband, picture));
    // Speed process has the same key as wideband, so this is answered from the entry made by the
    // line before and the loader is not called.
    EXPECT_TRUE(tree->GetCellKindIcon(DCK_SpeedProc, picture));
    EXPECT_FALSE(tree->GetCellKindIcon(DCK_KRYL, picture));
    // Asked twice on purpose: a failed load is remembered, so the second ask must not reach the
    // loader again. A retry would raise the count to 3.
    EXPECT_FALSE(tree->GetCellKindIcon(DCK_KRYL, picture));
    // A kind without a picture key fails before the loader is reached, which the count below also
    // proves.
    EXPECT_FALSE(tree->GetCellKindIcon(25, picture));
    EXPECT_EQ(loads, 2) << "one load for the trend group, one failed load for KRYL";
    // An assertion, because the next line reads the first entry. The failed KRYL load leaves no
    // entry, so just the trend picture is held.
    ASSERT_EQ(tree->IconCache().EntryCount(), 1);
    EXPECT_EQ(tree->IconCache().Entries()[0]->Name, "RESOURCE_CELL_ICON_TREND");
}

TEST_F(DbTreeView, RowHeightsFollowFontsAndIcons)
{
    // Saves a blue picture of the given size and returns its ID, which is known only after the
    // save. The 60 x 128 picture is stored by two cases under the same name, and both saves must
    // succeed.
    auto store = [&](int w, int h) {
        tImage image;
        image.Name = QStringLiteral("pic %1x%2").arg(w).arg(h);
        image.Type = 1;
        image.Picture = std::make_unique<QImage>(w, h, QImage::Format_ARGB32);
        image.Picture->fill(Qt::blue);
        EXPECT_TRUE(db->SaveImage(image));
        return image.ID;
    };
    const auto scheme = GetGraphColorScheme();
    const int branchText = GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeBranch));
    const int cellText = GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeDtCell));
    // A row without an icon is as high as its text, at least 10, plus 4. A text height of 15 gives
    // 19, and one of 8 gives 14.
    const int branchRow = std::max(branchText, 10) + 4;
    const int cellRow = std::max(cellText, 10) + 4;
    // The 17 pixel high kind picture needs 19 pixels of row, so it sets the cell height only where
    // the font row is lower than that.
    tree->IconCache().SetKindPictureLoader(
        [](int) { return std::make_unique<QImage>(26, 17, QImage::Format_ARGB32_Premultiplied); });
    Settings().MaxTreeIcoSize = 128;

    struct Case
    {
        const char* what;
        int icons;
        int pictureW;
        int pictureH; // 0: no picture; -1: an id the database does not hold
        bool cell;
        int height;
    };
    // An icon needs its scaled height plus 2, and the taller of icon and text wins. 300 x 100
    // scales to 43 high and needs 45, while 100 x 300 scales to 128 high and needs 130. With icons
    // off a stored picture has no effect on the height.
    const Case cases[] = {
        {"wide picture scaled to 128 x 43", 1, 300, 100, false, std::max(branchRow, 45)},
        {"tall picture", 1, 100, 300, false, 130},
        {"128-high picture", 1, 60, 128, false, 130},
        {"icons off", 0, 60, 128, false, branchRow},
        {"picture missing", 1, 0, -1, false, branchRow},
        {"cell kind icon", 1, 0, 0, true, std::max(cellRow, 19)},
        {"cell, icons off", 0, 0, 0, true, cellRow},
    };
    for (const Case& c : cases) {
        Settings().DisplayTreeIcons = c.icons;
        // Emptied for each case so that the entry count checked at the end of the loop belongs to
        // the current picture alone.
        tree->FreeIconCache();
        if (c.cell) {
            EXPECT_EQ(tree->GetItemHeight(accel), c.height) << c.what;
            continue;
        }
        // A negative height selects an ID that no picture has; otherwise a picture of the given
        // size is stored first. Cell cases have left the loop by now, so a height of 0 does not
        // get here.
        fan->IcoId = c.pictureH < 0 ? 99999 : store(c.pictureW, c.pictureH);
        EXPECT_EQ(tree->GetItemHeight(fan), c.height) << c.what;
        const QImage* icon = tree->GetItemIcon(fan);
        // An icon is handed out only if icons are on and the picture exists. For the missing
        // picture the tree returns null and the row falls back to its text height.
        EXPECT_EQ(icon != nullptr, c.icons && c.pictureH > 0) << c.what;
        if (icon && c.pictureW == 300) {
            EXPECT_EQ(icon->size(), QSize(128, 43));
        }
        if (c.pictureH < 0) {
            EXPECT_EQ(tree->IconCache().EntryCount(), 0) << "a missing picture is not cached";
        }
    }
}

// Heights are kept between layouts; each change they depend on must still show
// at the next ask without anyone freeing the icons.
TEST_F(DbTreeView, KeptRowHeightsFollowChanges)
{
    tree->IconCache().SetKindPictureLoader(
        [](int) { return std::make_unique<QImage>(26, 40, QImage::Format_ARGB32_Premultiplied); });
    Settings().MaxTreeIcoSize = 128;
    Settings().DisplayTreeIcons = 1;
    // Drops whatever was loaded before the new loader was set, so the first measurement uses the
    // 40 pixel kind picture.
    tree->FreeIconCache();
    tImage tall;
    tall.Name = QStringLiteral("tall");
    tall.Type = 1;
    tall.Picture = std::make_unique<QImage>(20, 60, QImage::Format_ARGB32);
    tall.Picture->fill(Qt::red);
    ASSERT_TRUE(db->SaveImage(tall));
    fan->IcoId = 0;
    // Kept as a measured value, not a number, because with no picture it depends on the font. It
    // is compared again once the picture id is back at 0.
    const int plainBranch = tree->GetItemHeight(fan);
    EXPECT_EQ(tree->GetItemHeight(accel), 42) << "the kind icon sets the cell row";

    fan->IcoId = tall.ID;
    // The picture is 60 high and under the limit of 128, so the row is 60 + 2 = 62. The icon cache
    // is not freed between the two asks, so the kept height has to notice the new id by itself.
    EXPECT_EQ(tree->GetItemHeight(fan), 62) << "a new picture id is measured at once";
    fan->IcoId = 0;
    EXPECT_EQ(tree->GetItemHeight(fan), plainBranch);

    Settings().DisplayTreeIcons = 0;
    EXPECT_LT(tree->GetItemHeight(accel), 42) << "icons switched off";
    Settings().DisplayTreeIcons = 1;
    EXPECT_EQ(tree->GetItemHeight(accel), 42);

    // The graph fonts are shared through the colour scheme, so the old cell font is kept as a copy
    // to be put back below. Without that, later measurements would use the big font.
    const LOGFONT before = GetGraphColorScheme()->LogFont(SchemeEntry::treeDtCell);
    LOGFONT big = before;
    // In a LOGFONT a negative height asks for a character height, not a cell height. 60 makes the
    // text taller than the 42 pixel icon row.
    big.lfHeight = -60;
    SetGraphFont(SchemeEntry::treeDtCell, big);
    const int bigText = GetFontTextHeight(nullptr, &GetGraphColorScheme()->Font(SchemeEntry::treeDtCell));
    EXPECT_EQ(tree->GetItemHeight(accel), std::max(bigText + 4, 42)) << "the cell font was replaced";
    // Guards the comparison above: without it, a font change that had no effect on the text height
    // could still pass through the 42 of the icon.
    EXPECT_GT(tree->GetItemHeight(accel), 42);
    SetGraphFont(SchemeEntry::treeDtCell, before);
    EXPECT_EQ(tree->GetItemHeight(accel), 42);

    tree->IconCache().SetKindPictureLoader(
        [](int) { return std::make_unique<QImage>(26, 17, QImage::Format_ARGB32_Premultiplied); });
    // The loader alone does not discard pictures already held. After this the kind icon is 17
    // high, so both the icon row of 19 and the normal text row lie below 42.
    tree->FreeIconCache();
    EXPECT_LT(tree->GetItemHeight(accel), 42) << "new pictures after the icons were freed";
}

TEST_F(DbTreeView, TextColoursAndAlarmDiscs)
{
    ASSERT_GE(severities.size(), 4u);
    // The last record of the list serves as the danger level; its ID goes on Velocity and its
    // colour is expected in the disc.
    const SeverityRec& danger = severities.back();
    // An arbitrary colour passed in as the default text colour. Getting it back shows that the
    // tree had no colour of its own to apply.
    const QColor base(10, 20, 30);
    const QColor grey(128, 128, 128);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor red(255, 0, 0);
    // Set on the object in memory alone, which is enough to turn the text of Accel from grey to
    // black.
    accel->DbFlags |= kCellFlagHasData;
    TreeClipboard::Instance().Set({confirmed}, tree.get(), TreeClipboard::Copy);
    velocity->SetSeverityId(danger.ID);
    // Neither 0 nor 9999 belongs to a known level, so both branches must do without a disc; an
    // unknown ID is not an error.
    pump->SetSeverityId(0);
    fan->SetSeverityId(9999);

    struct Case
    {
        const char* what;
        I_DB_TreeItem* item;
        bool selected;
        QColor text;
        bool disc;
    };
    // The clipboard red wins over selection. A selected cell without data takes the passed colour
    // and a selected branch white, while an alarm adds the disc without changing the text colour.
    const Case cases[] = {
        {"cell without data, alarm raised", velocity, false, grey, true},
        {"cell without data, selected", velocity, true, base, true},
        {"cell with data", accel, false, black, false},
        {"branch", pump, false, black, false},
        {"branch selected", pump, true, white, false},
        {"branch of an unknown level", fan, false, black, false},
        {"cell in the clipboard", confirmed, true, red, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree->GetRowTextColor(c.item, c.selected, base), c.text) << c.what;
        // Starts at -1, and is compared only when a disc is expected, since the return value
        // decides whether the colour means anything.
        int colour = -1;
        EXPECT_EQ(tree->GetAlarmDiscColor(c.item, colour), c.disc) << c.what;
        if (c.disc) {
            EXPECT_EQ(colour, danger.Color) << c.what;
        }
    }
    TreeClipboard::Instance().Clear();
    // Confirmed is a selected cell without data, so once it leaves the clipboard the ordinary rule
    // applies and the passed colour comes back.
    EXPECT_EQ(tree->GetRowTextColor(confirmed, true, base), base) << "red ends with the clipboard";
}

TEST_F(DbTreeView, CellThatGainsDataElsewhereTurnsBlackWhenReread)
{
    const QColor base(10, 20, 30);
    ASSERT_EQ(tree->GetRowTextColor(accel, false, base), QColor(128, 128, 128));
    // Opens the same database file beside the model, so the update below changes the stored cell
    // but not the object the tree holds.
    dbtest::RawFile raw(path);
    ASSERT_TRUE(raw.Exec(QString("UPDATE Tbl_Cell SET DbFlags = 1, Modified = Modified + 10 WHERE ID = %1")
                             .arg(accel->ID)));
    // The colour comes from the flags in memory, so it stays grey until a refresh rereads the
    // cell.
    EXPECT_EQ(tree->GetRowTextColor(accel, false, base), QColor(128, 128, 128)) << "not asked again per paint";
    host.TakeCalls();
    EXPECT_TRUE(tree->RefreshChangedItems(nullptr));
    EXPECT_EQ(host.TakeCalls(), QStringList{"cell reread"});
    EXPECT_EQ(tree->GetRowTextColor(accel, false, base), QColor(0, 0, 0));
    // The first refresh took in the new state, so a second one without a further change reports
    // nothing.
    EXPECT_FALSE(tree->RefreshChangedItems(nullptr));
}

TEST_F(DbTreeView, FillingShowsTheRootAndItsChildrenCollapsed)
{
    tree->ExpandItem(pump, false);
    // Root, the three machines and the three points of Pump 1 make 7 rows. P2 itself stays closed,
    // so its cells add none.
    ASSERT_EQ(tree->Rows().RowCount(), 7);
    tree->Reload();
    ASSERT_EQ(tree->Rows().RowCount(), 4);
    EXPECT_EQ(tree->GetItemAt(0), Root());
    EXPECT_EQ(tree->GetItemAt(1), pump);
    EXPECT_FALSE(pump->IsExpanded());
    // An item the filter hides gets no row.
    fan->SetVisible(false);
    tree->Reload();
    EXPECT_EQ(tree->Rows().RowCount(), 3);
    EXPECT_EQ(tree->FindItemIndex(fan), -1);

    // Accel lies inside two closed branches, so reaching it means opening Pump 1 and P2 on the
    // way.
    tree->GoToItem(accel);
    EXPECT_EQ(tree->GetCaretItem(), accel);
    EXPECT_EQ(tree->GetSelectedCount(), 1);
    // The host was not drained earlier in this test, so the single entry also shows that filling,
    // expanding and reloading do not report a selection.
    EXPECT_EQ(host.TakeCalls(), QStringList{"selection"});
}

// The view lays its rows out with the heights the rows have now: equal rows
// and mixed ones, after an icon, picture or font change, with every row of the
// expanded tree placed right below the one before.
TEST_F(DbTreeView, LaidOutRowsTakeTheirHeightsAfterEachChange)
{
    const auto scheme = GetGraphColorScheme();
    const int branchRow =
        std::max(GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeBranch)), 10) + 4;
    const int cellRow = std::max(GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeDtCell)), 10) + 4;
    tree->IconCache().SetKindPictureLoader(
        [](int) { return std::make_unique<QImage>(26, 30, QImage::Format_ARGB32_Premultiplied); });
    Settings().MaxTreeIcoSize = 128;
    tImage tall;
    tall.Name = QStringLiteral("tall");
    tall.Type = 1;
    tall.Picture = std::make_unique<QImage>(20, 60, QImage::Format_ARGB32);
    tall.Picture->fill(Qt::red);
    ASSERT_TRUE(db->SaveImage(tall));
    const LOGFONT normalCellFont = GetGraphColorScheme()->LogFont(SchemeEntry::treeDtCell);
    LOGFONT bigCellFont = normalCellFont;
    bigCellFont.lfHeight = -50;

    tree->ExpandAll(Root());
    // Expanding adds rows in the order of this walk, so comparing the two lists row by row covers
    // both completeness and order.
    const std::vector<I_DB_TreeItem*> preOrder = PreOrder(Root());
    ASSERT_EQ(tree->Rows().RowCount(), int(preOrder.size()));
    for (size_t row = 0; row < preOrder.size(); ++row) {
        EXPECT_EQ(tree->GetItemAt(int(row)), preOrder[row]) << row;
        if (preOrder[row]->HasChildren()) {
            EXPECT_TRUE(preOrder[row]->IsExpanded()) << row;
        }
    }

    struct Case
    {
        const char* what;
        // The changes build on each other: the picture set for Fan in the third case still gives
        // 62 in the fourth, and the last case undoes the font, the picture and the icons.
        std::function<void()> change;
        int branch; // every branch but Fan
        int fan;
        int cell;   // 0: the big cell font's row
    };
    const Case cases[] = {
        {"icons off: fonts only", [] { Settings().DisplayTreeIcons = 0; }, branchRow, branchRow, cellRow},
        {"kind icons on", [] { Settings().DisplayTreeIcons = 1; }, branchRow, branchRow, std::max(cellRow, 32)},
        {"a tall picture for Fan", [&] { fan->IcoId = tall.ID; }, branchRow, 62, std::max(cellRow, 32)},
        {"a bigger cell font", [&] { SetGraphFont(SchemeEntry::treeDtCell, bigCellFont); }, branchRow, 62, 0},
        {"the picture and icons gone", [&] {
             SetGraphFont(SchemeEntry::treeDtCell, normalCellFont);
             fan->IcoId = 0;
             Settings().DisplayTreeIcons = 0;
         }, branchRow, branchRow, cellRow},
    };
    for (const Case& c : cases) {
        c.change();
        // Heights are worked out again first; the layout is then run at once, as the rectangles
        // read below would otherwise wait for the event loop.
        tree->UpdateItemHeights();
        tree->doItemsLayout();
        // Computed inside the loop because the table was built before the font changed. The 32 is
        // the 30 pixel kind icon plus 2.
        const int bigCell =
            std::max(GetFontTextHeight(nullptr, &GetGraphColorScheme()->Font(SchemeEntry::treeDtCell)) + 4, 32);
        // Starts from where the first row really is, so the check concerns the gaps between rows
        // and not the offset of the view.
        int top = tree->visualRect(tree->model()->index(0, 0)).top();
        for (int row = 0; row < tree->Rows().RowCount(); ++row) {
            const auto* item = static_cast<I_DB_TreeItem*>(tree->GetItemAt(row));
            const bool cell = item->GetItemClass() == kItemClassCell;
            const int expected = cell ? (c.cell ? c.cell : bigCell) : item == fan ? c.fan : c.branch;
            const QRect rect = tree->visualRect(tree->model()->index(row, 0));
            EXPECT_EQ(rect.height(), expected) << c.what << ", " << item->GetName().toStdString();
            EXPECT_EQ(rect.top(), top) << c.what << ", row " << row;
            // Top plus height is the first line below the row. QRect::bottom() would be one less,
            // as it names the last line inside.
            top = rect.top() + rect.height();
        }
    }
}

// Adds targets for the keyboard: P6 with the cell Far below Motor, and a fourth machine at the
// end. The points then run P2 to P6, and the machines Pump 1, Fan, Motor, Last.
class DbTreeKeys : public DbTreeView
{
protected:
    void SetUp() override
    {
        DbTreeView::SetUp();
        p6 = AddBranch(motor, kBranchMeasPoint1D, "P6");
        far = AddCell(p6, DCK_Wideband, "Far");
        last = AddBranch(Root(), kBranchMachine, "Last");
        // The tree was filled in the base set-up, before the items above existed, so it is filled
        // again.
        tree->Reload();
        tree->show();
        QApplication::setActiveWindow(tree.get());
        tree->setFocus();
        // A widget has keyboard focus only while its window is active, and activation arrives
        // asynchronously. Going on without this wait would make the focus checks depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    }
    CBranch *p6{}, *last{};
    CDataCell* far{};
};

TEST_F(DbTreeKeys, TabGoesToTheNextItemOfTheSameKind)
{
    struct Case
    {
        const char* what;
        I_DB_TreeItem* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        I_DB_TreeItem* to; // null: nothing happens
    };
    // Tab from Velocity passes Accel, which is in the same point, and stops at Far; the names
    // differ, so the name does not decide. Going back from Far lands on Accel, the nearer of the
    // two wideband cells of P2. Points match across machines and dimensions, as P4 to P5 shows.
    const Case cases[] = {
        {"cell to the matching cell of a later point", velocity, Qt::Key_Tab, Qt::NoModifier, far},
        {"cell back", far, Qt::Key_Backtab, Qt::ShiftModifier, accel},
        {"last matching cell", far, Qt::Key_Tab, Qt::NoModifier, nullptr},
        {"machine to the next machine", pump, Qt::Key_Tab, Qt::NoModifier, fan},
        {"machine back", motor, Qt::Key_Backtab, Qt::ShiftModifier, fan},
        {"first machine back", pump, Qt::Key_Backtab, Qt::ShiftModifier, nullptr},
        {"last machine", last, Qt::Key_Tab, Qt::NoModifier, nullptr},
        {"point to the next point", p4, Qt::Key_Tab, Qt::NoModifier, p5},
        {"point back", p5, Qt::Key_Backtab, Qt::ShiftModifier, p4},
        {"root", Root(), Qt::Key_Tab, Qt::NoModifier, nullptr},
    };
    for (const Case& c : cases) {
        tree->GoToItem(c.from);
        // Going to the start item reports a selection of its own, which must not be counted as the
        // effect of the key.
        host.TakeCalls();
        QTest::keyClick(tree.get(), c.key, c.modifiers);
        I_DB_TreeItem* expected = c.to ? c.to : c.from;
        EXPECT_EQ(tree->GetCaretItem(), expected) << c.what;
        // The target may lie in a closed branch, P6 for example. Having a row index proves that
        // its parents were opened.
        EXPECT_GE(tree->FindItemIndex(expected), 0) << c.what << ": shown";
        EXPECT_EQ(tree->GetSelectedCount(), 1) << c.what;
        EXPECT_EQ(host.TakeCalls(), c.to ? QStringList{"selection"} : QStringList{}) << c.what;
        EXPECT_TRUE(tree->hasFocus()) << c.what << ": Tab is not focus navigation";
    }
}

TEST_F(DbTreeKeys, KeysReachTheWindow)
{
    struct Case
    {
        const char* what;
        I_DB_TreeItem* caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    };
    // The host counts pages from 0, so Ctrl+1 arrives as page 0 and Ctrl+9 as page 8. A key that
    // changes nothing must leave the call list empty.
    const Case cases[] = {
        {"down moves the selection", Root(), Qt::Key_Down, Qt::NoModifier, {"selection"}},
        {"up on the first row stops", Root(), Qt::Key_Up, Qt::NoModifier, {}},
        {"Ctrl+1 activates the first page", pump, Qt::Key_1, Qt::ControlModifier, {"page 0"}},
        {"Ctrl+9 the ninth", pump, Qt::Key_9, Qt::ControlModifier, {"page 8"}},
        {"a digit alone", pump, Qt::Key_3, Qt::NoModifier, {}},
        {"space to the graph windows", pump, Qt::Key_Space, Qt::NoModifier, {"next graph window"}},
    };
    for (const Case& c : cases) {
        tree->GoToItem(c.caret);
        host.TakeCalls();
        QTest::keyClick(tree.get(), c.key, c.modifiers);
        EXPECT_EQ(host.TakeCalls(), c.calls) << c.what;
    }

    // Escape gives up a pending cut; the clipboard is filled here directly, without going through
    // a menu or a shortcut.
    TreeClipboard::Instance().Set({pump}, tree.get(), TreeClipboard::Cut);
    QTest::keyClick(tree.get(), Qt::Key_Escape);
    EXPECT_TRUE(TreeClipboard::Instance().IsEmpty());
}

TEST_F(DbTreeKeys, FocusSwitchesTheRibbonOnlyWhenAsked)
{
    for (int on : {0, 1}) {
        Settings().AutoSwitchRibbTab = on;
        // Setting the focus on a widget that already has it sends no focus event, so it is taken
        // away first in both rounds.
        tree->clearFocus();
        host.TakeCalls();
        tree->setFocus();
        EXPECT_EQ(host.TakeCalls(), on ? QStringList{"focused"} : QStringList{}) << on;
    }
}

TEST_F(DbTreeView, PageIconsShowTheWorstLevelOfEachPage)
{
    host.tabs = {{true, 0x0000FF}, {false, 0}, {true, 0x1FFFFFF}, {true, 0x00FF00}};
    // The icons start at -2, a value that no tab supplies. Finding it again at the second position
    // shows that this tab was not touched.
    host.icons.assign(host.tabs.size(), -2);
    tree->RefreshTabAlarmIcons();
    EXPECT_EQ(host.icons, (std::vector<int>{0x0000FF, -2, 0x1FFFFFF, 0x00FF00}))
        << "the new-page tab is skipped, a page without alarm loses its icon";
}

// The fill closes every visible item and sums the alarm states up from the cells
// in the same walk; a hidden item keeps its state, its visible children do not.
TEST_F(DbTreeView, FillingClosesEveryItemAndSumsTheAlarmStates)
{
    ASSERT_GE(severities.size(), 2u);
    // Opens the whole tree so that the fill has something to close.
    tree->ExpandAll(Root());
    fan->SetVisible(false);
    fan->SetExpanded(true);
    CBranch* hiddenChild = AddBranch(fan, kBranchMeasPoint1D, "Under Fan");
    AddCell(hiddenChild, DCK_Wideband, "Deep");
    hiddenChild->SetExpanded(true);
    velocity->SetSeverityId(severities.back().ID);
    // The stored states are deliberately wrong in both directions: the parents of the alarmed
    // Velocity claim no alarm, and Motor claims one without an alarmed cell. The fill has to raise
    // the former and clear the latter.
    pump->SetSeverityId(-1);
    p2->SetSeverityId(-1);
    Root()->SetSeverityId(-1);
    motor->SetSeverityId(severities.back().ID);

    tree->Reload();
    EXPECT_EQ(p2->GetSeverityId(), severities.back().ID);
    EXPECT_EQ(pump->GetSeverityId(), severities.back().ID);
    EXPECT_EQ(Root()->GetSeverityId(), severities.back().ID);
    EXPECT_EQ(motor->GetSeverityId(), -1) << "a branch without alarmed cells has none";
    for (CBranch* b : {pump, p2, p3, p4, motor, p5, hiddenChild})
        EXPECT_FALSE(b->IsExpanded()) << b->Name.toStdString();
    EXPECT_TRUE(fan->IsExpanded()) << "the hidden machine keeps its state";
    EXPECT_TRUE(Root()->IsExpanded());
    ASSERT_EQ(tree->Rows().RowCount(), 3);
    EXPECT_EQ(tree->GetItemAt(0), Root());
    EXPECT_EQ(tree->GetItemAt(1), pump);
    EXPECT_EQ(tree->GetItemAt(2), motor);

    // The walk visits each item of the subtree once, parents first.
    std::vector<I_DB_TreeItem*> visited;
    // The callback records the order of the visit, and the return value is the worst level found
    // below the root, here the one set on Velocity.
    const int worst = Root()->RecalcSeverity([&](I_DB_TreeItem* item) { visited.push_back(item); });
    const std::vector<I_DB_TreeItem*> preOrder = PreOrder(Root());
    EXPECT_EQ(visited, preOrder);
    EXPECT_EQ(worst, severities.back().ID);
}

TEST_F(DbTreeView, RendersRowsWithDiscsAndMarkers)
{
    ASSERT_FALSE(severities.empty());
    velocity->SetSeverityId(severities.back().ID);
    pump->UpdateSeverityUpwards();
    p2->UpdateSeverityUpwards();
    // Sums the whole tree up once more, so the result does not depend on the order of the two
    // upward updates before it.
    Root()->RecalcSeverity();
    Settings().DisplayTreeIcons = 1;
    // The loader set on the next line takes its pictures from the icon theme, so the theme has to
    // be ready before anything is painted.
    SetUpIconTheme();
    tree->IconCache().SetKindPictureLoader(&TreeIconCache::LoadThemeKindPicture);
    tree->Reload();
    tree->ExpandAll(Root());
    // Accel is selected and not Velocity, which keeps the selection background out of the row
    // searched for the disc.
    tree->SelectItem(accel);
    tree->resize(360, 360);
    tree->show();
    QImage picture(tree->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    tree->render(&picture);
    // With this variable set to a folder, the picture is also saved there for a person to look at.
    // Unset, nothing is written and the test result is the same.
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath("dbtree_rows.png"));

    // The danger disc of Velocity is drawn in its row.
    const QRect row = tree->visualRect(tree->model()->index(tree->FindItemIndex(velocity), 0));
    const QColor dangerColour = ColorFromRef(static_cast<COLORREF>(severities.back().Color));
    bool found = false;
    // Looks through the first 120 pixels of the row and stops at the first exact match. Smoothed
    // edge pixels may differ in colour, but the inside of the disc has the plain level colour.
    for (int y = row.top(); y <= row.bottom() && !found; ++y) {
        for (int x = row.left(); x < row.left() + 120 && !found; ++x)
            found = picture.pixelColor(x, y) == dangerColour;
    }
    EXPECT_TRUE(found);
}

} // namespace
