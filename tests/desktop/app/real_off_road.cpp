// The real program off the main road, walked through input on its own windows:
// a new database that cannot be made, a name with a folder separator, the
// forced change of the initial password and the first start's language choice.
#include "ModalSteps.h"
#include "RealProgramKit.h"

#include "app/AccountDialogRules.h"
#include "app/IntroDlg.h"
#include "app/MainFrameCommands.h"
#include "common/DataPaths.h"
#include "db/DbRegistry.h"
#include "db_admin/DbAdminTexts.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"
#include "platform/Profile.h"
#include "support/FullDisc.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::PictureOverFrame;
using realprogram::IsBox;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::TypeInto;
using realprogram::StampedErrorTexts;

bool IsNewDbDialog(QWidget* modal) { return modal->windowTitle() == g_strNewDbSQLiteDlg.Title; }

// The dialog's name edit and path edit, in the order it makes them.
QLineEdit* DialogEdit(QWidget* dialog, int index)
{
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    return index < edits.size() ? edits[index] : nullptr;
}

// The ribbon's New command, with SQLite picked when it offers several back ends.
testing::AssertionResult NewSqliteDatabase(RealProgram& program)
{
    realprogram::MenuPicker sqlite({QStringLiteral("SQLite")});
    sqlite.Arm();
    return program.ClickRibbonButton(CMainFrameCommands::kNew);
}

// What the new database dialog showed for a name it refuses: the boxes, the
// path it showed for the name, and whether it stayed open with the name kept.
struct RefusedName
{
    std::vector<SeenBox> boxes;
    QString shownPath;
    QString keptName;
    bool stillOpen = false;
};

// Types name into the new database dialog of a frame of the given size and
// presses Return; the refusal is pictured as picture_WxH, then the dialog,
// still open, is left with Escape.
void TypeRefusedName(RealProgram& program, const QString& name, QSize frame, const QString& picture,
                     RefusedName& seen)
{
    program.Frame()->resize(frame);
    QApplication::processEvents();
    ModalSteps steps({
        {QStringLiteral("the new database dialog"), IsNewDbDialog,
         [&](QWidget* dialog) {
             TypeInto(DialogEdit(dialog, 0), name);
             seen.shownPath = DialogEdit(dialog, 1)->text();
             QTest::keyClick(DialogEdit(dialog, 0), Qt::Key_Return);
         }},
        {QStringLiteral("the refusal"), IsBox,
         [&](QWidget* box) {
             PictureOverFrame(program.Frame(), QStringLiteral("%1_%2x%3").arg(picture).arg(frame.width()).arg(frame.height()));
             Note(seen.boxes)(box);
         }},
        {QStringLiteral("the same dialog, still open"), IsNewDbDialog,
         [&](QWidget* dialog) {
             seen.stillOpen = true;
             seen.keptName = DialogEdit(dialog, 0)->text();
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    });
    ASSERT_TRUE(NewSqliteDatabase(program));
    ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 10000)) << "waiting for " << steps.Waiting().toStdString();
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
}

