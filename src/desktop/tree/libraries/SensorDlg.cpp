#include "tree/libraries/SensorDlg.h"

#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "settings/StrCommon.h"

#include <algorithm>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

SensorLibrary::EditFn& EditHook()
{
    static SensorLibrary::EditFn hook;
    return hook;
}

const QColor kStripe(255, 250, 205);

} // namespace

CSensorEditDlg::CSensorEditDlg(SensorRec* sensor, QWidget* parent)
    : QDialog(parent)
    , m_sensor(sensor)
    , m_name(new QLineEdit(this))
    , m_type(new QComboBox(this))
    , m_sensitivity(new QLineEdit(this))
    , m_sensitivityUnit(new QLabel(this))
    , m_offset(new QComboBox(this))
    , m_offsetUnit(new QLabel(this))
    , m_unit(new QComboBox(this))
    , m_icp(new QCheckBox(g_strSensorDlg.ICP, this))
{
    setWindowTitle(g_strSensorDlg.TitleEdit);
    m_type->addItems({g_strSensorDlg.Type_Volt, g_strSensorDlg.Type_Current});
    m_offset->setEditable(true);
    m_offset->addItems({QStringLiteral("0"), g_strSensorDlg.Undefined});
    m_unit->setEditable(true);
    m_unit->setInsertPolicy(QComboBox::NoInsert);
    m_unit->addItems(SensorEditRules::SensorUnitTexts());

    const SensorEditState state = SensorEditRules::Init(*m_sensor);
    m_name->setText(state.name);
    m_type->setCurrentIndex(state.current ? 1 : 0);
    m_sensitivity->setText(state.sensitivity);
    m_offset->setCurrentText(state.offset);
    if (state.unit >= 0)
        m_unit->setCurrentIndex(state.unit);
    else {
        m_unit->setCurrentIndex(-1);
        m_unit->setEditText(state.unitText);
    }
    m_icp->setChecked(state.icp);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(g_strSensorDlg.Name, this), row, 0);
    grid->addWidget(m_name, row++, 1, 1, 2);
    grid->addWidget(new QLabel(g_strSensorDlg.Type, this), row, 0);
    grid->addWidget(m_type, row++, 1);
    grid->addWidget(new QLabel(g_strSensorDlg.Sensitivity, this), row, 0);
    grid->addWidget(m_sensitivity, row, 1);
    grid->addWidget(m_sensitivityUnit, row++, 2);
    grid->addWidget(new QLabel(g_strSensorDlg.Offset, this), row, 0);
    grid->addWidget(m_offset, row, 1);
    grid->addWidget(m_offsetUnit, row++, 2);
    grid->addWidget(new QLabel(g_strSensorDlg.Unit, this), row, 0);
    grid->addWidget(m_unit, row++, 1);
    grid->addWidget(m_icp, row++, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK);
    buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSensorEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSensorEditDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_type, &QComboBox::currentIndexChanged, this, &CSensorEditDlg::UpdateUnitLabels);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &CSensorEditDlg::UpdateUnitLabels);
    connect(m_unit, &QComboBox::editTextChanged, this, &CSensorEditDlg::UpdateUnitLabels);
    UpdateUnitLabels();
    m_name->setFocus();
    m_name->selectAll();
}

SensorEditState CSensorEditDlg::State() const
{
    SensorEditState state;
    state.name = m_name->text();
    state.current = m_type->currentIndex() == 1;
    state.sensitivity = m_sensitivity->text();
    state.offset = m_offset->currentText();
    // A typed text that equals an item counts as that item.
    const int index = m_unit->findText(m_unit->currentText(), Qt::MatchExactly);
    state.unit = index;
    state.unitText = m_unit->currentText();
    state.icp = m_icp->isChecked();
    return state;
}

void CSensorEditDlg::UpdateUnitLabels()
{
    const SensorEditState state = State();
    m_sensitivityUnit->setText(SensorEditRules::SensitivityUnitLabel(state));
    m_offsetUnit->setText(SensorEditRules::OffsetUnitLabel(state));
}

