#pragma once

// The new server database's dialog as a user fills it in, for the tests on the
// private MariaDB server of the server back-end tests.

#include "RealProgramKit.h"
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
