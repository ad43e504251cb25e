// The Tree tab's New button in the real program: its arrow opens one entry per
// database back end, each named as the New menu names it.
#include "RealProgramKit.h"

namespace {

using realprogram::ModalAnswerer;
using realprogram::RealProgram;

TEST(NewDatabaseMenu, TheArrowsEntriesAreTheBackEndsByName)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QStringList texts = program.RibbonDropDownTexts(RibbonRole::DatabaseNew);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("SQLite"), QStringLiteral("Online [MySQL]")}));

    // The named entry is that back end's New: its dialog opens (and is cancelled).
    ModalAnswerer user(Qt::Key_Escape);
    ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::DatabaseNew, QStringLiteral("SQLite")));
    ASSERT_TRUE(realprogram::WaitUntil([&] { return !user.answered.isEmpty(); }, 10000));
    EXPECT_TRUE(user.answered.first().contains(QStringLiteral("SQLite"), Qt::CaseInsensitive))
        << user.answered.join(" / ").toStdString();
}

} // namespace
