// The real program's errors of a server database, on the private MariaDB server
// that the server back-end tests use: what the user is told when the server
// refuses the log-in of a new database or cannot be reached.
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "ServerDatabaseDialog.h"

#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "db/DbRegistry.h"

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
using realprogram::StampedErrorTexts;

// A port nothing listens on.
int UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(RealServerErrors, RefusedNewServerDatabaseSaysTheDriversReason)
{
    // Before the start: the server's driver must be known when the program
    // lists its back ends.
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const struct Case
    {
        const char* what;
        QString server;
        QString password;
        // The driver's own words: what the user can act on.
        QString reason;
    } cases[] = {
        {"a wrong password", dbtest::TestServerName(), QStringLiteral("not the password"),
         QStringLiteral("Access denied for user 'pvx'@'127.0.0.1' (using password: YES)")},
        {"a wrong port", QStringLiteral("127.0.0.1:%1").arg(UnusedPort()), QString::fromLatin1(dbtest::kTestPassword),
         QStringLiteral("Can't connect to server on '127.0.0.1'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t registered = GetRegisteredDbs().size();
        const QString name = QStringLiteral("Refused plant");
        std::vector<SeenBox> boxes;
        ModalSteps steps({
            {QStringLiteral("the server database dialog"), IsServerDialog,
             [&](QWidget* dialog) {
                 QTest::keyClick(FillServerDialog(dialog, name, c.password, c.server), Qt::Key_Return);
             }},
            {QStringLiteral("the error boxes"), IsBox, Note(boxes), true},
        });
        {
            realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
            server.Arm();
            ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kNew));
            ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
        }
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000)) << "waiting for " << steps.Waiting().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        // The driver's word, then the back end's, each once, in the database
        // layer's box; the password typed is in none of them.
        QStringList texts = StampedErrorTexts(boxes);
        for (const SeenBox& box : boxes)
            EXPECT_FALSE(box.text.contains(c.password)) << box.text.toStdString();
        ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Msg 1 Status : <"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(c.reason)) << texts[0].toStdString();
        EXPECT_EQ(texts[1], QStringLiteral("DBase : cannot estabilish the connection"));
        EXPECT_EQ(texts[2], QStringLiteral("Connecting failed..."));
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        EXPECT_EQ(FindRegisteredDb(name), nullptr);
    }
}

TEST(RealServerErrors, NewServerDatabaseWithTheRightPasswordShowsNoError)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString name = QStringLiteral("Server plant %1").arg(::getpid());
    std::vector<SeenBox> boxes;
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
    EXPECT_TRUE(texts.isEmpty()) << texts.join(" | ").toStdString();
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    EXPECT_NE(FindRegisteredDb(name), nullptr);
    dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

} // namespace
