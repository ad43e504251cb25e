// The levels editor, the limit pages of the data-cell dialog and the dynamic
// limit-pack dialog as windows, with pictures of each for a look.

#include "celldlg/limits/CellSpecAbsLimits.h"
#include "celldlg/limits/CellStatAbsLimitsMulti.h"
#include "celldlg/limits/DynAbsLimitPack.h"
#include "celldlg/limits/LimitPackHelpers.h"
#include "celldlg/limits/LimitsTool2.h"

#include "desktop/celldlg/CellDlgFixture.h"
#include "celldlg/CellDlgPrompts.h"
#include "celldlg/CellParamRows.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/DataCellDlgRules.h"
#include "celldlg/DataCellParams.h"
#include "desktop/celldlg/limits/LimitsTestKit.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/SmallControls.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/GraphView.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "support/AccountsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <deque>

using limitstest::Ids;
using limitstest::Limits;
using limitstest::Pack;

namespace {

// Drives the limit windows the way a user would and checks what ends up in the cell and in the
// database file. A typical test gives a cell some packs, opens an editor, page or dialog, works
// its widgets or handlers, presses OK and reads the packs back. The fixture swaps message boxes
// and value questions for recorders, so nothing waits for input: answers are queued before an
// action and the recorded texts compared after it. Those hooks are set outside the fixture object
// and would outlive it if TearDown did not clear them.
const UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);
// One inch per second is 25.4 mm/s, so a pack kept in this unit shows different numbers on a page
// in mm/s; that makes an unwanted conversion on saving visible.
const UnitDesc kInPerS(UR_InchPerSec, UP_None);

// Empty when the variable is not set, which Render takes as the sign to keep no pictures.
QString RenderDir()
{
    return QString::fromLocal8Bit(qgetenv("PVX_RENDER_DIR"));
}

// Stands in for the dialogs' prompts while the object lives: the constructor installs it and the
// destructor takes it out again. As a fixture member it is in place before SetUp and until after
// TearDown, so it also covers dialogs that are destroyed at the end of a test body.
class Prompts : public ICellDlgPrompts
{
public:
    Prompts() { SetCellDlgPrompts(this); }
    ~Prompts() override { SetCellDlgPrompts(nullptr); }
    void Message(QWidget*, const QString& caption, const QString& text, Icon) override
    {
        // Caption and text are joined as "caption: text", so one string comparison checks both.
        messages << caption + ": " + text;
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text, Icon) override
    {
        questions << text;
        return yes;
    }
    // Returns false and leaves the string as it was, so a test that reaches this prompt gets no
    // new text.
    bool AskString(QWidget*, const QString&, int, QString&) override { return false; }
    bool AskPictureFile(QWidget*, QString&) override { return false; }
    QStringList messages;
    QStringList questions;
    bool yes = true;
};