// A new database whose file cannot be made: one box, the back end's word
// with the path and the reason under it, wrapped within the screen however
// long the path; then the dialog again with what was typed (the name, the
// location and the path); nothing of the database is left, neither a file nor
// a db.ini section. Also on a real full disc, where the empty file could be
// made but not its first page.
TEST(RealOffRoad, NewDatabaseThatCannotBeMadeSaysSoAndOffersTheDialogAgain)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    // A folder cannot be made below a plain file, whoever runs the test.
    const QString plain = GetDataFolder() + QStringLiteral("/plain");
    ASSERT_TRUE(apptest::WriteTestFile(plain, "not a folder"));
    testsupport::FullDisc full;
    ASSERT_TRUE(full.Make(GetDataFolder() + QStringLiteral("/full")));
    const QString longName(260, QLatin1Char('n'));
    const struct
    {
        const char* what;
        // Typed into the name edit (empty: the proposed name stays) ...
        QString name;
        // ... and into the path edit at the other location (empty: the default
        // location's path of the name).
        QString path;
        QString reason;
        QSize frame;
    } cases[] = {
        {"through a plain file", QString(), plain + QStringLiteral("/Plant.wqd"), QStringLiteral("Not a directory"),
         QSize(1366, 768)},
        {"a path of 260 characters", QString(),
         GetDataFolder() + QLatin1Char('/') + QString(256, QLatin1Char('n')) + ".wqd",
         QStringLiteral("File name too long"), QSize(1366, 768)},
        {"a name of 260 characters", longName, QString(), QStringLiteral("File name too long"), QSize(1366, 768)},
        {"a name of 260 characters, large screen", longName, QString(), QStringLiteral("File name too long"),
         QSize(1920, 1080)},
        {"a full disc", QStringLiteral("Full plant"), GetDataFolder() + QStringLiteral("/full/Plant.wqd"),
         QStringLiteral("database or disk is full"), QSize(1920, 1080)},
        {"a full disc, small screen", QStringLiteral("Full plant"), GetDataFolder() + QStringLiteral("/full/Plant.wqd"),
         QStringLiteral("database or disk is full"), QSize(1366, 768)},
    };
    const size_t registered = GetRegisteredDbs().size();
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        program.Frame()->resize(c.frame);
        QApplication::processEvents();
        const QString picture =
            QStringLiteral("newdb_cannot_create_%1_%2x%3").arg(++row).arg(c.frame.width()).arg(c.frame.height());
        const QString name = c.name.isEmpty() ? g_strNewDbSQLiteDlg.DefDbName : c.name;
        // The path as the dialog showed it for the name (a file name of at most 256
        // characters: the longer name's path stops growing there).
        const QString path = c.path.isEmpty() ? GetDbFolder() + QLatin1Char('/') + name.left(256) + QStringLiteral(".wqd") : c.path;
        std::vector<SeenBox> boxes;
        QString shownPath;
        int labelNeeds = 0;
        int labelHas = 0;
        QRect boxFrame;
        QString nameAgain;
        QString pathAgain;
        bool otherAgain = false;
        const auto other = [](QWidget* dialog) -> QRadioButton* {
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
                if (radio->text() == g_strNewDbSQLiteDlg.FileOther)
                    return radio;
            return nullptr;
        };
        ModalSteps steps({
            {QStringLiteral("the new database dialog"), IsNewDbDialog,
             [&](QWidget* dialog) {
                 if (!c.name.isEmpty())
                     TypeInto(DialogEdit(dialog, 0), c.name);
                 if (!c.path.isEmpty()) {
                     QRadioButton* radio = other(dialog);
                     QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
                     TypeInto(DialogEdit(dialog, 1), c.path);
                 }
                 shownPath = DialogEdit(dialog, 1)->text();
                 QTest::keyClick(DialogEdit(dialog, c.path.isEmpty() ? 0 : 1), Qt::Key_Return);
             }},
            {QStringLiteral("the error box"), IsBox,
             [&](QWidget* box) {
                 PictureOverFrame(program.Frame(), picture);
                 // Its text wraps: no word is wider than the label that shows it.
                 if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                     labelNeeds = label->minimumSizeHint().width();
                     labelHas = label->width();
                 }
                 boxFrame = box->frameGeometry();
                 Note(boxes)(box);
             }},
            {QStringLiteral("the dialog shown again"), IsNewDbDialog,
             [&](QWidget* dialog) {
                 PictureOverFrame(program.Frame(), picture + QStringLiteral("_again"));
                 nameAgain = DialogEdit(dialog, 0)->text();
                 pathAgain = DialogEdit(dialog, 1)->text();
                 otherAgain = other(dialog)->isChecked();
                 QTest::keyClick(dialog, Qt::Key_Escape);
             }},
        });
        ASSERT_TRUE(NewSqliteDatabase(program));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 10000))
            << "waiting for " << steps.Waiting().toStdString();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        // The database layer's box: its caption, icon and time stamp; what it
        // shows, without the invisible breaks of its long words.
        QStringList texts = StampedErrorTexts(boxes);
        for (QString& text : texts)
            text.remove(QChar(0x200B));
        EXPECT_EQ(texts, QStringList{QStringLiteral("Failed to create database\n\nCan't create file %1: %2")
                                         .arg(path, c.reason)})
            << texts.join(" | ").toStdString();
        EXPECT_EQ(shownPath, path);
        EXPECT_GT(labelHas, 0);
        EXPECT_LE(labelNeeds, labelHas) << "a word of the box is cut off";
        EXPECT_LE(boxFrame.width(), c.frame.width());
        // Shown again with what was typed.
        EXPECT_EQ(nameAgain, name);
        EXPECT_EQ(pathAgain, path) << pathAgain.toStdString();
        EXPECT_EQ(otherAgain, !c.path.isEmpty());
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << suffix;
        EXPECT_FALSE(platform::ProfileSectionNames(GetDbIniPath()).contains(name));
    }
}

