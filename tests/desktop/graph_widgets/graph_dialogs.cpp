/*
 * Checks the small dialogs of a graph window: label, unit, band and zoom. Each test builds the
 * dialog from plain values or a model, sets its fields through accessors or child lookup, calls
 * accept or presses a key, and reads the outcome without a user. Where input can be refused, the
 * message is read back from the dialog and its result shows whether it closed. The unit test for
 * translations changes a global string table and must put it back.
 */
#include "graph_widgets/GraphDialogs.h"

#include "settings/StrCellDlg.h"
#include "settings/StrDataType.h"

#include "common/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(LabelDialog, EnterAcceptsAndCtrlEnterBreaksTheLine)
{
    const QString stored = QStringLiteral("ab\ncd\ref");
    // A lone carriage return is the stored line break and becomes a CR LF pair, which gives two
    // lines here: "abcd" and "ef".
    const CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, 1);
    EXPECT_EQ(model.text, QStringLiteral("abcd\r\nef")); // bare line feeds dropped
    EXPECT_EQ(model.linkToValue, 1);
    // The link value 1 is kept, but 5 falls back to 0. A null text gives an empty label.
    EXPECT_EQ(CLabelDlgModel::ForLabel(&stored, 5).linkToValue, 0);
    EXPECT_EQ(CLabelDlgModel::ForLabel(nullptr, 5).text, QString());

    CLabelAddOrEditDlg dlg(model);
    dlg.show();
    // The text edit holds its lines with a single line feed, so the pairs of the model are gone
    // here and come back in GetText.
    EXPECT_EQ(dlg.Edit()->toPlainText(), QStringLiteral("abcd\nef"));
    // The cursor goes to the end first, so that the new break and the "g" follow "ef".
    dlg.Edit()->moveCursor(QTextCursor::End);
    QTest::keyClick(dlg.Edit(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(dlg.Edit(), "g");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    QTest::keyClick(dlg.Edit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetText(), QStringLiteral("abcd\r\nef\r\ng"));
    EXPECT_EQ(dlg.GetLinkToValue(), 1);
}

TEST(UnitDialog, DefaultItemFirstAndTheEmptyUnitForIt)
{
    const std::vector<UnitDesc> offered{UnitDesc{UR_Hz, UP_None}, UnitDesc{UR_RPM, UP_None}};
    struct Case
    {
        const char* name;
        UnitDesc display;
        int selection;
        int row;
    };
    // Index 0 is the global default, so Hz is at 1 and RPM at 2. A shown unit that is not in the
    // list selects the default, which is returned as UR_None rather than as Hz.
    const Case cases[] = {
        {"shown unit offered", UnitDesc{UR_RPM, UP_None}, 2, UR_RPM},
        {"shown unit not offered", UnitDesc{UR_CPM, UP_None}, 0, UR_None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CChangeUnitDlg dlg(offered, UnitDesc{UR_Hz, UP_None}, c.display);
        ASSERT_EQ(dlg.Combo()->count(), 3);
        EXPECT_EQ(dlg.Combo()->itemText(0), QStringLiteral("< Use from global - Hz >"));
        EXPECT_EQ(dlg.Combo()->itemData(0).toInt(), CUnitDlgModel::kUseGlobal);
        EXPECT_EQ(dlg.Combo()->currentIndex(), c.selection);
        dlg.accept();
        EXPECT_EQ(dlg.GetResult().row, c.row);
        EXPECT_EQ(dlg.GetResult().prefix, UP_None);
    }
}

TEST(UnitDialog, TranslationWithWrongPlaceholdersFallsBackToEnglish)
{
    // The string table is shared by the whole program. The loop uses EXPECT, which does not leave
    // the function, so the restore at the end is reached even after a failed case.
    const QString saved = g_strUnits.useFromGlobal;
    // A format with a single %s is used as given. One with more placeholders, or with another
    // kind, is dropped for the English text.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("< Global: %s >"), QStringLiteral("< Global: Hz >")},
        {QStringLiteral("< %s %s %n >"), QStringLiteral("< Use from global - Hz >")},
        {QStringLiteral("< %d >"), QStringLiteral("< Use from global - Hz >")},
    };
    for (const auto& [format, expected] : cases)
    {
        g_strUnits.useFromGlobal = format;
        EXPECT_EQ(UseFromGlobalText(QStringLiteral("Hz")), expected) << format.toStdString();
    }
    g_strUnits.useFromGlobal = saved;
}

TEST(BandDialog, FieldChecksInOrderAndUnlimitedBands)
{
    // Limits of -DBL_MAX and DBL_MAX mean that the band is open on that side, and they show as
    // empty fields instead of numbers.
    CBandAddEdit unlimited("B1", 2, 7, -DBL_MAX, DBL_MAX, false);
    EXPECT_EQ(unlimited.FromEdit()->text(), QString());
    EXPECT_EQ(unlimited.ToEdit()->text(), QString());
    EXPECT_EQ(unlimited.windowTitle(), g_strBands.AddBand);

    struct Case
    {
        const char* name;
        const char* bandName;
        const char* from;
        const char* to;
        QString message;
    };
    // Each refused case leaves one field empty, and an empty expected message means that the
    // dialog accepts. The last case passes 100 to 50 through unswapped.
    const Case cases[] = {
        {"no name", "", "1", "2", g_strBands.Msg_NameMustBeEntered},
        {"no minimum", "B", "", "2", g_strBands.Msg_MinMustBeEntered},
        {"no maximum", "B", "100", "", QStringLiteral("Maximum must be entered!")},
        {"reversed limits are the caller's concern", "B", "100", "50", QString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBandAddEdit dlg("", 9, 0, 10, 20, true);
        // The refusal is read through GetLastMessage, so no message box has to be answered.
        dlg.showMessages = false;
        EXPECT_EQ(dlg.windowTitle(), g_strBands.EditBand);
        dlg.NameEdit()->setText(c.bandName);
        dlg.FromEdit()->setText(c.from);
        dlg.ToEdit()->setText(c.to);
        dlg.accept();
        EXPECT_EQ(dlg.GetLastMessage(), c.message);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.message.isEmpty());
        if (c.message.isEmpty())
        {
            EXPECT_EQ(dlg.GetModel().lower, 100.0);
            EXPECT_EQ(dlg.GetModel().upper, 50.0);
            EXPECT_EQ(dlg.GetModel().unitCode, 1); // unknown code 9: the first item
            EXPECT_EQ(dlg.GetModel().detectorCode, CBandDlgModel::kDetectorRms);
        }
    }
}

TEST(ZoomDialog, InvalidPageStaysOpenAndAutoRestoresTypedNumbers)
{
    CScale scale(0, 100), autoRange(0, 200);
    int state = 2;
    CZoomDlgModel model;
    // The model is given the addresses of the scale, the auto range and the state, so these locals
    // must outlive the dialog; accepting writes the new limits into the scale.
    ASSERT_TRUE(model.AddScale("Frequency", &scale, &autoRange, "Hz", &state));
    CZoomDlg dlg(&model);
    dlg.showMessages = false;
    // The fields are found by type, so the test relies on the minimum being the first child edit
    // and the maximum the second.
    auto edits = dlg.findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    auto* autoBox = dlg.findChild<QCheckBox*>();
    ASSERT_NE(autoBox, nullptr);
    EXPECT_FALSE(autoBox->isChecked());
    // Equal limits leave a range of no width, which the dialog refuses.
    edits[0]->setText("5");
    edits[1]->setText("5");
    dlg.accept();
    EXPECT_EQ(dlg.GetLastMessage(), QStringLiteral("Scale Frequency is invalid"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // A refused page leaves the caller's scale as it was.
    EXPECT_EQ(scale.max, 100.0);

    edits[0]->setText("12");
    edits[1]->setText("80");
    // Switching auto on locks the fields; switching it off must bring back the typed 12 and 80,
    // not the auto range of 0 to 200.
    autoBox->setChecked(true);
    EXPECT_FALSE(edits[0]->isEnabled());
    autoBox->setChecked(false);
    EXPECT_EQ(edits[0]->text(), FormatNumber(12, 4));
    EXPECT_EQ(edits[1]->text(), FormatNumber(80, 4));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(scale.min, 12.0);
    EXPECT_EQ(scale.max, 80.0);
}

} // namespace
