// The export dialog: its virtual list asks only for visible rows, Ctrl+A
// selects all, the selection goes to the file, and a picture for a look.
#include "graph_windows/ExportDataDlg.h"
#include "graph_windows/ExportWriters.h"

#include "GraphWndTestKit.h"
#include "StaticPlant.h"

#include "model/dbinterface/StatValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Drives the export list and dialog without a user: one test counts how often a large list is
// asked for cell texts, one selects rows and reads the written file back, one runs the modal
// dialog on cells with and without exportable data. Filled makes the models for the first two from
// the values of Values. The file prompt is replaced through the static SetPathChooser; the
// choosers capture locals of the test, so the hook is set back to nullptr before those go.
std::vector<StatValue> Values(int count)
{
    std::vector<StatValue> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        values[size_t(i)].SetTimeValue(1000.0 * i);
        // Values repeat from 1 to 7, and every third row, from row 0, has no speed.
        values[size_t(i)].Value = 1.0 + i % 7;
        values[size_t(i)].SpeedHz = i % 3 ? 25.0 : DBL_MAX;
    }
    return values;
}

ExportModel Filled(int count)
{
    ExportModel model;
    const std::vector<StatValue> values = Values(count);
    EXPECT_TRUE(model.FillFromValues(values.data(), count, {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 1},
                                     UnitDesc(UR_MeterPerSec, UP_Milli), UnitDesc(UR_RPM, UP_None), nullptr));
    return model;
}

} // namespace

TEST(ExportDialog, VirtualListAsksOnlyForVisibleRows)
{
    ExportModel model = Filled(100000);
    ExportTableModel table(&model);
    QTableView view;
    // Fixed row heights keep the header from asking the model for row contents to size itself,
    // which would add to the count.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&table);
    view.resize(600, 400);
    view.show();
    QImage picture(view.size(), QImage::Format_ARGB32);
    // render paints at once, so the calls are made before the counter is read, with no event loop
    // needed.
    view.render(&picture);
    const long calls = table.DataCalls();
    // The two extra rows allow for partly visible ones at the edges.
    const int visibleRows = view.height() / view.verticalHeader()->defaultSectionSize() + 2;
    EXPECT_GT(calls, 0);
    // A handful of texts per visible cell at most, never a pass over 100 000 rows.
    EXPECT_LT(calls, 8L * visibleRows * table.columnCount());
}

TEST(ExportDialog, CtrlASelectsAllAndTheSelectionIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExportDataDlg dialog(nullptr, Filled(10));
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.View()->model()->rowCount(), 10);
    EXPECT_TRUE(dialog.GetSelectedRows().empty());
    QItemSelectionModel* selection = dialog.View()->selectionModel();
    // The rows are picked out of order, and GetSelectedRows has to return them sorted.
    for (int row : {7, 2, 4})
        selection->select(dialog.View()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(dialog.GetSelectedRows(), (std::vector<int>{2, 4, 7}));
    const QString path = dir.filePath(QStringLiteral("three.csv"));
    // Stands in for the file prompt: it gives back the path and filter, and true means that the
    // user accepted.
    ExportDataDlg::SetPathChooser([&](QWidget*, const QString& proposed, QString& chosen, QString& filter) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Export")));
        chosen = path;
        filter = QStringLiteral("CSV (*.csv)");
        return true;
    });
    dialog.OpenFolderBox()->setChecked(false);
    ASSERT_TRUE(dialog.Export());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_EQ(written.count("\r\n"), 4);
    // The heading, then the selected rows in list order: rows 2, 4 and 7 were
    // measured at 2, 4 and 7 s with the values 3, 5 and 1 (small values: no
    // digit grouping can blur them).
    const QStringList lines = QString::fromLatin1(written).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].isEmpty());
    struct Row
    {
        const char* seconds;
        double value;
    };
    const Row rows[] = {{":00:02", 3.0}, {":00:04", 5.0}, {":00:07", 1.0}};
    for (int i = 0; i < 3; ++i) {
        const QString& line = lines[i + 1];
        EXPECT_TRUE(line.contains(QLatin1String(rows[i].seconds))) << line.toStdString();
        bool hasValue = false;
        // The locale isn't pinned here, so a decimal comma is turned into a point before parsing.
        // The date field doesn't parse as a number and is passed over; the small whole values
        // compare exactly.
        for (QString field : line.split(QStringLiteral("; "))) {
            bool ok = false;
            const double v = field.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            hasValue = hasValue || (ok && v == rows[i].value);
        }
        EXPECT_TRUE(hasValue) << "value " << rows[i].value << " in " << line.toStdString();
    }

    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(dialog.View(), &ctrlA);
    EXPECT_EQ(dialog.GetSelectedRows().size(), 10u);
    ExportDataDlg::SetPathChooser(nullptr);

    // The picture is saved just when the variable names a folder; an ordinary run skips it.
    const QByteArray render = qgetenv("PVX_RENDER_DIR");
    if (!render.isEmpty()) {
        QImage picture(dialog.size(), QImage::Format_ARGB32);
        dialog.render(&picture);
        picture.save(QDir(QString::fromLocal8Bit(render)).filePath(QStringLiteral("export_dialog_selected.png")));
    }
}

