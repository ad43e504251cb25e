// The orbit window over stored records: views and their fallback, the view-5
// panes, equal centred orbit axes, auto scale, keys, cursor hand-over, the bar,
// the menu and label commands, zoom, print and its pictures.
#include "RecordWndTestKit.h"

#include "lines/OrbitRec.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/GraphWndTime.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Wnd = recordkit::Counted<GraphWnd_Orbit>;

// The tests open an orbit window in one of its views, change it inside Pass and read back
// canvases, scales, cursor and labels. Label checks go two ways: through the lines' lists in
// memory and, by Stored, through the database. The settings are process-wide, so SetUp sets them
// before a window is made.
class OrbitWindow : public recordkit::WindowTest<GraphWnd_Orbit, recordkit::OrbitPlant>
{
protected:
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        s.OrbitViewType = 4;
        s.LockCursor = 0;
        s.FixScaleYEnable = 0;
        s.DisplayUserLabel = 1;
        s.DispTimeIntType = 0;
        s.DispTimeIntSize = -1;
        ASSERT_NO_FATAL_FAILURE(OpenPlant());
    }
    void TearDown() override
    {
        // The windows go before the settings change, so no window of this test is left to see the
        // new values.
        windows.clear();
        GetUserSettings().DisplayUserLabel = 0;
        // TearDown also runs when an ASSERT ends a test early, so a fixed range switched on by a
        // test does not reach the next one.
        GetUserSettings().FixScaleYEnable = 0;
    }
    // Counts the current record's labels of one kind by reading them from the database, so a label
    // that exists only in memory is not counted. No record or a failed read gives -1, which
    // differs from 0 for no such label; null entries are passed over.
    int Stored(Wnd* w, int kind)
    {
        CDynRec* record = w->GetBuffer()->GetCurrentRecordBase();
        Labels stored;
        if (!record || !plant.db->ReadDynRecordLabels(plant.cell, record->Header.Id, stored))
            return -1;
        int n = 0;
        for (Label* label : stored.vLabels)
            n += label && label->graphType == kind;
        return n;
    }
};

TEST_F(OrbitWindow, StoredViewsZeroThreeAndSix)
{
    struct Case
    {
        int stored, effective;
        bool polar, a, b;
    };
    // Stored values 0 and 6 both end in view 4, while 3, 5 and 1 are taken as they are. The three
    // flags tell which canvases must exist: view 5 has the orbit and both time canvases, view 3
    // none.
    for (const Case& c : {Case{0, 4, true, false, false}, Case{6, 4, true, false, false},
                          Case{3, 3, false, false, false}, Case{5, 5, true, true, true}, Case{1, 1, false, true, false}}) {
        // The last argument is false just for view 3, the one that loads no orbit line.
        Wnd* w = Make(c.stored, QSize(808, 630), c.effective != 3);
        EXPECT_EQ(w->GetViewType(), c.effective) << c.stored;
        EXPECT_EQ(w->GetPolarCanvas() != nullptr, c.polar) << c.stored;
        EXPECT_EQ(w->GetCanvasA() != nullptr, c.a) << c.stored;
        EXPECT_EQ(w->GetCanvasB() != nullptr, c.b) << c.stored;
        EXPECT_EQ(w->IsStackedView(), c.effective == 4) << "kept: true in view 4";
        if (c.effective == 3) {
            EXPECT_EQ(w->GetOrbitLine(), nullptr) << "view 3 loads nothing";
        }
    }
}

