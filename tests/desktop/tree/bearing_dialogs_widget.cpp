#include "tree/BearingDialogs.h"
#include "desktop/tree/BearingPromptsScript.h"

#include "model/BearingLibrary.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Render(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

BearingRec Bearing(const char* name, double nb, double bd, double pd, double ca)
{
    BearingRec b;
    b.Name = QString::fromLatin1(name);
    b.NB = nb;
    b.BD = bd;
    b.PD = pd;
    b.CA = ca;
    return b;
}

class BearingDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("UserBearings.lbr"));
        BearingRec direct = Bearing("NU220", 0, 0, 0, 0);
        direct.Ver = 1;
        direct.FTF = 0.43;
        direct.BSF = 2.9;
        direct.BPFO = 6.1;
        direct.BPFI = 7.9;
        std::vector<BearingRec> list{Bearing("6205", 9, 7.94, 39.04, 0), Bearing("6201", 7, 6, 22, 0),
                                     Bearing("6200", 8, 4.76, 19.5, 0), direct, Bearing("7310", 13, 19.05, 77.5, 40)};
        std::vector<BearingLibraryRecord> records;
        BearingsToRecords(records, list);
        ASSERT_EQ(SaveBearingLibrary(records, path), BLC_Ok);
    }

    QTemporaryDir dir;
    QString path;
    BearingPromptsScript prompts;
};

TEST_F(BearingDialogsTest, UserDialogShowsBothModesAndSavesOnEsc)
{
    BearingUserDlg dlg(nullptr, &prompts, path);
    QTableView* list = dlg.List();
    ASSERT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("6200"));
    EXPECT_EQ(list->model()->index(4, 1).data().toString(), QStringLiteral("< None >"));
    EXPECT_EQ(dlg.Counter()->text(), QStringLiteral("1 / 5"));
    EXPECT_TRUE(dlg.SizesRadio()->isChecked());
    EXPECT_TRUE(dlg.ValueBox(0)->isEnabled());
    EXPECT_FALSE(dlg.ValueBox(4)->isEnabled());
    EXPECT_NE(dlg.Computed(0)->text(), QStringLiteral("-"));
    Render(dlg, "bearing_user_sizes.png");

    dlg.SelectLine(4);
    EXPECT_TRUE(dlg.CoefRadio()->isChecked());
    EXPECT_FALSE(dlg.ValueBox(0)->isEnabled());
    EXPECT_TRUE(dlg.ValueBox(4)->isEnabled());
    EXPECT_EQ(dlg.Computed(0)->text(), QStringLiteral("-"));
    Render(dlg, "bearing_user_coefficients.png");

    // Enter on the list neither closes nor saves.
    list->setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());

    dlg.FindBox()->setText(QStringLiteral("nu2"));
    dlg.FindBox()->setFocus();
    QTest::keyClick(dlg.FindBox(), Qt::Key_Return);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().front().row(), 4);

    prompts.yes = true;
    dlg.DeleteSelected();
    EXPECT_EQ(list->model()->rowCount(), 4);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    std::vector<BearingLibraryRecord> records;
    ASSERT_EQ(LoadBearingLibrary(records, path), BLC_Ok);
    EXPECT_EQ(records.size(), 4u);
}

TEST_F(BearingDialogsTest, ImportAndFindResultDialogs)
{
    BearingImportDlg dlg(path, QStringLiteral("UserBearings.lbr"), nullptr, &prompts);
    EXPECT_EQ(dlg.Info()->text(), QStringLiteral("[5]"));
    dlg.List()->selectRow(1);
    dlg.AddSelected();
    dlg.List()->selectRow(4);
    dlg.AddSelected();
    dlg.List()->selectRow(1);
    dlg.AddSelected();
    EXPECT_EQ(dlg.Info()->text(), QStringLiteral("6201, NU220"));
    Render(dlg, "bearing_import.png");
    ASSERT_EQ(dlg.GetChosen().size(), 2u);
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    BearingFindResDlg found({Bearing("6200", 8, 1, 2, 0), Bearing("6201", 7, 1, 2, 0)}, nullptr);
    EXPECT_EQ(found.List()->currentRow(), 0);
    Render(found, "bearing_find_result.png");
    QTest::mouseClick(found.List()->viewport(), Qt::LeftButton, {},
                      found.List()->visualItemRect(found.List()->item(1)).center());
    EXPECT_EQ(found.GetChosen(), 1);
    EXPECT_EQ(found.result(), QDialog::Accepted);

    BearingNameDlg name(QString(), nullptr);
    name.show();
    auto* box = name.findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("6309"));
    EXPECT_EQ(name.GetName(), QStringLiteral("6309"));
}

} // namespace

namespace {

QPushButton* ButtonOf(QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

} // namespace

// A letter typed into a number box: "Save as" says which box holds no number
// and goes back to it, for each box of the mode; a complete bearing that only
// lacks a value still asks for all parameters.
TEST_F(BearingDialogsTest, SaveAsNamesTheBoxThatHoldsNoNumber)
{
    const struct
    {
        int line; // 0: "6200" in sizes, 4: "NU220" in coefficients
        int box;
        const char* typed;
        const char* told;
    } rows[] = {
        {0, 0, "9x", "Error: 'NB [-]' is not a number!"},
        {0, 1, "a", "Error: 'BD [mm]' is not a number!"},
        {0, 2, "abc", "Error: 'PD [mm]' is not a number!"},
        {0, 3, "4o", "Error: 'CA [°]' is not a number!"},
        {4, 4, "O.4", "Error: 'FTF' is not a number!"},
        {4, 7, "7,9,x", "Error: 'BPFI' is not a number!"},
        {0, 1, "", "Info: Please enter all parameters"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.told);
        BearingUserDlg dlg(nullptr, &prompts, path);
        dlg.show();
        QApplication::processEvents();
        dlg.SelectLine(row.line);
        QLineEdit* box = dlg.ValueBox(row.box);
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromUtf8(row.typed));
        QPushButton* saveAs = ButtonOf(dlg, QStringLiteral("Save as"));
        ASSERT_NE(saveAs, nullptr);
        prompts.told.clear();
        QTest::mouseClick(saveAs, Qt::LeftButton);
        ASSERT_EQ(prompts.told.size(), 1);
        EXPECT_EQ(prompts.told.front(), QString::fromUtf8(row.told));
        EXPECT_TRUE(prompts.proposedNames.isEmpty()) << "nothing is stored";
        if (row.typed[0]) {
            EXPECT_EQ(QApplication::focusWidget(), box) << "back in the box";
        }
        dlg.reject();
    }
}
