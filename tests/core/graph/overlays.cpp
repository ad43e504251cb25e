// The movable overlays: hit tests, presses, drags and commits of labels, bands,
// trend limits and the waterfall handle; the placement of generated labels; the
// legend's place; the commit paths through the prompts, the right check and the
// alarm re-evaluation.
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/OverlayPrompts.h"

#include "calc/DataRights.h"
#include "calc/ProviderLine.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/LimitsPack.h"
#include "platform/InfoWnd.h"
#include "settings/StrCellDlg.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cfloat>
#include <memory>

namespace {

// Global because the right check is a plain function without a context of its own. SetUp puts both
// variables back, so a test that refuses writing does not affect the next one.
bool g_mayWrite = true;
int g_warnings = 0;
bool FakeRight(RightRequest) { return g_mayWrite; }

class OverlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_mayWrite = true;
        g_warnings = 0;
        SetWriteRightCheck(&FakeRight);
        // A double of the program's warning box (the app installs that one at
        // start-up, below this library; test_app_program_keyboard checks it).
        SetRightWarningFunction([](const QString&, const QString&) { ++g_warnings; });
    }
    // The hooks are global and outlive the fixture. The prompts are locals of the test bodies and
    // already destroyed here, so the pointer to them has to go before another test commits an
    // overlay.
    void TearDown() override
    {
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction({});
        SetOverlayPrompts(nullptr);
    }

    // 2 pixels per Hz from 0 Hz at pixel 0; 0 at pixel 400, 100 at pixel 0.
    CLinearTransform m_x{0.0, 500.0, 0.0, 1000.0};
    // 4 pixels per unit, and upside down: value 25 is at pixel 400 - 25 * 4 = 300, value 95 at
    // pixel 20. Together with 2 pixels per Hz this gives the pixel positions used throughout the
    // tests.
    CLinearTransform m_y{0.0, 100.0, 400.0, 0.0};
    QRect m_plot{0, 0, 1001, 401};
};

// A cell that counts how its alarm states are cleared and evaluated.
class CountingCell : public CDataCell
{
public:
    using CDataCell::CDataCell;
    // Passes the end of its share on as progress, so that the record shows which part of the scale
    // the caller gave to clearing. With clearOk false it plays a failed clear, after which the
    // evaluation must not run.
    bool ClearAlarmStates(I_InfoWnd* progress, double from, double to) override
    {
        ++clears;
        if (progress)
            progress->SetProgress(to);
        (void)from;
        return clearOk;
    }
    bool EvaluateAlarms(I_InfoWnd* progress, double, double to) override
    {
        ++evaluations;
        // Read during the call, since afterwards the caller has already committed and the
        // transaction is over.
        inTransaction = GetDb()->IsInTransaction();
        if (progress)
            progress->SetProgress(to);
        return true;
    }
    int clears = 0;
    int evaluations = 0;
    bool clearOk = true;
    bool inTransaction = false;
};

// Makes the pack list on first use and appends to it, so the first pack added to a new list is the
// one at index 0. An ignore value other than 0 marks a pack that must not cause a re-evaluation.
void AddPack(CDataCell& cell, const QString& bandGuid, int ignore = 0)
{
    if (!cell.Limits)
        cell.Limits = std::make_unique<LimPackVect>();
    LimitsPack* pack = cell.Limits->limVect.AddNew();
    pack->bandGuid = bandGuid;
    pack->ignore = ignore;
}

class FakeBandLine : public IBandOverlayLine
{
public:
    CDataCell* GetCell() override { return cell; }
    // Counts its calls, which is how the cache test tells a kept value from one that was asked for
    // again.
    double GetBandValueOfOverlay(CMovableBand*) override
    {
        ++valueCalls;
        return value;
    }
    bool BuildBandThresholds(CMovableBand* band) override
    {
        band->m_thresholds = thresholds;
        return true;
    }
    bool GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>& entries) override
    {
        entries = summary;
        return true;
    }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return owner; }
    // Keeps the lower edge at the moment of storing, so the length of the list is the number of
    // stores. The cast relies on bands being the only overlays handed to this line.
    bool StoreBandEdges(IMovable* band) override
    {
        stored.push_back(static_cast<CMovableBand*>(band)->m_from);
        return storeOk;
    }
    // The guid given back here is the one the limit packs must carry for a copied band to be
    // evaluated.
    bool CopyBandToCell(CMovableBand*, QString& newGuid) override
    {
        ++copies;
        newGuid = QStringLiteral("copy");
        return true;
    }

    CDataCell* cell = nullptr;
    // Null means that the band belongs to the cell itself; any other value makes it inherited, and
    // a commit with a window then asks first.
    I_DB_TreeItem* owner = nullptr;
    double value = 50.0;
    ThresholdList thresholds;
    std::vector<BandAlarmEntry> summary;
    std::vector<double> stored;
    int copies = 0;
    int valueCalls = 0;
    bool storeOk = true;
};

