#pragma once

// The new server database's dialog as a user fills it in, for the tests on the
// private MariaDB server of the server back-end tests.

#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "app/MainFrameCommands.h"
#include "core/db_server/MariaDbServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

inline bool IsServerDialog(QWidget* modal)
{
    return modal->findChild<QLineEdit*>(QStringLiteral("password")) != nullptr;
}

// The new server database's name, the server, the test user and the password
// typed into the dialog; the password's edit.
inline QLineEdit* FillServerDialog(QWidget* dialog, const QString& name, const QString& password,
                                   const QString& server = dbtest::TestServerName())
{
    using realprogram::TypeInto;
    TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("database")), name);
    TypeInto(dialog->findChild<QComboBox*>()->lineEdit(), server);
    TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("user")), QString::fromLatin1(dbtest::kTestUser));
    QLineEdit* edit = dialog->findChild<QLineEdit*>(QStringLiteral("password"));
    TypeInto(edit, password);
    return edit;
}

// A new online database of that name on the private server, made as a user
// makes it: New > "Online [MySQL]" and the server database dialog filled in.
// The boxes that came go to boxes.
inline testing::AssertionResult NewServerDatabase(realprogram::RealProgram& program, const QString& name,
                                                  std::vector<realprogram::SeenBox>& boxes)
{
    realprogram::ModalSteps steps({
        {QStringLiteral("the server database dialog"), IsServerDialog,
         [&](QWidget* dialog) {
             QTest::keyClick(FillServerDialog(dialog, name, QString::fromLatin1(dbtest::kTestPassword)),
                             Qt::Key_Return);
         }},
        {QStringLiteral("no box"), realprogram::IsBox, realprogram::Note(boxes), true},
    });
    realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
    server.Arm();
    if (auto clicked = program.ClickRibbonButton(CMainFrameCommands::kNew); !clicked)
        return clicked;
    QApplication::processEvents();
    if (!steps.unexpected.isEmpty())
        return testing::AssertionFailure() << steps.unexpected.join(" | ").toStdString();
    return testing::AssertionSuccess();
}
