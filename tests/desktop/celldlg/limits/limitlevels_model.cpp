// The levels editor's state: level rectangles, adding, editing and deleting
// values, and writing the pack back.

#include "celldlg/limits/LimitLevelsModel.h"

#include "desktop/celldlg/limits/LimitsTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using limitstest::FourLevels;
using limitstest::Ids;
using limitstest::Limits;
using limitstest::Pack;

namespace {

// The values as the user reads them, from the lowest label to the highest.
std::vector<QString> Texts(const CLimitLevelsModel& model)
{
    std::vector<QString> texts;
    for (const auto& label : model.Labels())
        texts.push_back(label.text);
    return texts;
}

// One id for each level box, the lowest level first.
std::vector<int> BoxIds(const CLimitLevelsModel& model)
{
    std::vector<int> ids;
    for (int i = 0; i < model.LevelCount(); ++i)
        ids.push_back(model.BoxAlarmId(i));
    return ids;
}

} // namespace

TEST(LimitLevelsModel, LevelRectangles)
{
    struct Row
    {
        int width, height, i, n;
        bool ok;
        CLimitLevelsModel::Rect rect;
    };
    // 100 / 3 = 33.3 -> 33; 101 / 2 = 50.5 -> 51 (halves away from zero).
    const Row rows[] = {
        {100, 30, 0, 3, true, {0, 15, 34, 30}},
        {100, 30, 1, 3, true, {33, 15, 67, 30}},
        {100, 30, 2, 3, true, {66, 15, 100, 30}},
        {101, 31, 0, 2, true, {0, 15, 52, 31}},
        {101, 31, 1, 2, true, {51, 15, 101, 31}},
        {100, 30, 0, 1, true, {0, 15, 100, 30}},
        {100, 30, 3, 3, false, {}},
        {100, 30, -1, 3, false, {}},
    };
    for (const Row& row : rows) {
        CLimitLevelsModel::Rect out;
        // An index below 0 or equal to the count gives false, and the rectangle is then not looked
        // at.
        const bool ok = CLimitLevelsModel::GetLevelRect({0, 0, row.width, row.height}, row.i, row.n, out);
        EXPECT_EQ(ok, row.ok) << row.i << "/" << row.n;
        if (!ok)
            continue;
        EXPECT_EQ(out.left, row.rect.left) << row.i << "/" << row.n;
        EXPECT_EQ(out.top, row.rect.top);
        EXPECT_EQ(out.right, row.rect.right) << row.i << "/" << row.n;
        EXPECT_EQ(out.bottom, row.rect.bottom);
    }
}

TEST(LimitLevelsModel, LabelsFitTheUpperHalf)
{
    // The results fit a height kept between one and three text heights: 60 is cut to 3 * 14 = 42,
    // 20 stays as it is, and 10 is raised to 14.
    EXPECT_EQ(CLimitLevelsModel::FitLabelHeight(60, 14), 42);
    EXPECT_EQ(CLimitLevelsModel::FitLabelHeight(20, 14), 20);
    EXPECT_EQ(CLimitLevelsModel::FitLabelHeight(10, 14), 14);
}

