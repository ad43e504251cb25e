// The cursor bar's cells without widgets: geometry, read-only boxes, the value
// text of each kind and the commit of typed x and span values.
#include "CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph/CursorBar.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"
#include "graph/SpeedCanvas.h"
#include "graph/TrendCurve.h"
#include "platform/Locale.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>

namespace {

// Notes the flags of each cursor bar refresh. The stages and senders that the tests also read are
// recorded by the base class.
class BarWnd : public RecordingWnd
{
public:
    void RefreshCursorBar(int flags) override { refreshes.push_back(flags); }
    std::vector<int> refreshes;
};

// A line whose answers are plain fields, so that a test can change them after the cell was added
// and see whether the cell asks again.
class ValueLine : public IProviderLine
{
public:
    double GetValueAtCursor(ICCursor*) override { return value; }
    // The scale is filled even when the answer is false; a cell that ignored the result would show
    // a number instead of keeping its text.
    bool GetRangeX(CScale& scale) override
    {
        scale = CScale(rangeMin, rangeMax);
        return hasRange;
    }
    bool IsCurrentRecord() override { return current; }
    double value = 3.25;
    double rangeMin = 2.0;
    double rangeMax = 402.0;
    bool hasRange = true;
    bool current = true;
};

// A spectrum line with a single band, found only by its exact guid; another guid gives null, which
// is how a cell ends up without a band. The pointer leads into this object, so it is valid only as
// long as the line is.
class BandSpecLine : public IProviderSpecLine, public IBandCursorLine
{
public:
    std::vector<CMovableBand*>* GetBandList() override { return nullptr; }
    CMovableBand* FindBandOverlay(const QString& guid) override { return guid == band.m_guid ? &band : nullptr; }
    // Writes the order even when it reports none, so the expected "ERR" proves that the cell looks
    // at the result and not at the number.
    bool GetOrderAtCursor(ICCursor*, double& value) override
    {
        value = order;
        return hasOrder;
    }
    bool IsCurrentRecord() override { return true; }
    CMovableBand band;
    double order = 2.5;
    bool hasOrder = true;
};

// Supplies the figure for the band value cell. It is not passed to the bar: the cell gets to it
// through the band's m_line, which BarRig sets.
class FixedBandValue : public IBandOverlayLine
{
public:
    CDataCell* GetCell() override { return nullptr; }
    double GetBandValueOfOverlay(CMovableBand*) override { return 0.75; }
    bool BuildBandThresholds(CMovableBand*) override { return true; }
    bool GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>&) override { return true; }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return nullptr; }
    bool StoreBandEdges(IMovable*) override { return true; }
    bool CopyBandToCell(CMovableBand*, QString&) override { return false; }
};

// The two figures differ from the key and from each other, so swapped axes show up: a cursor at 12
// gives x 13 and y 11. Without a point both outputs stay untouched, and the cell is expected to
// show 0.
class PolarLine : public IProviderPolarData
{
public:
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        if (!has)
            return false;
        x = key + 1.0;
        y = key - 1.0;
        return true;
    }
    bool has = true;
};

// Answers any key with y 42.125. The number of trends matters as well as the current flag, since a
// trend cell is bold only among several.
class TrendLine : public IProviderTrendPoints, public ITrendCurve
{
public:
    bool FindNearestPoint(double key, double* x, double* y, int* index) override
    {
        if (x)
            *x = key;
        if (y)
            *y = 42.125;
        if (index)
            *index = 0;
        return true;
    }
    bool GetPoints(std::vector<TrendPoint>&) override { return false; }
    UnitDesc GetUnit() override { return UnitDesc(); }
    QString GetName() override { return QString(); }
    QString GetValueUnitText() override { return QString(); }
    bool GetConfirmTime(double&) override { return false; }
    bool IsCurrent() override { return current; }
    void SetCurrent() override {}
    int GetBufferTrendCount() override { return trends; }
    bool current = true;
    int trends = 2;
};