// A cell with nothing to export (a phase shift has no unit) is told so and
// never reaches the file prompt; a cell with values opens the dialog.
TEST(ExportDialog, CellWithNothingToExportGetsAMessageAndNoPrompt)
{
    struct InfoPrompts : graphkit::ScriptedPrompts
    {
        void ShowInfo(QWidget*, const QString& caption, const QString& text) override
        {
            infos << caption + QLatin1Char('|') + text;
        }
        QStringList infos;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    graphkit::StaticPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(dir.path()));
    CDataCellStatic* wideband = plant.Add(QStringLiteral("Velocity"), false, 3.0, 1.0, 5);
    auto* shift = new CDataCellPhaseShift(plant.db.get(), plant.point);
    shift->Name = QStringLiteral("Shift");
    plant.point->AddChild(shift);
    ASSERT_TRUE(shift->SaveToDb());
    // The shift has three stored values, so an empty store can't be why it is refused.
    std::vector<StatValue> stored(3);
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i].SetTimeValue(3600000.0 * double(i + 1));
        stored[i].Value = 1.0;
        stored[i].Value2 = 1.0;
    }
    int count = int(stored.size());
    ASSERT_TRUE(shift->StoreStatValues(stored.data(), count));

    struct Case
    {
        CDataCellStatic* cell;
        bool opens;
    };
    const Case cases[] = {{shift, false}, {wideband, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell->Name.toStdString());
        InfoPrompts prompts;
        int asked = 0;
        ExportDataDlg::SetPathChooser([&](QWidget*, const QString&, QString&, QString&) {
            ++asked;
            return false;
        });
        bool shown = false;
        // The dialog is modal: close it from the event loop it runs.
        QTimer::singleShot(0, [&] {
            // For the refused cell no dialog is active and the cast gives null. For the other,
            // reject ends the modal loop; without it RunExportDialog wouldn't return.
            if (auto* dialog = qobject_cast<ExportDataDlg*>(QApplication::activeModalWidget())) {
                shown = true;
                EXPECT_GT(dialog->Model().RowCount(), 0);
                dialog->reject();
            }
        });
        UnitDesc unit;
        GetCellDisplayUnit(c.cell, unit);
        // The result tells whether the dialog opened, not whether a file was written: it is true
        // although the dialog is rejected.
        EXPECT_EQ(RunExportDialog(nullptr, c.cell, unit), c.opens);
        // In the refused case no modal loop ran the timer. It has to fire here, while the local
        // shown that it captures by reference still exists.
        QApplication::processEvents();
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(asked, 0);
        if (c.opens)
            EXPECT_TRUE(prompts.infos.isEmpty());
        else
            EXPECT_EQ(prompts.infos, QStringList{QStringLiteral("Export|No Data")});
        ExportDataDlg::SetPathChooser(nullptr);
    }
}
