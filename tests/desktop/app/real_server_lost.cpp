// The real program when the server of an open online database goes away: the
// private MariaDB server of the back-end tests is stopped under the open window,
// and started again for the database to be reopened.
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "ServerDatabaseDialog.h"

#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "app/RibbonLayout.h"
#include "db/DbRegistry.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/DbCommands.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <unistd.h>

namespace {

using realprogram::BoxTexts;
using realprogram::ClickRoot;
using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::StampedErrorTexts;

TEST(RealServerLost, ServerStoppedUnderAnOpenDatabaseIsSaidOnceAndTheDatabaseReopensOnceItIsBack)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString name = QStringLiteral("Lost plant %1").arg(::getpid());
    {
        std::vector<SeenBox> boxes;
        ASSERT_TRUE(NewServerDatabase(program, name, boxes));
        ASSERT_TRUE(BoxTexts(boxes).isEmpty()) << BoxTexts(boxes).join(" | ").toStdString();
    }
    ASSERT_NE(program.DbWindow(name), nullptr);

    ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
    std::vector<SeenBox> boxes;
    {
        ModalSteps steps({{QStringLiteral("the error boxes"), IsBox, Note(boxes), true}});
        ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
        ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }, 30000)) << "no word of the lost connection";
        // Each focus change asks the commands' states again: a storm of boxes
        // came from there.
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
            program.Ribbon()->setFocus();
            QApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    const QStringList texts = StampedErrorTexts(boxes);
    ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    // The driver's own reason with it.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Database lost connection: Msg 1 Status : <08S01>")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Lost connection to server during query"))) << texts[0].toStdString();
    ASSERT_NE(program.Frame(), nullptr);
    EXPECT_TRUE(program.Frame()->isVisible());

    // A command that needs the server tries to connect again, once, and says in
    // one box why it cannot, however much it reads (the item dialog fills its
    // lists from the database); it goes on without it.
    boxes.clear();
    {
        bool dialogShown = false;
        ModalSteps steps({
            {QStringLiteral("the box of the command"), IsBox, Note(boxes)},
            {QStringLiteral("the item dialog"), [](QWidget* modal) { return modal->inherits("CTreeDlg"); },
             [&](QWidget* dialog) {
                 dialogShown = true;
                 QTest::keyClick(dialog, Qt::Key_Escape);
             }},
        });
        ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::AddBranch));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000)) << "waiting for " << steps.Waiting().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Connecting failed...\n\nThe server could not be reached.\n"
                                                        "Server: 127.0.0.1, port %1\nUser: \"pvx\"\n"
                                                        "The driver says: Can't connect to server on '127.0.0.1'")
                                             .arg(dbtest::SharedMariaDb().Port())))
        << boxes[0].text.toStdString();

    // Back: the window closed and the database opened again from the list.
    ASSERT_TRUE(dbtest::SharedMariaDb().Start()) << dbtest::SharedMariaDb().Error().toStdString();
    boxes.clear();
    {
        ModalSteps steps({{QStringLiteral("no box"), IsBox, Note(boxes), true}});
        ASSERT_TRUE(program.ClickRibbonButton(RibbonCmd::TreeClose));
        ASSERT_TRUE(WaitUntil([&] { return program.DbWindow(name) == nullptr; }, 10000));
        ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::DatabaseList, name));
        ASSERT_TRUE(WaitUntil([&] { return program.DbWindow(name) != nullptr; }, 30000));
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    EXPECT_TRUE(BoxTexts(boxes).isEmpty()) << BoxTexts(boxes).join(" | ").toStdString();
    CDBChild* reopened = program.DbWindow(name);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetTree(), nullptr);
    EXPECT_NE(reopened->GetTree()->GetItemAt(0), nullptr);
    EXPECT_TRUE(reopened->GetDb()->IsOpen());
    dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

} // namespace