// Adds to the database fixture the default severities and recorders for what the limit windows say
// and ask. Tests take severity ids from ids instead of writing numbers, since the database hands
// them out.
class LimitsWidget : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        // The base has to come first, because the next lines already use the database it opens.
        CellDlgFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        for (const SeverityRec& level : db->Severities)
            ids.push_back(level.ID);
        // The lambda captures this and fills boxes, so it may not stay installed after the fixture
        // is gone.
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            boxes << caption + ": " + text;
        });
        // The value question is answered from typed. The text passed in is the starting value of
        // the input field; it is recorded before being overwritten, so a test can see what the
        // user would have been offered.
        CLimitsTool2::SetValueAsker([this](QWidget*, const QString& caption, const QString&, QString& text) {
            asked << caption + " [" + text + "]";
            // An empty queue counts as a cancelled question. The question is still recorded in
            // asked, so a test can tell a cancelled question from one that was not put.
            if (typed.empty())
                return false;
            text = typed.front();
            typed.pop_front();
            return true;
        });
    }
    void TearDown() override
    {
        CLimitsTool2::SetValueAsker({});
        // The band chooser is set by a single test but cleared here for all, so it is also removed
        // when that test stops early at a failed ASSERT.
        CellSpecAbsLimits::SetBandChooser({});
        SetDialogMessageHook({});
        CellDlgFixture::TearDown();
    }
    // Makes a saved spectrum cell in mm/s with the bands 1x, 2x and Bearing. Their guids are the
    // names with "g-" in front, and a pack belongs to a band through that guid: bandGuid "g-1x"
    // ties it to the band 1x.
    CDataCell* SpectrumWithBands(const QString& name)
    {
        CDataCell* cell = AddCell(point1D, DCK_Spec, name);
        cell->SetUnit(kMmPerS);
        BandList bands;
        for (const char* b : {"1x", "2x", "Bearing"}) {
            auto band = std::make_unique<BandXml>();
            band->guid = QStringLiteral("g-") + QLatin1String(b);
            band->name = QLatin1String(b);
            band->min = 10.0;
            band->max = 100.0;
            band->unit = 1;
            bands.push_back(std::move(band));
        }
        cell->SetBands(bands);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // Saves a picture of the widget as name.png, or does nothing without a picture folder. The
    // folder must exist already: saving does not create it, and the check then fails.
    void Render(QWidget& widget, const QString& name)
    {
        const QString folder = RenderDir();
        if (folder.isEmpty())
            return;
        widget.show();
        // Pending layout and paint events are handled first, so that the picture shows the
        // finished window.
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
    }
    // Returns the cell's packs including those switched off, as pointers the caller does not own.
    // Tests ask again after OK rather than keep old pointers, because storing may replace the
    // packs.
    std::vector<LimitsPack*> PacksOf(const CDataCell* cell) const
    {
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, true);
        return packs;
    }

    // In its default mode the store lets limit changes through; the test for the missing right
    // puts a second store in another mode on top of it.
    accountstest::ScopedAccountStore accounts;
    Prompts prompts;
    std::vector<int> ids; // Ok, Warning, Alert, Danger
    QStringList boxes;
    QStringList asked;
    // Answers for the value question, used from the front; a refused answer uses up one entry and
    // the repeated question takes the next.
    std::deque<QString> typed;
};

} // namespace

TEST_F(LimitsWidget, ToolShowsBoxesAndLabelsOnTheBoundaries)
{
    // Two limits divide the scale into three levels, so a pack carries one severity id more than
    // it has limits: below 2 Ok, then Warning, above 5 Danger.
    auto pack = Pack("p", {2.0, 5.0}, {ids[0], ids[1], ids[3]});
    // The pack is declared before the tool and so outlives it; the tool keeps the pointer, since
    // WriteToPack writes to this pack without being given it again.
    CLimitsTool2 tool(QRect(0, 0, 300, 44), pack.get(), db.get(), nullptr);
    ASSERT_EQ(tool.Boxes().size(), 3u);
    ASSERT_EQ(tool.ValueLabels().size(), 2u);
    EXPECT_EQ(tool.Boxes()[0]->currentText(), "Ok");
    EXPECT_EQ(tool.Boxes()[1]->currentText(), "Warning");
    EXPECT_EQ(tool.Boxes()[2]->currentText(), "Danger");
    // The colour is a COLORREF with red in the lowest byte, so 255 is pure red.
    EXPECT_EQ(tool.Boxes()[2]->SelectedColor(), 255);
    for (int i = 0; i < 2; ++i) {
        const CPositionEdit* label = tool.ValueLabels()[size_t(i)];
        // On the end of level i, in the upper half, never cut at the top.
        EXPECT_EQ(label->Anchor(), QPoint(tool.Boxes()[size_t(i)]->geometry().right(), 22));
        EXPECT_GE(label->geometry().top(), 0);
        // The tool is 44 high, so its middle is at 22: the label is anchored there and its last
        // row is 21, just above the middle.
        EXPECT_EQ(label->geometry().bottom(), 21);
        EXPECT_GE(label->height(), QFontMetrics(tool.LabelFont()).height());
    }
    EXPECT_EQ(tool.Model().Labels()[1].text, "5");
}