// Writes into a list owned by the prompts. The popup itself is handed over to the caller and may
// be gone by the time the test looks at the progress.
class RecordingPopup : public I_InfoWnd
{
public:
    explicit RecordingPopup(std::vector<double>* progress) : m_progress(progress) {}
    void SetProgress(double percent) override { m_progress->push_back(percent); }

private:
    std::vector<double>* m_progress;
};

// Gives the answer set beforehand and keeps the captions, texts and popup titles it was asked
// with, so that an empty list proves that no question was put.
class FakePrompts : public IOverlayPrompts
{
public:
    int AskYesNoCancel(const QString& caption, const QString& text) override
    {
        captions.push_back(caption);
        texts.push_back(text);
        return answer;
    }
    std::unique_ptr<I_InfoWnd> OpenInfoPopup(const QString& title) override
    {
        popups.push_back(title);
        return std::make_unique<RecordingPopup>(&progress);
    }
    int answer = kYes;
    std::vector<QString> captions;
    std::vector<QString> texts;
    std::vector<QString> popups;
    std::vector<double> progress;
};

class SavingLine : public IProviderLine
{
public:
    bool SaveLabels() override
    {
        ++saves;
        return true;
    }
    int saves = 0;
};

// Labels.

TEST_F(OverlayTest, LabelHitFindsBoxAndAnchorByStyle)
{
    CMovableLabel label;
    // Anchor at pixel (500, 300), box far above it at (100, 20).
    label.Set(QStringLiteral("g"), QStringLiteral("Peak"), CMovableLabel::kStyleFramed, 1, 2, 50.0, 95.0, 250.0,
              25.0);
    // The size comes from measuring the text in Set, so the right and bottom edges are derived
    // from it and not written as numbers.
    ASSERT_GT(label.m_width, 8);
    const int right = 100 + label.m_width;
    const int bottom = 20 + label.m_height;
    struct Case
    {
        const char* name;
        int style;
        QPoint point;
        int hitPart;   // HitTest: edges included
        int pressPart; // Press: right and bottom edge excluded
    };
    // The box is hit from 3 pixels outside its top-left corner: 97 counts, 96 does not. The anchor
    // is hit within a circle of 20 pixels: (12, 16) away is exactly 20, (13, 16) is sqrt(425) =
    // 20.6 and misses. Styles other than 1 leave the anchor alone.
    const Case cases[] = {
        {"box top-left corner less 3", 1, {97, 17}, 2, 2},
        {"left of the box", 1, {96, 20}, 0, 0},
        {"box right edge", 1, {right, 20}, 2, 0},
        {"box bottom edge", 1, {100, bottom}, 2, 0},
        {"anchor at 20 pixels", 1, {520, 300}, 3, 3},
        {"anchor at 21 pixels", 1, {521, 300}, 0, 0},
        {"anchor diagonally at 20", 1, {512, 316}, 3, 3},
        {"anchor diagonally past 20", 1, {513, 316}, 0, 0},
        {"box only ignores the anchor", 2, {500, 300}, 0, 0},
        {"box only in the box", 2, {110, 25}, 2, 2},
        {"unknown style", 7, {110, 25}, 0, 0},
    };
    for (const Case& c : cases)
    {
        label.m_style = c.style;
        // The result only says whether something was hit; m_part tells what, 2 for the box, 3 for
        // the anchor and 0 for nothing. Press works the part out again by its own edge rule, so at
        // the right and bottom edge it clears what HitTest has just set.
        EXPECT_EQ(label.HitTest(&m_x, &m_y, m_plot, c.point), c.hitPart != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(label.m_part, c.hitPart) << c.name;
        label.Press(&m_x, &m_y, m_plot, c.point);
        EXPECT_EQ(label.m_part, c.pressPart) << c.name;
        EXPECT_EQ(label.GetDragPart(), c.pressPart != 0 ? 1 : 0) << c.name;
    }
    // Without a transform nothing is hit.
    label.m_style = 1;
    EXPECT_EQ(label.HitTest(nullptr, &m_y, m_plot, QPoint(110, 25)), 0);
}

TEST_F(OverlayTest, LabelDragMovesUserLabelsOnly)
{
    for (int type : {1, 2, 6})
    {
        CMovableLabel label;
        label.Set(QStringLiteral("g"), QStringLiteral("Peak"), 1, type, 2, 50.0, 95.0, 250.0, 25.0);
        // Box: centred on the pointer, halves kept.
        label.Press(&m_x, &m_y, m_plot, QPoint(110, 25));
        // The box is stored by its top-left corner, so half the size is taken off the pointer
        // first: a box 40 pixels wide would start at pixel 580, which is 290 Hz.
        label.Drag(&m_x, &m_y, m_plot, QPoint(600, 200));
        if (type == 1)
        {
            EXPECT_DOUBLE_EQ(label.m_boxX, m_x.ToValue(600 - label.m_width / 2.0));
            EXPECT_DOUBLE_EQ(label.m_boxY, m_y.ToValue(200 - label.m_height / 2.0));
            EXPECT_DOUBLE_EQ(label.m_anchorX, 250.0);
            EXPECT_EQ(label.GetPointerMode(&m_x, &m_y, m_plot, QPoint()), IMovable::kPointerOpenHand);
        }
        else
        {
            EXPECT_DOUBLE_EQ(label.m_boxX, 50.0) << type;
            EXPECT_DOUBLE_EQ(label.m_boxY, 95.0) << type;
            EXPECT_EQ(label.GetPointerMode(&m_x, &m_y, m_plot, QPoint()), 1) << type;
        }
        // Anchor: to the pointer.
        label.Press(&m_x, &m_y, m_plot, QPoint(505, 300));
        label.Drag(&m_x, &m_y, m_plot, QPoint(700, 100));
        // The press at pixel 505 is 5 pixels from the anchor at 500 and picks it. Pixel (700, 100)
        // is 700 / 2 = 350 Hz and (400 - 100) / 4 = 75; types 2 and 6 accept the press but keep
        // their place.
        EXPECT_DOUBLE_EQ(label.m_anchorX, type == 1 ? 350.0 : 250.0) << type;
        EXPECT_DOUBLE_EQ(label.m_anchorY, type == 1 ? 75.0 : 25.0) << type;
    }
}

TEST_F(OverlayTest, LabelCommitSavesThroughItsLineUnlessRefused)
{
    struct Case
    {
        bool mayWrite;
        int saves;
        double boxX;
    };
    // The boxX of a case counts only for the refused one, where the label returns to 50.0; the
    // allowed one is compared with the position read just before the commit.
    for (const Case c : {Case{true, 1, 0.0}, Case{false, 0, 50.0}})
    {
        g_mayWrite = c.mayWrite;
        g_warnings = 0;
        SavingLine line;
        CMovableLabelDyn label(&line);
        label.Set(QStringLiteral("g"), QStringLiteral("Peak"), 1, 1, 2, 50.0, 95.0, 250.0, 25.0);
        label.Select();
        label.Press(&m_x, &m_y, m_plot, QPoint(110, 25));
        label.Drag(&m_x, &m_y, m_plot, QPoint(600, 200));
        const double dragged = label.m_boxX;
        label.Commit(nullptr);
        EXPECT_EQ(line.saves, c.saves);
        EXPECT_EQ(label.IsSelected(), 0);
        // Refused: back where it was pressed, with the warning.
        EXPECT_DOUBLE_EQ(label.m_boxX, c.mayWrite ? dragged : c.boxX);
        EXPECT_EQ(g_warnings, c.mayWrite ? 0 : 1);
    }
    // A label without a line commits nothing and asks nothing.
    CMovableLabelStat orphan;
    orphan.Select();
    // Writing is refused on purpose: if the commit asked for the right in spite of having no line,
    // the warning would be counted.
    g_mayWrite = false;
    g_warnings = 0;
    orphan.Commit(nullptr);
    EXPECT_EQ(g_warnings, 0);
    EXPECT_EQ(orphan.IsSelected(), 0);
}

TEST_F(OverlayTest, GeneratedLabelsFillRowsAndOnlyTheLastRowPointsAtItsAnchor)
{
    // Fixed box sizes so the rows are easy to follow: plot 0..200, gap 10.
    struct Item
    {
        int type;
        const char* guid;
        int width;
        double anchorX;
    };
    const Item items[] = {
        {2, "A", 80, 10.0},  // row 1 at x 10
        {2, "A", 80, 20.0},  // same bearing: stays whatever the width (x 100)
        {2, "A", 80, 30.0},  // still row 1 (x 190), past the right edge
        {2, "B", 30, 40.0},  // other bearing: row 2
        {6, "", 150, 600.0}, // other type: row 3; anchor outside the scale
        {6, "", 30, 50.0},   // 10 + 150 + 10 + 30 + 10 > 200: row 4
    };
    // The labels live in owned, while the list passed on holds plain pointers to them; owned has
    // to stay alive until the last check.
    std::vector<std::unique_ptr<CMovableLabel>> owned;
    std::vector<CMovableLabel*> labels;
    for (const Item& item : items)
    {
        auto label = std::make_unique<CMovableLabel>();
        label->Set(QString::fromLatin1(item.guid), QStringLiteral("x"), 1, item.type, 2, 0, 0, item.anchorX, 0);
        // Has to follow Set, which measures the text and would overwrite the chosen size.
        label->m_width = item.width;
        label->m_height = 12;
        labels.push_back(label.get());
        owned.push_back(std::move(label));
    }
    const CLinearTransform x(0.0, 200.0, 0.0, 200.0);
    const CLinearTransform y(0.0, 100.0, 0.0, 100.0); // pixels are values here
    const PixelRect plot{0, 0, 200, 100};
    const CScale scale(500.0, 0.0); // either order counts
    ASSERT_TRUE(PlaceGeneratedLabels(&labels, &x, &y, &plot, 10, 7.0, &scale));
    // Rows are 12 + 10 = 22 pixels apart and start at the given 7. Within a row each box starts 10
    // pixels after the end of the one before: 10 + 80 + 10 = 100, then 190.
    const double rowY[] = {7.0, 7.0, 7.0, 29.0, 51.0, 73.0};
    const double rowX[] = {10.0, 100.0, 190.0, 10.0, 10.0, 10.0};
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(labels[i]->m_boxX, rowX[i]) << i;
        EXPECT_DOUBLE_EQ(labels[i]->m_boxY, rowY[i]) << i;
        // Style 1 draws the line to the anchor and style 2 the box alone. Label 5 is the whole
        // last row here, so it is the one that gets style 1.
        EXPECT_EQ(labels[i]->m_style, i == 5 ? 1 : 2) << i;
    }
    EXPECT_FALSE(PlaceGeneratedLabels(&labels, &x, nullptr, &plot, 10, 7.0, &scale));
    EXPECT_FALSE(PlaceGeneratedLabels(&labels, &x, &y, &plot, 10, 7.0, nullptr));
}

