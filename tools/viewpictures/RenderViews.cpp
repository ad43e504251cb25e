// Pictures of the graph windows, for a person to look at after a change of
// their drawing: the real program starts on a fresh copy of the generated
// sample at 1366 x 768 and at 1920 x 1080 and is walked as a user does (tree
// clicks, context menus, a click on the canvas); after each step the whole
// frame is saved as a PNG into the folder given. Nothing is checked here; a
// step that cannot be done is reported and the walk goes on.
//
//   QT_QPA_PLATFORM=offscreen pvx_view_pictures <folder>
#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"

#include <QDir>

#include <cstdio>

namespace {

using realprogram::RealProgram;

class Walk
{
public:
    Walk(RealProgram& program, QString folder, QSize size)
        : m_program(program), m_folder(std::move(folder)), m_size(size)
    {
    }
    int failures = 0;

    void Fail(const QString& what)
    {
        ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(what));
    }

    CDataCell* Cell(const QString& point, const QString& name)
    {
        for (I_TreeItem* item : m_program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetName() == name && item->GetParent() &&
                item->GetParent()->GetName() == point)
                return static_cast<CDataCell*>(dbItem);
        }
        Fail(QStringLiteral("no cell %1 > %2").arg(point, name));
        return nullptr;
    }

    // The cell's preview once it is drawn.
    CGraphWnd* Open(CDataCell* cell)
    {
        if (!cell || !m_program.ClickTreeItem(cell)) {
            Fail(QStringLiteral("the cell's row could not be clicked"));
            return nullptr;
        }
        CGraphWnd* window = m_program.WaitForShownGraphWindow();
        if (!window)
            Fail(QStringLiteral("no window for ") + cell->GetName());
        else
            RealProgram::WaitForIdle(window);
        return window;
    }

    CCanvasWidget* FirstCanvas(CGraphWnd* window)
    {
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        return canvases.empty() ? nullptr : canvases.front();
    }

    void Pick(CGraphWnd* window, const QStringList& path, QPoint at = QPoint())
    {
        if (testing::AssertionResult picked = m_program.ContextMenu(FirstCanvas(window), path, at); !picked)
            Fail(path.join(QStringLiteral(" > ")) + QStringLiteral(": ") + QString::fromStdString(picked.message()));
        RealProgram::WaitForIdle(window);
    }

    QStringList Entries(CGraphWnd* window, const QString& submenu)
    {
        std::vector<QStringList> shown;
        (void)m_program.ContextMenu(FirstCanvas(window), {submenu, QStringLiteral("\x01")}, QPoint(), &shown);
        return shown.size() > 1 ? shown[1] : QStringList();
    }

    void Save(CGraphWnd* window, const QString& name)
    {
        if (window)
            RealProgram::WaitForIdle(window);
        QTest::qWait(100);
        const QString file =
            QStringLiteral("%1/%2_%3x%4.png").arg(m_folder, name).arg(m_size.width()).arg(m_size.height());
        if (m_program.Frame()->grab().save(file))
            std::printf("%s\n", qPrintable(file));
        else
            Fail(QStringLiteral("not written: ") + file);
    }

    // The spectrum, APS, order and trend windows in every graph type of
    // their menus; the spectrum also on a logarithmic amplitude axis.
    void EveryGraphType()
    {
        for (CDataCell* cell : m_program.OneCellPerKind()) {
            const int kind = cell->GetKind();
            if (kind != DCK_Spec && kind != DCK_APS && kind != DCK_Order && kind != DCK_Wideband)
                continue;
            CGraphWnd* window = Open(cell);
            if (!window)
                continue;
            const QStringList types = Entries(window, QStringLiteral("Graph Type"));
            for (int i = 0; i < types.size(); ++i) {
                Pick(window, {QStringLiteral("Graph Type"), types[i]});
                Save(window, QStringLiteral("kind%1_%2").arg(kind).arg(i));
            }
            if (kind == DCK_Spec && !types.isEmpty()) {
                Pick(window, {QStringLiteral("Graph Type"), types.front()});
                Pick(window, {QStringLiteral("Axe Y Type"), QStringLiteral("Logarithmic")});
                Save(window, QStringLiteral("kind%1_log").arg(kind));
                Pick(window, {QStringLiteral("Axe Y Type"), QStringLiteral("Linear")});
            }
        }
    }

    // The worn bearing's spectra: the waterfall in both band views and the
    // stacked view with its bands and bearing markers.
    void BandViews()
    {
        CGraphWnd* window = Open(Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum")));
        if (!window)
            return;
        Pick(window, {QStringLiteral("Graph Type"), QStringLiteral("Waterfall")});
        Pick(window, {QStringLiteral("Bands"), QStringLiteral("Basic")});
        Save(window, QStringLiteral("waterfall_bands_basic"));
        Pick(window, {QStringLiteral("Bands"), QStringLiteral("With Limits")});
        Save(window, QStringLiteral("waterfall_bands_limits"));
        Pick(window, {QStringLiteral("Graph Type"), QStringLiteral("Amplitude Stacked")});
        Pick(window, {QStringLiteral("Bands"), QStringLiteral("Basic")});
        Save(window, QStringLiteral("stacked_bands"));
        Pick(window, {QStringLiteral("Bands"), QStringLiteral("Off")});
    }

    // The worn bearing's velocity trend with its single cursor placed by a
    // click, with and without its limit zones.
    void TrendCursor()
    {
        CGraphWnd* window = Open(Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity RMS")));
        if (!window)
            return;
        Pick(window, {QStringLiteral("Cursor"), QStringLiteral("Single")});
        CCanvasWidget* canvas = FirstCanvas(window);
        if (!canvas)
            return;
        const PixelRect plot = canvas->GetCanvas()->m_layout.plot;
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          QPoint(plot.left + (plot.right - plot.left) * 9 / 10, (plot.top + plot.bottom) / 2));
        Save(window, QStringLiteral("trend_cursor_click"));
        Pick(window, {QStringLiteral("Limits"), QStringLiteral("On")});
        Save(window, QStringLiteral("trend_cursor_limits"));
        canvas = FirstCanvas(window);
        if (canvas) {
            QTest::mouseClick(canvas, Qt::LeftButton, {},
                              QPoint(plot.left + (plot.right - plot.left) / 5, (plot.top + plot.bottom) / 2));
            Save(window, QStringLiteral("trend_cursor_limits_early"));
        }
        Pick(window, {QStringLiteral("Limits"), QStringLiteral("Off")});
        Pick(window, {QStringLiteral("Cursor"), QStringLiteral("Single")});
    }

private:
    RealProgram& m_program;
    QString m_folder;
    QSize m_size;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pvx_view_pictures <folder for the PNG files>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 2;
    }
    int failures = 0;
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        RealProgram program;
        if (testing::AssertionResult started = program.Start(size); !started) {
            std::fprintf(stderr, "%s\n", started.message());
            return 1;
        }
        realprogram::ModalAnswerer answer;
        if (!program.ClickRibbonButton(DbCmd::ExpandAll)) {
            std::fprintf(stderr, "the tree could not be expanded\n");
            return 1;
        }
        Walk walk(program, folder, size);
        walk.EveryGraphType();
        walk.BandViews();
        walk.TrendCursor();
        failures += walk.failures;
        // An error box on the walk is a fault of the program, not a picture.
        for (const QString& box : answer.unexpected)
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(box));
        failures += int(answer.unexpected.size());
    }
    return failures == 0 ? 0 : 1;
}
