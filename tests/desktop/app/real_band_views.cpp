// The spectrum window's band view on the real program, chosen from the
// canvas's menu as a user does: in the waterfall a record's band lets the
// spectra behind it show.
#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "calc/ProviderLine.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/MovableBand.h"
#include "graph/Scale.h"
#include "graph/WaterfallCanvas.h"
#include "model/DataCell.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using realprogram::RealProgram;

// The band's box is worked out in pixels from the front panel's own transforms, then the painted
// frame is searched inside it for the colour of the spectrum lines. What the front curve itself
// could have painted is left out, so the pixels counted belong to records behind.
TEST(RealBandViews, InTheWaterfallTheSpectraBehindARecordShowInsideItsBand)
{
    RealProgram program;
    ASSERT_TRUE(program.Start(QSize(1366, 768)));
    realprogram::ModalAnswerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    CDataCell* cell = nullptr;
    // The parent's name is checked too, since the item's own name need not be unique in the tree.
    // The loop runs to the end, so the last match is taken.
    for (I_TreeItem* item : program.AllTreeItems()) {
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
        if (dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetName() == QStringLiteral("Velocity spectrum") &&
            item->GetParent() && item->GetParent()->GetName() == QStringLiteral("Motor DE"))
            cell = static_cast<CDataCell*>(dbItem);
    }
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(program.ClickTreeItem(cell));
    QPointer<CGraphWnd> window;
    // The window is looked up afresh on each poll, and the wait ends only once it also shows a
    // canvas.
    ASSERT_TRUE(realprogram::WaitUntil([&] {
        const std::vector<CGraphWnd*> shown = program.ShownGraphWindows();
        window = shown.empty() ? nullptr : shown.front();
        return window && !RealProgram::ShownCanvases(window).empty();
    }));
    ASSERT_TRUE(RealProgram::WaitForIdle(window));
    for (const QStringList& path : {QStringList{QStringLiteral("Graph Type"), QStringLiteral("Waterfall")},
                                    QStringList{QStringLiteral("Bands"), QStringLiteral("Basic")}}) {
        // The canvases are fetched again for each menu choice, so no pointer from before the
        // previous choice is used.
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        ASSERT_TRUE(program.ContextMenu(canvases.front(), path)) << path.join(" > ").toStdString();
        ASSERT_TRUE(window);
        ASSERT_TRUE(RealProgram::WaitForIdle(window));
    }
    QApplication::processEvents();
    const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_EQ(canvases.size(), 1u);
    auto* waterfall = dynamic_cast<CGraphSpecWaterfall*>(canvases.front()->GetCanvas());
    ASSERT_NE(waterfall, nullptr);
    const auto& panels = waterfall->GetPanels();
    ASSERT_GT(panels.size(), 10u);
    // Panels and spectra are paired by index: the front of both lists must be the same record for
    // the transforms below to fit its curve.
    ASSERT_EQ(panels.size(), waterfall->m_spectra.size());

    // The front record's "Bearing" band and its curve, through the front
    // panel's transforms.
    IProviderLine* front = waterfall->m_spectra.front();
    const ITransform* tx = panels.front().x.get();
    const ITransform* ty = panels.front().y.get();
    ASSERT_TRUE(front && tx && ty);
    std::vector<IMovable*> items;
    window->GetCanvasItems(front, &items);
    CMovableBand* bearing = nullptr;
    for (IMovable* item : items)
        if (item && item->GetKind() == IMovable::kKindBand && static_cast<CMovableBand*>(item)->m_name == "Bearing")
            bearing = static_cast<CMovableBand*>(item);
    ASSERT_NE(bearing, nullptr);
    std::vector<float> samples;
    double step = 0.0;
    double first = 0.0;
    ASSERT_TRUE(front->GetValues(samples) && front->GetStepX(step));
    front->GetFirstX(first);
    std::map<int, int> curveTop; // per pixel column, the highest pixel of the front curve
    for (size_t k = 0; k < samples.size(); ++k) {
        const int px = int(std::lround(tx->ToPixel(first + double(k) * step)));
        const int py = int(std::lround(ty->ToPixel(samples[k])));
        // Several samples can fall into one column. Pixel rows grow downwards, so the smaller one
        // is higher: 300 followed by 280 keeps 280.
        auto [it, added] = curveTop.emplace(px, py);
        if (!added)
            it->second = std::min(it->second, py);
    }
    // Two pixels are taken off at the left, right and top to keep the box's edges out of the
    // count: edges at 100 and 300 give columns 102 to 298.
    const int left = int(std::lround(tx->ToPixel(bearing->m_from))) + 2;
    const int right = int(std::lround(tx->ToPixel(bearing->m_to))) - 2;
    const int top = int(std::lround(ty->ToPixel(bearing->GetValue()))) + 2;
    ASSERT_GT(right - left, 50);

    // Line-coloured pixels inside the band box, above the front curve (and
    // clear of its neighbouring columns): the back spectra.
    const QImage frame = waterfall->GetFrameLayer();
    // The alpha byte is masked off here and in the count, so that only red, green and blue are
    // compared.
    const QRgb line = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::signal)).rgb() & 0xFFFFFF;
    int behind = 0;
    for (int x = left; x <= right; ++x) {
        // The highest point within two columns either side sets the limit, as the line between
        // samples also paints neighbouring columns. With tops of 200, 190 and 210 the rows end at
        // 186.
        int curve = panels.front().rect.bottom;
        for (int dx = -2; dx <= 2; ++dx)
            if (auto it = curveTop.find(x + dx); it != curveTop.end())
                curve = std::min(curve, it->second);
        // Where the curve reaches above the band's top, this loop does not run and the column adds
        // nothing.
        for (int y = top; y < curve - 3; ++y)
            behind += (frame.pixel(x, y) & 0xFFFFFF) == line;
    }
    // The colour must match exactly, so back lines covered or tinted by the band's fill would not
    // count.
    EXPECT_GT(behind, 200) << "line pixels of the spectra behind inside the front record's band";
}

} // namespace
