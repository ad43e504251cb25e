/*
 * Drives the one-value dialogs with simulated keys and clicks on a window that is really shown,
 * then reads back the result code and the values the dialog stored. Each test builds a dialog,
 * activates it through Show and acts on its child widgets. No test enters exec(), so result() can
 * be checked straight after the key that closes the dialog. Messages takes over the shared dialog
 * message hook and collects the texts, so the tests can compare them as strings. Pictures are
 * written only when PVX_RENDER_DIR is set.
 */
#include "app/controls/OneValueDialogs.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Declare it before the dialogs of a test, so that it outlives them and still holds the hook when
// they report something.
struct Messages
{
    QStringList shown;
    Messages()
    {
        // The hook captures this, so the object must stay where it was built. Each entry reads
        // "caption: text".
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            shown << caption + ": " + text;
        });
    }
    // Without this the hook would keep pointing at a destroyed object and the next message would
    // write into it.
    ~Messages() { SetDialogMessageHook({}); }
};

void Render(QWidget& w, const char* name)
{
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

void Show(QDialog& d)
{
    d.show();
    QApplication::setActiveWindow(&d);
    // Focus, and with it the typed keys, depends on the window being active. EXPECT records a
    // failure but lets the calling test go on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
}

} // namespace

TEST(OneValueDialogsWidget, NameDialogEnablesOkOnlyWithText)
{
    OneParamDlg dialog("New branch", "Name:", "");
    Show(dialog);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.Edit(), "Pump 3");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    Render(dialog, "oneparamdlg");
    // Emptying the edit checks the other direction: OK has to go grey again, not just light up
    // once.
    QTest::keyClick(dialog.Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.Edit(), Qt::Key_Delete);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClick(dialog.Edit(), Qt::Key_Return); // refused while empty
    // A QDialog that was never closed also reports Rejected, so the visibility check is what tells
    // a refused Return from a cancel.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(dialog.Edit(), "Fan");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetValue(), "Fan");
}

TEST(OneValueDialogsWidget, EditComboRefusesNonNumbersButTakesProposals)
{
    Messages messages;
    OneParamEditComboDlg dialog("Speed", "RPM:", {"< None >", "1500"}, "");
    Show(dialog);
    for (const char* refused : {"-1", "abc"}) {
        // Clears the text refused before; otherwise the second round would type "-1abc".
        dialog.Combo()->setEditText("");
        QTest::keyClicks(dialog.Combo()->lineEdit(), refused);
        QTest::keyClick(dialog.Combo()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << refused;
    }
    EXPECT_EQ(messages.shown, (QStringList{"Error: Invalid value", "Error: Invalid value"}));
    // Entry 0 is "< None >", which is no number either, but it passes because it is one of the
    // proposals.
    dialog.Combo()->setCurrentIndex(0);
    Render(dialog, "oneparameditcombo");
    QTest::keyClick(dialog.Combo()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.value, "< None >");
}

TEST(OneValueDialogsWidget, DateIntervalEndsAfterTheLastDayAndRefusesReversedDays)
{
    Messages messages;
    const double day = 86400000.0;
    {
        // With both limits open the date edits start disabled, and Return hands the same open
        // limits back.
        DateIntervalDlg dialog("Time filter", nullptr, OneValueRules::kOpenFrom, OneValueRules::kOpenTo);
        Show(dialog);
        EXPECT_FALSE(dialog.FromDate()->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.from, OneValueRules::kOpenFrom);
        EXPECT_EQ(dialog.to, OneValueRules::kOpenTo);
    }
    {
        // The end is exclusive: 12 * day is the midnight that closes 12 January, so the dialog
        // shows the 12th.
        DateIntervalDlg dialog("Time filter", nullptr, 10 * day, 12 * day); // days 11 and 12 of January 2000
        Show(dialog);
        EXPECT_EQ(dialog.FromDate()->date(), QDate(2000, 1, 11));
        EXPECT_EQ(dialog.ToDate()->date(), QDate(2000, 1, 12));
        Render(dialog, "dateinterval");
        // With both dates on the 11th the interval runs from 10 * day to 11 * day, the midnight
        // after the last day.
        dialog.ToDate()->setDate(QDate(2000, 1, 11));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted); // one whole day
        EXPECT_EQ(dialog.from, 10 * day);
        EXPECT_EQ(dialog.to, 11 * day);
    }
    {
        DateIntervalDlg dialog("Time filter", nullptr, 10 * day, 12 * day);
        Show(dialog);
        dialog.ToDate()->setDate(QDate(2000, 1, 5));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.shown, QStringList{"Warning: Date from, must be lower than date to."});
        // Switching the end limit off takes the reversed date out of play, so the same Return now
        // passes.
        QTest::mouseClick(dialog.ToBox(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ToDate()->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.to, OneValueRules::kOpenTo);
    }
}

TEST(OneValueDialogsWidget, LimitedInputCutsAPastedText)
{
    CEditInput dialog(nullptr, "Route name", 15, "old");
    Show(dialog);
    QApplication::clipboard()->setText("12345678901234567890");
    // Twenty characters are pasted against a limit of 15. The result has no trace of "old", so the
    // paste replaces the starting text.
    QTest::keyClick(dialog.Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.Edit()->text(), "123456789012345");
    EXPECT_EQ(dialog.Edit()->cursorPosition(), 15);
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog.value, "123456789012345");
}

TEST(OneValueDialogsWidget, ChoicesAndTheCheckMessage)
{
    const std::vector<std::pair<QString, int>> pairs = {{"Unit 1", 11}, {"Unit 2", 12}};
    // No pair has the value 99, so the list falls back to its first entry. Down then moves to
    // index 1, and Return stores 12 and "Unit 2".
    OneParamComboStrIntDlg choice("Online unit", "Unit:", &pairs, 99);
    Show(choice);
    EXPECT_EQ(choice.Combo()->currentIndex(), 0);
    QTest::keyClick(choice.Combo(), Qt::Key_Down);
    QTest::keyClick(choice.Combo(), Qt::Key_Return);
    EXPECT_EQ(choice.value, 12);
    EXPECT_EQ(choice.text, "Unit 2");

    bool ticked = false;
    // The flag is written through the pointer on acceptance only: tick and Escape leave it false,
    // tick and Return set it.
    MessageWithCheck message("Warning", "Old system", "Do not show this message again", &ticked);
    Show(message);
    QTest::mouseClick(message.Box(), Qt::LeftButton);
    QTest::keyClick(&message, Qt::Key_Escape);
    EXPECT_FALSE(ticked); // Escape stores nothing
    MessageWithCheck again("Warning", "Old system", "Do not show this message again", &ticked);
    Show(again);
    QTest::mouseClick(again.Box(), Qt::LeftButton);
    QTest::keyClick(&again, Qt::Key_Return);
    EXPECT_TRUE(ticked);
}