TEST_F(OrbitWindow, ViewFivePanesOnEvenAndOddWidths)
{
    for (int width : {800, 801}) {
        // The window is made 8 pixels wider than the wanted canvas area; the assertion two lines
        // down holds this, since the pane sums start from that width.
        Wnd* w = Make(5, QSize(width + 8, 630));
        const QRect area = w->GetCanvasArea();
        ASSERT_EQ(area.width(), width);
        const QRect a = w->GetCanvasGeometry(w->GetCanvasA());
        const QRect b = w->GetCanvasGeometry(w->GetCanvasB());
        const QRect orbit = w->GetCanvasGeometry(w->GetPolarCanvas());
        EXPECT_EQ(a.width(), width / 2);
        EXPECT_EQ(a.height(), area.height() / 2);
        // QRect::bottom() is the last row inside the rectangle, so + 1 means that the panes touch
        // without a gap or an overlap. The same goes for right() on the next line.
        EXPECT_EQ(b.top(), a.bottom() + 1);
        EXPECT_EQ(orbit.left(), a.right() + 1);
        // Integer division gives the left panes the smaller half: 801 / 2 = 400, which leaves 401
        // for the orbit; at 800 both get 400.
        EXPECT_EQ(orbit.width(), width - width / 2) << "the half is one pixel wider on an odd width";
        EXPECT_EQ(orbit.height(), area.height());
    }
}

// View 5 draws its three canvases at once; each layer holds exactly the picture
// the canvas draws alone on this thread. Again after a pass that only moves the
// cursor, which redraws the data layers over the kept frames.
TEST_F(OrbitWindow, ViewFiveCanvasesDrawnAtOnceGiveThePicturesEachDrawsAlone)
{
    Wnd* w = Make(5);
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    // The first time follows the cursor being switched on; the second moves the cursor on a window
    // already drawn.
    for (double time : {40.0, 95.0}) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(Pass(w, [&] {
            w->GetCursor().SetX(time, 0);
            w->Request(5);
        }));
        IGraph* canvases[] = {w->GetCanvasA(), w->GetCanvasB(), w->GetPolarCanvas()};
        std::vector<QImage> layers;
        // The layers of the three canvases are copied before the first RenderTo, so drawing one
        // canvas alone cannot change a picture still to be compared.
        for (IGraph* canvas : canvases)
            layers.push_back(canvas->GetDataLayer());
        for (size_t i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(i);
            const QImage& layer = layers[i];
            ASSERT_FALSE(layer.isNull());
            QImage alone(layer.size(), layer.format());
            // A pixel that RenderTo leaves unpainted stays magenta and makes the comparison fail,
            // instead of matching by chance.
            alone.fill(Qt::magenta);
            {
                // The painter lives in its own block, so painting on the image has ended before
                // the comparison reads it.
                QPainter dc(&alone);
                ASSERT_TRUE(canvases[i]->RenderTo(&dc, PixelRect{0, 0, layer.width() - 1, layer.height() - 1}));
            }
            EXPECT_TRUE(alone == layer);
        }
        // The pictures took the layers: the next pass draws them again.
        ASSERT_TRUE(Pass(w, [w] { w->Request(4); }));
    }
}

TEST_F(OrbitWindow, EqualCentredAxesWithAndWithoutTheFixedRange)
{
    Wnd* w = Make(4);
    graphkit::SaveRender(w->RenderClientImage(), QStringLiteral("orbit_view4.png"));
    // The scale stage's fit (the canvas then widens one axis to its aspect).
    w->Cancel();
    // The automatic flag is set on X alone here and on Y alone further down; in both cases the two
    // axes must come out with one common range. CalcScales is called directly, so the result is
    // seen before a canvas adapts it.
    w->m_orbX.isAuto = 1;
    ASSERT_TRUE(w->CalcScales());
    EXPECT_DOUBLE_EQ(w->m_orbX.min, -w->m_orbX.max);
    EXPECT_DOUBLE_EQ(w->m_orbX.min, w->m_orbY.min);
    EXPECT_DOUBLE_EQ(w->m_orbX.max, w->m_orbY.max);
    EXPECT_GT(w->m_orbX.max, 30.0);

    cUserGlobalSettings& s = GetUserSettings();
    // TearDown resets only the enable flag, so the test keeps the old range itself and puts it
    // back at the end.
    const float oldDisp = s.FixScaleYDisp;
    s.FixScaleYEnable = 1;
    s.FixScaleYDisp = 200.0f;
    w->m_orbY.isAuto = 1;
    ASSERT_TRUE(w->CalcScales());
    // The setting of 200 gives -200 to 200, replacing the range fitted to the data.
    EXPECT_DOUBLE_EQ(w->m_orbX.min, -200.0);
    EXPECT_DOUBLE_EQ(w->m_orbY.max, 200.0);
    s.FixScaleYDisp = oldDisp;
}