// Bands.

TEST_F(OverlayTest, BandPressPicksEdgeOrWholeBandAndDragKeepsMinimumWidth)
{
    FakeBandLine line;
    CMovableBand band;
    band.m_line = &line;
    band.m_from = 100.0; // pixel 200
    band.m_to = 115.0;   // pixel 230: a 30-pixel band
    struct Case
    {
        int x;
        int part;
    };
    // Widened to 197..233, t = 12: the middle third is 209..220.
    const Case cases[] = {{196, 0}, {197, 3}, {208, 3}, {209, 1}, {211, 1}, {220, 1}, {221, 5}, {232, 5}, {233, 0}};
    // All presses are at y 300, value 25, below the band's value of 50, where the band can be
    // grabbed. Part 3 is the lower edge, 1 the whole band and 5 the upper edge.
    for (const Case c : cases)
    {
        band.Press(&m_x, &m_y, m_plot, QPoint(c.x, 300));
        EXPECT_EQ(band.GetDragPart(), c.part) << c.x;
    }
    // Above the band's value (50 at pixel 200) nothing is grabbed.
    band.Press(&m_x, &m_y, m_plot, QPoint(215, 199));
    EXPECT_EQ(band.GetDragPart(), 0);
    // HitTest does not use the widened edges: pixel 230, the band's upper edge, misses here
    // although Press would still take it.
    EXPECT_EQ(band.HitTest(&m_x, &m_y, m_plot, QPoint(215, 300)), 1);
    EXPECT_EQ(band.HitTest(&m_x, &m_y, m_plot, QPoint(230, 300)), 0);
    EXPECT_EQ(band.HitTest(&m_x, &m_y, m_plot, QPoint(1200, 300)), 0);

    // Lower edge towards an upper edge at 150 Hz: 149 is allowed, 149.5 is not.
    band.m_from = 100.0;
    band.m_to = 150.0;
    band.Press(&m_x, &m_y, m_plot, QPoint(200, 300));
    ASSERT_EQ(band.GetDragPart(), 3);
    // Pixel 299 is 149.5 Hz and would leave a width of 0.5, so the move is dropped and the edge
    // stays at 100, not at the nearest allowed place. Pixel 298 is 149.0 and leaves exactly the
    // minimum of 1.
    band.Drag(&m_x, &m_y, m_plot, QPoint(299, 300));
    EXPECT_DOUBLE_EQ(band.m_from, 100.0);
    band.Drag(&m_x, &m_y, m_plot, QPoint(298, 300));
    EXPECT_DOUBLE_EQ(band.m_from, 149.0);
    // Upper edge down to the lower one plus 1 (the band is 4 pixels wide now:
    // widened 295..303, t = 2, the upper part from 301).
    band.Press(&m_x, &m_y, m_plot, QPoint(300, 300));
    EXPECT_EQ(band.GetDragPart(), 1);
    band.Press(&m_x, &m_y, m_plot, QPoint(301, 300));
    ASSERT_EQ(band.GetDragPart(), 5);
    // The lower edge is at 149 now, so 149.5 is again too near and dropped. Pixel 300 gives 150.0,
    // the smallest upper edge allowed, and pixel 302 gives 151.0.
    band.Drag(&m_x, &m_y, m_plot, QPoint(299, 300));
    EXPECT_DOUBLE_EQ(band.m_to, 150.0);
    band.Drag(&m_x, &m_y, m_plot, QPoint(300, 300));
    EXPECT_DOUBLE_EQ(band.m_to, 150.0);
    band.Drag(&m_x, &m_y, m_plot, QPoint(302, 300));
    EXPECT_DOUBLE_EQ(band.m_to, 151.0);
    // Whole band: centred on the pointer, width kept.
    band.m_from = 100.0;
    band.m_to = 140.0;
    band.Press(&m_x, &m_y, m_plot, QPoint(240, 300));
    ASSERT_EQ(band.GetDragPart(), 1);
    // Pixel 600 is 300 Hz; half the width of 40 on either side makes 280..320.
    band.Drag(&m_x, &m_y, m_plot, QPoint(600, 300));
    EXPECT_DOUBLE_EQ(band.m_from, 280.0);
    EXPECT_DOUBLE_EQ(band.m_to, 320.0);
}