TEST_F(LimitsWidget, ATypedTextThatIsNoNumberIsAskedAgain)
{
    auto pack = Pack("p", {2.0}, {ids[0], ids[3]});
    CLimitsTool2 tool(QRect(0, 0, 300, 44), pack.get(), db.get(), nullptr);
    // The first answer fails and brings the message; the second is read by the repeated question,
    // which starts with the refused "abc" so that the user can correct it.
    typed = {"abc", "3.14159"};
    tool.AddLimitValue();
    EXPECT_EQ(boxes, QStringList{g_strCommon.Error + ": " + FormatPrintf(g_strCommon.NotNumberFmt, {QString("abc")})});
    EXPECT_EQ(asked, (QStringList{g_strLimitsPack.AddLimitVal + " []", g_strLimitsPack.AddLimitVal + " [abc]"}));
    // The tool works on its own model; the pack is compared only after this call has written the
    // values back. 3.14159 arrives as 3.142.
    ASSERT_TRUE(tool.WriteToPack());
    EXPECT_EQ(Limits(*pack), (std::vector<double>{2.0, 3.142}));
    EXPECT_EQ(tool.ValueLabels().size(), 2u);

    // Cancelled, nothing changes; an edit out of order is refused.
    tool.AddLimitValue();
    // The queue is used up by now, so the question counts as cancelled and the two labels remain.
    EXPECT_EQ(tool.ValueLabels().size(), 2u);
    boxes.clear();
    typed = {"1"};
    // Index 1 is the limit 3.142. The new value 1 would fall below the limit 2 at index 0 and
    // break the rising order, so a warning comes instead of a change.
    tool.EditValue(1);
    EXPECT_EQ(boxes, QStringList{g_strCommon.Warning + ": " + g_strLimitsPack.Msg_NotSOrtLimits});
    EXPECT_EQ(asked.back(), g_strLimitsPack.EditLimVal + " [3.142]");
    boxes.clear();
    // No value label has been selected in this test, so deleting only gives the hint that one must
    // be selected.
    tool.DeleteSelectedValues();
    EXPECT_EQ(boxes, QStringList{g_strCommon.Info + ": " + g_strLimitsPack.Msg_LimMustBeSel});
}

TEST_F(LimitsWidget, ADisabledToolTakesNoClicks)
{
    // No limits and one severity is the smallest pack: a single level over the whole scale.
    auto pack = Pack("p", {}, {ids[0]});
    CLimitsTool2 tool(QRect(0, 0, 300, 44), pack.get(), db.get(), nullptr);
    tool.show();
    tool.setEnabled(false);
    EXPECT_FALSE(tool.Boxes()[0]->isEnabled());
    QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(150, 8));
    // Had the click got through, asked would hold an entry even though typed is empty, because the
    // question is recorded before the queue is looked at.
    EXPECT_TRUE(asked.isEmpty());
    tool.setEnabled(true);
    typed = {"4"};
    // The same click at the same place now asks for a value, which shows that the point was a
    // valid target and only the disabled state kept the first click out.
    QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(150, 8));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(tool.Boxes().size(), 2u);
    // The limit 4 splits the single Ok level, and the new upper level takes the next severity,
    // Warning.
    EXPECT_EQ(tool.Boxes()[1]->currentText(), "Warning");
}

TEST_F(LimitsWidget, SpectrumPageOpenedAndOkedChangesNothing)
{
    CDataCell* cell = SpectrumWithBands("spectrum");
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The pack is in inches per second while the cell shows mm/s, so the page must convert for
    // display: 0.1 and 0.3 appear as 2.54 and 7.62.
    auto stored = Pack("1x", {0.1, 0.3}, {ids[0], ids[1], ids[3]}, kInPerS);
    stored->bandGuid = "g-1x";
    packs.push_back(std::move(stored));
    cell->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(cell->SaveToDb());
    // Read as raw text from the file, so that even a rewrite with equal values but another unit or
    // number format would be noticed.
    const QString before = dbtest::RawTextFile(path).Text("SELECT Limits FROM Tbl_Cell WHERE ID = " +
                                                          QString::number(cell->ID));
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    ASSERT_NE(dlg.SpecLimitsPage(), nullptr);
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    CellSpecAbsLimits* page = dlg.SpecLimitsPage();
    ASSERT_NE(page->SelectedPack(), nullptr);
    // The page works on converted copies; the cell's own pack is still in inches at the end of the
    // test.
    EXPECT_TRUE(page->SelectedPack()->unit.IsEqual(kMmPerS));
    EXPECT_EQ(page->UnitCombo()->currentText(), GetUnitText(kMmPerS));
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    EXPECT_EQ(dbtest::RawTextFile(path).Text("SELECT Limits FROM Tbl_Cell WHERE ID = " + QString::number(cell->ID)),
              before);
    EXPECT_TRUE(PacksOf(cell).front()->unit.IsEqual(kInPerS));
}