// Offers two sources for x that disagree on purpose: for a cursor at 12 the nearest point gives 24
// and the polar data gives 13. The expected 13 shows that the x cell reads the polar data, while
// the y cell shows the 7.5 of the nearest point.
class SpeedLine : public ISpeedCurve
{
public:
    bool FindNearestPoint(double key, double* x, double* y, int*) override
    {
        if (x)
            *x = key * 2.0;
        if (y)
            *y = 7.5;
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

class KRYLLine : public IProviderKRYLLine
{
public:
    // Sets both values even when it returns false. The cell must then show 0, so it may not simply
    // use whatever was written.
    bool GetValuesAtCursor(ICCursor*, double& a, double& b) override
    {
        a = -1.5;
        b = 2.5;
        return has;
    }
    bool IsCurrentRecord() override { return true; }
    bool has = true;
};

// Returns the same speed for any unit asked for. DBL_MAX stands for no speed, and the cell must
// turn it into "ERR" just as it does for 0.
class TimeLine : public IProviderTimeLine
{
public:
    double GetSpeed(const UnitDesc&) override { return speed; }
    double speed = 25.0;
};

// Expected texts go through the number formatter, so the comparisons do not depend on how the
// decimals are written.
QString N(double v) { return FormatNumber(v, 5); }

// A bar on a recording window with one cursor of each kind and one line of each kind, already
// wired together. The cells work with the rig's own objects, so tests change those objects and
// then look at the cells.
struct BarRig
{
    BarRig()
    {
        // The unit is a process-wide setting, and one case below clears it; setting it for every
        // rig keeps the cases independent of each other.
        GetUserSettings().Frequency = UnitDesc(UR_Hz, UP_None);
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(bar.Create(&wnd, 900));
        cursor.m_owner = &wnd;
        cursor.m_type = kCursorSingle;
        cursor.m_x = 12.0;
        cursor.m_span = 20.0;
        band.band.m_guid = QStringLiteral("{b}");
        band.band.m_from = 100.0;
        band.band.m_to = 140.0;
        band.band.m_line = &bandValue;
    }
    BarWnd wnd;
    CCursorbar bar;
    CCursorDynamic cursor;
    CCursorStatic staticCursor;
    ValueLine line;
    BandSpecLine band;
    FixedBandValue bandValue;
    PolarLine polar;
    TrendLine trend;
    SpeedLine speed;
    KRYLLine kryl;
    TimeLine time;
};

// Works out each cell's place from the font alone and compares it with the window rectangle and
// with the painted parts. A cell is label, box and unit side by side; cells follow each other with
// one gap between them and one before the first.
TEST(CursorBar, CellsStartOneGapApartAndReservePadsForMissingParts)
{
    BarRig r;
    const QFont& font = GetGraphColorScheme()->Font(SchemeEntry::controls);
    const QSize zero = CCursorbar::TextSize(QStringLiteral("0"), font);
    const int pad = CCursorbar::Pad(font);
    // A number box has room for nine zeros and a date box for twenty-one, each with three pads on
    // top.
    const int box9 = CCursorbar::TextSize(QStringLiteral("000000000"), font).width() + 3 * pad;
    const int box21 = CCursorbar::TextSize(QString(21, QLatin1Char('0')), font).width() + 3 * pad;
    // Labels and units take their text and a single pad, so a missing one still takes the pad
    // alone.
    auto width = [&](const QString& text) { return CCursorbar::TextSize(text, font).width() + pad; };
    EXPECT_EQ(r.bar.GetGap(), zero.width());
    EXPECT_EQ(r.bar.GetHeight(), 2 * zero.height());
    ASSERT_TRUE(r.bar.AddValX(&r.cursor, false, N(12.0), QStringLiteral("X"), QStringLiteral("Hz")));
    ASSERT_TRUE(r.bar.AddBandMax(&r.cursor, &r.band, N(0.0), QStringLiteral("Hz")));
    ASSERT_TRUE(r.bar.AddOrdCurs(&r.cursor, &r.band, N(0.0), QStringLiteral("Ord")));
    ASSERT_TRUE(r.bar.AddDateTime(&r.cursor, QStringLiteral("-"), QStringLiteral("Date")));
    struct Case
    {
        int labelWidth;
        int box;
        int unitWidth;
    };
    const Case cases[] = {
        {width(QStringLiteral("X")), box9, width(QStringLiteral("Hz"))},
        {pad, box9, width(QStringLiteral("Hz"))}, // no label
        {width(QStringLiteral("Ord")), box9, pad}, // no unit
        {width(QStringLiteral("Date")), box21, pad},
    };
    QImage picture(900, r.bar.GetHeight(), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&picture);
    // Painted before the loop, because the label, value and unit rectangles compared there belong
    // to the picture.
    ASSERT_TRUE(r.bar.Paint(&dc, picture.rect()));
    int expectedLeft = r.bar.GetGap();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CCurbarEditItemOD* item = r.bar.GetItem(i);
        const Case& c = cases[i];
        const QRect window = item->GetWindowRect();
        EXPECT_EQ(window.left(), expectedLeft);
        EXPECT_EQ(window.width(), c.labelWidth + c.box + c.unitWidth);
        EXPECT_EQ(window.top(), 2);
        EXPECT_EQ(window.height(), r.bar.GetHeight() - 4);
        // The picture lays out the same places.
        EXPECT_EQ(item->GetLabelRect().left(), expectedLeft);
        EXPECT_EQ(item->GetLabelRect().width(), c.labelWidth);
        EXPECT_EQ(item->GetValueRect().left(), expectedLeft + c.labelWidth);
        EXPECT_EQ(item->GetValueRect().width(), c.box);
        EXPECT_EQ(item->GetValueRect().height(), zero.height() + pad);
        EXPECT_EQ(item->GetUnitRect().width(), c.unitWidth);
        // QRect::right() is the last pixel inside, so the next free one is right() + 1: a cell
        // from 10 with width 50 ends at 59, and the next starts at 60 plus the gap.
        expectedLeft = window.right() + 1 + r.bar.GetGap();
    }
    // The bar refuses a second Create; after Destroy it may be created again.
    EXPECT_FALSE(r.bar.Create(&r.wnd, 900));
    // Destroy drops the cells and sets the height to 0; painting and adding are refused until the
    // next Create.
    r.bar.Destroy();
    EXPECT_EQ(r.bar.GetHeight(), 0);
    EXPECT_EQ(r.bar.GetItemCount(), 0);
    EXPECT_FALSE(r.bar.Paint(&dc, picture.rect()));
    EXPECT_FALSE(r.bar.AddValX(&r.cursor, false, N(1.0), QStringLiteral("X"), QStringLiteral("Hz")));
    EXPECT_TRUE(r.bar.Create(&r.wnd, 900));
    CCursorbar orphan;
    EXPECT_FALSE(orphan.Create(nullptr, 900));
}

// Covers both ways to be read-only: AddValX takes it as an argument, while the y, KRYL and
// harmonic cells are read-only by kind. The false given to AddValY and AddKRYLMin is not that
// argument; for AddValY it is the bold option tested further down.
TEST(CursorBar, ReadOnlyBoxesAreFilledWithTheBarBackground)
{
    BarRig r;
    ASSERT_TRUE(r.bar.AddValX(&r.cursor, false, N(1.0), QStringLiteral("X"), QStringLiteral("Hz")));
    ASSERT_TRUE(r.bar.AddValX(&r.cursor, true, N(1.0), QStringLiteral("X"), QStringLiteral("Hz")));
    ASSERT_TRUE(r.bar.AddDelta(&r.cursor, &r.line, N(1.0), QStringLiteral("dX"), QStringLiteral("Hz")));
    ASSERT_TRUE(r.bar.AddValY(&r.cursor, &r.line, false, N(1.0), QStringLiteral("Y"), QStringLiteral("mm/s")));
    ASSERT_TRUE(r.bar.AddKRYLMin(&r.cursor, &r.kryl, false, N(1.0), QStringLiteral("Min"), QStringLiteral("mm/s")));
    ASSERT_TRUE(r.bar.AddHarmDelta(&r.cursor, &r.line, N(1.0), QStringLiteral("H"), QStringLiteral("Hz")));
    // In the order in which the cells were added above.
    const bool readOnly[] = {false, true, false, true, true, true};
    QImage picture(900, r.bar.GetHeight(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the pixels are read from the image.
        QPainter dc(&picture);
        ASSERT_TRUE(r.bar.Paint(&dc, picture.rect()));
    }
    const QRgb back = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursorBar_bg)).rgba();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CCurbarEditItemOD* item = r.bar.GetItem(i);
        EXPECT_EQ(item->IsReadOnly(), readOnly[i]);
        // Inside the box, right of the text.
        const QRect box = item->GetValueRect();
        // Three pixels in from the right and two up from the bottom, to stay clear of the frame.
        // All six cells have to fit into the 900 pixels, or this would read outside the picture.
        const QRgb inside = picture.pixel(box.right() - 3, box.bottom() - 2);
        EXPECT_EQ(inside, readOnly[i] ? back : qRgb(255, 255, 255));
    }
}