TEST_F(OverlayTest, BandValueIsCachedExceptWhileDragged)
{
    FakeBandLine line;
    line.summary = {{3, QStringLiteral("Velocity"), 0xFF}};
    CMovableBand band;
    // Without a line the value is DBL_MAX, the mark for no value. It must not be cached, or the
    // band would keep it after getting its line below.
    EXPECT_EQ(band.GetValue(), DBL_MAX);
    band.m_line = &line;
    EXPECT_DOUBLE_EQ(band.GetValue(), 50.0);
    line.value = 60.0;
    EXPECT_DOUBLE_EQ(band.GetValue(), 50.0);
    EXPECT_EQ(line.valueCalls, 1);
    // The alarm entries were fetched along with the value, without a call of their own.
    ASSERT_EQ(band.m_alarmEntries.size(), 1U);
    band.Select();
    // Selected means being dragged: each call asks the line again, which makes one call before and
    // two here. After Deselect the cached value would count again, hence the Invalidate before the
    // last check.
    EXPECT_DOUBLE_EQ(band.GetValue(), 60.0);
    EXPECT_DOUBLE_EQ(band.GetValue(), 60.0);
    EXPECT_EQ(line.valueCalls, 3);
    band.Deselect(0);
    band.Invalidate();
    line.value = 70.0;
    EXPECT_DOUBLE_EQ(band.GetValue(), 70.0);
}