void CSensorEditDlg::accept()
{
    QString message;
    switch (SensorEditRules::Apply(State(), *m_sensor, message)) {
    case SensorEditRules::Refusal::None:
        QDialog::accept();
        return;
    case SensorEditRules::Refusal::BlankName:
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, message);
        m_name->setFocus();
        m_name->selectAll();
        return;
    case SensorEditRules::Refusal::BadSensitivity:
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, message);
        m_sensitivity->setFocus();
        m_sensitivity->selectAll();
        return;
    case SensorEditRules::Refusal::BadOffset:
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, message);
        m_offset->setFocus();
        return;
    }
}

void CSensorDlg::SetEditHook(SensorLibrary::EditFn hook) { EditHook() = std::move(hook); }

CSensorDlg::CSensorDlg(I_Db* db, QWidget* parent, SensorLibrary::RightFn hasRight)
    : QDialog(parent)
    , m_library(db, std::move(hasRight))
    , m_list(new QTreeWidget(this))
    , m_add(new QPushButton(g_strSensorDlg.Add, this))
    , m_edit(new QPushButton(g_strCommon.Edit, this))
    , m_remove(new QPushButton(g_strSensorDlg.Remove, this))
{
    setWindowTitle(g_strSensorDlg.Title);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({g_strSensorDlg.Name, g_strSensorDlg.Settings});
    m_list->header()->resizeSection(0, 100);
    m_list->header()->resizeSection(1, 185);
    m_list->setMinimumWidth(300);
    auto* close = new QPushButton(g_strCommon.Close, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &CSensorDlg::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CSensorDlg::OnEdit);
    connect(m_remove, &QPushButton::clicked, this, &CSensorDlg::OnRemove);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    Fill();
}

void CSensorDlg::Fill()
{
    m_list->clear();
    int index = 0;
    for (const SensorLibrary::Row& row : m_library.Rows()) {
        auto* item = new QTreeWidgetItem(m_list, {row.name, row.settings});
        item->setData(0, Qt::UserRole, index);
        item->setToolTip(1, row.settings);
        if (index % 2 == 1) {
            item->setBackground(0, kStripe);
            item->setBackground(1, kStripe);
        }
        ++index;
    }
    // Names as long as they are, never below the first width.
    m_list->resizeColumnToContents(0);
    m_list->header()->resizeSection(0, std::max(100, m_list->header()->sectionSize(0)));
    // The list is as wide as both columns, so that the settings are not hidden
    // behind a horizontal scroll bar.
    m_list->resizeColumnToContents(1);
    const int settings = std::max(185, m_list->header()->sectionSize(1));
    m_list->header()->resizeSection(1, settings);
    const int slack = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    m_list->setMinimumWidth(std::max(300, m_list->header()->sectionSize(0) + settings + slack));
}

bool CSensorDlg::RunEdit(SensorRec& sensor)
{
    if (EditHook())
        return EditHook()(sensor);
    CSensorEditDlg dialog(&sensor, this);
    return dialog.exec() == QDialog::Accepted;
}

bool CSensorDlg::CheckRight()
{
    if (m_library.MayWrite())
        return true;
    ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoPremision);
    return false;
}

void CSensorDlg::OnAdd()
{
    if (!CheckRight())
        return;
    if (m_library.Add([this](SensorRec& s) { return RunEdit(s); }))
        Fill();
}

void CSensorDlg::OnEdit()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount() && !first; ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            first = m_list->topLevelItem(i);
    }
    if (!first || !CheckRight())
        return;
    const int top = m_list->indexAt(QPoint(1, 1)).row();
    if (!m_library.Edit(first->data(0, Qt::UserRole).toInt(), [this](SensorRec& s) { return RunEdit(s); }))
        return;
    Fill();
    if (top >= 0 && top < m_list->topLevelItemCount())
        m_list->scrollToItem(m_list->topLevelItem(top), QAbstractItemView::PositionAtTop);
}

void CSensorDlg::OnRemove()
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    if (rows.empty() || !CheckRight())
        return;
    if (m_library.Remove(rows, [this](const QString& question) {
            return TreeDlgPrompts::Ask(this, g_strCommon.Confirm, question, true);
        }))
        Fill();
}