TEST(RealOffRoad, ImportOfAFileThatIsNoOldDatabaseSaysWhy)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    // A text file under the old databases' extension.
    const QString file = GetDataFolder() + QStringLiteral("/notes.mdb");
    ASSERT_TRUE(apptest::WriteTestFile(file, "Shopping list: bearings, grease\n"));
    const size_t registered = GetRegisteredDbs().size();
    std::vector<SeenBox> warning;
    std::vector<SeenBox> boxes;
    bool backInTheList = false;
    QString log;
    const auto isOpenDialog = [](QWidget* modal) { return modal->findChild<QPushButton*>(QStringLiteral("importMdb")); };
    const auto isImportDialog = [](QWidget* modal) {
        return modal->findChild<QPushButton*>(QStringLiteral("browseDatabase")) != nullptr;
    };
    ModalSteps steps({
        {QStringLiteral("the open dialog"), isOpenDialog,
         [](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("importMdb")), Qt::LeftButton); }},
        {QStringLiteral("the import warning"), IsBox, Note(warning)},
        {QStringLiteral("the import dialog"), isImportDialog,
         [](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("browseDatabase")), Qt::LeftButton); }},
        {QStringLiteral("the file dialog"), [](QWidget* modal) { return qobject_cast<QFileDialog*>(modal); },
         [&](QWidget* dialog) {
             QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             TypeInto(name, file);
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {QStringLiteral("the import dialog with the file"), isImportDialog,
         [](QWidget* dialog) {
             auto* buttons = dialog->findChild<QDialogButtonBox*>();
             for (QAbstractButton* button : buttons->buttons())
                 if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                     QTest::mouseClick(button, Qt::LeftButton);
         }},
        {QStringLiteral("the new database dialog"), IsNewDbDialog,
         [](QWidget* dialog) { QTest::keyClick(DialogEdit(dialog, 0), Qt::Key_Return); }},
        {QStringLiteral("the error boxes"), IsBox, Note(boxes), true},
        {QStringLiteral("the conversion log"), [](QWidget* modal) { return modal->windowTitle().endsWith("convlog.txt"); },
         [&](QWidget* viewer) {
             for (QWidget* child : viewer->findChildren<QWidget*>())
                 if (child->metaObject()->className() == QByteArray("QPlainTextEdit")
                     || child->metaObject()->className() == QByteArray("QTextEdit"))
                     log = static_cast<QObject*>(child)->property("plainText").toString();
             QTest::keyClick(viewer, Qt::Key_Escape);
         }},
        {QStringLiteral("the open dialog again"), isOpenDialog,
         [&](QWidget* dialog) {
             backInTheList = true;
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    });
    ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
    ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 60000)) << "waiting for " << steps.Waiting().toStdString();
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(backInTheList);
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].text, g_strOpenDbDlg.ImportWarning);
    // One box on the file before the list shows again, no stray report of a
    // connection that was never made; the half-made database is gone.
    QStringList texts;
    for (const SeenBox& box : boxes)
        texts << box.text;
    ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    // The first box says what is wrong with the file, not only the log after it.
    EXPECT_EQ(texts[0], QStringLiteral("Cannot connect database file\nThe file is no Access database: %1\n").arg(file)
                            + g_strOpenDbDlg.ImportTargetDeleted)
        << texts[0].toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot connect database file"))) << log.toStdString();
    // The system's Access driver was given the file and the log says what is
    // wrong with it, nothing about the connection string's form.
    EXPECT_TRUE(log.contains(QStringLiteral("The file is no Access database: ") + file)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DSN nor DBQ"))) << log.toStdString();
    EXPECT_EQ(GetRegisteredDbs().size(), registered);
    EXPECT_EQ(FindRegisteredDb(g_strNewDbSQLiteDlg.DefDbName), nullptr);
    // Removed from the list is removed from db.ini: the next start, which
    // reads the list from there, does not bring it back.
    const QString ini = GetDbIniPath();
    EXPECT_FALSE(platform::ProfileSectionNames(ini).contains(g_strNewDbSQLiteDlg.DefDbName, Qt::CaseInsensitive))
        << platform::ProfileSectionNames(ini).join(' ').toStdString();
    EXPECT_EQ(platform::ReadProfileString(ini, g_strNewDbSQLiteDlg.DefDbName, QStringLiteral("Type"), QString(), 64),
              QString());
}