TEST_F(LimitsWidget, SpectrumPageAddsAfterTheSelectionAndSwitchesPacksOff)
{
    CDataCell* cell = SpectrumWithBands("spectrum");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    dlg.show();
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    CellSpecAbsLimits* page = dlg.SpecLimitsPage();
    std::vector<QString> offered;
    // The chooser notes which bands are on offer and picks the last one. The three adds therefore
    // take Bearing, then 2x, then 1x.
    CellSpecAbsLimits::SetBandChooser([&offered](QWidget*, const std::vector<CStringPair>& bands, int& index) {
        offered.clear();
        for (const CStringPair& band : bands)
            offered.push_back(band.first);
        index = int(bands.size()) - 1;
        return true;
    });
    page->OnAdd();
    EXPECT_EQ(offered, (std::vector<QString>{"1x", "2x", "Bearing"}));
    page->OnAdd();
    // A band that already has a pack is not offered again, so Bearing is missing here.
    EXPECT_EQ(offered, (std::vector<QString>{"1x", "2x"}));
    // The second pack went right after the selected first one.
    ASSERT_EQ(page->List().Count(), 2);
    EXPECT_EQ(page->List().PackAt(0)->name, "Bearing");
    EXPECT_EQ(page->List().PackAt(1)->name, "2x");
    EXPECT_EQ(page->SelectedPack(), page->List().PackAt(1));
    // A new pack starts without limits and with one level, the first severity.
    EXPECT_EQ(Ids(*page->SelectedPack()), (std::vector<int>{ids[0]}));
    ASSERT_NE(page->Tool(), nullptr);
    EXPECT_TRUE(page->AddButton()->isEnabled());
    // 1x, the last free band, goes in after the selected 2x. With no band left, the add button
    // must switch off.
    page->OnAdd();
    EXPECT_FALSE(page->AddButton()->isEnabled());

    QTreeWidgetItem* item = page->PackList()->selectedItems().front();
    // The tick is the pack's on/off switch. Clearing it on the selected pack, the 1x just added,
    // must also lock its quantity, unit, detector and levels.
    item->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(page->QuantityCombo()->isEnabled());
    EXPECT_FALSE(page->UnitCombo()->isEnabled());
    EXPECT_FALSE(page->DetectorCombo()->isEnabled());
    EXPECT_FALSE(page->Tool()->isEnabled());
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    const std::vector<LimitsPack*> packs = PacksOf(cell);
    ASSERT_EQ(packs.size(), 3u);
    // The order is Bearing, 2x, 1x, so the pack switched off is the last one; the others stay on.
    EXPECT_EQ(packs[2]->ignore, 1);
    EXPECT_EQ(packs[0]->ignore, 0);
}

TEST_F(LimitsWidget, StaticPageShowsTheDefaultPackSwitchedOff)
{
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    ASSERT_NE(dlg.StatLimitsPage(), nullptr);
    dlg.show();
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    CellStatAbsLimitsMulti* page = dlg.StatLimitsPage();
    EXPECT_FALSE(page->UseBox()->isChecked());
    // isHidden reports only whether the widget itself was hidden, whereas isVisible would also
    // depend on its parents and the current tab.
    EXPECT_FALSE(page->UseBox()->isHidden());
    EXPECT_TRUE(page->InfoText()->isHidden());
    ASSERT_NE(page->Tool(), nullptr);
    EXPECT_FALSE(page->Tool()->isEnabled());
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    // The cell had no pack before; OK stores the default one it was shown, still switched off.
    ASSERT_EQ(PacksOf(cell).size(), 1u);
    EXPECT_EQ(PacksOf(cell)[0]->name, g_strCommon.Default);
    EXPECT_EQ(PacksOf(cell)[0]->ignore, 1);
}