TEST(LimitLevelsModel, Edits)
{
    // Each row starts from a pack with limits 2 and 5 and levels Ok, Warning,
    // Danger, runs its steps and checks the shown values and box levels.
    struct Row
    {
        const char* what;
        // Many steps also check their own return value, such as the position at which AddValue put
        // the new value.
        std::function<void(CLimitLevelsModel&)> steps;
        std::vector<QString> texts;
        std::vector<int> boxes;
    };
    // A new value splits the box it falls into: the lower part keeps its level and the upper part
    // gets the next rank. 3 falls between 2 and 5 into 12 (rank 2), so 13 (rank 3) goes above it.
    // 9 falls into 14, which has no higher rank, so the new box starts over at 11. In the last row
    // SetBoxSeverity takes a position in the severity list, and position 2 is 13.
    const Row rows[] = {
        {"as loaded", [](CLimitLevelsModel&) {}, {"2", "5"}, {11, 12, 14}},
        {"add between splits Warning, next rank above it",
         [](CLimitLevelsModel& m) { EXPECT_EQ(m.AddValue(3.0), 1); }, {"2", "3", "5"}, {11, 12, 13, 14}},
        {"add below all", [](CLimitLevelsModel& m) { EXPECT_EQ(m.AddValue(1.0), 0); }, {"1", "2", "5"},
         {11, 12, 12, 14}},
        {"add above the most severe gives the least severe",
         [](CLimitLevelsModel& m) { EXPECT_EQ(m.AddValue(9.0), 2); }, {"2", "5", "9"}, {11, 12, 14, 11}},
        {"add an equal value goes after it", [](CLimitLevelsModel& m) { EXPECT_EQ(m.AddValue(2.0), 1); },
         {"2", "2", "5"}, {11, 12, 13, 14}},
        {"add keeps four digits", [](CLimitLevelsModel& m) { m.AddValue(3.14159); }, {"2", "3.142", "5"},
         {11, 12, 13, 14}},
        {"edit inside its neighbours", [](CLimitLevelsModel& m) { EXPECT_TRUE(m.EditValue(0, 4.0)); },
         {"4", "5"}, {11, 12, 14}},
        {"edit past the next value is refused", [](CLimitLevelsModel& m) { EXPECT_FALSE(m.EditValue(0, 5.0)); },
         {"2", "5"}, {11, 12, 14}},
        {"edit the last below the previous is refused",
         [](CLimitLevelsModel& m) { EXPECT_FALSE(m.EditValue(1, 1.0)); }, {"2", "5"}, {11, 12, 14}},
        {"delete the selected value merges the level above",
         [](CLimitLevelsModel& m) {
             // Label 0 is the border between boxes 11 and 12. Without it the lower box takes over
             // the room of both, so 12 goes and 11 stays.
             m.ToggleSelected(0);
             EXPECT_TRUE(m.DeleteSelected());
         },
         {"5"}, {11, 14}},
        {"delete without selection does nothing", [](CLimitLevelsModel& m) { EXPECT_FALSE(m.DeleteSelected()); },
         {"2", "5"}, {11, 12, 14}},
        {"remove one value", [](CLimitLevelsModel& m) { EXPECT_TRUE(m.RemoveValue(1)); }, {"2"}, {11, 12}},
        {"choose a level", [](CLimitLevelsModel& m) { m.SetBoxSeverity(2, 2); }, {"2", "5"}, {11, 12, 13}},
    };
    for (const Row& row : rows) {
        // Every row gets a pack and a model of its own, so no step sees what an earlier row
        // changed. The model is given a plain pointer, so the pack is declared first and outlives
        // it.
        auto pack = Pack("p", {2.0, 5.0}, {11, 12, 14});
        CLimitLevelsModel model(pack.get(), FourLevels());
        row.steps(model);
        EXPECT_EQ(Texts(model), row.texts) << row.what;
        EXPECT_EQ(BoxIds(model), row.boxes) << row.what;
        // Values are the borders between boxes, so there is one box more than there are values,
        // whatever the steps did.
        EXPECT_EQ(model.Labels().size() + 1, size_t(model.LevelCount())) << row.what;
    }
}

TEST(LimitLevelsModel, DeletingLabelsOneAndThreeOfFourKeepsTheLowerLevels)
{
    auto pack = Pack("p", {1.0, 2.0, 3.0, 4.0}, {11, 12, 13, 14, 11});
    CLimitLevelsModel model(pack.get(), FourLevels());
    // Both positions refer to the list before deleting, so removing the first label must not shift
    // the second choice. Without 1, boxes 11 and 12 become 11; without 3, boxes 13 and 14 become
    // 13; the top box keeps its 11.
    model.ToggleSelected(0);
    model.ToggleSelected(2);
    ASSERT_TRUE(model.DeleteSelected());
    EXPECT_EQ(Texts(model), (std::vector<QString>{"2", "4"}));
    EXPECT_EQ(BoxIds(model), (std::vector<int>{11, 13, 11}));
}

TEST(LimitLevelsModel, OrderRuleOfEditing)
{
    auto pack = Pack("p", {1.0, 2.0, 3.0}, {11, 12, 13, 14});
    CLimitLevelsModel model(pack.get(), FourLevels());
    struct Row
    {
        int index;
        double value;
        bool valid;
    };
    // A value must lie strictly between its neighbours, so being equal to one is refused. The
    // first value has no lower bound and the last no upper one. Positions 3 and -1 do not exist
    // and are refused with any value.
    const Row rows[] = {{0, 0.5, true}, {0, 2.0, false}, {1, 1.5, true}, {1, 1.0, false}, {1, 3.0, false},
                        {2, 9.0, true}, {2, 2.0, false}, {3, 1.0, false}, {-1, 1.0, false}};
    for (const Row& row : rows)
        EXPECT_EQ(model.IsValueValid(row.index, row.value), row.valid) << row.index << " " << row.value;
    auto single = Pack("s", {5.0}, {11, 12});
    CLimitLevelsModel one(single.get(), FourLevels());
    // A single value has no neighbours, so even -100 is in order.
    EXPECT_TRUE(one.IsValueValid(0, -100.0));
    auto none = Pack("n", {}, {11});
    CLimitLevelsModel empty(none.get(), FourLevels());
    EXPECT_FALSE(empty.IsValueValid(0, 1.0));
}

