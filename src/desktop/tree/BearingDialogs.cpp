#include "tree/BearingDialogs.h"

#include "tree/TableSelection.h"
#include "app/controls/InfoWindow.h"
#include "app/controls/SmallControls.h"
#include "common/DataPaths.h"
#include "db_server/PvxMdbSrv.h"
#include "model/BearingLibrary.h"
#include "model/dbinterface/DbError.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kListWidth = 760;

QTableView* MakeBearingList(QWidget* parent, BearingListModel* model)
{
    auto* list = new QTableView(parent);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->setMinimumWidth(kListWidth);
    // Name 0.2 of the width less 23, each value 0.1 of it.
    const int w = kListWidth - 23;
    list->setColumnWidth(0, w * 2 / 10);
    for (int c = 1; c < 9; ++c)
        list->setColumnWidth(c, w / 10);
    return list;
}

QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Enter must never press a button by default.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

bool IsEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

BearingListModel::BearingListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void BearingListModel::SetBearings(const std::vector<BearingRec>* bearings)
{
    beginResetModel();
    m_bearings = bearings;
    endResetModel();
}

void BearingListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int BearingListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_bearings ? 0 : int(m_bearings->size());
}

int BearingListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 9;
}

QVariant BearingListModel::data(const QModelIndex& index, int role) const
{
    if (!m_bearings || !index.isValid() || index.row() >= int(m_bearings->size()))
        return {};
    if (role == Qt::BackgroundRole)
        return SmallControlRules::ZebraRowColor(index.row());
    if (role != Qt::DisplayRole)
        return {};
    const BearingRec& b = (*m_bearings)[std::size_t(index.row())];
    const double values[] = {b.NB, b.BD, b.PD, b.CA, b.FTF, b.BSF, b.BPFO, b.BPFI};
    return index.column() == 0 ? b.Name : FormatBearingValue(values[index.column() - 1]);
}

QVariant BearingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 8)
        return {};
    const QString* titles[] = {&g_strBearingsDlg.name, &g_strBearingsDlg.NB,  &g_strBearingsDlg.BD,
                               &g_strBearingsDlg.PD,   &g_strBearingsDlg.CA,  &g_strBearingsDlg.FTF,
                               &g_strBearingsDlg.BSF,  &g_strBearingsDlg.BPFO, &g_strBearingsDlg.BPFI};
    return *titles[section];
}

void BearingWidgetPrompts::Tell(Icon icon, const QString& caption, const QString& text)
{
    const QMessageBox::Icon i = icon == Icon::Error ? QMessageBox::Critical
        : icon == Icon::Warning                     ? QMessageBox::Warning
                                                    : QMessageBox::Information;
    QString shown = text;
    if (icon == Icon::Error && !m_servicePath.isEmpty()) {
        // The service file's failure in one box: which file and why. A read
        // that reported nothing found the table empty.
        QStringList why = m_serviceReasons.lines;
        why.removeAll(QStringLiteral("Cannot connect service database"));
        // The mdbtools driver's word for a missing table or column says nothing
        // once the table or column is named.
        if (std::any_of(why.begin(), why.end(), [](const QString& l) { return l.startsWith(QStringLiteral("The table ")); }))
            why.removeAll(QStringLiteral("Couldn't parse SQL"));
        if (why.isEmpty())
            why << QStringLiteral("The table BearTable holds no bearings.");
        // The file is named once: by the reason that names it, else on a line of its own.
        const bool named = std::any_of(why.begin(), why.end(), [&](const QString& l) { return l.contains(m_servicePath); });
        shown += QStringLiteral("\n\n") + (named ? QString() : m_servicePath + QLatin1Char('\n')) + why.join(QLatin1Char('\n'));
    }
    m_servicePath.clear();
    m_serviceReasons.lines.clear();
    QMessageBox box(i, caption, shown, QMessageBox::Ok, m_parent);
    box.exec();
}

void BearingWidgetPrompts::ServiceReasons::ShowError(const QString& text)
{
    // The driver's words without the wrapper's lines about the call and its
    // diagnostic codes, each once.
    static const QRegularExpression diagnostic(QStringLiteral("^Msg \\d+ Status : <[^>]*> Error<-?\\d+> \\| "));
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString line = QString(part).remove(diagnostic).trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("DBase :"), Qt::CaseInsensitive)
            || line.startsWith(QStringLiteral("DBase:"), Qt::CaseInsensitive) || lines.contains(line))
            continue;
        lines << line;
    }
}

void BearingWidgetPrompts::ServiceReasons::ReportError(const QString& format, const QList<PrintfArg>& values)
{
    // No time stamp: the lines end up in a box, not in a log.
    ShowError(FormatPrintf(format, values));
}