TEST_F(OverlayTest, BandAlarmLevelComesFromTheZoneOfItsValue)
{
    FakeDb db;
    db.Severities = {{11, QStringLiteral("ok"), 0x00FF00, 1},
                     {12, QStringLiteral("warn"), 0x00FFFF, 2},
                     {13, QStringLiteral("alarm"), 0x0000FF, 3}};
    CDataCell cell(&db, nullptr);
    FakeBandLine line;
    line.cell = &cell;
    // Two limits separate three levels, so there is one id more than there are limits. A value
    // equal to a limit belongs to the zone above it: 10.0 is already level 12, 19.9 still is.
    line.thresholds.limits = {10.0, 20.0};
    line.thresholds.ids = {11, 12, 13};
    struct Case
    {
        double value;
        int id;
        int rank;
    };
    const Case cases[] = {{5.0, 11, 1}, {10.0, 12, 2}, {19.9, 12, 2}, {20.0, 13, 3}, {1e300, 13, 3}, {DBL_MAX, -1, -1}};
    for (const Case c : cases)
    {
        // A new band for each case, since one band would keep the first value in its cache.
        CMovableBand band;
        band.m_line = &line;
        line.value = c.value;
        EXPECT_EQ(band.GetAlarmLevelId(), c.id) << c.value;
        EXPECT_EQ(band.GetAlarmRank(), c.rank) << c.value;
    }
    // One level without limits is that level; an unknown id has none.
    line.thresholds.limits.clear();
    line.thresholds.ids = {12};
    CMovableBand single;
    single.m_line = &line;
    // The line still gives DBL_MAX from the last case of the table. A single level applies
    // whatever the value, even where none is available.
    EXPECT_EQ(single.GetAlarmLevelId(), 12);
    line.thresholds.limits = {10.0};
    line.thresholds.ids = {11, 99};
    // 15 is above the limit of 10 and falls to id 99, which the severity table does not have.
    line.value = 15.0;
    CMovableBand unknown;
    unknown.m_line = &line;
    EXPECT_EQ(unknown.GetAlarmLevelId(), -1);
    // Sizes that do not pair up give no level.
    line.thresholds.ids = {11, 12, 13};
    CMovableBand broken;
    broken.m_line = &line;
    EXPECT_EQ(broken.GetAlarmLevelId(), -1);
    // No line, no level.
    CMovableBand alone;
    EXPECT_EQ(alone.GetAlarmLevelId(), -1);
}