TEST_F(LimitsWidget, StaticPageOffersNewLimitsForDifferentPacks)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    CDataCell* b = AddCell(point1D, DCK_Wideband, "b");
    std::vector<std::unique_ptr<LimitsPack>> pa;
    // Only the first cell gets a pack. The two cells then differ, and the page has no common set
    // of limits to edit.
    pa.push_back(Pack("L", {2.0}, {ids[0], ids[2]}, kMmPerS));
    a->SetLimitPacks(std::move(pa));
    CDataCellDlg dlg(nullptr, {a, b}, nullptr);
    dlg.show();
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    CellStatAbsLimitsMulti* page = dlg.StatLimitsPage();
    EXPECT_FALSE(page->InfoText()->isHidden());
    EXPECT_FALSE(page->NewLimitsButton()->isHidden());
    EXPECT_TRUE(page->UseBox()->isHidden());
    // While the packs differ there is no levels editor at all, so code that uses Tool() on this
    // page must reckon with null.
    EXPECT_EQ(page->Tool(), nullptr);
    // Starts one common pack for both cells. It is switched on and begins with the limits of the
    // first cell, which is why the second cell ends up with 2.0.
    page->OnNewLimits();
    EXPECT_TRUE(page->InfoText()->isHidden());
    ASSERT_NE(page->Tool(), nullptr);
    EXPECT_TRUE(page->UseBox()->isChecked());
    Render(dlg, "limits_static_page");
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    ASSERT_EQ(PacksOf(b).size(), 1u);
    EXPECT_EQ(Limits(*PacksOf(b)[0]), (std::vector<double>{2.0}));
}

// Runs PrepareNewPack over a table of cells and starting packs. What the pack already holds is
// kept; what is empty is filled from the cell: the first band, the unit and detector of the saved
// view, and the given severity id when it has none.
TEST_F(LimitsWidget, PrepareNewPack)
{
    CDataCell* withView = SpectrumWithBands("viewed");
    withView->View = std::make_unique<GraphView>();
    withView->View->ViewUnit = kInPerS;
    withView->View->ViewDetectTp = 5;
    CDataCell* noView = SpectrumWithBands("plain");
    noView->View.reset();
    UnitDesc display;
    // Asked after the view is removed, so the expected unit comes from the same state of the cell
    // that PrepareNewPack meets.
    GetCellDisplayUnit(noView, display);
    struct Row
    {
        const char* what;
        CDataCell* cell;
        // Runs before the call and may fill the pack or change the cell's view.
        std::function<void(LimitsPack&)> start;
        QString name;
        QString band;
        UnitDesc unit;
        int detector;
        std::vector<int> alarmIds;
    };
    // The order matters, because the rows share withView: the third sets the view detector to 9
    // for good, so the first, which expects 5, has to come before it. The last row has its own
    // detector and does not depend on the view.
    const Row rows[] = {
        {"new pack, saved view", withView, [](LimitsPack&) {}, "Default NOW", "g-1x", kInPerS, 5, {11}},
        {"new pack without view takes the display unit", noView, [](LimitsPack&) {}, "Default NOW", "g-1x", display,
         0, {11}},
        {"a view detector outside 1..7 gives RMS", withView,
         [&withView](LimitsPack&) { withView->View->ViewDetectTp = 9; }, "Default NOW", "g-1x", kInPerS, 1, {11}},
        {"a loaded pack keeps its own", withView,
         [](LimitsPack& p) {
             p.guid = "kept";
             p.name = "Mine";
             p.bandGuid = "g-2x";
             p.unit = kMmPerS;
             p.detectTp = 3;
             p.limits.Add(new SDS_DOUBLE(1.0));
             p.alarmId.Add(new SDS_INT(12));
             p.alarmId.Add(new SDS_INT(14));
         },
         "Mine", "g-2x", kMmPerS, 3, {12, 14}},
    };
    for (const Row& row : rows) {
        LimitsPack pack;
        row.start(pack);
        // "NOW" becomes the end of the name, "Default NOW", and 11 the only severity id of a pack
        // that had none.
        DynLimitPack::PrepareNewPack(pack, row.cell, "NOW", 11);
        EXPECT_EQ(pack.name, row.name) << row.what;
        EXPECT_FALSE(pack.guid.isEmpty()) << row.what;
        EXPECT_EQ(pack.bandGuid, row.band) << row.what;
        EXPECT_TRUE(pack.unit.IsEqual(row.unit)) << row.what;
        EXPECT_EQ(pack.detectTp, row.detector) << row.what;
        EXPECT_EQ(Ids(pack), row.alarmIds) << row.what;
    }
}

