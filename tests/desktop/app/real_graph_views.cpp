// The graph views an analyst reads on the sample at the laptop's 1366 x 768:
// the stacked spectra with their scales. Everything goes through input on the
// real main frame.
#include "RealProgramKit.h"
#include "DialogAnswerer.h"

#include "dbwindow/DbCommands.h"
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
        const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
        if (dir.isEmpty())
            return;
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            program.Frame()->resize(size);
            QApplication::processEvents();
            RealProgram::WaitForIdle(window);
            QApplication::processEvents();
            program.Frame()->grab().save(dir + QStringLiteral("/%1_%2.png").arg(name).arg(size.width()));
        }
        program.Frame()->resize(1366, 768);
        QApplication::processEvents();
        RealProgram::WaitForIdle(window);
        QApplication::processEvents();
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

} // namespace
