/*
 * Drives the widget that shows a cursor bar, with fixed-value data sources in place of real graph
 * lines. BarHost ties a recording owner window, a bar, two cursors and the widget together; a test
 * first adds cells to the bar, then calls Show, and after that clicks and reads the cursor fields
 * behind the cells. One test builds seven bars and compares the widget's pixels with the bar's own
 * painting. The other two follow an edited value from the opened editor, or from a hook that
 * replaces it, back into the cursor.
 */
#include "graph_widgets/CursorBarWidget.h"

#include "core/graph/CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "graph/CursorBar.h"
#include "graph/Cursors.h"
#include "graph/SpeedCanvas.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void Save(QWidget& widget, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

class ValueLine : public IProviderTimeLine
{
public:
    // The value follows the cursor position, so a moved cursor gives a different reading: at the
    // fixture's x of 125 it is 0.5 + 1.25 = 1.75. Without a cursor it is 0.
    double GetValueAtCursor(ICCursor* cursor) override { return cursor ? 0.5 + cursor->GetX() / 100.0 : 0.0; }
    bool GetRangeX(CScale& scale) override
    {
        scale = CScale(0.0, 400.0);
        return true;
    }
    bool IsCurrentRecord() override { return true; }
    double GetSpeed(const UnitDesc&) override { return 24.75; }
};

class KRYLLine : public IProviderKRYLLine
{
public:
    bool GetValuesAtCursor(ICCursor*, double& a, double& b) override
    {
        a = -3.125;
        b = 4.5;
        return true;
    }
    bool IsCurrentRecord() override { return true; }
};

class PolarLine : public IProviderPolarData
{
public:
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        // A key of 125 gives x = 12.125, while y stays the same for every key.
        x = 12.0 + key / 1000.0;
        y = -7.5;
        return true;
    }
};

class TrendLine : public IProviderTrendPoints
{
public:
    bool FindNearestPoint(double, double*, double* y, int*) override
    {
        // The caller may pass null for y when it needs just the found flag; the other out
        // parameters are left untouched.
        if (y)
            *y = value;
        return true;
    }
    // Public and changeable so that two trends in one bar can show different values.
    double value = 2.5;
};

class SpeedLine : public ISpeedCurve
{
public:
    bool FindNearestPoint(double, double*, double* y, int*) override
    {
        if (y)
            *y = 3.75;
        return true;
    }
    int GetLineForm() override { return kFormValue; }
    bool GetCurvePoints(std::vector<TrendPoint>&, const CScale*) override { return false; }
    UnitDesc GetUnit() override { return UnitDesc(); }
    bool IsCurrent() override { return true; }
    bool IsActiveLine() override { return true; }
    QString GetUnitTextX() override { return QString(); }
    QString GetUnitTextY() override { return QString(); }
    QString GetTitleText1() override { return QString(); }
    QString GetTitleText2() override { return QString(); }
    IProviderPolarData* GetPolarData() override { return &polar; }
    PolarLine polar;
};