TEST_F(LimitsWidget, DynamicDialogEditsTheSwitchedOffPackOfTheBand)
{
    CDataCell* cell = SpectrumWithBands("spectrum");
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The last argument, 1, sets ignore: the band has a pack, but it is switched off.
    auto off = Pack("1x", {0.5}, {ids[0], ids[2]}, kMmPerS, 1);
    off->bandGuid = "g-1x";
    off->detectTp = 5;
    packs.push_back(std::move(off));
    cell->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(cell->SaveToDb());
    CDynAbsLimitPack dlg("g-1x", cell, nullptr);
    ASSERT_NE(dlg.SourcePack(), nullptr);
    EXPECT_EQ(dlg.BandCombo()->currentText(), "1x");
    EXPECT_FALSE(dlg.BandCombo()->isEnabled());
    // The stored detector 5 appears as RMS here, and OK then writes 1.
    EXPECT_EQ(dlg.DetectorCombo()->currentText(), g_strCommon.RMS);
    EXPECT_EQ(dlg.UnitCombo()->currentText(), GetUnitText(kMmPerS));
    Render(dlg, "limits_dynamic_dialog");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const std::vector<LimitsPack*> now = PacksOf(cell);
    // OK replaces the band's pack instead of adding a second one, and the new one is switched on.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->ignore, 0);
    EXPECT_EQ(now[0]->detectTp, 1);
    EXPECT_EQ(Limits(*now[0]), (std::vector<double>{0.5}));
    // Looks for the cleared ignore value in the file itself, so a change made only in memory would
    // fail.
    EXPECT_EQ(dbtest::RawFile(path).Count("Tbl_Cell", "Limits LIKE '%ignore>0%'"), 1);
}

// OK on a connection that may only read (every change refused, as on a
// read-only file): the cell keeps the packs the file holds and the dialog
// stays open, for an edited pack and for a new one alike; with no word of the
// database's shown, the dialog says that nothing was stored.
TEST_F(LimitsWidget, DynamicDialogWhoseSaveIsRefusedKeepsTheStoredPacks)
{
    CDataCell* cell = SpectrumWithBands("spectrum");
    std::vector<std::unique_ptr<LimitsPack>> packs;
    auto off = Pack("1x", {0.5}, {ids[0], ids[2]}, kMmPerS, 1);
    off->bandGuid = "g-1x";
    packs.push_back(std::move(off));
    cell->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(cell->SaveToDb());
    const QString rowSql = QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = %1").arg(cell->ID);
    const QString storedRow = dbtest::RawTextFile(path).Text(rowSql);
    // Makes sure a real row was read; otherwise the last comparison could match two placeholder
    // texts and prove nothing.
    ASSERT_NE(storedRow, QStringLiteral("<none>"));
    const QString before = cell->Limits->ToText();
    // SQLite now refuses writes on this connection while reads go on, so the dialogs open as usual
    // and fail only at saving.
    ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA query_only = 1;")));
    // The first band has a stored pack and takes the path of editing, the second has none and
    // takes the path of a new pack.
    for (const char* band : {"g-1x", "g-2x"}) {
        SCOPED_TRACE(band);
        // Cleared for each band, because the round expects exactly one message.
        prompts.messages.clear();
        CDynAbsLimitPack dlg(QString::fromLatin1(band), cell, nullptr);
        EXPECT_EQ(dlg.SourcePack() != nullptr, QByteArray(band) == "g-1x");
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << "the dialog stays open";
        EXPECT_EQ(cell->Limits->ToText(), before) << "the cell keeps the stored packs";
        EXPECT_EQ(prompts.messages, QStringList{g_strCommon.Error + ": " + DataCellDlgRules::CellNotStoredText()});
    }
    // Writing is allowed again before the fixture closes up the database.
    ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA query_only = 0;")));
    EXPECT_EQ(dbtest::RawTextFile(path).Text(rowSql), storedRow);
}

