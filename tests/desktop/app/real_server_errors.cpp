// The real program's errors of a server database, on the private MariaDB server
// that the server back-end tests use: what the user is told when the server
// refuses the log-in of a new database or cannot be reached.
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "ServerDatabaseDialog.h"

#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "db/DbRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTcpServer>

#include <unistd.h>

namespace {

using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::RealProgram;
using realprogram::SeenBox;

// A port nothing listens on.
int UnusedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The number is read while the probe still listens;
    // the probe closes on return, so nothing answers there afterwards.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One box says in words what failed: which server on which port, which user,
// and the driver's reason; no time stamp, no developer text, never the
// password. Then the dialog is there again with everything that was typed.
TEST(RealServerErrors, RefusedNewServerDatabaseSaysWhyInOneBoxAndKeepsWhatWasTyped)
{
    // Before the start: the server's driver must be known when the program
    // lists its back ends.
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    // Taken once, so the address typed in the second case and the port expected in its box are the
    // same number.
    const int unused = UnusedPort();
    // Each case pairs what is typed with the box it must bring, and runs at its own frame size.
    const struct Case
    {
        const char* what;
        QString server;
        // The second case types the right one, so the port is the only thing that can fail there.
        QString password;
        // The box up to the driver's own words, which may end in a number.
        QString text;
        QSize frame;
    } cases[] = {
        {"a wrong password", dbtest::TestServerName(), QStringLiteral("not the password"),
         QStringLiteral("Connecting failed...\n\nThe server refused the user name or the password.\n"
                        "Server: 127.0.0.1, port %1\nUser: \"pvx\"\n"
                        "The driver says: Access denied for user 'pvx'@'127.0.0.1' (using password: YES)")
             .arg(dbtest::SharedMariaDb().Port()),
         QSize(1366, 768)},
        {"a wrong port", QStringLiteral("127.0.0.1:%1").arg(unused), QString::fromLatin1(dbtest::kTestPassword),
         QStringLiteral("Connecting failed...\n\nThe server could not be reached.\n"
                        "Server: 127.0.0.1, port %1\nUser: \"pvx\"\n"
                        "The driver says: Can't connect to server on '127.0.0.1'")
             .arg(unused),
         QSize(1920, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program.Frame()->resize(c.frame);
        QApplication::processEvents();
        // Counted anew for each case, to show afterwards that the failed attempt registered
        // nothing.
        const size_t registered = GetRegisteredDbs().size();
        const QString name = QStringLiteral("Refused plant");
        const QString picture = QStringLiteral("_%1x%2").arg(c.frame.width()).arg(c.frame.height());
        std::vector<SeenBox> boxes;
        QStringList shownAgain;
        // Starts as true so that the check below fails unless the third step really ran and found
        // the box unticked.
        bool trustedAgain = true;
        // Set up before the ribbon click, because the dialogs these steps answer open from it. The
        // handlers write to the locals above by reference, so those must outlive the steps.
        ModalSteps steps({
            {QStringLiteral("the server database dialog"), IsServerDialog,
             [&](QWidget* dialog) {
                 QTest::keyClick(FillServerDialog(dialog, name, c.password, c.server), Qt::Key_Return);
             }},
            {QStringLiteral("the one box"), IsBox,
             [&](QWidget* box) {
                 // The picture comes first, while the box is still open; the handler from Note
                 // then records it for the checks.
                 realprogram::PictureOverFrame(program.Frame(), QStringLiteral("server_refused_box") + picture);
                 Note(boxes)(box);
             }},
            {QStringLiteral("the dialog again"), IsServerDialog,
             [&](QWidget* dialog) {
                 realprogram::PictureOverFrame(program.Frame(), QStringLiteral("server_refused_dialog_again") + picture);
                 // The order matters: these three texts and then the server make up the list
                 // compared below.
                 for (const char* edit : {"database", "user", "password"})
                     shownAgain << dialog->findChild<QLineEdit*>(QLatin1String(edit))->text();
                 shownAgain << dialog->findChild<QComboBox*>()->currentText();
                 trustedAgain = dialog->findChild<QCheckBox*>(QStringLiteral("trusted"))->isChecked();
                 // Without this the dialog would stay open and the wait below, which wants no
                 // active modal widget, would run out.
                 QTest::keyClick(dialog, Qt::Key_Escape);
             }},
        });
        {
            realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
            // Armed before the click, since the click is what brings up the menu it picks from.
            server.Arm();
            ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kNew));
            ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
        }
        // Finished steps alone are not enough: the dialog that got Escape must also be gone before
        // the next case starts.
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished() && !QApplication::activeModalWidget(); }, 30000))
            << "waiting for " << steps.Waiting().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        // Stops the test here if the count is wrong, as the checks below index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].text.startsWith(c.text)) << boxes[0].text.toStdString();
        // The word itself may appear, as in "(using password: YES)"; only the whole typed text,
        // "not the password" in the first case, must not.
        EXPECT_FALSE(boxes[0].text.contains(c.password)) << boxes[0].text.toStdString();
        EXPECT_FALSE(realprogram::kStamped.match(boxes[0].text).hasMatch()) << boxes[0].text.toStdString();
        EXPECT_EQ(shownAgain, (QStringList{name, QString::fromLatin1(dbtest::kTestUser), c.password, c.server}));
        EXPECT_FALSE(trustedAgain);
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        EXPECT_EQ(FindRegisteredDb(name), nullptr);
    }
}

TEST(RealServerErrors, NewServerDatabaseWithTheRightPasswordShowsNoError)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    // The process id keeps runs apart on the server: process 4242 would create "Server plant
    // 4242".
    const QString name = QStringLiteral("Server plant %1").arg(::getpid());
    std::vector<SeenBox> boxes;
    // Guards against a pass in which no box came only because the dialog never opened.
    bool filled = false;
    ModalSteps steps({
        {QStringLiteral("the server database dialog"), IsServerDialog,
         [&](QWidget* dialog) {
             QLineEdit* password = FillServerDialog(dialog, name, QString::fromLatin1(dbtest::kTestPassword));
             filled = true;
             QTest::keyClick(password, Qt::Key_Return);
         }},
        {QStringLiteral("no box"), IsBox, Note(boxes), true},
    });
    {
        realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
        server.Arm();
        ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kNew));
    }
    QApplication::processEvents();
    EXPECT_TRUE(filled);
    QStringList texts;
    for (const SeenBox& box : boxes)
        texts << box.text;
    // The texts are compared rather than counted, so a failure prints what the box said.
    EXPECT_TRUE(texts.isEmpty()) << texts.join(" | ").toStdString();
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    EXPECT_NE(FindRegisteredDb(name), nullptr);
    // The checks above are EXPECTs, so the database is dropped even when one fails. The backticks
    // are needed because the name contains spaces.
    dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

} // namespace