TEST(RealOffRoad, NameWithAFolderSeparatorIsShownOnceAndRefused)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const size_t registered = GetRegisteredDbs().size();
    const struct
    {
        QString name;
        QSize frame;
    } rows[] = {{QStringLiteral("A/B \"q\""), QSize(1366, 768)}, {QStringLiteral("A\\B"), QSize(1920, 1080)}};
    for (const auto& [name, frame] : rows) {
        SCOPED_TRACE(name.toStdString());
        RefusedName seen;
        ASSERT_NO_FATAL_FAILURE(TypeRefusedName(program, name, frame, QStringLiteral("newdb_separator"), seen));
        EXPECT_EQ(seen.shownPath, GetDbFolder() + QLatin1Char('/') + name + QStringLiteral(".wqd"));
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].title, QStringLiteral("Error"));
        EXPECT_EQ(seen.boxes[0].text, g_strNewDbSQLiteDlg.NameSeparator);
        EXPECT_EQ(seen.keptName, name);
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        EXPECT_EQ(FindRegisteredDb(name), nullptr);
    }
}

// A name of blanks only would make a database that db.ini cannot list: it is
// refused as no name at all, and what was typed stays in the edit.
TEST(RealOffRoad, BlankNameIsRefusedAndKeptInTheEdit)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const size_t registered = GetRegisteredDbs().size();
    const struct
    {
        QString name;
        QSize frame;
    } rows[] = {{QStringLiteral("   "), QSize(1366, 768)}, {QStringLiteral(" "), QSize(1920, 1080)}};
    for (const auto& [name, frame] : rows) {
        SCOPED_TRACE(frame.width());
        RefusedName seen;
        ASSERT_NO_FATAL_FAILURE(TypeRefusedName(program, name, frame, QStringLiteral("newdb_blank_name"), seen));
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].title, QStringLiteral("Error"));
        EXPECT_EQ(seen.boxes[0].text, QStringLiteral("Enter database name!!"));
        EXPECT_TRUE(seen.stillOpen);
        EXPECT_EQ(seen.keptName, name);
        EXPECT_EQ(GetRegisteredDbs().size(), registered);
        EXPECT_FALSE(QFile::exists(GetDbFolder() + QLatin1Char('/') + name + QStringLiteral(".wqd")));
    }
}

class RealOffRoadSizes : public testing::TestWithParam<QSize>
{
};