// Adds one cell per case to a fresh rig and checks its text before and after UpdateValues. The rig
// r is kept empty for the refused calls at the end.
TEST(CursorBar, EachKindShowsItsFigure)
{
    BarRig r;
    r.cursor.m_bandGuid = QStringLiteral("{b}");
    r.staticCursor.m_x = 3.0;
    using Add = std::function<bool(BarRig&)>;
    struct Case
    {
        const char* name;
        Add add;
        // Changes the rig before the cell is added; empty when the case runs on the rig as it is.
        std::function<void(BarRig&)> prepare;
        QString text;
    };
    // Not a number, so a cell that kept its first text cannot be mistaken for one that was
    // updated.
    const QString start = QStringLiteral("start");
    const QString l = QStringLiteral("L");
    const QString u = QStringLiteral("U");
    // A cell without a figure does one of three things, depending on its kind: it keeps its text
    // (bands, harmonic delta, a trend without a line), shows "ERR" (orders) or shows 0 (orbit and
    // KRYL). The frequency is 1000 / span, so a span of 20 gives 50, and the order at a time
    // divides that by the speed: 50 / 25 = 2.
    const Case cases[] = {
        {"x", [&](BarRig& b) { return b.bar.AddValX(&b.cursor, false, start, l, u); }, nullptr, N(12.0)},
        {"y", [&](BarRig& b) { return b.bar.AddValY(&b.cursor, &b.line, true, start, l, u); }, nullptr, N(3.25)},
        {"orbit x", [&](BarRig& b) { return b.bar.AddOrbValX(&b.cursor, &b.polar, start, l); }, nullptr, N(13.0)},
        {"orbit y", [&](BarRig& b) { return b.bar.AddOrbValY(&b.cursor, &b.polar, start, l, u); }, nullptr, N(11.0)},
        {"orbit without point", [&](BarRig& b) { return b.bar.AddOrbValX(&b.cursor, &b.polar, start, l); },
         [](BarRig& b) { b.polar.has = false; }, N(0.0)},
        {"harmonic delta", [&](BarRig& b) { return b.bar.AddHarmDelta(&b.cursor, &b.line, start, l, u); }, nullptr,
         N(10.0)},
        {"harmonic delta without range",
         [&](BarRig& b) { return b.bar.AddHarmDelta(&b.cursor, &b.line, start, l, u); },
         [](BarRig& b) { b.line.hasRange = false; }, start},
        {"delta", [&](BarRig& b) { return b.bar.AddDelta(&b.cursor, &b.line, start, l, u); }, nullptr, N(20.0)},
        {"band min", [&](BarRig& b) { return b.bar.AddBandMin(&b.cursor, &b.band, start, l, u); }, nullptr, N(100.0)},
        {"band max", [&](BarRig& b) { return b.bar.AddBandMax(&b.cursor, &b.band, start, u); }, nullptr, N(140.0)},
        {"band value", [&](BarRig& b) { return b.bar.AddBandVal(&b.cursor, &b.band, false, start, l, u); }, nullptr,
         N(0.75)},
        {"band cell without a band",
         [&](BarRig& b) { return b.bar.AddBandVal(&b.cursor, &b.band, false, start, l, u); },
         [](BarRig& b) { b.cursor.m_bandGuid = QStringLiteral("{other}"); }, start},
        {"band cell on a line without bands",
         [&](BarRig& b) { return b.bar.AddBandMin(&b.cursor, &b.line, start, l, u); }, nullptr, start},
        {"order", [&](BarRig& b) { return b.bar.AddOrdCurs(&b.cursor, &b.band, start, l); }, nullptr, N(2.5)},
        {"order without an order", [&](BarRig& b) { return b.bar.AddOrdCurs(&b.cursor, &b.band, start, l); },
         [](BarRig& b) { b.band.hasOrder = false; }, QStringLiteral("ERR")},
        {"order of no spectrum", [&](BarRig& b) { return b.bar.AddOrdCurs(&b.cursor, &b.line, start, l); }, nullptr,
         QStringLiteral("ERR")},
        {"trend", [&](BarRig& b) { return b.bar.AddStatValY(&b.staticCursor, &b.trend, 0xFF, start, l, u); },
         nullptr, N(42.125)},
        {"trend without line", [&](BarRig& b) { return b.bar.AddStatValY(&b.staticCursor, nullptr, 0xFF, start, l, u); },
         nullptr, start},
        {"speed trend y", [&](BarRig& b) { return b.bar.AddNTrendValY(&b.cursor, &b.speed, 0xFF, start, l, u); },
         nullptr, N(7.5)},
        {"speed trend x", [&](BarRig& b) { return b.bar.AddNTrendValX(&b.cursor, &b.speed, 0xFF, start, l, u); },
         nullptr, N(13.0)},
        {"KRYL min", [&](BarRig& b) { return b.bar.AddKRYLMin(&b.cursor, &b.kryl, true, start, l, u); }, nullptr,
         N(-1.5)},
        {"KRYL max", [&](BarRig& b) { return b.bar.AddKRYLMax(&b.cursor, &b.kryl, true, start, l, u); }, nullptr,
         N(2.5)},
        {"KRYL nothing at the cursor",
         [&](BarRig& b) { return b.bar.AddKRYLMax(&b.cursor, &b.kryl, true, start, l, u); },
         [](BarRig& b) { b.kryl.has = false; }, N(0.0)},
        {"frequency", [&](BarRig& b) { return b.bar.AddFreq(&b.cursor, &b.line, start, l, u); }, nullptr, N(50.0)},
        {"order at time", [&](BarRig& b) { return b.bar.AddTmCurOrd(&b.cursor, &b.time, start, l); }, nullptr,
         N(2.0)},
        {"order at time without speed", [&](BarRig& b) { return b.bar.AddTmCurOrd(&b.cursor, &b.time, start, l); },
         [](BarRig& b) { b.time.speed = DBL_MAX; }, QStringLiteral("ERR")},
        {"order at time with speed 0", [&](BarRig& b) { return b.bar.AddTmCurOrd(&b.cursor, &b.time, start, l); },
         [](BarRig& b) { b.time.speed = 0.0; }, QStringLiteral("ERR")},
        {"order at time without frequency unit",
         [&](BarRig& b) { return b.bar.AddTmCurOrd(&b.cursor, &b.time, start, l); },
         [](BarRig&) { GetUserSettings().Frequency = UnitDesc(); }, QStringLiteral("ERR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarRig b;
        // Set before prepare runs, so that a case can replace the guid with one that no band has.
        b.cursor.m_bandGuid = QStringLiteral("{b}");
        b.staticCursor.m_x = 3.0;
        if (c.prepare)
            c.prepare(b);
        ASSERT_TRUE(c.add(b));
        ASSERT_EQ(b.bar.GetItemCount(), 1);
        // Adding alone does not compute anything; the given text stands until the first update.
        EXPECT_EQ(b.bar.GetItem(0)->GetValueText(), start);
        b.bar.UpdateValues();
        EXPECT_EQ(b.bar.GetItem(0)->GetValueText(), c.text);
    }
    // A cursor (and for most kinds a line) is needed.
    EXPECT_FALSE(r.bar.AddValX(nullptr, false, start, l, u));
    // These kinds refuse a null line, unlike AddStatValY, which accepts one and keeps its text.
    EXPECT_FALSE(r.bar.AddValY(&r.cursor, nullptr, false, start, l, u));
    EXPECT_FALSE(r.bar.AddKRYLMin(&r.cursor, nullptr, false, start, l, u));
    EXPECT_FALSE(r.bar.AddTmCurOrd(&r.cursor, nullptr, start, l));
    EXPECT_FALSE(r.bar.AddDateTime(nullptr, start, l));
    EXPECT_FALSE(r.bar.AddValX(&r.cursor, false, QString(), l, u)); // no value text
    // A refused call must not leave a half-made cell behind.
    EXPECT_EQ(r.bar.GetItemCount(), 0);
}

// A y cell is bold when it was added with the option and its line is the current one; a trend cell
// needs no option, but more than one trend. An x cell has no line and stays plain.
TEST(CursorBar, BoldForTheCurrentLineWhenAsked)
{
    BarRig r;
    ASSERT_TRUE(r.bar.AddValY(&r.cursor, &r.line, true, N(0.0), QStringLiteral("Y"), QStringLiteral("U")));
    ASSERT_TRUE(r.bar.AddValY(&r.cursor, &r.line, false, N(0.0), QStringLiteral("Y"), QStringLiteral("U")));
    ASSERT_TRUE(r.bar.AddStatValY(&r.staticCursor, &r.trend, 0xFF, N(0.0), QStringLiteral("T"), QStringLiteral("U")));
    ASSERT_TRUE(r.bar.AddValX(&r.cursor, false, N(0.0), QStringLiteral("X"), QStringLiteral("U")));
    EXPECT_TRUE(r.bar.GetItem(0)->IsBold());
    EXPECT_FALSE(r.bar.GetItem(1)->IsBold());
    EXPECT_TRUE(r.bar.GetItem(2)->IsBold());
    EXPECT_TRUE(r.bar.GetItem(2)->HasColour());
    EXPECT_FALSE(r.bar.GetItem(3)->IsBold());
    // Changed after adding and without an update: IsBold has to ask the lines each time and may
    // not remember the answer.
    r.line.current = false;
    r.trend.trends = 1; // a single trend is never bold
    EXPECT_FALSE(r.bar.GetItem(0)->IsBold());
    EXPECT_FALSE(r.bar.GetItem(2)->IsBold());
}

// The date patterns are pinned because the text would otherwise depend on the machine's settings.
TEST(CursorBar, DateCellInAPinnedLocale)
{
    platform::LocaleInfo pinned;
    pinned.shortDatePattern = QStringLiteral("dd.MM.yyyy");
    pinned.timePattern = QStringLiteral("HH:mm:ss");
    platform::SetLocaleOverride(&pinned);
    struct Case
    {
        double x;
        const char* text;
    };
    // x counts milliseconds from the start of 2000. 447318489045.7 is 5177 whole days, which leads
    // to 05.03.2014, and 25689045 ms, which is 07:08:09.045; the .7 is dropped. Negative values
    // count back, so -1 is the last millisecond of 1999.
    const Case cases[] = {
        {0.0, "01.01.2000 00:00:00.0"}, // the milliseconds as FormatFileTimeMs writes 0
        {447318489045.7, "05.03.2014 07:08:09.045"}, // truncated to the millisecond
        {-1.0, "31.12.1999 23:59:59.999"},
        {1e300, "start"}, // outside the calendar: the text stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        BarRig r;
        r.cursor.m_x = c.x;
        ASSERT_TRUE(r.bar.AddDateTime(&r.cursor, QStringLiteral("start"), QStringLiteral("Date")));
        r.bar.UpdateValues();
        EXPECT_EQ(r.bar.GetItem(0)->GetValueText(), QString::fromLatin1(c.text));
    }
    // Takes the override off again, so that later tests see the normal locale.
    platform::SetLocaleOverride(nullptr);
}

// Types into the x cell and follows what happens: a finite value moves and unlocks the cursor,
// updates the other cells and notifies the window; an infinite one changes nothing and the box
// returns to the old x.
TEST(CursorBar, TypedXMovesTheCursorOnlyWhenFinite)
{
    struct Case
    {
        const char* typed;
        bool taken;
        double x;
    };
    // 1e999 is beyond the range of a double and reads as infinity.
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"-3", true, -3.0},
        {"1e999", false, 7.0}, // infinite
        {"-1e999", false, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BarRig r;
        int focus = 0;
        r.bar.SetFocusOwnerHook([&focus] { ++focus; });
        r.cursor.m_x = 7.0;
        // Locked beforehand, so that the check for 0 below shows that typing an x releases the
        // lock.
        r.cursor.m_locked = 1;
        ASSERT_TRUE(r.bar.AddValX(&r.cursor, false, N(7.0), QStringLiteral("X"), QStringLiteral("Hz")));
        ASSERT_TRUE(r.bar.AddValY(&r.cursor, &r.line, false, N(0.0), QStringLiteral("Y"), QStringLiteral("U")));
        r.bar.GetItem(0)->OnValueEdited(QString::fromLatin1(c.typed));
        // The focus is handed back exactly once, whether or not the value was taken.
        EXPECT_EQ(focus, 1);
        EXPECT_EQ(r.cursor.m_x, c.x);
        // Holds for both outcomes, as c.x is the old 7 for refused input; the typed text may not
        // stay in the box.
        EXPECT_EQ(r.bar.GetItem(0)->GetValueText(), N(c.x));
        if (c.taken) {
            EXPECT_EQ(r.cursor.m_locked, 0);
            // Every cell refreshed, the window told and its data redrawn.
            EXPECT_EQ(r.bar.GetItem(1)->GetValueText(), N(3.25));
            ASSERT_EQ(r.wnd.cursorBarSenders.size(), 1u);
            EXPECT_EQ(r.wnd.cursorBarSenders[0], static_cast<ICCursor*>(&r.cursor));
            ASSERT_FALSE(r.wnd.stages.empty());
            EXPECT_EQ(r.wnd.stages.back(), 5);
        } else {
            EXPECT_TRUE(r.wnd.stages.empty());
            EXPECT_TRUE(r.wnd.cursorBarSenders.empty());
        }
    }
}

// A span must be finite and above 0, and not so small that counting marks along the line
// overflows. Refused input leaves the cursor alone, restores the text and does not reach the
// window.
TEST(CursorBar, TypedSpanIsTakenOnlyWhenUsable)
{
    struct Case
    {
        const char* typed;
        bool taken;
        double span;
    };
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"0.001", true, 0.001},
        {"0", false, 20.0},
        {"-4", false, 20.0},
        {"1e999", false, 20.0},
        {"1e-300", false, 20.0}, // the marks' index over the line would leave the int range
        {"abc", false, 20.0},    // read as 0
        {"nan", false, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BarRig r;
        ASSERT_TRUE(r.bar.AddDelta(&r.cursor, &r.line, N(20.0), QStringLiteral("dX"), QStringLiteral("Hz")));
        // A second cell that depends on the span, to show that an accepted value updates more than
        // the edited box.
        ASSERT_TRUE(r.bar.AddFreq(&r.cursor, &r.line, N(0.0), QStringLiteral("F"), QStringLiteral("Hz")));
        r.bar.GetItem(0)->OnValueEdited(QString::fromLatin1(c.typed));
        EXPECT_EQ(r.cursor.m_span, c.span);
        EXPECT_EQ(r.bar.GetItem(0)->GetValueText(), N(c.span));
        if (c.taken) {
            // 12.5 gives 80 and 0.001 gives 1000000.
            EXPECT_EQ(r.bar.GetItem(1)->GetValueText(), N(1000.0 / c.span));
            EXPECT_EQ(r.wnd.refreshes, std::vector<int>{0});
            ASSERT_FALSE(r.wnd.stages.empty());
            EXPECT_EQ(r.wnd.stages.back(), 5);
        } else {
            EXPECT_TRUE(r.wnd.stages.empty());
            EXPECT_TRUE(r.wnd.refreshes.empty());
        }
    }
    // Tests the rule directly at its edges. A reach of 100 over a span of 1e-6 makes 1e8 and
    // passes; over 1e-7 it makes 1e9 and fails, so the limit lies below the largest 32-bit int.
    // NaN and infinity are refused on either side.
    const struct
    {
        double span, reach;
        bool ok;
    } rules[] = {{1.0, 100.0, true}, {1e-6, 100.0, true}, {1e-7, 100.0, false}, {NAN, 1.0, false},
                 {1.0, INFINITY, false}};
    for (const auto& rule : rules)
        EXPECT_EQ(IsUsableCursorSpan(rule.span, rule.reach), rule.ok) << rule.span << " " << rule.reach;
}

