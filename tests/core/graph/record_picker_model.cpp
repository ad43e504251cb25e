/*
 * Checks the table model behind a record picker: which rows start out selected, what text a cell
 * shows and which rows a selection marks. The tests build synthetic record headers, hand them to
 * the model and read back rows, texts and flags. The result holds one flag per row and stays all
 * zero until Collect is called.
 */
#include "graph/RecordPickerModel.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "platform/Locale.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

std::vector<DynRecordEntry> Headers(int n)
{
    std::vector<DynRecordEntry> headers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        headers[size_t(i)].Id = 1000 + i;
        headers[size_t(i)].Time = TimeValueToTimestamp(1000.0 * i);
        headers[size_t(i)].Header.Speed_Hz = 25.0;
    }
    return headers;
}

TEST(RecordPickerModel, LastTenOfFiftyArePreselected)
{
    const std::vector<DynRecordEntry> headers = Headers(50);
    // The kept records are copies, so the model has to match them by content; the last ten of
    // fifty are rows 40 to 49.
    const std::vector<DynRecordEntry> kept(headers.end() - 10, headers.end());
    CDataSelectModel model(nullptr, headers, kept);
    EXPECT_EQ(model.GetRowCount(), 50);
    std::vector<int> expected;
    for (int i = 40; i < 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(model.GetPreselectedRows(), expected);
    EXPECT_EQ(model.GetResult(), std::vector<int32_t>(50, 0));
}

TEST(RecordPickerModel, RowTexts)
{
    platform::LocaleInfo pinned;
    // This passes the address of a local, so the override is cleared at the end of the test,
    // before the local goes out of scope.
    platform::SetLocaleOverride(&pinned);
    GetUserSettings().Speed = UnitDesc(UR_RPM, UP_None);
    std::vector<DynRecordEntry> headers = Headers(3);
    headers[0].Id = 1234567;
    headers[1].Header.Speed_Hz = DBL_MAX;
    headers[2].Header.Speed_Hz = 0.0;
    CDataSelectModel model(nullptr, headers, {});
    struct Case
    {
        int row, column;
        QString text;
    };
    // 25 Hz is 25 * 60 = 1500 RPM. Row 3 and column 3 lie one past the end and give an empty text.
    const Case cases[] = {
        {0, 0, FormatInteger(1234567)},
        {0, 1, FormatFileTimeMs(TimestampToFileTime(headers[0].Time))},
        {0, 2, FormatNumber(1500.0, 4)},
        {1, 2, QStringLiteral("---")}, // no measured speed
        {2, 2, QStringLiteral("0")},
        {3, 0, QString()},
        {0, 3, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.GetText(c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_EQ(model.GetText(0, 1), QStringLiteral("01.01.2000 00:00:00.0"));
    EXPECT_EQ(model.GetCaption(), g_strCommon.DataSelect);
    EXPECT_EQ(model.GetColumnTitles(),
              (QStringList{g_strCommon.Id, g_strCommon.Date, g_strUnits.Speed + QStringLiteral(" [RPM]")}));
    EXPECT_EQ(CDataSelectModel::GetColumnWidths(600), (std::vector<int>{80, 300, 200}));
    platform::SetLocaleOverride(nullptr);
}

TEST(RecordPickerModel, CollectMarksTheSelectedRowsOnly)
{
    CDataSelectModel model(nullptr, Headers(5), {});
    // Rows 7 and -1 do not exist and are ignored. The chosen records come in row order, so row 1
    // precedes row 4 although 4 was passed first.
    model.Collect({4, 1, 7, -1});
    EXPECT_EQ(model.GetResult(), (std::vector<int32_t>{0, 1, 0, 0, 1}));
    ASSERT_EQ(model.GetChosen().size(), 2u);
    EXPECT_EQ(model.GetChosen()[0].Id, 1001);
    // An empty selection wipes the flags of the previous call; results do not add up.
    model.Collect({});
    EXPECT_EQ(model.GetResult(), std::vector<int32_t>(5, 0));
    EXPECT_TRUE(model.GetChosen().empty());
}

} // namespace