TEST(LimitLevelsModel, UntouchedValuesAreWrittenBackBitForBit)
{
    // Has more digits than the label's "3.142", so writing back the shown text would be noticed.
    const double exact = 3.14159265358979;
    auto pack = Pack("p", {exact, 7.000000000001}, {11, 12, 14});
    CLimitLevelsModel model(pack.get(), FourLevels());
    EXPECT_EQ(Texts(model), (std::vector<QString>{"3.142", "7"}));
    ASSERT_TRUE(model.WriteToPack());
    const std::vector<double> written = Limits(*pack);
    ASSERT_EQ(written.size(), 2u);
    // Compares the bytes, which leaves no room for even the smallest rounding.
    EXPECT_EQ(std::memcmp(&written[0], &exact, sizeof exact), 0);
    EXPECT_EQ(written[1], 7.000000000001);
    EXPECT_EQ(Ids(*pack), (std::vector<int>{11, 12, 14}));

    // A value the user touches is stored as its label shows it.
    ASSERT_TRUE(model.EditValue(1, 8.123456));
    ASSERT_TRUE(model.WriteToPack());
    // Only the edited value is rounded, from 8.123456 to 8.123. The other one is still exact after
    // being written a second time.
    EXPECT_EQ(Limits(*pack), (std::vector<double>{exact, 8.123}));
}

TEST(LimitLevelsModel, UnknownIdsNoLevelsAndNoPack)
{
    // An id that is not a level shows, and is written back as, the least severe.
    auto unknown = Pack("u", {1.0}, {99, 14});
    CLimitLevelsModel model(unknown.get(), FourLevels());
    ASSERT_TRUE(model.WriteToPack());
    EXPECT_EQ(Ids(*unknown), (std::vector<int>{11, 14}));

    // Without severity levels a box writes -1.
    auto pack = Pack("p", {1.0}, {11, 12});
    CLimitLevelsModel bare(pack.get(), {});
    // Adding works without levels too: two values make three boxes, and each of them is written as
    // -1.
    bare.AddValue(2.0);
    ASSERT_TRUE(bare.WriteToPack());
    EXPECT_EQ(Ids(*pack), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(Limits(*pack), (std::vector<double>{1.0, 2.0}));

    // As many values as ids: the last id's value still gets a label, later ones go.
    auto crooked = Pack("c", {1.0, 2.0, 3.0}, {11, 12});
    CLimitLevelsModel uneven(crooked.get(), FourLevels());
    EXPECT_EQ(Texts(uneven), (std::vector<QString>{"1", "2"}));
    ASSERT_TRUE(uneven.WriteToPack());
    // The third value had no label, so writing back removes it from the pack as well.
    EXPECT_EQ(Limits(*crooked), (std::vector<double>{1.0, 2.0}));

    // Without a pack there is not even the one box that a pack without values has, and writing
    // reports failure.
    CLimitLevelsModel nothing(nullptr, FourLevels());
    EXPECT_EQ(nothing.LevelCount(), 0);
    EXPECT_FALSE(nothing.WriteToPack());
}

TEST(LimitLevelsModel, EmptyPackSplitsIntoTheNextRank)
{
    // The smallest valid pack: no values and one box. Adding 3 splits that box, 11 with rank 1,
    // and the part above gets 12 with rank 2.
    auto pack = Pack("p", {}, {11});
    CLimitLevelsModel model(pack.get(), FourLevels());
    EXPECT_EQ(model.LevelCount(), 1);
    EXPECT_EQ(model.AddValue(3.0), 0);
    EXPECT_EQ(BoxIds(model), (std::vector<int>{11, 12}));
}

TEST(LimitLevelsModel, TypedTexts)
{
    struct Row
    {
        const char* text;
        bool number;
        double value;
    };
    // Empty text and blanks are not numbers, and neither is a text with something left over after
    // the digits.
    const Row rows[] = {{"2.5", true, 2.5}, {"-1e3", true, -1000.0}, {"abc", false, 0.0}, {"", false, 0.0},
                        {"  ", false, 0.0}, {"1,5x", false, 0.0}};
    for (const Row& row : rows) {
        // Starts with a value that no row expects, so an accepted text must really have been
        // stored. After a refusal the value is not checked.
        double value = -7.0;
        EXPECT_EQ(CLimitLevelsModel::ParseTyped(QString::fromLatin1(row.text), value), row.number) << row.text;
        if (row.number) {
            EXPECT_DOUBLE_EQ(value, row.value) << row.text;
        }
    }
}
