// The static-value trend window over stored values: scale groups, fixed and
// automatic value axes, the window's time, paging, keys, menus, labels and
// the refused write right; pictures of both views for a look.
#include "GraphWndTestKit.h"
#include "StaticPlant.h"

#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/ShapeRenderers.h"
#include "graph/StaticCanvas.h"
#include "graph_windows/ExportDataDlg.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWndStatic.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellStatic.h"
#include "model/GraphView.h"
#include "model/dbinterface/StatValue.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using graphkit::FakePage;
using graphkit::StaticPlant;

using PassWnd = graphkit::Counted<GraphWnd_Static>;

// Separators are not marked here, unlike in a full menu comparison; the tests below just count how
// often one text occurs.
std::vector<QString> Texts(const CGraphMenu& menu)
{
    std::vector<QString> texts;
    for (const GraphMenuItem& item : menu.Items())
        texts.push_back(item.text);
    return texts;
}

// The user settings are global to the process, so the fixture saves the ones it changes and puts
// them back. The windows are declared after the plant and the page, which they point to, and are
// destroyed first.
class StaticWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        cUserGlobalSettings& s = GetUserSettings();
        // The order of these six values is the index order that TearDown reads back; a new setting
        // has to be added in both places.
        saved = {s.TrendViewType, s.StackedGraphCnt, s.StackedGraphColumnCnt, s.FixScaleYEnable, s.AlignTime,
                 s.LockCursor};
        s.TrendViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        s.AlignTime = 0;
        s.LockCursor = 0;
        // Display units go back to their defaults at each start, so a unit chosen in an earlier
        // test does not reach this one.
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
        // A fatal assertion inside Open leaves only Open. This wrapper passes the failure on and
        // ends SetUp as well.
        ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    }
    void TearDown() override
    {
        // The windows go first, while the settings, page and plant they use are still there. If
        // the page were destroyed before them, it would delete its child windows and the
        // unique_ptrs would do so again.
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        s.TrendViewType = saved[0];
        s.StackedGraphCnt = saved[1];
        s.StackedGraphColumnCnt = saved[2];
        s.FixScaleYEnable = saved[3];
        s.AlignTime = saved[4];
        s.LockCursor = saved[5];
    }
    // The fixture owns the window and the caller gets a plain pointer, valid until TearDown.
    // Making another window may move the unique_ptrs in the vector but not the windows themselves.
    PassWnd* Make(int viewType, QSize size = QSize(700, 420))
    {
        auto window = std::make_unique<PassWnd>(plant.NewParams(viewType), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), size));
        window->show();
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    // The caller must read the pass count before it triggers the work; this waits for one pass
    // more and then runs the events queued on this thread. A timeout is recorded as a failure but
    // ends only this helper, so the test goes on.
    void Wait(PassWnd* window, int before)
    {
        ASSERT_TRUE(window->passes.WaitFor(before + 1));
        QCoreApplication::processEvents();
    }
    void Load(PassWnd* window)
    {
        // Read before the restart. A pass that finished between the two would otherwise be counted
        // already, and the wait would be for one that never comes.
        const int before = window->passes.Passes();
        window->RestartLoad();
        Wait(window, before);
    }
    // Draws the window into an image through DrawTo, without reading the screen. The fill is
    // needed because a new QImage holds undefined pixels.
    QImage Picture(PassWnd* window)
    {
        QImage image(window->GetClientRect().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        window->DrawTo(&painter, image.rect(), nullptr);
        return image;
    }

    QTemporaryDir tmp;
    StaticPlant plant;
    FakePage page;
    std::vector<std::unique_ptr<PassWnd>> windows;
    std::array<int, 6> saved{};
};

} // namespace

