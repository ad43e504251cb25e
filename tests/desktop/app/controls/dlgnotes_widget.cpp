#include "app/controls/DlgNotes.h"

#include "app/controls/NoteEditRules.h"
#include "app/controls/OneValueDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

struct Messages
{
    QStringList shown;
    Messages()
    {
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            shown << caption + ": " + text;
        });
    }
    ~Messages() { SetDialogMessageHook({}); }
};

void Show(QDialog& d)
{
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
}

NoteRec StoredNote(int type)
{
    NoteRec n;
    n.ID = 40;
    n.OwnerId = 3;
    EXPECT_TRUE(NoteEditRules::CombineNoteTime(QDate(2023, 5, 6), QTime(7, 8, 9), n.Time));
    n.ConfirmTime = n.Time;
    n.Text = QStringLiteral("Bearing noise on the drive end");
    n.Type = type;
    n.Confirm = 1;
    return n;
}

void ClickOk(CDlgNotes& d) { QTest::mouseClick(d.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton); }

} // namespace

TEST(DlgNotesWidget, OpensWithTheNoteSelectedAndWritesOnlyOnOk)
{
    NoteRec note = StoredNote(0);
    CDlgNotes dialog(nullptr, note);
    Show(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Note");
    EXPECT_EQ(dialog.DatePicker()->date(), QDate(2023, 5, 6));
    EXPECT_EQ(dialog.TimePicker()->time(), QTime(7, 8, 9));
    EXPECT_TRUE(dialog.DatePicker()->isEnabled());
    EXPECT_EQ(dialog.TextEdit()->textCursor().selectedText(), note.Text);
    EXPECT_TRUE(dialog.TextEdit()->hasFocus());
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/note_editor.png");

    QTest::keyClicks(dialog.TextEdit(), "Replaced");
    dialog.DatePicker()->setDate(QDate(2024, 1, 2));
    EXPECT_EQ(note.Text, "Bearing noise on the drive end"); // nothing reaches the note before OK
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(note.Text, "Replaced");
    EXPECT_EQ(note.Type, 1);
    EXPECT_EQ(note.Confirm, 0);
    QDate d;
    QTime t;
    ASSERT_TRUE(NoteEditRules::SplitNoteTime(note.Time, d, t));
    EXPECT_EQ(d, QDate(2024, 1, 2));
    EXPECT_EQ(t, QTime(7, 8, 9));
}

TEST(DlgNotesWidget, BlankTextIsRefusedAndCancelThenLeavesTheNote)
{
    Messages messages;
    NoteRec note = StoredNote(0);
    const NoteRec before = note;
    CDlgNotes dialog(nullptr, note);
    Show(dialog);
    dialog.TextEdit()->setPlainText(QStringLiteral("  \n\t "));
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.shown, QStringList{"Error: Cannot add empty note!"});
    QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(note.Text, before.Text);
    EXPECT_EQ(note.Type, before.Type);
    EXPECT_EQ(note.Confirm, before.Confirm);
    EXPECT_EQ(FileTimeToTicks(note.Time), FileTimeToTicks(before.Time));
}

TEST(DlgNotesWidget, StoredAlarmConfirmationKeepsItsTimeAndOnlyTheTextChanges)
{
    NoteRec note = StoredNote(2);
    const FILETIME time = note.Time;
    CDlgNotes dialog(nullptr, note);
    Show(dialog);
    EXPECT_FALSE(dialog.DatePicker()->isEnabled());
    EXPECT_FALSE(dialog.TimePicker()->isEnabled());
    dialog.TextEdit()->setPlainText(QStringLiteral("Confirmed by the shift"));
    ClickOk(dialog);
    EXPECT_EQ(note.Text, "Confirmed by the shift");
    EXPECT_EQ(note.Type, 2);
    EXPECT_EQ(note.Confirm, 1);
    EXPECT_EQ(FileTimeToTicks(note.Time), FileTimeToTicks(time));
}

TEST(DlgNotesWidget, PastedTextIsCutToTheLongestNote)
{
    NoteRec note = StoredNote(1);
    CDlgNotes dialog(nullptr, note);
    Show(dialog);
    QApplication::clipboard()->setText(QString(5000, u'x'));
    dialog.TextEdit()->paste();
    EXPECT_EQ(dialog.TextEdit()->toPlainText().size(), NoteEditRules::kMaxNoteLength);
    EXPECT_TRUE(dialog.TextEdit()->textCursor().atEnd());
    ClickOk(dialog);
    EXPECT_EQ(note.Text.size(), NoteEditRules::kMaxNoteLength);
}