TEST_F(OrbitWindow, AutoScaleDoesNothingInTheOrbitView)
{
    for (int view : {1, 2, 4, 5}) {
        Wnd* w = Make(view);
        // These ranges are far narrower than the data, so a refit shows as a maximum above 1 and
        // an untouched scale still reads 1.
        w->m_orbX = CScale(-1.0, 1.0);
        w->m_yA = CScale(-1.0, 1.0);
        w->m_yB = CScale(-1.0, 1.0);
        w->m_timeX = CScale(0.0, 1.0);
        if (view == 4) {
            w->AutoScale();
            EXPECT_EQ(w->m_orbX.isAuto, 0);
            EXPECT_DOUBLE_EQ(w->m_orbX.max, 1.0) << "view 4 keeps its range";
            // View 4 is done here: its check needs no Pass, because AutoScale leaves the range and
            // flag as they were.
            continue;
        }
        ASSERT_TRUE(Pass(w, [&] { w->AutoScale(); })) << view;
        EXPECT_GT(w->m_timeX.max, 1.0) << view << ": every scale again";
        // Looks at the value scale its view draws with: channel A in view 1, channel B in view 2,
        // the orbit axes in view 5.
        const double fitted = view == 1 ? w->m_yA.max : view == 2 ? w->m_yB.max : w->m_orbX.max;
        EXPECT_GT(fitted, 1.0) << view;
    }
}

TEST_F(OrbitWindow, LeftRightAndTheCursorFromOtherWindows)
{
    Wnd* w = Make(5);
    IGraph* canvas = w->GetCanvasA();
    w->GetCursor().SetX(10.0, 0);
    static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Right, 1, 0, canvas);
    EXPECT_DOUBLE_EQ(w->GetCursor().GetX(), 10.0) << "cursor type 0: nothing";

    graphkit::FakePage other;
    // The destructor stops the worker before the base class is destroyed, so no worker runs on a
    // half-destroyed window.
    class TimeKind : public GraphWnd_Time
    {
    public:
        using GraphWnd_Time::GraphWnd_Time;
        ~TimeKind() override { StopWorker(); }
    } time(nullptr, nullptr, &other);
    EXPECT_FALSE(w->ReceiveCursor(12.0, &time)) << "another window kind is ignored";
    EXPECT_EQ(w->GetCursor().GetType(), 0);
    Wnd* sibling = Make(4);
    // The cursor is still of type 0 here, so accepting a position from a window of the same kind
    // must both move it and switch it on.
    ASSERT_TRUE(Pass(w, [&] { EXPECT_TRUE(w->ReceiveCursor(12.0, sibling)); }));
    EXPECT_EQ(w->GetCursor().GetType(), 1) << "the single cursor comes on";
    EXPECT_DOUBLE_EQ(w->GetCursor().GetX(), 12.0);

    ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Right, 1, 0, canvas); }));
    // One step is 0.25, so Right leads from 12.0 to 12.25. With Ctrl the step is a tenth of that:
    // Left goes from 12.25 to 12.225.
    EXPECT_DOUBLE_EQ(w->GetCursor().GetX(), 12.25) << "the orbit's sample step";
    {
        // The key counts as held until the end of the block, so the Left after it is a plain one
        // again.
        recordkit::KeysDown ctrl(false, true);
        ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Left, 1, 0, canvas); }));
        EXPECT_DOUBLE_EQ(w->GetCursor().GetX(), 12.225);
    }
    w->GetCursor().SetX(w->m_timeX.min, 0);
    ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Left, 1, 0, canvas); })) << "the redraw still runs";
    EXPECT_DOUBLE_EQ(w->GetCursor().GetX(), w->m_timeX.min);
}