TEST_F(OverlayTest, BandCommitAsksForInheritedBandsAndReevaluatesUsedBands)
{
    struct Case
    {
        const char* name;
        bool inherited;
        bool canvas;
        int answer;
        bool mayWrite;
        bool packUsesBand;
        int stores;
        int copies;
        int evaluations;
        double from; // after the commit
    };
    // An own band is stored without a question. For an inherited one Yes stores it, No makes a
    // copy and Cancel does neither but leaves the dragged edge at 120. Without a window there is
    // nobody to ask, and it is stored as with Yes. A refused right puts the edge back to 100.
    const Case cases[] = {
        {"own band", false, true, FakePrompts::kYes, true, true, 1, 0, 1, 120.0},
        {"own band, no pack uses it", false, true, FakePrompts::kYes, true, false, 1, 0, 0, 120.0},
        {"inherited, Yes", true, true, FakePrompts::kYes, true, true, 1, 0, 1, 120.0},
        {"inherited, No makes a copy", true, true, FakePrompts::kNo, true, true, 0, 1, 1, 120.0},
        {"inherited, Cancel stores nothing", true, true, FakePrompts::kCancel, true, true, 0, 0, 0, 120.0},
        {"inherited without a window", true, false, FakePrompts::kCancel, true, true, 1, 0, 1, 120.0},
        {"refused right", true, true, FakePrompts::kYes, false, true, 0, 0, 0, 100.0},
    };
    for (const Case& c : cases)
    {
        FakeDb db;
        CBranch root(&db, nullptr, 1);
        root.Name = QStringLiteral("Plant");
        auto* machine = new CBranch(&db, &root, 2);
        machine->Name = QStringLiteral("Pump");
        root.AddChild(machine);
        CountingCell cell(&db, machine);
        // "No" copies the band: the packs then point at the copy.
        AddPack(cell, c.answer == FakePrompts::kNo ? QStringLiteral("copy") : QStringLiteral("b"));
        if (!c.packUsesBand)
            cell.Limits->limVect.GetAt(0)->bandGuid = QStringLiteral("other");
        // This pack names the band in every case, so the case without evaluation shows that an
        // ignored pack is really passed over.
        AddPack(cell, QStringLiteral("b"), 1); // ignored packs do not count

        FakeBandLine line;
        line.cell = &cell;
        line.owner = c.inherited ? machine : nullptr;
        FakePrompts prompts;
        prompts.answer = c.answer;
        SetOverlayPrompts(&prompts);
        g_mayWrite = c.mayWrite;

        CMovableBand band;
        band.m_guid = QStringLiteral("b");
        band.m_line = &line;
        band.m_from = 100.0;
        band.m_to = 150.0;
        band.Select();
        band.Press(&m_x, &m_y, m_plot, QPoint(200, 300));
        // The press at pixel 200 takes the lower edge at 100 Hz; pixel 240 moves it to 120.
        band.Drag(&m_x, &m_y, m_plot, QPoint(240, 300));
        ASSERT_DOUBLE_EQ(band.m_from, 120.0) << c.name;
        // Gives a non-null canvas pointer and nothing more. No IGraph lives at this address, so
        // Commit may compare the pointer with null but must not call through it.
        int canvasStandIn = 0;
        band.Commit(c.canvas ? reinterpret_cast<IGraph*>(&canvasStandIn) : nullptr);

        EXPECT_EQ(band.IsSelected(), 0) << c.name;
        EXPECT_EQ(static_cast<int>(line.stored.size()), c.stores) << c.name;
        EXPECT_EQ(line.copies, c.copies) << c.name;
        EXPECT_EQ(cell.evaluations, c.evaluations) << c.name;
        EXPECT_EQ(cell.clears, c.evaluations) << c.name;
        EXPECT_DOUBLE_EQ(band.m_from, c.from) << c.name;
        // The right is checked before the question: a user who may not write is not asked whether
        // to change an inherited band.
        const bool asked = c.inherited && c.canvas && c.mayWrite;
        ASSERT_EQ(prompts.texts.size(), asked ? 1U : 0U) << c.name;
        if (asked)
        {
            EXPECT_EQ(prompts.captions[0], g_strBands.Msg_ChangeInherBand);
            EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("Plant\\Pump"))) << prompts.texts[0].toStdString();
        }
        if (c.evaluations)
        {
            // Clearing and evaluating ran in one transaction, under the popup.
            EXPECT_TRUE(cell.inTransaction) << c.name;
            EXPECT_EQ(db.Commits, 1) << c.name;
            EXPECT_EQ(prompts.popups, std::vector<QString>{QStringLiteral("Evaluating")}) << c.name;
            // Clearing has the progress up to 10 and the evaluation the rest up to 100; the order
            // of the two numbers also shows that clearing came first.
            EXPECT_EQ(prompts.progress, (std::vector<double>{10.0, 100.0})) << c.name;
        }
    }
}

TEST_F(OverlayTest, InheritedBandQuestionTakesThePathAsTextOnly)
{
    // A tree name with printf directives must come out as it stands.
    FakeDb db;
    CBranch root(&db, nullptr, 1);
    // If the name got into a format string, %s and %n would each take an argument that was never
    // passed. The path therefore has to be inserted as plain text.
    root.Name = QStringLiteral("%s%n%d");
    CountingCell cell(&db, &root);
    FakeBandLine line;
    line.cell = &cell;
    line.owner = &root;
    FakePrompts prompts;
    SetOverlayPrompts(&prompts);
    CMovableBand band;
    band.m_line = &line;
    // Neither press nor drag is needed: committing a selected band whose line names an owner is
    // enough to bring up the question.
    band.Select();
    int canvasStandIn = 0;
    band.Commit(reinterpret_cast<IGraph*>(&canvasStandIn));
    ASSERT_EQ(prompts.texts.size(), 1U);
    EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("%s%n%d"))) << prompts.texts[0].toStdString();
}

TEST_F(OverlayTest, FailedClearRollsBackAndStillRefreshes)
{
    FakeDb db;
    CountingCell cell(&db, nullptr);
    cell.clearOk = false;
    class Wnd : public IGraphWnd
    {
    public:
        void RefreshDocumentViews() override { ++refreshes; }
        int refreshes = 0;
    } wnd;
    // The failed clear makes the function return false and roll back without evaluating, but the
    // views are refreshed all the same. A null cell gives false as well.
    EXPECT_FALSE(ReevaluateCellAlarms(&cell, &wnd));
    EXPECT_EQ(cell.evaluations, 0);
    EXPECT_EQ(db.Rollbacks, 1);
    EXPECT_EQ(wnd.refreshes, 1);
    EXPECT_FALSE(ReevaluateCellAlarms(nullptr, &wnd));
}