TEST_F(LimitsWidget, DynamicDialogListsInheritedBandsAndNeedsTheRight)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "spectrum");
    BandList bands;
    auto inherited = std::make_unique<BandXml>();
    inherited->guid = "g-machine";
    inherited->name = "Machine band";
    bands.push_back(std::move(inherited));
    // The band is given to the machine, not the cell, so the dialog can find it only by
    // inheritance.
    machine->SetBands(bands);
    ASSERT_TRUE(machine->SaveToDb());
    {
        // Accounts are on in this block, and the right to edit is missing. The dialog still opens;
        // it is OK that is refused, with a warning and without a pack for the cell.
        accountstest::ScopedAccountStore locked(accountstest::ScopedAccountStore::Mode::AccountsOn);
        CDynAbsLimitPack refused("g-machine", cell, nullptr);
        refused.accept();
        EXPECT_NE(refused.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.messages, QStringList{g_strCommon.Warning + ": " + g_strCommon.msgNoPremision});
        EXPECT_TRUE(PacksOf(cell).empty());
    }
    // The locked store went back to unloaded: open it again.
    accountstest::ScopedAccountStore open;
    CDynAbsLimitPack dlg("g-machine", cell, nullptr);
    EXPECT_EQ(dlg.SourcePack(), nullptr);
    EXPECT_EQ(dlg.BandCombo()->currentText(), "Machine band");
    EXPECT_TRUE(dlg.WorkingPack()->name.startsWith("Default "));
    // Another quantity refills the units; OK stores the first without converting.
    dlg.QuantityCombo()->setCurrentIndex(dlg.QuantityCombo()->findData(4));
    // The handler is called directly, so the test does not depend on which signal a combo box
    // sends when its index is set from code.
    dlg.OnQuantityChosen();
    const QString firstUnit = dlg.UnitCombo()->itemText(0);
    dlg.accept();
    ASSERT_EQ(PacksOf(cell).size(), 1u);
    EXPECT_EQ(PacksOf(cell)[0]->bandGuid, "g-machine");
    EXPECT_EQ(GetUnitText(PacksOf(cell)[0]->unit), firstUnit);
    // No levels were added, so the stored pack has the single first severity.
    EXPECT_EQ(Ids(*PacksOf(cell)[0]), (std::vector<int>{ids[0]}));
}

