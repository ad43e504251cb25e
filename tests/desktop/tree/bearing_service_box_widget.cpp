// The bearing library's "Import from service MDB" with its own boxes and file
// dialog on service files that cannot give bearings, read through Debian's
// real mdbtools driver: one box, the command's words first, then the file and why.
#include "tree/BearingDialogs.h"

#include "support/Jet4Fixture.h"

#include "settings/StrBearings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case writes its file, opens the dialog with a library of its own and clicks the import
// button. A timer plays the user in the modal windows and collects the message texts, which are
// checked once the click returns.
TEST(BearingServiceBox, AFileWithoutBearingsNamesItselfAndWhy)
{
    // The driver as its Debian package registers it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto bears = [](std::vector<jet4::Column> columns) {
        return jet4::Table{QStringLiteral("BearTable"), std::move(columns), {}, {}};
    };
    struct Case
    {
        const char* what;
        // Returns an empty text when the file was written, otherwise what went wrong, so a failed
        // setup is not mistaken for a failed import.
        std::function<QString(const QString& path)> write;
        QString text;   // the command's words
        QString reason; // after the path
    };
    const Case cases[] = {
        {"no Access file",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("6205;6206\n") > 0 ? QString() : QStringLiteral("write");
         },
         QStringLiteral("Can't connect mdb"), QStringLiteral("The file is no Access database: %1")},
        {"no BearTable",
         [](const QString& path) {
             return jet4::WriteFile(path, {{QStringLiteral("MachinesTable"), jet4::layout::MachinesTable(), {}, {}}});
         },
         QStringLiteral("Can't read bearings"), QStringLiteral("BearTable")},
        {"a column missing",
         [&](const QString& path) {
             jet4::Table table = bears(jet4::layout::Without(jet4::layout::BearTable(), QStringLiteral("Nb")));
             // Nine values for the nine columns left without Nb. The row is needed: with an empty
             // table, this case could not be told from the one without bearings.
             table.rows.push_back({QStringLiteral("6205"), 7.94, 39.04, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
             return jet4::WriteFile(path, {table});
         },
         QStringLiteral("Can't read bearings"), QStringLiteral("Nb")},
        {"no bearings",
         [&](const QString& path) { return jet4::WriteFile(path, {bears(jet4::layout::BearTable())}); },
         QStringLiteral("Can't read bearings"), QStringLiteral("The table BearTable holds no bearings.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("srv %1.mdb").arg(++n));
        ASSERT_EQ(c.write(path), QString());
        BearingUserDlg dialog(nullptr, nullptr, dir.filePath(QStringLiteral("user%1.lbr").arg(n)));
        dialog.show();
        QStringList boxes;
        QTimer answer;
        answer.setInterval(20);
        // The click below does not return while a modal window is open. The timer fires inside
        // that window's event loop, so it has to be started before the click.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // The object name of the input line in Qt's own file dialog; a native dialog has
                // no such child widget.
                QLineEdit* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Each box is recorded before Return closes it. A second box would be caught by a
                // later tick and show up in the count.
                boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answer.start();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == g_strBearings.ImportFromMDB)
                QTest::mouseClick(button, Qt::LeftButton);
        answer.stop();
        // A failed read must not lead to a chain of boxes: exactly one is expected.
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
        // The file named once, by the reason or on a line of its own before it.
        const QString reason = c.reason.contains(QStringLiteral("%1")) ? c.reason.arg(path) : c.reason;
        // When the reason does not name the path, the path stands on its own line first, as in
        // "Error: Can't read bearings", an empty line, the path, then the reason.
        const QString head = QStringLiteral("Error: %1\n\n").arg(c.text) + (reason.contains(path) ? QString() : path + '\n');
        EXPECT_TRUE(boxes[0].startsWith(head)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].mid(head.size()).contains(reason)) << boxes[0].toStdString();
        EXPECT_EQ(boxes[0].count(path), 1) << boxes[0].toStdString();
        // The driver's own wording about the failed SQL must not reach the user.
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("parse SQL"))) << boxes[0].toStdString();
        dialog.reject();
    }
}

} // namespace