TEST_F(OrbitWindow, BarCaptionsInViewsFourAndFive)
{
    struct Case
    {
        int view;
        std::vector<QString> captions;
    };
    // Comparing the full caption list also fixes the item count: three in view 4, five in view 5
    // and two in view 1. In view 4 the third item has no caption.
    const Case cases[] = {
        {4, {QStringLiteral("t:"), QStringLiteral("Value:"), QString()}},
        {5, {QStringLiteral("t:"), QStringLiteral("Value A:"), QStringLiteral("B:"), QStringLiteral("X:"),
             QStringLiteral("Y:")}},
        {1, {QStringLiteral("t:"), QStringLiteral("Value A:")}},
    };
    for (const Case& c : cases) {
        Wnd* w = Make(c.view);
        w->GetCursor().SetX(5.0, 0);
        ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
        std::vector<QString> captions;
        for (int i = 0; i < w->GetCursorBar().GetItemCount(); ++i)
            captions.push_back(w->GetCursorBar().GetItem(i)->GetLabelText());
        EXPECT_EQ(captions, c.captions) << c.view;
        if (c.view == 5)
            graphkit::SaveRender(w->RenderClientImage(), QStringLiteral("orbit_view5_cursor.png"));
    }
}

TEST_F(OrbitWindow, LabelCommands)
{
    recordkit::AnsweringPrompts prompts;
    Wnd* w = Make(5);
    IGraph* a = w->GetCanvasA();
    IGraph* b = w->GetCanvasB();
    IGraph* polar = w->GetPolarCanvas();

    // A time label by double-click keeps the clicked y.
    const QPoint click(200, 60);
    double x = 0.0;
    double y = 0.0;
    // The expected y is read from the canvas before the click, because the pass that follows may
    // give the canvas a new range.
    ASSERT_TRUE(b->PixelToValues(click, &x, &y));
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, click.x(), click.y(), b, nullptr); }));
    ASSERT_EQ(w->GetLineB()->GetLabelList()->size(), 1u);
    auto* onB = dynamic_cast<CMovableLabel*>(w->GetLineB()->GetLabelList()->front());
    ASSERT_NE(onB, nullptr);
    EXPECT_DOUBLE_EQ(onB->m_anchorY, y) << "not the line's value at x";
    EXPECT_EQ(Stored(w, kOrbitSignalB), 1);

    // Editing that label of channel B stores channel B.
    prompts.labelText = QStringLiteral("rub");
    // The position 0, 0 plays no part here: the label handed over as overlay decides that this is
    // an edit.
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, 0, 0, b, onB); }));
    {
        CDynRec* record = w->GetBuffer()->GetCurrentRecordBase();
        Labels stored;
        ASSERT_TRUE(plant.db->ReadDynRecordLabels(plant.cell, record->Header.Id, stored));
        bool found = false;
        for (Label* label : stored.vLabels)
            found |= label->graphType == kOrbitSignalB && label->text.contains(QStringLiteral("rub"));
        EXPECT_TRUE(found);
    }
    // Emptied so that the labels made further down do not get "rub" as their text.
    prompts.labelText.clear();

    // The menu over any label has two items.
    CMovableLabel generated;
    // This label lives on the stack and is in no line's list; it serves only to show that a
    // generated label gets the same two menu items as a user label.
    generated.Set(QStringLiteral("g"), QStringLiteral("x"), 1, 3, 1, 0, 0, 0, 0);
    for (IMovable* overlay : {static_cast<IMovable*>(onB), static_cast<IMovable*>(&generated)}) {
        w->Context().Set(QPoint(1, 1), b, overlay);
        const CGraphMenu menu = w->BuildContextMenu();
        ASSERT_EQ(menu.Items().size(), 2u);
        EXPECT_EQ(menu.Items()[0].id, 33566);
        EXPECT_EQ(menu.Items()[1].id, 33564);
    }

    // An orbit label at a point, then "Delete All User" on the right-clicked
    // canvas's line only.
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, 150, 150, polar, nullptr); }));
    EXPECT_EQ(Stored(w, 1), 1);
    ASSERT_TRUE(prompts.proposedLabels.back().startsWith(QStringLiteral("X: ")));
    w->Context().Set(QPoint(5, 5), a, nullptr);
    // Channel A has no labels, so this delete has nothing to remove; what counts is that the label
    // on B survives.
    w->OnCommand(33657);
    EXPECT_EQ(Stored(w, kOrbitSignalB), 1) << "B untouched by A's delete";
    w->Context().Set(QPoint(5, 5), b, nullptr);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33657); }));
    EXPECT_EQ(Stored(w, kOrbitSignalB), 0);
    EXPECT_EQ(Stored(w, 1), 1) << "the orbit's label stays";
    EXPECT_EQ(w->Context().Canvas(), nullptr) << "every command lets the canvas go";

    // The label at the cursor on the orbit canvas asks with the dialog.
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    // Earlier steps have proposed labels too, so the check below is for one more than this count.
    const int asked = prompts.proposedLabels.size();
    w->Context().Set(QPoint(5, 5), polar, nullptr);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33639); }));
    EXPECT_EQ(prompts.proposedLabels.size(), asked + 1);
    EXPECT_EQ(Stored(w, 1), 2);

    // A refused right: a warning and nothing stored.
    graphkit::RightScope refused(false);
    w->OnCanvasDoubleClick(0, 150, 150, polar, nullptr);
    EXPECT_EQ(Stored(w, 1), 2);
    EXPECT_FALSE(prompts.warnings.isEmpty());
}