// The editor shows each level in its severity's colour, and a disabled one
// shows none of them. (PVX_RENDER_DIR keeps the pictures for a look.)
TEST_F(LimitsWidget, PicturesShowEachLevelInItsColourUnlessDisabled)
{
    auto pack = Pack("p", {2.0, 5.0}, {ids[0], ids[1], ids[3]});
    CLimitsTool2 tool(QRect(0, 0, 480, 50), pack.get(), db.get(), nullptr);
    tool.show();
    QApplication::processEvents();
    // Pixels of a COLORREF colour (0x00BBGGRR) inside a rectangle of the picture.
    auto count = [](const QImage& image, const QRect& area, int colorRef) {
        // Takes the bytes apart from the lowest up: 255 gives red 255, green 0 and blue 0.
        const QColor want(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
        int n = 0;
        // Cut to the picture, because reading a pixel outside it is not valid.
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                n += QColor(image.pixel(x, y)) == want ? 1 : 0;
        return n;
    };
    ASSERT_EQ(tool.Boxes().size(), 3u);
    const QImage enabled = tool.grab().toImage();
    for (const auto* box : tool.Boxes()) {
        // More pixels than the box is high, so a line one pixel wide in the colour would not be
        // enough; the level must really be filled.
        EXPECT_GT(count(enabled, box->geometry(), box->SelectedColor()), box->geometry().height())
            << box->currentText().toStdString() << " is shown in its colour";
    }
    Render(tool, "limits_levels_editor");
    // Disabling has to remove the severity colour entirely: the check below accepts not one pixel
    // of it.
    tool.setEnabled(false);
    QApplication::processEvents();
    const QImage disabled = tool.grab().toImage();
    for (const auto* box : tool.Boxes()) {
        EXPECT_EQ(count(disabled, box->geometry(), box->SelectedColor()), 0)
            << box->currentText().toStdString() << " is greyed out";
    }
    Render(tool, "limits_levels_editor_disabled");

    CDataCell* cell = SpectrumWithBands("spectrum");
    std::vector<std::unique_ptr<LimitsPack>> packs;
    auto shown = Pack("1x", {2.0, 5.0}, {ids[0], ids[1], ids[3]}, kMmPerS);
    shown->bandGuid = "g-1x";
    packs.push_back(std::move(shown));
    auto second = Pack("Bearing", {1.0}, {ids[0], ids[2]}, kMmPerS, 1);
    second->bandGuid = "g-Bearing";
    packs.push_back(std::move(second));
    cell->SetLimitPacks(std::move(packs));
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    dlg.show();
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    QApplication::processEvents();
    // The page of the spectrum shows the Danger level of the first band.
    const QImage page = dlg.grab().toImage();
    // The whole dialog is searched, so one pixel in the Danger colour is enough wherever the
    // editor lies.
    EXPECT_GT(count(page, page.rect(), tool.Boxes()[2]->SelectedColor()), 0);
    Render(dlg, "limits_spectrum_page");
}

TEST_F(LimitsWidget, AQuantityChosenOnTheParameterPageRenamesTheLimitUnit)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "a");
    a->SetUnit(kMmPerS);
    std::vector<std::unique_ptr<LimitsPack>> pa;
    pa.push_back(Pack("L", {2.0, 7.0}, {ids[0], ids[1], ids[3]}, kMmPerS));
    a->SetLimitPacks(std::move(pa));
    CDataCellDlg dlg(nullptr, {a}, nullptr);
    dlg.show();
    dlg.GetTabCtrl()->SelectPage(g_strLimitsPack.AbsLimits);
    CellStatAbsLimitsMulti* page = dlg.StatLimitsPage();
    ASSERT_NE(page->Groups().EditablePack(), nullptr);
    CellParamRows& rows = dlg.ParamsPage()->Rows();
    const int row = rows.FindRow(ParamRowKind::Quantity);
    ASSERT_GE(row, 0);
    QString acceleration;
    // Picks the choice by the start of its text, because the rows offer display texts and not
    // quantity codes; the check after the loop catches a list without acceleration.
    for (const QString& choice : rows.Rows()[size_t(row)].choices)
        if (choice.startsWith(g_strCommon.Acc))
            acceleration = choice;
    ASSERT_FALSE(acceleration.isEmpty());
    // Goes through the parameter page's own edit handler, so the change has to reach the limit
    // page by way of the dialog.
    dlg.ParamsPage()->OnRowEdited(row, acceleration);
    UnitDesc chosen;
    dlg.GetParamsUnit(chosen);
    ASSERT_EQ(chosen.GetQuantity(), int(UQ_Acceleration));
    // Asked for again after the edit, as the earlier pointer need not be valid any more.
    LimitsPack* pack = page->Groups().EditablePack();
    ASSERT_NE(pack, nullptr);
    // The numbers stay: only their unit is named anew.
    EXPECT_TRUE(pack->unit.IsEqual(chosen));
    EXPECT_EQ(Limits(*pack), (std::vector<double>{2.0, 7.0}));
    EXPECT_EQ(page->UnitCombo()->currentText(), GetUnitText(chosen));
}