// Trend limits.

class FakeTrend : public ITrendLimitOwner
{
public:
    bool StoreMovedLimits() override
    {
        ++stores;
        return true;
    }
    CDataCell* GetCell() override { return cell; }
    int stores = 0;
    CDataCell* cell = nullptr;
};

TEST_F(OverlayTest, TrendLimitsAreGrabbedWithinTenPixelsAndStored)
{
    FakeDb db;
    CountingCell cell(&db, nullptr);
    FakeTrend trend;
    trend.cell = &cell;
    CMovableTrendLimit limits;
    limits.m_trend = &trend;
    limits.m_db = &db;
    limits.m_thresholds.limits = {10.0, 20.0}; // pixels 360 and 320
    limits.m_thresholds.ids = {1, 2, 3};
    struct Case
    {
        int movable;
        int y;
        int index;
    };
    // The lines are at pixels 400 - 10 * 4 = 360 and 320. A distance of 10 still counts, 11 does
    // not: 350 takes the first line, 349 neither, 330 and 310 the second. With movable 0 even a
    // press right on a line finds nothing.
    const Case cases[] = {{1, 350, 0}, {1, 349, -1}, {1, 330, 1}, {1, 310, 1}, {1, 309, -1}, {0, 360, -1}};
    for (const Case c : cases)
    {
        limits.m_movable = c.movable;
        EXPECT_EQ(limits.HitTest(&m_x, &m_y, m_plot, QPoint(50, c.y)), c.index >= 0 ? 1 : 0) << c.y;
        EXPECT_EQ(limits.m_selectedIndex, c.index) << c.y;
        limits.Press(&m_x, &m_y, m_plot, QPoint(50, c.y));
        EXPECT_EQ(limits.GetDragPart(), c.index >= 0 ? 1 : 0) << c.y;
    }
    limits.m_movable = 1;
    // Two pixels from the line at 320, so index 1 is picked; the drag to pixel 0 then sets it to
    // 100.
    limits.Press(&m_x, &m_y, m_plot, QPoint(50, 322));
    limits.Drag(&m_x, &m_y, m_plot, QPoint(50, 0));
    EXPECT_DOUBLE_EQ(limits.m_thresholds.limits[1], 100.0);
    limits.Commit(nullptr);
    EXPECT_EQ(trend.stores, 1);
    // No pack was added to this cell, and yet it is evaluated: for trend limits the re-evaluation
    // does not depend on packs as it does for bands.
    EXPECT_EQ(cell.evaluations, 1);
    EXPECT_EQ(limits.m_selectedIndex, -1);
    EXPECT_EQ(limits.GetDragPart(), 0);

    // Refused: nothing stored, the line back where it was.
    g_mayWrite = false;
    // The first limit is still at pixel 360. Dragging it to pixel 200 makes it 50 until the
    // refused commit restores the 10 it had at the press.
    limits.Press(&m_x, &m_y, m_plot, QPoint(50, 360));
    limits.Drag(&m_x, &m_y, m_plot, QPoint(50, 200));
    limits.Commit(nullptr);
    EXPECT_EQ(trend.stores, 1);
    EXPECT_DOUBLE_EQ(limits.m_thresholds.limits[0], 10.0);
}

TEST_F(OverlayTest, TrendLimitZonesSpanTheirLimits)
{
    FakeDb db;
    db.Severities = {{1, QStringLiteral("a"), 0x11, 1}, {2, QStringLiteral("b"), 0x22, 2}, {3, QStringLiteral("c"), 0x33, 3}};
    CMovableTrendLimit limits;
    limits.m_db = &db;
    limits.m_thresholds.limits = {10.0, 20.0};
    limits.m_thresholds.ids = {1, 2, 3};
    struct Case
    {
        int level;
        bool ok;
        double low;
        double high;
        int colour;
    };
    // Level i reaches from limit i - 1 to limit i. The outer zones are open and end at -DBL_MAX
    // and DBL_MAX, so two limits give levels 0 to 2, and any other number is refused.
    const Case cases[] = {{0, true, -DBL_MAX, 10.0, 0x11}, {1, true, 10.0, 20.0, 0x22},
                          {2, true, 20.0, DBL_MAX, 0x33}, {3, false, 0, 0, 0}, {-1, false, 0, 0, 0}};
    for (const Case c : cases)
    {
        TrendLimitZone zone;
        ASSERT_EQ(limits.GetZone(c.level, zone), c.ok) << c.level;
        if (!c.ok)
            continue;
        EXPECT_EQ(zone.low, c.low) << c.level;
        EXPECT_EQ(zone.high, c.high) << c.level;
        EXPECT_EQ(zone.severity.Color, c.colour) << c.level;
    }
    limits.m_thresholds.limits.clear();
    limits.m_thresholds.ids = {2};
    TrendLimitZone all;
    ASSERT_TRUE(limits.GetZone(0, all));
    EXPECT_EQ(all.low, -DBL_MAX);
    EXPECT_EQ(all.high, DBL_MAX);
    // The severity of a zone is looked up in the database, so without one there is no zone even
    // though the limits are known.
    limits.m_db = nullptr;
    EXPECT_FALSE(limits.GetZone(0, all));
}