// While the cursor is locked to a peak, the cell of that line shows the stored peak and not the
// value at the cursor. Cells of other lines go on showing their own value.
TEST(CursorBar, LockedPeakShownUntilTheCursorMoves)
{
    BarRig r;
    ValueLine other;
    ASSERT_TRUE(r.bar.AddValY(&r.cursor, &r.line, false, N(0.0), QStringLiteral("Y"), QStringLiteral("U")));
    ASSERT_TRUE(r.bar.AddValY(&r.cursor, &other, false, N(0.0), QStringLiteral("Y"), QStringLiteral("U")));
    // Differs from the 3.25 of r.line, so that a mix-up of the two cells would show.
    other.value = 1.0;
    r.cursor.m_locked = 1;
    // The lock belongs to one line; the pointer decides which cell shows m_peak.
    r.cursor.m_lockedLine = &r.line;
    r.cursor.m_peak = 9.875;
    r.bar.UpdateValues();
    EXPECT_EQ(r.bar.GetItem(0)->GetValueText(), N(9.875));
    EXPECT_EQ(r.bar.GetItem(1)->GetValueText(), N(1.0)); // locked to another line
    // Moving the cursor ends the lock, so the next update goes back to asking the line and shows
    // 3.25. The peak on display changes only with that update.
    r.cursor.SetX(14.0, 0);
    r.bar.UpdateValues();
    EXPECT_EQ(r.bar.GetItem(0)->GetValueText(), N(3.25));
}

} // namespace
