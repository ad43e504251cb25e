// The real program once the server of an open online database is back after a
// stop: opening the database from the database list connects again and shows
// the tree as the server stores it, and the next command that needs the server
// connects again by itself. On the private MariaDB server of the back-end tests.
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "ServerDatabaseDialog.h"

#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "app/RibbonLayout.h"
#include "db_admin/OpenDbDlg.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/DbCommands.h"
#include "model/dbinterface/I_Db.h"
#include "tree/itemdlg/TreeDlg.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include <unistd.h>

namespace {

using realprogram::BoxTexts;
using realprogram::ClickRoot;
using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::RealProgram;
using realprogram::SeenBox;

// One value of the plant database on the server, read by the server's own client.
QString StoredValue(const QString& database, const QString& select)
{
    QString value;
    dbtest::SharedMariaDb().Sql(QStringLiteral("USE `%1`; %2").arg(database, select), &value);
    return value;
}

// The program with a new online database of its own on the private server, whose
// server was stopped under the open window (the loss said) and started again.
class RealServerReconnect : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
        ASSERT_TRUE(program.Start());
        std::vector<SeenBox> boxes;
        ASSERT_TRUE(NewServerDatabase(program, name, boxes));
        ASSERT_TRUE(BoxTexts(boxes).isEmpty()) << BoxTexts(boxes).join(" | ").toStdString();
        ASSERT_NE(program.DbWindow(name), nullptr);

        ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
        {
            ModalSteps steps({{QStringLiteral("the loss"), IsBox, Note(boxes), true}});
            ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
            ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }, 30000)) << "no word of the lost connection";
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes).join(" | ").toStdString();
        ASSERT_TRUE(boxes[0].text.contains(QStringLiteral("Database lost connection"))) << boxes[0].text.toStdString();
        ASSERT_FALSE(program.DbWindow(name)->GetDb()->IsOpen());
        ASSERT_TRUE(dbtest::SharedMariaDb().Start()) << dbtest::SharedMariaDb().Error().toStdString();
        // The next turn of the loop: the loss was said in an earlier one.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dbtest::SharedMariaDb().Start();
        dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
    }

    RealProgram program;
    const QString name = QStringLiteral("Back plant %1").arg(::getpid());
};

// Tree > Open's dialog: a click on the database's row, then on Open.
void OpenThroughTheOpenDialog(RealProgram& program, const QString& name, ModalSteps*& steps,
                              std::vector<SeenBox>& boxes)
{
    steps = new ModalSteps({
        {QStringLiteral("the open dialog"), [](QWidget* modal) { return modal->inherits("COpenDbDlg"); },
         [name](QWidget* dialog) {
             auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("list"));
             const QList<QTreeWidgetItem*> rows = list->findItems(name, Qt::MatchExactly, 1);
             if (rows.size() != 1)
                 return;
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
             QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("open")), Qt::LeftButton);
         }},
        {QStringLiteral("no box"), IsBox, Note(boxes), true, true},
    });
    EXPECT_TRUE(program.ClickRibbonButton(RibbonCmd::TreeOpen));
}

