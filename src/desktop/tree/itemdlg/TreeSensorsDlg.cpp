/*
 * Shows one group of sensor placements as a table, with a row for each property and a column for
 * each placement. What is shown comes from the model's texts. A finished edit goes to a handler
 * that updates the model, then Rebuild discards the rows and draws them again, because one change
 * can lock, fill or rename other rows. Text still being typed also flows into the model,
 * unchecked, and is parsed when the edit ends or the placements are stored.
 */
#include "tree/itemdlg/TreeSensorsDlg.h"

#include "tree/itemdlg/TreeSensorsTexts.h"

#include "app/controls/OneValueDialogs.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <QComboBox>
#include <QResizeEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The column must be below the group's column count; for group 3 that means 0 to 2, the bounds of
// the array.
QString ColumnTitle(int group, int column)
{
    if (group == 1)
        return g_strChannelSensors.Channel_1D;
    if (group == 2)
        return column == 0 ? g_strChannelSensors.Channel_2D_A : g_strChannelSensors.Channel_2D_B;
    const QString* titles[3] = {&g_strChannelSensors.Channel_3D_X, &g_strChannelSensors.Channel_3D_Y,
                                &g_strChannelSensors.Channel_3D_Z};
    return *titles[column];
}

} // namespace

// The message callback captures this, which holds because the model is a member and ends with the
// page. The table stays without rows until LoadPlacements calls Rebuild.
CTreeSensorsDlg::CTreeSensorsDlg(I_Db* db, std::vector<CBranch*> selection, int group, QWidget* parent)
    : QWidget(parent)
    , m_model(db, std::move(selection), group,
              [this](const QString& text) { ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, text); })
    , m_grid(new QTableWidget(this))
{
    // The two extra columns are the property name in front and a free text behind, so group 3 has
    // 5 columns.
    m_grid->setColumnCount(m_model.Columns() + 2);
    QStringList titles{g_strTreeSensorsDlg.Property};
    for (int c = 0; c < m_model.Columns(); ++c)
        titles << ColumnTitle(m_model.Group(), c);
    titles << QString();
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid);
}

void CTreeSensorsDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc inside the page do nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    // The base class ignores a key it does not use, which passes it on to the parent. The early
    // return above leaves the event accepted instead, so Enter and Esc stop here and do not
    // trigger the dialog's buttons.
    QWidget::keyPressEvent(event);
}

void CTreeSensorsDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeColumns();
}

// The 8 is the left and right layout margin of 4 each. With 400 pixels remaining and two
// placements, the name gets 100, each placement 60, and the last column 400 - 100 - 120 - 24 =
// 156.
void CTreeSensorsDlg::SizeColumns()
{
    // From the page's own width: the layout resizes the grid only after this event.
    const int width = std::max(0, this->width() - 8 - 2 * m_grid->frameWidth() -
                                      (m_grid->verticalScrollBar()->isVisible() ? m_grid->verticalScrollBar()->width() : 0));
    m_grid->setColumnWidth(0, width / 4);
    for (int c = 0; c < m_model.Columns(); ++c)
        m_grid->setColumnWidth(c + 1, int(width * 0.15));
    // On a very narrow page the rest turns negative, as with 60 pixels and three placements: 60 -
    // 15 - 27 - 24 = -6. It is then held at 0.
    m_grid->setColumnWidth(m_model.Columns() + 1,
                           std::max(0, width - width / 4 - m_model.Columns() * int(width * 0.15) - 24));
}

void CTreeSensorsDlg::LoadPlacements(const TreeSensorRec* first, const TreeSensorRec* second,
                                     const TreeSensorRec* third)
{
    m_model.LoadPlacements(first, second, third);
    Rebuild();
}

int CTreeSensorsDlg::StorePlacements(TreeSensorRec* first, TreeSensorRec* second, TreeSensorRec* third)
{
    return m_model.StorePlacements(first, second, third);
}

