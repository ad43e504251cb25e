// The kit's answer to the program's message boxes: an error or warning box the
// test did not declare fails the test with its text; a declared one, and a box
// that only informs, is answered and kept.
#include "RealProgramKit.h"

#include "db/DbRegistry.h"
#include "model/dbinterface/DbError.h"

#include <gtest/gtest-spi.h>

namespace {

using realprogram::ModalAnswerer;
using realprogram::RealProgram;

// What the walk met: the program's error box for a database error, a warning
// over the frame, and a box that only informs.
enum class Box { DbError, Warning, Info };

void Show(Box box, const QString& text)
{
    switch (box) {
    case Box::DbError: GetDbErrorSink()->ReportError(QStringLiteral("%s"), {text}); break;
    case Box::Warning: QMessageBox::warning(theMainFrame, QStringLiteral("Warning"), text); break;
    case Box::Info: QMessageBox::information(theMainFrame, QStringLiteral("Info"), text); break;
    }
}

TEST(RealKitBoxes, AnErrorBoxTheTestDidNotDeclareFailsItWithItsText)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    for (const Box box : {Box::DbError, Box::Warning}) {
        SCOPED_TRACE(int(box));
        ModalAnswerer answer;
        EXPECT_NONFATAL_FAILURE(Show(box, QStringLiteral("no such table: T_Cell")), "no such table: T_Cell");
        // Answered all the same, so the walk goes on.
        ASSERT_EQ(answer.unexpected.size(), 1);
        EXPECT_TRUE(answer.unexpected.front().endsWith(QStringLiteral("no such table: T_Cell")))
            << answer.unexpected.front().toStdString();
        EXPECT_EQ(answer.answered, answer.unexpected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(RealKitBoxes, ADeclaredErrorBoxAndAnInformingBoxAreAnsweredAndKept)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    ModalAnswerer answer;
    answer.ExpectBox(QStringLiteral("is not a number")).ExpectBox(QStringLiteral("Failed to create database"));
    Show(Box::DbError, QStringLiteral("Failed to create database"));
    Show(Box::Warning, QStringLiteral("'abc' is not a number!"));
    Show(Box::Warning, QStringLiteral("'x' is not a number!"));
    Show(Box::Info, QStringLiteral("Route was stored to tree"));
    EXPECT_TRUE(answer.unexpected.isEmpty()) << answer.unexpected.join(" | ").toStdString();
    ASSERT_EQ(answer.answered.size(), 4) << answer.answered.join(" | ").toStdString();
    EXPECT_TRUE(answer.answered[0].startsWith(QStringLiteral("Error: "))) << answer.answered[0].toStdString();
    EXPECT_TRUE(answer.answered[0].endsWith(QStringLiteral("Failed to create database")));
    EXPECT_EQ(answer.answered[1], QStringLiteral("Warning: 'abc' is not a number!"));
    EXPECT_EQ(answer.answered[3], QStringLiteral("Info: Route was stored to tree"));
}

} // namespace