bool BearingWidgetPrompts::AskYesNo(const QString& caption, const QString& text)
{
    return QMessageBox::warning(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool BearingWidgetPrompts::AskName(const QString& initial, QString& name)
{
    BearingNameDlg dlg(initial, m_parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    name = dlg.GetName();
    return true;
}

int BearingWidgetPrompts::ChooseFound(const std::vector<BearingRec>& found)
{
    BearingFindResDlg dlg(found, m_parent);
    return dlg.exec() == QDialog::Accepted ? dlg.GetChosen() : -1;
}

bool BearingWidgetPrompts::ChooseLibraryFile(QString& path)
{
    path = QFileDialog::getOpenFileName(m_parent, QString(), GetExeDataFolder(),
                                        QStringLiteral("Bearing Library (*.lbr)"));
    return !path.isEmpty();
}

bool BearingWidgetPrompts::RunImport(const QString& path, const QString& caption, std::vector<BearingRec>& chosen)
{
    BearingImportDlg dlg(path, caption, m_parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    chosen = dlg.GetChosen();
    return true;
}

bool BearingWidgetPrompts::ChooseServiceDb(QString& path)
{
    path = QFileDialog::getOpenFileName(m_parent, QString(), QString(), QStringLiteral("Service database (*.mdb)"));
    m_servicePath = path;
    return !path.isEmpty();
}

bool BearingWidgetPrompts::ChooseTargetLibrary(const QString& proposal, QString& path)
{
    // The service file was read: what is told from here on is not about it.
    m_servicePath.clear();
    m_serviceReasons.lines.clear();
    QFileDialog dlg(m_parent, QString(), proposal, QStringLiteral("Bearing library (*.lbr)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("lbr"));
    dlg.selectFile(proposal);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    path = dlg.selectedFiles().front();
    return true;
}

std::unique_ptr<CPVX_MDB_SRV> BearingWidgetPrompts::MakeServiceReader()
{
    // Its reports wait for the box of the step that failed instead of a box each.
    m_servicePath.clear();
    m_serviceReasons.lines.clear();
    return std::make_unique<CPVX_MDB_SRV>(&m_serviceReasons);
}

BearingNameDlg::BearingNameDlg(const QString& initialName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(g_strCommon.SaveAs);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(g_strBearings.BrgsDlgName, this));
    m_name = new QLineEdit(initialName, this);
    m_name->setMaxLength(BearingLibraryRecord::kNameUnits - 1);
    row->addWidget(m_name);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) { m_ok->setEnabled(!t.isEmpty()); });
    m_ok->setEnabled(!initialName.isEmpty());
    m_name->selectAll();
    m_name->setFocus();
}

QString BearingNameDlg::GetName() const
{
    return m_name->text();
}

BearingFindResDlg::BearingFindResDlg(const std::vector<BearingRec>& found, QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(g_strBearings.SelectBearing + QLatin1Char(':'), this));
    m_list = new QListWidget(this);
    for (const BearingRec& b : found)
        m_list->addItem(b.Name);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &BearingFindResDlg::Choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemClicked, this, &BearingFindResDlg::Choose);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void BearingFindResDlg::Choose()
{
    m_chosen = m_list->currentRow();
    accept();
}

BearingImportDlg::BearingImportDlg(const QString& path, const QString& caption, QWidget* parent,
                                   IBearingPrompts* prompts)
    : QDialog(parent)
{
    if (!prompts) {
        m_ownPrompts = std::make_unique<BearingWidgetPrompts>(this);
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;
    setWindowTitle(caption);
    m_model = new BearingListModel(this);
    m_list = MakeBearingList(this, m_model);
    m_info = new QLabel(this);
    m_info->setWordWrap(true);
    m_find = new QLineEdit(this);
    auto* find = Button(g_strBearings.Find, this);
    m_add = Button(g_strCommon.Add, this);
    auto* close = Button(g_strCommon.Close, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_info);
    auto* row = new QHBoxLayout;
    row->addWidget(m_find);
    row->addWidget(find);
    row->addStretch();
    row->addWidget(m_add);
    row->addWidget(close);
    layout->addLayout(row);
    resize(kListWidth + 40, 460);

    connect(find, &QPushButton::clicked, this, &BearingImportDlg::RunFind);
    connect(m_add, &QPushButton::clicked, this, &BearingImportDlg::AddSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = m_rules.Load(path, *m_prompts);
    QApplication::restoreOverrideCursor();
    m_model->SetBearings(&m_rules.Bearings());
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BearingImportDlg::Refresh);
    if (read)
        SelectOnlyRow(m_list, 0);
    Refresh();
}

BearingImportDlg::~BearingImportDlg() = default;

std::vector<int> BearingImportDlg::SelectedLines() const
{
    return SelectedRowsOf(m_list);
}

void BearingImportDlg::Refresh()
{
    m_add->setEnabled(!SelectedLines().empty());
    m_info->setText(m_rules.InfoText());
}

void BearingImportDlg::AddSelected()
{
    const std::vector<int> lines = SelectedLines();
    m_rules.Add(lines);
    if (!lines.empty())
        SelectOnlyRow(m_list, lines.back());
    Refresh();
}

void BearingImportDlg::RunFind()
{
    const int line = RunBearingFind(m_rules.Bearings(), m_find->text(), *m_prompts);
    if (line >= 0) {
        m_list->setFocus();
        SelectOnlyRow(m_list, line);
    }
}

void BearingImportDlg::keyPressEvent(QKeyEvent* event)
{
    if (IsEnter(event)) {
        if (m_find->hasFocus())
            RunFind();
        else
            accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && m_list->hasFocus()) {
        m_list->selectAll();
        Refresh();
        return;
    }
    QDialog::keyPressEvent(event);
}