// Appends one property row. With firstOnly the property belongs to the whole group, so just the
// first placement gets an editor. changed runs when an edit is finished; raw, if given, runs on
// each change of the text.
void CTreeSensorsDlg::AddRow(const QString& name, Edit edit, const QStringList& choices, bool firstOnly,
                             const std::function<QString(const TreeSensorsModel::Texts&, int)>& text,
                             const std::function<void(int column, const QString& text)>& changed,
                             const QString& extra, const std::function<void(int column, const QString& text)>& raw)
{
    const int row = m_row++;
    m_grid->setRowCount(m_row);
    auto* title = new QTableWidgetItem(name);
    title->setFlags(Qt::ItemIsEnabled);
    m_grid->setItem(row, 0, title);
    // The sensor row must be the first one added. It stays editable when the sensor is none or
    // ignore; otherwise there would be no way to choose a sensor again.
    const bool sensorRow = row == 0;
    const bool input = sensorRow || m_model.InputAllowed();
    for (int c = 0; c < m_model.Columns(); ++c) {
        const TreeSensorsModel::Texts& texts = m_model.Column(c);
        const bool own = sensorRow || m_model.InputAllowed();
        // A locked column shows a value only if it inherits one; without an owner above it the
        // cell stays blank.
        const QString shown = own || m_model.HasInherited(c) ? text(texts, c) : QString();
        if (!input || (firstOnly && c > 0) || !own) {
            auto* item = new QTableWidgetItem(shown);
            item->setFlags(Qt::ItemIsEnabled);
            m_grid->setItem(row, c + 1, item);
            continue;
        }
        if (edit == Edit::Line) {
            auto* line = new QLineEdit(shown, m_grid);
            line->setFrame(false);
            // Typed text reaches the model at once, so that OK reads it without focus changes.
            if (raw)
                connect(line, &QLineEdit::textChanged, this, [c, raw](const QString& v) { raw(c, v); });
            connect(line, &QLineEdit::editingFinished, this, [this, line, c, changed] {
                const QString value = line->text();
                // Rebuild removes the very editor that is sending this signal, so the work waits
                // for the next turn of the event loop. The value is read beforehand, since the
                // editor may be gone by then. With this as context, the call is dropped if the
                // page is destroyed first.
                QTimer::singleShot(0, this, [this, c, value, changed] { changed(c, value); Rebuild(); });
            });
            m_grid->setCellWidget(row, c + 1, line);
            continue;
        }
        auto* combo = new QComboBox(m_grid);
        combo->setEditable(edit == Edit::Combo);
        combo->addItems(choices);
        // Set before the signals are connected, so filling the box does not count as an edit.
        combo->setCurrentText(shown);
        if (raw)
            connect(combo, &QComboBox::currentTextChanged, this, [c, raw](const QString& v) { raw(c, v); });
        if (edit == Edit::List) {
            connect(combo, &QComboBox::activated, this, [this, combo, c, changed] {
                const QString value = combo->currentText();
                QTimer::singleShot(0, this, [this, c, value, changed] { changed(c, value); Rebuild(); });
            });
        } else {
            // lineEdit() exists because the box was made editable above. Typed text ends with
            // editingFinished and a pick from the list with activated, so both lead to the same
            // handler.
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo, c, changed] {
                const QString value = combo->currentText();
                QTimer::singleShot(0, this, [this, c, value, changed] { changed(c, value); Rebuild(); });
            });
            connect(combo, &QComboBox::activated, this, [this, combo, c, changed] {
                const QString value = combo->currentText();
                QTimer::singleShot(0, this, [this, c, value, changed] { changed(c, value); Rebuild(); });
            });
        }
        m_grid->setCellWidget(row, c + 1, combo);
    }
    auto* last = new QTableWidgetItem(extra);
    last->setFlags(Qt::ItemIsEnabled);
    m_grid->setItem(row, m_model.Columns() + 1, last);
}

// Resetting m_row makes the Sensor row number 0 again, which AddRow relies on. The handlers hold a
// reference to the model member, so they stay valid across rebuilds.
void CTreeSensorsDlg::Rebuild()
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_row = 0;
    TreeSensorsModel& m = m_model;
    AddRow(t.Sensor, Edit::List, m.sensorChoices, true,
           [&m](const TreeSensorsModel::Texts&, int) { return m.Column(0).sensor; },
           [&m](int, const QString& v) { m.OnSensor(v); }, m.InheritedFromText());
    AddRow(t.Type, Edit::List, m.typeChoices, true, [](const auto& x, int) { return x.type; },
           [&m](int, const QString& v) { m.OnType(v); });
    // The two online texts belong to the page and not to a column, so they are stored in the model
    // first and OnOnline then reads them from there.
    if (m.OnlineRowsShown()) {
        AddRow(g_strCommon.OnlieUnit, Edit::List, m.onlineUnitChoices, true,
               [&m](const auto&, int) { return m.onlineUnit; },
               [&m](int, const QString& v) { m.onlineUnit = v; m.OnOnline(); });
        AddRow(t.EnableInOnline, Edit::List, m.onlineChannelChoices, true,
               [&m](const auto&, int) { return m.onlineChannel; },
               [&m](int, const QString& v) { m.onlineChannel = v; m.OnOnline(); });
    }
    AddRow(t.Channel, Edit::Combo, m.channelChoices, false, [](const auto& x, int) { return x.channel; },
           [&m](int c, const QString& v) { m.OnChannel(c, v); }, {},
           [&m](int c, const QString& v) { m.Column(c).channel = v; });
    // The raw handler must not parse: typing "0.1" passes through "0", which OnSensitivity would
    // refuse with a message. It just stores the text, and the check follows when the edit ends.
    AddRow(m.SensitivityRowName(), Edit::Line, {}, false, [](const auto& x, int) { return x.sensitivity; },
           [&m](int c, const QString& v) { m.OnSensitivity(c, v); }, {},
           [&m](int c, const QString& v) { m.Column(c).sensitivity = v; });
    AddRow(m.OffsetRowName(), Edit::Combo, m.offsetChoices, false, [](const auto& x, int) { return x.offset; },
           [&m](int c, const QString& v) { m.OnOffset(c, v); }, {},
           [&m](int c, const QString& v) { m.Column(c).offset = v; });
    AddRow(t.Unit, Edit::List, m.unitChoices, true, [](const auto& x, int) { return x.unit; },
           [&m](int, const QString& v) { m.OnUnit(v); });
    AddRow(t.ICP, Edit::List, m.icpChoices, true, [](const auto& x, int) { return x.icp; },
           [&m](int, const QString& v) { m.OnIcp(v); });
    // Angle and direction are only stored as text here. An angle is parsed at the next
    // StorePlacements, which the sensor, type, unit, ICP and online handlers also call.
    AddRow(t.Angle, Edit::Combo, m.angleChoices, false, [](const auto& x, int) { return x.angle; },
           [&m](int c, const QString& v) { m.Column(c).angle = v; }, {},
           [&m](int c, const QString& v) { m.Column(c).angle = v; });
    AddRow(t.Direction, Edit::Combo, m.directionChoices, false, [](const auto& x, int) { return x.direction; },
           [&m](int c, const QString& v) { m.Column(c).direction = v; }, {},
           [&m](int c, const QString& v) { m.Column(c).direction = v; });
    SizeColumns();
}