// Legend and waterfall handle.

TEST_F(OverlayTest, LegendTakesItsPlaceFromTheViewOrTheGlobalDefault)
{
    CAreaGraph layout;
    layout.plot = {50, 20, 650, 420};
    struct Case
    {
        int viewPos;
        int globalPos;
        bool drawn;
        bool right;
        bool bottom;
    };
    // A view position of 0 hands the choice to the global setting, 1 draws no legend. The third
    // case reaches the 1 by way of the global setting, and the last two show that a position of
    // the view's own goes before it.
    const Case cases[] = {{1, 4, false, false, false}, {0, 4, true, true, false}, {0, 1, false, false, false},
                          {8, 4, true, false, true}, {6, 2, true, true, true}};
    for (const Case c : cases)
    {
        GetUserSettings().LegendAlign = c.globalPos;
        GraphView view;
        view.LegendPos = c.viewPos;
        // A fresh legend each time, so a box that is still at 0 proves that nothing was placed.
        CMovableLegend legend;
        legend.m_group.entries = {{QStringLiteral("Curve one"), 0x0000FF}, {QStringLiteral("Two"), 0x00FF00}};
        QImage image(700, 450, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter dc(&image);
        legend.Draw(&dc, layout, &view);
        dc.end();
        if (!c.drawn)
        {
            EXPECT_EQ(legend.m_box.left, 0) << c.viewPos << c.globalPos;
            continue;
        }
        ASSERT_GT(legend.m_box.Width(), 0);
        // On the right and at the bottom the box ends exactly on the plot's edge; on the left and
        // at the top it keeps 12 pixels off, here at 62 and 32.
        EXPECT_EQ(legend.m_box.right == layout.plot.right, c.right) << c.viewPos;
        EXPECT_EQ(legend.m_box.left == layout.plot.left + 12, !c.right) << c.viewPos;
        EXPECT_EQ(legend.m_box.bottom == layout.plot.bottom, c.bottom) << c.viewPos;
        EXPECT_EQ(legend.m_box.top == layout.plot.top + 12, !c.bottom) << c.viewPos;
        // The first swatch is drawn in the first entry's colour.
        const int h = legend.m_box.Height() / 5;
        // The box is divided into five equal rows for its two entries, and the point is in the
        // middle of the second row, where the first swatch is. Entry colours have red in the low
        // byte, so 0x0000FF comes out as red.
        EXPECT_EQ(image.pixelColor(legend.m_box.left + 2 * h, legend.m_box.top + h + h / 2), QColor(255, 0, 0));
        // A point inside the drawn box still gives no hit, so the legend does not take the
        // pointer.
        EXPECT_EQ(legend.HitTest(&m_x, &m_y, m_plot, QPoint(legend.m_box.left + 1, legend.m_box.top + 1)), 0);
    }
    // The setting is shared with the tests that follow, so it goes back to the value of a newly
    // made settings object.
    GetUserSettings().LegendAlign = cUserGlobalSettings().LegendAlign;
}

class HandleAt : public IWaterfallHandleSource
{
public:
    bool GetAngleHandlePoint(QPoint& point) override
    {
        point = p;
        return true;
    }
    QPoint p{300, 100};
};

TEST_F(OverlayTest, WaterfallHandleHitsWithinTwentyPixelsAndEditsTheView)
{
    HandleAt source;
    GraphView view;
    CMovableWfAnglOvrlp handle;
    // Without a canvas there is no handle point to measure from, so even the exact place is no
    // hit.
    EXPECT_EQ(handle.HitTest(nullptr, nullptr, m_plot, QPoint(300, 100)), 0);
    handle.m_canvas = &source;
    handle.m_view = &view;
    // (12, 16) away is sqrt(144 + 256) = 20 pixels and still a hit; one pixel further it is
    // sqrt(425) = 20.6 and misses.
    EXPECT_EQ(handle.HitTest(nullptr, nullptr, m_plot, QPoint(312, 116)), 1);
    EXPECT_EQ(handle.HitTest(nullptr, nullptr, m_plot, QPoint(313, 116)), 0);
    // A QRect of width 401 from 0 has its right edge at 400, which matches the 0..400 rectangle
    // given to WaterfallAngleFromPoint below. The transforms may be null, as the handle works in
    // pixels.
    const QRect plot(0, 0, 401, 401);
    handle.Drag(nullptr, nullptr, plot, QPoint(200, 200));
    double angle = 0;
    double overlap = 0;
    ASSERT_TRUE(WaterfallAngleFromPoint({0, 0, 400, 400}, QPoint(200, 200), angle, overlap));
    // Compared with the function's own result, so the check is that Drag writes both numbers into
    // the view, not how they are calculated.
    EXPECT_DOUBLE_EQ(view.WaterfallAngle, angle);
    EXPECT_DOUBLE_EQ(view.WaterfallOverlap, overlap);
}

} // namespace