TEST_F(StaticWindow, ScaleGroupsAndValueAxes)
{
    plant.Add(QStringLiteral("Bearing DE"), false, 4.0, 3.0);
    plant.Add(QStringLiteral("Bearing NDE"), false, 2.0, 1.0);
    plant.Add(QStringLiteral("Oil"), true, 5.0, 20.0); // goes below 0 °C
    PassWnd* window = Make(1);
    Load(window);
    ASSERT_EQ(window->GetCanvases().size(), 1u);
    ASSERT_EQ(window->GetShownTrends().size(), 3u);
    ASSERT_NE(window->GetScaleGroups(), nullptr);
    // The two bearings share a unit and so a group; the oil temperature has its own. That is why
    // the first two trends return the same group below and the third another.
    EXPECT_EQ(window->GetScaleGroups()->Count(), 2);
    EXPECT_EQ(window->GetScaleGroup(0), window->GetScaleGroup(1));
    EXPECT_NE(window->GetScaleGroup(0), window->GetScaleGroup(2));
    const std::vector<CScale>& scales = window->GetValueScales();
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_EQ(scales[0].max, scales[1].max);
    // 7 is 4.0 + 3.0, the two values given for the first bearing, so the shared axis has to reach
    // at least that far.
    EXPECT_GE(scales[0].max, 7.0);
    // Different units: every axis starts at 0, the temperature one too.
    EXPECT_EQ(scales[0].min, 0.0);
    EXPECT_EQ(scales[2].min, 0.0);
    // Times are in milliseconds and the stored values an hour apart, so the axis runs from hour 1
    // to hour 48.
    EXPECT_EQ(window->GetTimeScale().min, 3600000.0);
    EXPECT_EQ(window->GetTimeScale().max, 48 * 3600000.0);
    graphkit::SaveRender(Picture(window), QStringLiteral("static_amplitude.png"));

    // The menu: three cells in view 1 have no Labels and, with mixed units, no Unit Y.
    CGraphMenu menu;
    window->BuildContextMenu(menu);
    const std::vector<QString> texts = Texts(menu);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Labels")), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Unit Y")), 0);

    ASSERT_TRUE(window->ApplyViewType(3));
    Wait(window, window->passes.Passes() - 1);
    // The latch counts all passes of the window: the first came from Load, the second comes from
    // the change of view.
    ASSERT_TRUE(window->passes.WaitFor(2));
    QCoreApplication::processEvents();
    // View 1 drew the three trends on one canvas; the stacked view gives each trend its own.
    EXPECT_EQ(window->GetCanvases().size(), 3u);
    CGraphMenu stacked;
    window->BuildContextMenu(stacked);
    const std::vector<QString> stackedTexts = Texts(stacked);
    EXPECT_EQ(std::count(stackedTexts.begin(), stackedTexts.end(), QStringLiteral("Labels")), 1);
    graphkit::SaveRender(Picture(window), QStringLiteral("static_stacked.png"));
}

TEST_F(StaticWindow, OneUnitAndFixedScale)
{
    plant.Add(QStringLiteral("A"), false, 4.0, 3.0);
    plant.Add(QStringLiteral("B"), false, 1.0, 6.0); // negative values
    PassWnd* window = Make(1);
    Load(window);
    ASSERT_NE(window->GetScaleGroups(), nullptr);
    EXPECT_EQ(window->GetScaleGroups()->Count(), 1);
    const std::vector<CScale>& scales = window->GetValueScales();
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_LT(scales[0].min, -4.0); // a negative value: both ends computed
    EXPECT_EQ(scales[0].min, scales[1].min);
    CGraphMenu menu;
    window->BuildContextMenu(menu);
    const std::vector<QString> texts = Texts(menu);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Unit Y")), 1);

    // Changing the setting does not touch scales already computed; the AutoScale call below makes
    // the window work them out again. TearDown restores the setting.
    GetUserSettings().FixScaleYEnable = 1;
    const int before = window->passes.Passes();
    window->AutoScale();
    Wait(window, before);
    // The fixed scale runs from 0 to the user's value for both trends, even though the data go
    // below zero.
    EXPECT_EQ(window->GetValueScales()[0].min, 0.0);
    EXPECT_EQ(window->GetValueScales()[0].max, double(GetUserSettings().FixScaleYVel));
    EXPECT_EQ(window->GetValueScales()[1].max, double(GetUserSettings().FixScaleYVel));
}

TEST_F(StaticWindow, TimeCursorAndKeys)
{
    plant.Add(QStringLiteral("A"), false, 4.0, 3.0, 10);
    plant.Add(QStringLiteral("B"), false, 2.0, 1.0, 10);
    PassWnd* window = Make(1);
    Load(window);
    double time = 0.0;
    ASSERT_TRUE(window->GetTime(time));
    EXPECT_EQ(time, 10 * 3600000.0); // cursor off: the newest shown time
    // A time from the page outside the range: the cursor comes on at the nearest end.
    window->SetTime(20 * 3600000.0);
    // Hour 20 lies beyond the last value at hour 10. Taking a time from the page also switches the
    // cursor on, which was off until now.
    EXPECT_EQ(window->GetCursor().GetType(), 1);
    window->SetTime(99 * 3600000.0);
    ASSERT_TRUE(window->GetTime(time));
    EXPECT_EQ(time, 10 * 3600000.0);
    // Below the range the cursor stops at the first value, hour 1, just as hour 99 stopped at hour
    // 10.
    window->SetTime(-5.0);
    ASSERT_TRUE(window->GetTime(time));
    EXPECT_EQ(time, 3600000.0);

    CBufferTrendCells* buffer = window->GetBuffer();
    ASSERT_EQ(buffer->GetCurrentIndex(), 0);
    window->HandleKey(Qt::Key_Down, nullptr, false, false); // no Shift: nothing
    EXPECT_EQ(buffer->GetCurrentIndex(), 0);
    // The third argument is the Shift state. With it, Down makes the next cell current; at the
    // last cell the index stays at 1 and does not wrap round to 0.
    window->HandleKey(Qt::Key_Down, nullptr, true, false);
    EXPECT_EQ(buffer->GetCurrentIndex(), 1);
    window->HandleKey(Qt::Key_Down, nullptr, true, false); // the last stays current
    EXPECT_EQ(buffer->GetCurrentIndex(), 1);
    window->HandleKey(Qt::Key_PageDown, nullptr, false, false); // view 1: no paging
    EXPECT_EQ(buffer->GetCurrentIndex(), 1);
    ASSERT_TRUE(window->passes.WaitFor(1));
}

