// The band dialog's OK without its window: the limits are frequencies (or
// orders) typed in the user's format.

#include "graph/GraphDialogModels.h"

#include "support/PinnedLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CBandDlgModel Typed(const char* from, const char* to)
{
    CBandDlgModel model(QStringLiteral("B"), 1, CBandDlgModel::kDetectorRms, 10.0, 20.0, true);
    model.fromText = QString::fromLatin1(from);
    model.toText = QString::fromLatin1(to);
    return model;
}

// A limit that is no number, is not finite, is negative or holds a comma that
// groups thousands here is refused by its field's name; nothing is taken.
TEST(BandDialogModel, LimitsMustBeNumbersOfZeroOrMore)
{
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"abc", "20", "From - 'abc' is not a number!"},
        {"1e400", "20", "From - '1e400' is not a number!"},
        {"inf", "20", "From - 'inf' is not a number!"},
        {"nan", "20", "From - 'nan' is not a number!"},
        {"-1e400", "20", "From - '-1e400' is not a number!"},
        {"2,5", "20", "From - '2,5' is not a number!"},
        {"-5", "20", "From - minimum is less than zero"},
        {"10", "x", "To - 'x' is not a number!"},
        {"10", "1e400", "To - '1e400' is not a number!"},
        {"10", "nan", "To - 'nan' is not a number!"},
        {"10", "2,5", "To - '2,5' is not a number!"},
        {"10", "-5", "To - minimum is higher than maximum"},
        // An empty field keeps its own message.
        {"", "20", "Minimum must be entered!"},
        {"10", "", "Maximum must be entered!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        CBandDlgModel model = Typed(c.from, c.to);
        EXPECT_EQ(model.Accept().toStdString(), c.message);
        EXPECT_EQ(model.name, QString());
        EXPECT_EQ(model.lower, 0.0);
        EXPECT_EQ(model.upper, 0.0);
    }
    CBandDlgModel model = Typed("0", "1,250.5");
    EXPECT_EQ(model.Accept(), QString());
    EXPECT_EQ(model.lower, 0.0);
    EXPECT_EQ(model.upper, 1250.5);
}

} // namespace