TEST_F(OrbitWindow, ZoomInTheOrbitViewOkAgainstCancel)
{
    recordkit::AnsweringPrompts prompts;
    Wnd* w = Make(4);
    const CScale before = w->m_orbX;
    prompts.zoom = [](CZoomDlgModel& model) {
        for (int i = 0; i < model.GetPageCount(); ++i) {
            auto* page = static_cast<CZoomScaleNumeric*>(model.GetPage(i));
            page->fromText = QStringLiteral("-500");
            page->toText = QStringLiteral("500");
        }
    };
    prompts.zoomOk = false;
    // Both flags start at 1, so the test can tell Cancel, which must keep them, from OK, which
    // must clear them.
    w->m_orbX.isAuto = 1;
    w->m_orbY.isAuto = 1;
    w->OpenZoomDialog();
    EXPECT_EQ(prompts.zoomPages, (QStringList{QStringLiteral("Y"), QStringLiteral("X")}));
    EXPECT_DOUBLE_EQ(w->m_orbX.max, before.max) << "Cancel changes no range";
    EXPECT_EQ(w->m_orbX.isAuto, 1) << "and no flag";
    prompts.zoomOk = true;
    ASSERT_TRUE(Pass(w, [&] { w->OpenZoomDialog(); }));
    // The plot is wider than high: Y keeps the range, X is widened to the aspect.
    EXPECT_DOUBLE_EQ(w->m_orbY.min, -500.0);
    EXPECT_DOUBLE_EQ(w->m_orbY.max, 500.0);
    EXPECT_GE(w->m_orbX.max, 500.0);
    EXPECT_EQ(w->m_orbX.isAuto, 0);
    EXPECT_EQ(w->m_orbY.isAuto, 0);
}

TEST_F(OrbitWindow, PrintsOnePage)
{
    Wnd* w = Make(5);
    const QString pdf = tmp.path() + QStringLiteral("/orbit.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Printing goes to a PDF in the test's own directory, and the external tool pdfinfo then
    // counts the pages; without that tool on the path the wait below fails.
    ASSERT_TRUE(w->PrintTo(printer));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    // The word boundary after the 1 keeps a count such as 10 from matching.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << out.toStdString();
}

TEST_F(OrbitWindow, TabAndSpaceOnTheWindowsOwnKeys)
{
    Wnd* w = Make(5);
    // View 5 has several canvases; the focus starts from that of channel A.
    ExpectFocusKeys(w, w->GetCanvasA());
}

} // namespace