// A graph window with a bar widget across its top.
struct BarHost
{
    BarHost()
    {
        // The unit lives in the global settings, so it is set here for each host instead of
        // relying on what an earlier test left there.
        GetUserSettings().Frequency = UnitDesc(UR_Hz, UP_None);
        window.resize(760, 60);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and GoogleTest does
        // not allow that in a constructor.
        EXPECT_TRUE(bar.Create(&wnd, window.width()));
        cursor.m_owner = &wnd;
        cursor.m_type = kCursorDelta0P;
        cursor.m_x = 125.0;
        cursor.m_span = 20.0;
        trendCursor.m_x = 447318489045.0;
        widget = std::make_unique<CCursorBarWidget>(&bar, &window);
    }
    // Call this after the cells are added: the values are refreshed and the widget is placed
    // before the window appears, so the first exposed picture is already the finished bar.
    void Show()
    {
        bar.UpdateValues();
        widget->UpdatePosition();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Items are numbered from 0 in the order they were added. The bar's rectangle is used
    // unconverted as a click position in the widget, which holds because the widget paints the bar
    // from its own top left corner.
    QPoint BoxCentre(int item) const { return bar.GetItem(item)->GetValueRect().center(); }

    RecordingWnd wnd;
    QWidget window;
    CCursorbar bar;
    CCursorDynamic cursor;
    CCursorStatic trendCursor;
    ValueLine line;
    KRYLLine kryl;
    PolarLine orbit;
    TrendLine trend;
    TrendLine trend2;
    SpeedLine speed;
    // Declared last so that it is destroyed first, while the bar and the window whose addresses it
    // was given still exist.
    std::unique_ptr<CCursorBarWidget> widget;
};

TEST(CursorBarWidget, BarsOfEachGraphKind)
{
    const QString x = QStringLiteral("X:");
    struct Case
    {
        const char* file;
        std::function<void(BarHost&)> build;
    };
    // Each entry names its picture and fills a fresh host, so no cells or cursor changes carry
    // over from one kind of graph to the next.
    const Case cases[] = {
        {"cursorbar_spectrum.png",
         [&](BarHost& h) {
             h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), x, QStringLiteral("Hz"));
             h.bar.AddValY(&h.cursor, &h.line, true, QStringLiteral("0"), QStringLiteral("Y:"), QStringLiteral("mm/s"));
             h.bar.AddOrdCurs(&h.cursor, &h.line, QStringLiteral("0"), QStringLiteral("Order:"));
         }},
        {"cursorbar_time.png",
         [&](BarHost& h) {
             h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), x, QStringLiteral("ms"));
             h.bar.AddDelta(&h.cursor, &h.line, QStringLiteral("0"), QStringLiteral("dX:"), QStringLiteral("ms"));
             h.bar.AddValY(&h.cursor, &h.line, false, QStringLiteral("0"), QStringLiteral("0-P:"),
                           QStringLiteral("mm/s"));
             h.bar.AddFreq(&h.cursor, &h.line, QStringLiteral("0"), QStringLiteral("F:"), QStringLiteral("Hz"));
             h.bar.AddTmCurOrd(&h.cursor, &h.line, QStringLiteral("0"), QStringLiteral("Order:"));
         }},
        {"cursorbar_kryl.png",
         [&](BarHost& h) {
             // The host starts with a delta cursor; this bar needs the single type, set before the
             // cells are added.
             h.cursor.m_type = kCursorSingle;
             h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), x, QStringLiteral("ms"));
             h.bar.AddKRYLMin(&h.cursor, &h.kryl, true, QStringLiteral("0"), QStringLiteral("Min:"),
                              QStringLiteral("mm/s"));
             h.bar.AddKRYLMax(&h.cursor, &h.kryl, true, QStringLiteral("0"), QStringLiteral("Max:"),
                              QStringLiteral("mm/s"));
         }},
        {"cursorbar_trend.png",
         [&](BarHost& h) {
             h.bar.AddDateTime(&h.trendCursor, QStringLiteral("0"), QStringLiteral("Time:"));
             h.bar.AddStatValY(&h.trendCursor, &h.trend, 0x0000C0, QStringLiteral("0"), QStringLiteral("RMS:"),
                               QStringLiteral("mm/s"));
             // Differs from the first trend's 2.5, so the two value cells can be told apart in the
             // picture.
             h.trend2.value = 0.875;
             h.bar.AddStatValY(&h.trendCursor, &h.trend2, 0x00A000, QStringLiteral("0"), QStringLiteral("Env:"),
                               QStringLiteral("gE"));
         }},
        {"cursorbar_orbit.png",
         [&](BarHost& h) {
             h.bar.AddValX(&h.cursor, true, QStringLiteral("0"), QStringLiteral("t:"), QStringLiteral("ms"));
             h.bar.AddOrbValX(&h.cursor, &h.orbit, QStringLiteral("0"), QStringLiteral("A:"));
             h.bar.AddOrbValY(&h.cursor, &h.orbit, QStringLiteral("0"), QStringLiteral("B:"), QStringLiteral("um"));
         }},
        {"cursorbar_speed.png",
         [&](BarHost& h) {
             h.bar.AddNTrendValX(&h.cursor, &h.speed, 0xC00000, QStringLiteral("0"), QStringLiteral("Speed:"),
                                 QStringLiteral("RPM"));
             h.bar.AddNTrendValY(&h.cursor, &h.speed, 0xC00000, QStringLiteral("0"), QStringLiteral("Ampl:"),
                                 QStringLiteral("mm/s"));
         }},
        {"cursorbar_order.png",
         [&](BarHost& h) {
             h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), QStringLiteral("Ord:"), QString());
             h.bar.AddValY(&h.cursor, &h.line, true, QStringLiteral("0"), QStringLiteral("Y:"), QStringLiteral("mm/s"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BarHost h;
        c.build(h);
        // The builders ignore what the Add calls return, so this check stops a bar with fewer than
        // two cells from passing as a valid picture.
        ASSERT_GT(h.bar.GetItemCount(), 1);
        h.Show();
        // The width comes from the host window and the height from the bar, so the widget covers
        // just the strip the bar needs.
        EXPECT_EQ(h.widget->geometry(), QRect(0, 0, 760, h.bar.GetHeight()));
        Save(*h.widget, QString::fromLatin1(c.file));
        // The widget shows what the bar paints into a picture.
        QImage picture(h.widget->size(), QImage::Format_ARGB32_Premultiplied);
        {
            // The inner scope ends the painter before the picture is read; an image should not be
            // compared while a painter is still active on it.
            QPainter dc(&picture);
            ASSERT_TRUE(h.bar.Paint(&dc, picture.rect()));
        }
        // Both sides are converted to one format first, since a grabbed picture may come in
        // another format and QImage compares pixels of like formats.
        EXPECT_EQ(h.widget->grab().toImage().convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(CursorBarWidget, PlainEditorOverTheValueBoxCommitsOnEnter)
{
    BarHost h;
    ASSERT_TRUE(h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), QStringLiteral("X:"), QStringLiteral("ms")));
    ASSERT_TRUE(h.bar.AddDelta(&h.cursor, &h.line, QStringLiteral("0"), QStringLiteral("dX:"), QStringLiteral("ms")));
    ASSERT_TRUE(h.bar.AddValY(&h.cursor, &h.line, false, QStringLiteral("0"), QStringLiteral("Y:"), QString()));
    h.Show();
    // Item 1 is the delta cell, whose value is the cursor's span of 20 and not its x of 125.
    QTest::mouseClick(h.widget.get(), Qt::LeftButton, Qt::NoModifier, h.BoxCentre(1));
    QLineEdit* editor = h.widget->OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), h.bar.GetItem(1)->GetValueRect());
    EXPECT_EQ(editor->text(), FormatNumber(20.0, 5));
    // The whole text is selected on opening, so typing replaces the old value.
    EXPECT_EQ(editor->selectedText(), editor->text());
    EXPECT_FALSE(editor->isReadOnly());
    editor->setText(QStringLiteral("12.5"));
    // Return closes the editor and writes the number to the cursor: the span goes from 20 to 12.5.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(h.widget->OpenEditor(), nullptr);
    EXPECT_EQ(h.cursor.m_span, 12.5);
    // ASSERT here, because calling back() on an empty list is undefined.
    ASSERT_FALSE(h.wnd.stages.empty());
    EXPECT_EQ(h.wnd.stages.back(), 5);

    // A read-only cell opens its editor read-only; Escape closes it unchanged.
    QTest::mouseClick(h.widget.get(), Qt::LeftButton, Qt::NoModifier, h.BoxCentre(2));
    // The pointer must be fetched again, as the earlier editor was closed by Return and the widget
    // reported none open after it.
    editor = h.widget->OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    const QString shown = editor->text();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(h.widget->OpenEditor(), nullptr);
    EXPECT_EQ(h.bar.GetItem(2)->GetValueText(), shown);

    // A press beside the cells opens nothing and hands the focus to the window.
    QTest::mouseClick(h.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(740, 5));
    EXPECT_EQ(h.widget->OpenEditor(), nullptr);
}