// The stale window goes: the database's new window shows the root's name as the
// server holds it now (changed there while the program was cut off), in the
// old one's place. From the ribbon's database list and from Tree > Open.
TEST_F(RealServerReconnect, OpeningAgainConnectsAgainAndShowsTheTreeAsStored)
{
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "Tree > Open" : "the database list");
        const QString stored = dialog ? QStringLiteral("Renamed before the dialog") : QStringLiteral("Renamed elsewhere");
        if (dialog) {
            // Cut off once more.
            ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
            std::vector<SeenBox> loss;
            {
                ModalSteps steps({{QStringLiteral("the loss"), IsBox, Note(loss), true}});
                ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
                ASSERT_TRUE(WaitUntil([&] { return !loss.empty(); }, 30000)) << "no word of the lost connection";
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            ASSERT_FALSE(program.DbWindow(name)->GetDb()->IsOpen());
            ASSERT_TRUE(dbtest::SharedMariaDb().Start()) << dbtest::SharedMariaDb().Error().toStdString();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        ASSERT_TRUE(dbtest::SharedMariaDb().Sql(
            QStringLiteral("USE `%1`; UPDATE Tbl_Tree SET Name = '%2' ORDER BY ID LIMIT 1;").arg(name, stored)));
        const QPointer<CDBChild> stale = program.DbWindow(name);
        const bool wasMaximized = stale->isMaximized();
        std::vector<SeenBox> boxes;
        {
            ModalSteps* steps = nullptr;
            std::unique_ptr<ModalSteps> answering;
            if (dialog) {
                OpenThroughTheOpenDialog(program, name, steps, boxes);
                answering.reset(steps);
            } else {
                answering = std::make_unique<ModalSteps>(
                    std::vector<ModalSteps::Step>{{QStringLiteral("no box"), IsBox, Note(boxes), true}});
                ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::DatabaseList, name));
            }
            ASSERT_TRUE(WaitUntil(
                [&] { return !stale && program.DbWindow(name) != nullptr && !QApplication::activeModalWidget(); },
                30000))
                << "the stale window is still the database's";
            QApplication::processEvents();
            EXPECT_TRUE(answering->unexpected.isEmpty()) << answering->unexpected.join(" | ").toStdString();
        }
        EXPECT_TRUE(BoxTexts(boxes).isEmpty()) << BoxTexts(boxes).join(" | ").toStdString();
        CDBChild* window = program.DbWindow(name);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->GetDb()->IsOpen());
        EXPECT_TRUE(wasMaximized);
        EXPECT_TRUE(window->isMaximized());
        ASSERT_NE(window->GetTree()->GetItemAt(0), nullptr);
        EXPECT_EQ(window->GetTree()->GetItemAt(0)->GetName(), stored);
        if (!dialog)
            RealProgram::SaveFramePictures(program.Frame(), nullptr, QStringLiteral("server_reopened_from_list"));
    }
}

// The server gone again: the open from the list tries once and says why in one
// box; no stale window is left showing what the server may no longer hold.
TEST_F(RealServerReconnect, OpeningFromTheListWhileTheServerIsStillGoneSaysWhyOnce)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
    std::vector<SeenBox> boxes;
    {
        ModalSteps steps({{QStringLiteral("the one box"), IsBox, Note(boxes), true}});
        ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::DatabaseList, name));
        ASSERT_TRUE(WaitUntil([&] { return !boxes.empty() && !QApplication::activeModalWidget(); }, 30000));
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Connecting failed...\n\nThe server could not be reached.\n"
                                                        "Server: 127.0.0.1, port %1\nUser: \"pvx\"\n")
                                             .arg(dbtest::SharedMariaDb().Port())))
        << boxes[0].text.toStdString();
    EXPECT_EQ(program.DbWindow(name), nullptr);
    ASSERT_NE(program.Frame(), nullptr);
    EXPECT_TRUE(program.Frame()->isVisible());
}

// Without a reopen: the Add command right after the restart opens its dialog
// without a word, and the new branch is stored on the server.
TEST_F(RealServerReconnect, TheNextCommandConnectsAgainAndIsStored)
{
    std::vector<SeenBox> boxes;
    bool added = false;
    {
        ModalSteps steps({
            {QStringLiteral("the item dialog"), [](QWidget* modal) { return qobject_cast<CTreeDlg*>(modal) != nullptr; },
             [&](QWidget* modal) {
                 auto* dialog = qobject_cast<CTreeDlg*>(modal);
                 QTest::keyClicks(dialog->NameEdit(), QStringLiteral("After the restart"));
                 for (QPushButton* button : dialog->findChildren<QPushButton*>())
                     if (button->isVisible() && realprogram::PlainText(button->text()) == QStringLiteral("OK")) {
                         added = true;
                         QTest::mouseClick(button, Qt::LeftButton);
                         return;
                     }
             }},
            {QStringLiteral("no box"), IsBox, Note(boxes), true, true},
        });
        ASSERT_TRUE(ClickRoot(program.DbWindow(name)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::AddBranch));
        ASSERT_TRUE(WaitUntil([&] { return added && !QApplication::activeModalWidget(); }, 30000))
            << "waiting for " << steps.Waiting().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    EXPECT_TRUE(BoxTexts(boxes).isEmpty()) << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_TRUE(program.DbWindow(name)->GetDb()->IsOpen());
    EXPECT_EQ(StoredValue(name, QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'After the restart';")),
              QStringLiteral("1"));
}

} // namespace
