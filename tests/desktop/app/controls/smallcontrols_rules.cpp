/*
 * Checks the calculations behind several small controls as plain functions and a model, with no
 * widget created. Each test feeds fixed inputs and compares exact colours, rectangles, indexes or
 * states. Only the unit list carries state, so its checks build on the units added before them.
 */
#include "app/controls/SmallControls.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace SmallControlRules;

TEST(SmallControlRules, ZebraStripesStartLightYellow)
{
    const QColor yellow(255, 250, 205), white(255, 255, 255);
    const QColor expected[] = {yellow, white, yellow, white, yellow};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(ZebraRowColor(row), expected[row]) << row;
}

TEST(SmallControlRules, PictureFitsCentredAndMovesWhilePressed)
{
    // The picture is scaled to the tighter side with its proportions kept: 20x20 in 100x50 grows
    // to 50x50 and starts at x = 50 - 25 = 25. Pressing shifts it by one pixel each way without
    // resizing, and an empty image gives an empty rectangle.
    const struct
    {
        QRect client;
        QSize image;
        bool pressed;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 100, 50), QSize(20, 20), false, QRect(25, 0, 50, 50)},
        {QRect(0, 0, 100, 50), QSize(20, 20), true, QRect(26, 1, 50, 50)},
        {QRect(0, 0, 41, 41), QSize(80, 40), false, QRect(0, 10, 41, 20)}, // 41/2 - 20/2 with integer division
        {QRect(0, 0, 40, 40), QSize(), false, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageButtonRect(c.client, c.image, c.pressed), c.expected) << c.image.width();

    // Only the exact magenta becomes transparent; one step less blue stays opaque. The source
    // format has no alpha channel, so the result must have one.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 255));
    image.setPixel(1, 0, qRgb(255, 0, 254));
    const QImage keyed = KeyOutMagenta(image);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 255);
}

TEST(SmallControlRules, UnitListAnswersTheEmptyUnitAndSelectsEqualUnits)
{
    UnitComboModel units;
    // An empty list answers with row 0 and prefix 4, the same unit that an index outside the list
    // gives below.
    EXPECT_EQ(units.GetFirstUnit().row, 0);
    EXPECT_EQ(units.GetFirstUnit().prefix, 4);
    const UnitDesc mm(UR_Meter, 5), velocity(UR_MeterPerSec, 5), g(UR_G, 4);
    EXPECT_EQ(units.AddUnit(mm), GetUnitText(mm));
    units.AddUnit(velocity);
    // Added twice on purpose: equal units are kept at indexes 1 and 2, and the search must return
    // the lower.
    units.AddUnit(velocity);
    EXPECT_TRUE(units.GetFirstUnit().IsEqual(mm));
    EXPECT_EQ(units.IndexToSelect(velocity, 0), 1); // the first equal one
    EXPECT_EQ(units.IndexToSelect(g, 2), 2);        // not there: the selection stays
    EXPECT_EQ(units.UnitAt(-1).prefix, 4);          // nothing selected: the empty unit
    EXPECT_EQ(units.UnitAt(3).row, 0);

    // A new text needs its width plus 4, and the list never shrinks: 120 gives 124, 100 gives 104,
    // while 60 needs just 64 and leaves 100.
    EXPECT_EQ(UnitComboModel::DroppedWidthAfterAdd(100, 120), 124);
    EXPECT_EQ(UnitComboModel::DroppedWidthAfterAdd(100, 100), 104);
    EXPECT_EQ(UnitComboModel::DroppedWidthAfterAdd(100, 60), 100);
}

TEST(SmallControlRules, MenuItemsTakeTheirStateOnlyAsCheckItems)
{
    const struct
    {
        bool enabled, checkItem, checked;
        bool outEnabled, outCheckable, outChecked;
    } cases[] = {
        {false, false, true, true, false, false}, // plain item: enabled whatever asked
        {false, true, true, false, true, true},   // greyed, with the mark
        {true, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        const MenuItemState s = PopupItemState(c.enabled, c.checkItem, c.checked);
        EXPECT_EQ(s.enabled, c.outEnabled);
        EXPECT_EQ(s.checkable, c.outCheckable);
        EXPECT_EQ(s.checked, c.outChecked);
    }
    const QRect item(0, 0, 120, 18);
    // The corners are inclusive, so the swatch is 28 by 14 pixels and leaves two free rows above
    // and below in the 18-pixel item. The text starts at x = 32, two pixels past it.
    EXPECT_EQ(ColorSwatchRect(item), QRect(QPoint(2, 2), QPoint(29, 15)));
    EXPECT_EQ(ColorTextPoint(item), QPoint(32, 2));
}