TEST(CursorBarWidget, HookOpensTheOwnersEditor)
{
    BarHost h;
    ASSERT_TRUE(h.bar.AddValX(&h.cursor, false, QStringLiteral("0"), QStringLiteral("X:"), QStringLiteral("ms")));
    h.Show();
    QRect box;
    QString text;
    // Starts as true so that the later check for false proves that the hook really ran.
    bool readOnly = true;
    std::function<void(const QString&)> finish;
    // With a hook set the widget creates no line edit of its own. It hands over the value box, the
    // text and a callback, and the test keeps the callback to end the edit whenever it likes.
    h.widget->SetEditorHook([&](QWidget* host, const QRect& b, const QString& t, bool ro,
                                std::function<void(const QString&)> done) {
        EXPECT_EQ(host, h.widget.get());
        box = b;
        text = t;
        readOnly = ro;
        finish = std::move(done);
    });
    QTest::mouseClick(h.widget.get(), Qt::LeftButton, Qt::NoModifier, h.BoxCentre(0));
    EXPECT_EQ(h.widget->OpenEditor(), nullptr);
    EXPECT_EQ(box, h.bar.GetItem(0)->GetValueRect());
    EXPECT_EQ(text, FormatNumber(125.0, 5));
    EXPECT_FALSE(readOnly);
    // An empty std::function throws when called, so the test stops here if the hook never
    // delivered one.
    ASSERT_TRUE(finish);
    // Stands for the owner's editor closing with a new text, which moves the cursor from 125 to
    // 40.
    finish(QStringLiteral("40"));
    EXPECT_EQ(h.cursor.m_x, 40.0);

    // An editor that closes after the cells were rebuilt changes nothing.
    QTest::mouseClick(h.widget.get(), Qt::LeftButton, Qt::NoModifier, h.BoxCentre(0));
    // The second click stored a new callback for a cell that is now removed. Calling it must not
    // write 77, so the cursor stays at 40.
    h.bar.RemoveAllItems();
    finish(QStringLiteral("77"));
    EXPECT_EQ(h.cursor.m_x, 40.0);
}

} // namespace
