// The graph views an analyst reads on the sample at the laptop's 1366 x 768:
// the stacked spectra with their scales and the phases of the APS data list in
// the range the graph's "Phase Type" says. Everything goes through input on
// the real main frame.
#include "RealProgramKit.h"
#include "DialogAnswerer.h"

#include "dbwindow/DbCommands.h"
#include "dbwindow/DataListRows.h"
#include "dbwindow/LBDataList.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"

#include <QImage>

namespace {

using realprogram::RealProgram;

class RealGraphViews : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    CDataCell* Cell(const QString& branch, const QString& name)
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetName() == name && item->GetParent() &&
                item->GetParent()->GetName() == branch)
                return static_cast<CDataCell*>(dbItem);
        }
        return nullptr;
    }
    CDataCell* FirstOfKind(int kind)
    {
        for (CDataCell* cell : program.OneCellPerKind())
            if (cell->GetKind() == kind)
                return cell;
        return nullptr;
    }

    // The cell's preview once its worker rests.
    CGraphWnd* Preview(CDataCell* cell)
    {
        if (!cell || !program.ClickTreeItem(cell))
            return nullptr;
        CGraphWnd* window = program.WaitForShownGraphWindow();
        if (!window || !RealProgram::WaitForIdle(window))
            return nullptr;
        QApplication::processEvents();
        return window;
    }
    testing::AssertionResult Pick(CGraphWnd* window, const QStringList& path)
    {
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        if (canvases.empty())
            return testing::AssertionFailure() << "no canvas";
        testing::AssertionResult picked = program.ContextMenu(canvases.front(), path);
        if (!picked)
            return picked;
        if (!RealProgram::WaitForIdle(window))
            return testing::AssertionFailure() << "the worker did not come to rest";
        QApplication::processEvents();
        return testing::AssertionSuccess();
    }
    void SavePictures(CGraphWnd* window, const QString& name)
    {
        RealProgram::SaveFramePictures(program.Frame(), window, name);
    }

    RealProgram program;
};

// Eight spectra stacked in the preview of the laptop's screen: every pane
// lays out the frequency and amplitude strips and draws numbers in them.
TEST_F(RealGraphViews, TheStackedSpectraShowTheirScalesAt1366x768)
{
    QPointer<CGraphWnd> window = Preview(Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum")));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Pick(window, {QStringLiteral("Graph Type"), QStringLiteral("Amplitude Stacked")}));
    SavePictures(window, QStringLiteral("stacked"));
    const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_GE(canvases.size(), 2u) << "not stacked";
    for (CCanvasWidget* canvas : canvases) {
        const CAreaGraph& layout = canvas->GetCanvas()->m_layout;
        EXPECT_GT(layout.xStrip.Height(), 0) << "no frequency scale in a pane of " << canvas->height() << " pixels";
        EXPECT_GT(layout.yStrip.Width(), 0) << "no amplitude scale in a pane of " << canvas->height() << " pixels";
        // Numbers are drawn below the plot: the strip holds pixels of another colour than its first one.
        const QImage frame = canvas->GetCanvas()->GetDataLayer();
        ASSERT_FALSE(frame.isNull());
        const PixelRect strip = layout.xStrip;
        const QRgb background = frame.pixel(strip.left + 1, strip.bottom - 1);
        int marked = 0;
        for (int y = strip.top + 2; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x)
                marked += frame.pixel(x, y) != background;
        EXPECT_GT(marked, 20) << "the frequency strip is empty";
    }
}

// The phases of the data list of an APS cell, read from its value column
// ("amplitude/phase"); false when a row has none.
bool ListPhases(CLBDataList* list, std::vector<double>& phases)
{
    phases.clear();
    int column = -1;
    for (int c = 0; c < int(list->GetColumns().size()); ++c)
        if (list->GetColumns()[size_t(c)].content == DLC_Value)
            column = c;
    if (column < 0 || list->rowCount() == 0)
        return false;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStringList parts = list->GetItemText(row, column).split(QLatin1Char('/'));
        bool ok = false;
        const double phase = parts.size() == 2 ? parts[1].toDouble(&ok) : 0.0;
        if (!ok)
            return false;
        phases.push_back(phase);
    }
    return true;
}

// The APS preview's phases under "<0°, 360°>" (the sample's default) and,
// after its menu's "Phase Type" "<-180°, 180°>", the same readings in that
// range: the data list beside it says what the graph shows.
TEST_F(RealGraphViews, TheApsDataListShowsPhasesInTheRangeOfThePhaseType)
{
    QPointer<CGraphWnd> window = Preview(FirstOfKind(DCK_APS));
    ASSERT_TRUE(window);
    CLBDataList* list = program.DbWindow()->GetDataList();
    std::vector<double> full;
    ASSERT_TRUE(ListPhases(list, full)) << DataListLines(list).join(" / ").toStdString();
    bool aboveHalf = false;
    for (double phase : full) {
        EXPECT_GE(phase, 0.0);
        EXPECT_LT(phase, 360.0);
        aboveHalf = aboveHalf || phase > 180.0;
    }
    ASSERT_TRUE(aboveHalf) << "the sample holds no phase past 180 degrees: the test shows nothing";

    ASSERT_TRUE(Pick(window, {QStringLiteral("Phase Type"), QStringLiteral("<-180°, 180°>")}));
    std::vector<double> half;
    ASSERT_TRUE(ListPhases(list, half));
    ASSERT_EQ(half.size(), full.size());
    for (size_t i = 0; i < half.size(); ++i)
        EXPECT_NEAR(half[i], full[i] >= 180.0 ? full[i] - 360.0 : full[i], 0.1) << "row " << i + 1;

    ASSERT_TRUE(Pick(window, {QStringLiteral("Phase Type"), QStringLiteral("<0°, 360°>")}));
    std::vector<double> again;
    ASSERT_TRUE(ListPhases(list, again));
    EXPECT_EQ(again, full);
}

} // namespace