TEST_F(StaticWindow, TwentyCellsPagedByEight)
{
    for (int i = 0; i < 20; ++i)
        plant.Add(QStringLiteral("Cell %1").arg(i), false, 1.0 + i, 0.5, 5);
    // Twenty cells with eight graphs to a page, the count set in SetUp. The window is made taller
    // so that eight stacked canvases have room.
    PassWnd* window = Make(3, QSize(700, 900));
    Load(window);
    EXPECT_EQ(window->GetCanvases().size(), 8u);
    ASSERT_EQ(window->GetShownTrends().size(), 8u);
    CBufferTrendCells* buffer = window->GetBuffer();
    const int before = window->passes.Passes();
    window->HandleKey(Qt::Key_PageDown, nullptr, false, false);
    Wait(window, before);
    EXPECT_EQ(window->GetCanvases().size(), 8u);
    // The first Page Down stays on the page and moves to its last cell, index 7. Only the next one
    // turns the page, which then starts at index 8 and again shows eight of the twenty cells.
    EXPECT_EQ(buffer->GetCurrentIndex(), 7);
    const int again = window->passes.Passes();
    window->HandleKey(Qt::Key_PageDown, nullptr, false, false);
    Wait(window, again);
    EXPECT_EQ(buffer->GetFirstShownIndex(), 8);
    EXPECT_EQ(window->GetShownTrends().size(), 8u);
}

TEST_F(StaticWindow, StoredViewTwoShowsViewOne)
{
    plant.Add(QStringLiteral("A"), false, 4.0, 3.0, 5);
    PassWnd* window = Make(2);
    // Checked before the load, so the stored type 2 has already been replaced by 1 when the window
    // is made.
    EXPECT_EQ(window->GetViewType(), 1);
    Load(window);
    EXPECT_EQ(window->GetCanvases().size(), 1u);
    std::vector<GraphRibbonEntry> types;
    window->GetGraphTypeList(types);
    EXPECT_EQ(types.size(), 1u); // one cell: no stacked view
}

TEST_F(StaticWindow, LabelsStoredAndRefused)
{
    plant.Add(QStringLiteral("A"), false, 4.0, 3.0, 5);
    PassWnd* window = Make(1);
    Load(window);
    IProviderTrend* trend = window->GetCurrentTrend();
    ASSERT_NE(trend, nullptr);
    // Markup, separators, an equals sign, both kinds of quote and a line break: characters that
    // could be lost or changed when a label is stored and read back.
    const QString text = QStringLiteral("<b> a;b =x \"q\" 'r'\r\nline two");
    {
        // The right is held for this block alone, so the label is stored with it and the rest of
        // the test does not depend on it.
        graphkit::RightScope right(true);
        ASSERT_TRUE(trend->AddTrendLabel(text, 1, 3600000.0, 4.0, 0, 0));
    }
    // Read back from the database through a new window.
    PassWnd* second = Make(1);
    // Turns user labels on before the load, so that the second window takes up what the first one
    // stored.
    second->GetBuffer()->SetDisplayUserLabel(1);
    Load(second);
    IProviderTrend* reread = second->GetCurrentTrend();
    ASSERT_NE(reread, nullptr);
    reread->LoadLabels();
    // Fatal, because the next line takes the front of the list. The cast then confirms that the
    // stored label came back as a movable text label.
    ASSERT_EQ(reread->GetLabelList()->size(), 1u);
    auto* label = dynamic_cast<CMovableLabel*>(reread->GetLabelList()->front());
    ASSERT_NE(label, nullptr);
    // The line break comes back as it was typed, and so does the dialog's text.
    EXPECT_EQ(label->GetText(), text);
    const QString shown = label->GetText();
    EXPECT_EQ(CLabelDlgModel::ForLabel(&shown, label->m_style).text, text);

    // Without the right: the warning, no dialog, nothing stored.
    graphkit::ScriptedPrompts prompts;
    graphkit::RightScope refused(false);
    // The cursor is on and stands at hour 1, so AddLabel has a position to use. The single
    // permission message then shows that it was the missing right that stopped it.
    window->GetCursor().SetType(1);
    window->GetCursor().SetX(3600000.0, 0);
    EXPECT_FALSE(window->AddLabel());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages.front(),
              GraphWndText("Common", "msgNoPremision", "You do not have permission for this operation."));
    // Still the one label added with the right at the start of the test.
    EXPECT_EQ(trend->GetLabelList()->size(), 1u);
}

