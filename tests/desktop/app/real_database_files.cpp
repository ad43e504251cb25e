// Database files off the main road, added to the list through the real
// program's Open Tree dialog as a user does: a cut copy of the sample, and a
// database whose path is long.
#include "ModalSteps.h"
#include "RealProgramKit.h"

#include "app/MainFrameCommands.h"
#include "common/DataPaths.h"
#include "db/DbRegistry.h"
#include "db_admin/DbAdminTexts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::TypeInto;

bool IsOpenDialog(QWidget* modal) { return modal->findChild<QPushButton*>(QStringLiteral("importMdb")) != nullptr; }
bool IsFileDialog(QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; }
bool IsAddDialog(QWidget* modal) { return modal->windowTitle() == g_strAttacheDbSQLiteDlg.WndCpt; }

// The open dialog, active again for a moment between the windows of Add to
// List while the program works: left as it is.
ModalSteps::Step OpenDialogBetween(const char* what)
{
    return {QString::fromLatin1(what), IsOpenDialog, [](QWidget*) {}, false, true};
}

// The steps of Add to List in the open dialog up to the added file's name in
// the Add SQLite dialog, taken with OK.
std::vector<ModalSteps::Step> AddToListSteps(const QString& file)
{
    return {
        {QStringLiteral("the open dialog"), IsOpenDialog,
         [](QWidget* dialog) {
             // SQLite, when the list offers server back ends beside it.
             realprogram::MenuPicker sqlite({QStringLiteral("SQLite")});
             sqlite.Arm();
             QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
         }},
        OpenDialogBetween("the open dialog while the back end is picked"),
        {QStringLiteral("the file dialog"), IsFileDialog,
         [file](QWidget* dialog) {
             QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             TypeInto(name, file);
             QTest::keyClick(name, Qt::Key_Return);
         }},
        OpenDialogBetween("the open dialog after the file dialog"),
        {QStringLiteral("the add dialog with the file's name"), IsAddDialog,
         [](QWidget* dialog) {
             auto* buttons = dialog->findChild<QDialogButtonBox*>();
             for (QAbstractButton* button : buttons->buttons())
                 if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                     QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
}

// A click on the list's row of a database.
void ClickRow(QWidget* dialog, const QString& name)
{
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("list"));
    const QList<QTreeWidgetItem*> rows = list->findItems(name, Qt::MatchExactly, 1);
    if (!rows.isEmpty())
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.front()).center());
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample cut short, as a copy broken off or a disc that filled: the
// library finds it damaged. One box names the file and says so; no
// conversion is offered and the file stays as it is.
TEST(RealDatabaseFiles, CutSampleIsRefusedOnceWithoutAConversionQuestion)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QByteArray sample = FileBytes(GetDbFolder() + QStringLiteral("/PVX_2014.wqd"));
    ASSERT_GT(sample.size(), 1000000);
    const size_t registered = GetRegisteredDbs().size();
    for (const qsizetype bytes : {qsizetype(1000000), qsizetype(100)}) {
        SCOPED_TRACE(bytes);
        const QString file = GetDataFolder() + QStringLiteral("/trunc%1.wqd").arg(bytes);
        ASSERT_TRUE(apptest::WriteTestFile(file, sample.left(bytes)));
        std::vector<SeenBox> boxes;
        bool backInTheList = false;
        std::vector<ModalSteps::Step> walk = AddToListSteps(file);
        walk.push_back(OpenDialogBetween("the open dialog while the file is checked"));
        walk.push_back({QStringLiteral("the refusal"), IsBox, Note(boxes)});
        walk.push_back({QStringLiteral("the open dialog again"), IsOpenDialog, [&](QWidget* dialog) {
                            backInTheList = true;
                            QTest::keyClick(dialog, Qt::Key_Escape);
                        }});
        ModalSteps steps(std::move(walk));
        ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000))
            << "waiting for " << steps.Waiting().toStdString();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        EXPECT_TRUE(backInTheList);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Database trunc%1: the file %2 is damaged (database disk image is "
                                                "malformed). It is not opened and is left as it is.")
                                     .arg(bytes)
                                     .arg(file));
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        EXPECT_EQ(FileBytes(file), sample.left(bytes));
        EXPECT_EQ(QDir(GetDataFolder()).entryList({QStringLiteral("trunc%1.wqd*").arg(bytes)}, QDir::Files),
                  QStringList{QStringLiteral("trunc%1.wqd").arg(bytes)});
    }
}

// A database whose file lies deep in folders: its path under the list is
// shortened, and the dialog with its buttons stays within the screen.
TEST(RealDatabaseFiles, LongPathKeepsTheOpenTreeDialogOnTheScreen)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString base = GetDataFolder() + QLatin1Char('/');
    const QString tail = QStringLiteral("/Long.wqd");
    const QString folder = base + QString(216 - base.size() - tail.size(), QLatin1Char('d'));
    const QString file = folder + tail;
    ASSERT_EQ(file.size(), 216);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(GetDbFolder() + QStringLiteral("/PVX_2014.wqd"), file));
    {
        // Made the default, it is chosen with its path shown when the dialog
        // opens: the dialog takes its size from it then.
        std::vector<ModalSteps::Step> walk = AddToListSteps(file);
        walk.push_back({QStringLiteral("the open dialog again"), IsOpenDialog, [](QWidget* dialog) {
                            ClickRow(dialog, QStringLiteral("Long"));
                            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("setDefault")),
                                              Qt::LeftButton);
                            QTest::keyClick(dialog, Qt::Key_Escape);
                        }});
        ModalSteps steps(std::move(walk));
        ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000))
            << "waiting for " << steps.Waiting().toStdString();
        ASSERT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        ASSERT_NE(FindRegisteredDb(QStringLiteral("Long")), nullptr);
    }
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        program.Frame()->resize(screen);
        QApplication::processEvents();
        QRect dialogRect;
        QRect buttonsRect;
        QString status;
        ModalSteps steps({
            {QStringLiteral("the open dialog"), IsOpenDialog,
             [&](QWidget* dialog) {
                 ClickRow(dialog, QStringLiteral("Long"));
                 dialogRect = dialog->frameGeometry();
                 for (QPushButton* button : dialog->findChildren<QPushButton*>())
                     buttonsRect |= QRect(button->mapTo(dialog, QPoint(0, 0)) + dialog->geometry().topLeft(),
                                          button->size());
                 status = dialog->findChild<QLabel*>(QStringLiteral("status"))->toolTip();
                 PictureOverFrame(program.Frame(),
                                  QStringLiteral("open_tree_long_path_%1x%2").arg(screen.width()).arg(screen.height()));
                 QTest::keyClick(dialog, Qt::Key_Escape);
             }},
        });
        ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000))
            << "waiting for " << steps.Waiting().toStdString();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        EXPECT_EQ(status, file);
        EXPECT_LE(dialogRect.width(), screen.width());
        EXPECT_LE(dialogRect.height(), screen.height());
        EXPECT_TRUE(dialogRect.contains(buttonsRect)) << buttonsRect.right() << " > " << dialogRect.right();
    }
}

} // namespace