TEST_P(RealOffRoadSizes, InitialPasswordIsChangedOnlyToOneTypedTwice)
{
    const QSize frame = GetParam();
    const QString size = QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height());
    RealProgram program;
    ASSERT_TRUE(program.Start(frame));
    CUserAccounts& store = GetUserAccounts();
    const QString initial = store.GetInstallSettings().initialPassword;
    const QString chosen = QStringLiteral("wxyz-9876");
    std::vector<SeenBox> boxes;
    QStringList leftInEdits;
    const auto isNewPasswordBox = [](QWidget* modal) {
        return modal->findChild<QLineEdit*>(QStringLiteral("repeatPassword")) != nullptr;
    };
    const auto typeTwice = [](QWidget* modal, const QString& first, const QString& repeat) {
        TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("newPassword")), first);
        QLineEdit* again = modal->findChild<QLineEdit*>(QStringLiteral("repeatPassword"));
        TypeInto(again, repeat);
        QTest::keyClick(again, Qt::Key_Return);
    };
    ModalSteps steps({
        {QStringLiteral("the accounts dialog"),
         [](QWidget* modal) { return modal->findChild<QCheckBox*>() && modal->findChild<QDialogButtonBox*>(); },
         [](QWidget* dialog) {
             QCheckBox* on = dialog->findChild<QCheckBox*>();
             QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(6, on->height() / 2));
             QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
        {QStringLiteral("admin's password"), [](QWidget* modal) { return qobject_cast<QInputDialog*>(modal); },
         [&](QWidget* modal) {
             QLineEdit* edit = modal->findChild<QLineEdit*>();
             QTest::keyClicks(edit, initial);
             QTest::keyClick(edit, Qt::Key_Return);
         }},
        {QStringLiteral("the new password, a slip in the repeat"), isNewPasswordBox,
         [&](QWidget* modal) {
             typeTwice(modal, QStringLiteral("abcd-1234"), QStringLiteral("abcd-1235"));
         }},
        {QStringLiteral("the refusal"), IsBox,
         [&](QWidget* box) {
             PictureOverFrame(program.Frame(), QStringLiteral("new_password_refused_") + size);
             Note(boxes)(box);
         }},
        {QStringLiteral("the new password again"), isNewPasswordBox,
         [&](QWidget* modal) {
             for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
                 leftInEdits << edit->text();
             TypeInto(modal->findChild<QLineEdit*>(QStringLiteral("newPassword")), chosen);
             PictureOverFrame(program.Frame(), QStringLiteral("new_password_") + size);
             typeTwice(modal, chosen, chosen);
         }},
        {QStringLiteral("the log-in message"), IsBox, Note(boxes)},
    });
    ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kManage));
    ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000)) << "waiting for " << steps.Waiting().toStdString();
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].text, CheckPasswordRepeat(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(leftInEdits, QStringList({QString(), QString()}));
    // Logged in as admin, whose password is the one typed twice.
    ASSERT_NE(store.GetCurrentUser(), nullptr);
    EXPECT_EQ(store.GetCurrentUser()->Name, QStringLiteral("admin"));
    const UserAccount* admin = store.Find(QStringLiteral("admin"));
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(store.CheckPassword(*admin, chosen));
    for (const char* other : {"abcd-1234", "abcd-1235"})
        EXPECT_FALSE(store.CheckPassword(*admin, QString::fromLatin1(other))) << other;
    EXPECT_FALSE(store.CheckPassword(*admin, initial));
}

INSTANTIATE_TEST_SUITE_P(Frames, RealOffRoadSizes, testing::Values(QSize(1366, 768), QSize(1920, 1080)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST(RealOffRoad, FirstStartTakesTheLanguageWithReturnAtOnce)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    RegisterProgramParts(QStringLiteral(PVX_PROGRAM_DIR));
    auto app = std::make_unique<CWQTApp>(QStringList{QStringLiteral("PVX2014")});
    bool okEnabled = false;
    bool answered = false;
    ModalSteps steps({
        {QStringLiteral("the language choice"), [](QWidget* modal) { return qobject_cast<IntroDlg*>(modal); },
         [&](QWidget* modal) {
             answered = true;
             okEnabled = static_cast<IntroDlg*>(modal)->OkButton()->isEnabled();
             QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
         }},
        // The start's later windows (its information window) as the kit answers them.
        {QStringLiteral("the start's other windows"), [](QWidget* modal) { return !qobject_cast<IntroDlg*>(modal); },
         [](QWidget* modal) { QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return); },
         true},
    });
    const bool started = app->InitInstance();
    EXPECT_TRUE(started);
    EXPECT_TRUE(answered);
    // One Return closed it: no window was left to cancel.
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(GetLanguageSetting().second, QStringLiteral("eng.lng"));
    EXPECT_NE(theMainFrame, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(app->ExitInstance(), 0);
    app.reset();
    QApplication::processEvents();
}

} // namespace