TEST_F(StaticWindow, LimitZonesPicturesAndPrint)
{
    // Trends that cross their warning, alert and danger levels.
    plant.Add(QStringLiteral("Motor DE"), false, 4.0, 3.5, 60, {2.8, 4.5, 7.1});
    plant.Add(QStringLiteral("Motor NDE"), false, 3.0, 2.0, 60, {2.8, 4.5, 7.1});
    PassWnd* window = Make(1, QSize(900, 420));
    // Limits are turned on before the load, so the first pass already works with them and the
    // picture shows the zones.
    window->SetLimitView(1);
    Load(window);
    ASSERT_EQ(window->GetShownTrends().size(), 2u);
    std::vector<ValueZone> zones;
    EXPECT_TRUE(window->GetShownTrends()[0]->GetLimitZones(zones));
    EXPECT_FALSE(zones.empty());
    ASSERT_NE(window->GetLegend(), nullptr);
    // The legend has one entry per shown trend, in the order the cells were added.
    EXPECT_EQ(window->GetLegend()->m_group.entries.size(), 2u);
    EXPECT_EQ(window->GetLegend()->m_group.entries[0].text, QStringLiteral("Motor DE"));
    const QImage amplitude = Picture(window);
    graphkit::SaveRender(amplitude, QStringLiteral("static_limits_amplitude.png"));

    // Read before the view change, so that the wait is for the pass this change starts.
    const int before = window->passes.Passes();
    ASSERT_TRUE(window->ApplyViewType(3));
    Wait(window, before);
    EXPECT_EQ(window->GetCanvases().size(), 2u);
    graphkit::SaveRender(Picture(window), QStringLiteral("static_limits_stacked.png"));

    // Printed on one PDF page.
    const QString pdf = tmp.filePath(QStringLiteral("static.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(window->PrintTo(printer));
    // Counts the pages with the external program pdfinfo, which must be on the path; without it
    // the wait returns false and the test fails.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The line break after the 1 is part of the pattern, so 10 or 12 pages do not pass as one.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

namespace {

// Walks the tree depth first, a cell before its children, and collects the static cells of the
// wideband kind. It looks below other cells and folders too. The pointers still belong to the
// tree, so the database has to stay open while they are used.
void CollectStaticCells(I_DB_TreeItem* item, std::vector<CDataCellStatic*>& cells)
{
    if (!item)
        return;
    if (auto* cell = dynamic_cast<CDataCellStatic*>(item)) {
        if (cell->GetKind() == DCK_Wideband)
            cells.push_back(cell);
    }
    for (I_DB_TreeItem* child : item->GetChildren())
        CollectStaticCells(child, cells);
}

} // namespace

// Three wideband trends crossing their limits in both views and the export
// dialog over the first: over the test plant, or, for a look at the shipped
// sample database, over a copy of the file PVX_SAMPLE_DB names (pictures go to
// PVX_RENDER_DIR).
TEST_F(StaticWindow, TrendsAndExportDialogPictures)
{
    // An unset variable reads as an empty string, which selects the test plant in the else branch.
    const QString sample = QString::fromLocal8Bit(qgetenv("PVX_SAMPLE_DB"));
    std::unique_ptr<DB_SQLite> sampleDb;
    I_Db* db = plant.db.get();
    std::vector<CDataCellStatic*> cells;
    if (!sample.isEmpty()) {
        // Works on a copy in the temporary directory, so opening the database and showing its
        // graphs leaves the named file as it was.
        const QString copy = tmp.filePath(QStringLiteral("Sample.wqd"));
        ASSERT_TRUE(QFile::copy(sample, copy));
        sampleDb = std::make_unique<DB_SQLite>(QStringLiteral("Sample"), &plant.sink);
        sampleDb->SetDbFilePath(copy);
        int code = 0;
        ASSERT_TRUE(sampleDb->Open(code, false, nullptr)) << code;
        CollectStaticCells(sampleDb->TreeRoot.Get(), cells);
        db = sampleDb.get();
    } else {
        for (int i = 0; i < 3; ++i)
            plant.Add(QStringLiteral("Velocity %1").arg(i), false, 3.0 + i, 2.5, 40, {2.8, 4.5, 7.1});
        cells = plant.cells;
    }
    // A sample database may hold fewer wideband cells than needed; the loop below takes the first
    // three without checking again.
    ASSERT_GE(cells.size(), 3u);
    auto* params = new GraphParams;
    for (size_t i = 0; i < 3; ++i)
        params->AddCell(cells[i]);
    params->ViewParams.ViewType = 1;
    // Kept in a local variable and not in the fixture's list: sampleDb ends with this test body,
    // while the listed windows live until TearDown and would be left with a dead database pointer.
    auto window = std::make_unique<PassWnd>(params, db, &page);
    window->setGeometry(QRect(10, 10, 900, 460));
    window->show();
    window->SetLimitView(1);
    Load(window.get());
    ASSERT_NE(window->GetLegend(), nullptr);
    EXPECT_EQ(window->GetLegend()->m_group.entries.size(), 3u);
    graphkit::SaveRender(Picture(window.get()), QStringLiteral("trends_amplitude.png"));
    const int before = window->passes.Passes();
    ASSERT_TRUE(window->ApplyViewType(3));
    Wait(window.get(), before);
    EXPECT_EQ(window->GetCanvases().size(), 3u);
    graphkit::SaveRender(Picture(window.get()), QStringLiteral("trends_stacked.png"));
    // The window is shut down and destroyed before the dialog opens, so no worker of it uses the
    // database while the dialog reads the first cell.
    window->Teardown();
    window.reset();

    UnitDesc unit;
    GetCellDisplayUnit(cells[0], unit);
    ExportDataDlg dialog(nullptr, cells[0], unit);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.Model().HasData());
    EXPECT_GT(dialog.Model().RowCount(), 0);
    // The table on screen has to offer as many columns as the export model holds.
    EXPECT_EQ(dialog.View()->model()->columnCount(), dialog.Model().ColumnCount());
    QImage picture(dialog.size(), QImage::Format_ARGB32);
    dialog.render(&picture);
    graphkit::SaveRender(picture, QStringLiteral("export_dialog.png"));
}

TEST_F(StaticWindow, CursorBarItemsAndUnitChange)
{
    // 25.4 mm/s is exactly 1 inch per second, which makes the change of unit below easy to follow.
    plant.Add(QStringLiteral("A"), false, 25.4, 2.54, 10);
    plant.Add(QStringLiteral("B"), false, 12.7, 2.54, 10);
    PassWnd* window = Make(1);
    Load(window);
    ASSERT_TRUE(window->ApplyCursorType(1));
    ASSERT_TRUE(window->GetCursorBar().IsCreated());
    // The date and time, then one value per shown trend.
    EXPECT_EQ(window->GetCursorBar().GetItemCount(), 3);
    ASSERT_TRUE(window->ApplyCursorType(0));
    // Switching the cursor off removes the bar altogether; it is not just left empty.
    EXPECT_FALSE(window->GetCursorBar().IsCreated());

    ASSERT_NE(window->GetLegend(), nullptr);
    const double before = window->GetValueScales()[0].max;
    graphkit::ScriptedPrompts prompts;
    graphkit::RightScope right(true);
    // The scripted answer of the unit dialog. It has to be in place before OpenUnitDialog is
    // called, which takes it as the user's choice.
    prompts.unit = UnitDesc(UR_InchPerSec, UP_None);
    prompts.unitOk = true;
    const int passes = window->passes.Passes();
    window->OpenUnitDialog();
    Wait(window, passes);
    EXPECT_TRUE(window->GetDisplayUnit().IsEqual(UnitDesc(UR_InchPerSec, UP_None)));
    // In inches the values are smaller by a factor of 25.4. Asking for less than a tenth leaves
    // room for the rounding of the axis end but still fails if the scale kept its old unit.
    EXPECT_LT(window->GetValueScales()[0].max, before / 10.0);
    // Same unit in both trends: the legend names carry no unit.
    ASSERT_NE(window->GetLegend(), nullptr);
    EXPECT_EQ(window->GetLegend()->m_group.entries[0].text, QStringLiteral("A"));
}
