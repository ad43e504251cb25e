/*
 * Builds the properties dialog for one or several branches, keeps its tabs in step with the chosen
 * kind of item, and hands the edited data to TreeDlgOk::Run on OK. m_kinds holds the state of the
 * kind boxes: a click goes to it first, then SyncKinds, RebuildPages and ShowIcon bring the
 * widgets in line, with Running needing only SyncKinds. Sensor values of a single branch pass
 * through m_placements, which outlasts each rebuild of the tabs. Pages that make sense for one
 * branch only stay null for several, so code using them has to test the pointer.
 */
#include "tree/itemdlg/TreeDlg.h"

#include "settings/StrBearings.h"
#include "tree/ImageDialogs.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeBands.h"
#include "tree/itemdlg/TreeBearingsPage.h"
#include "tree/itemdlg/TreeDlgOk.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/itemdlg/TreeDlgTexts.h"
#include "tree/itemdlg/TreeSensorsDlg.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserAccounts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// One caption shared by every CTreeDlg of the process, empty until one of them closes. It is
// returned by reference so that accept and reject can assign to it.
QString& LastTab()
{
    static QString caption;
    return caption;
}

// Kinds 2 to 5 have the images of sub types 1 to 4 as their defaults.
int DefaultIconId(I_Db* db, int kind)
{
    // 0 means the kind has no default image; -1 means it should have one, but there is no database
    // or the image was not found.
    if (kind < kBranchMachine || kind > kBranchMeasPoint3D)
        return 0;
    int id = -1;
    if (!db)
        return -1;
    return db->FindImageIdOfSubType(1, kind - 1, id) ? id : -1;
}

// Anything other than Checked and Indeterminate becomes unchecked.
Qt::CheckState ToQt(TreeDlgKinds::Check c)
{
    switch (c) {
    case TreeDlgKinds::Checked: return Qt::Checked;
    case TreeDlgKinds::Indeterminate: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

} // namespace

QString CTreeDlg::GetTreeDlgLastTab() { return LastTab(); }

CTreeDlg::CTreeDlg(QWidget* parent, I_Db* db, std::vector<CBranch*> selection)
    : QDialog(parent)
    , m_db(db)
    , m_selection(selection)
    , m_kinds(selection, [db](int kind) { return DefaultIconId(db, kind); })
    , m_name(new QLineEdit(this))
    , m_machine(new QCheckBox(g_strTreeDlg.Machine, this))
    , m_running(new QCheckBox(g_strTreeDlg.Running, this))
    , m_point(new QCheckBox(g_strTreeDlg.MeasPoint, this))
    , m_radios{new QRadioButton(g_strChannelSensors.Point_1D, this), new QRadioButton(g_strChannelSensors.Point_2D, this),
               new QRadioButton(g_strChannelSensors.Point_3D, this)}
    , m_icon(new QPushButton(this))
    , m_tabs(new CMyTabCtrl(this))
{
    setWindowTitle(g_strTreeDlg.Title);
    const bool single = m_selection.size() == 1;
    // front() needs at least one branch; an empty selection is not tested for.
    CBranch* first = m_selection.front();
    m_name->setText(single ? first->Name : g_strTreeDlg.DefName);
    // The third state lets a box show Indeterminate from m_kinds.
    for (QCheckBox* box : {m_machine, m_running, m_point})
        box->setTristate(true);
    // Qt would otherwise treat the three buttons as one group and refuse to uncheck the active
    // one. SyncKinds has to be able to clear them all.
    for (QRadioButton* r : m_radios)
        r->setAutoExclusive(false);
    m_icon->setFixedSize(72, 72);
    m_icon->setIconSize(QSize(64, 64));

    auto* type = new QGroupBox(g_strTreeDlg.TreeType, this);
    auto* typeGrid = new QGridLayout(type);
    typeGrid->addWidget(m_machine, 0, 0);
    typeGrid->addWidget(m_running, 0, 1);
    typeGrid->addWidget(m_point, 1, 0);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* r : m_radios)
        radios->addWidget(r);
    typeGrid->addLayout(radios, 1, 1);

    auto* general = new QGridLayout;
    general->addWidget(new QLabel(g_strTreeDlg.TreeName, this), 0, 0);
    general->addWidget(m_name, 0, 1);
    general->addWidget(type, 1, 0, 1, 2);
    general->addWidget(m_icon, 0, 2, 2, 1, Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(g_strCommon.OK);
    m_ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTreeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTreeDlg::reject);

    m_tabs->setMinimumSize(600, 300);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(general);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);

    // Every page lives as long as the dialog; a kind change only changes the tabs.
    m_placements.Reset();
    if (single) {
        // Sensors already in memory win over the database. Otherwise only a branch with an ID
        // above 0 is read, and the result is also put into the branch; if the read fails, the
        // placements stay as Reset left them.
        if (first->SensorsLoaded) {
            m_placements.Assign(first->Sensors);
        } else if (m_db && first->ID > 0) {
            TreeSensorSet read;
            if (m_db->ReadTreeSensors(first, read)) {
                first->Sensors.Assign(read);
                m_placements.Assign(read);
            }
        }
    }
    for (int g = 0; g < 3; ++g) {
        // Groups count from 1 and the array from 0: group 3 is at index 2.
        m_sensorPages[size_t(g)] = new CTreeSensorsDlg(m_db, m_selection, g + 1, m_tabs);
        m_sensorPages[size_t(g)]->hide();
    }
    m_speed = new CTreeSpeedDlg(m_selection, m_tabs);
    m_bearings = new CTreeBearings(m_selection, m_tabs);
    // For several branches these four pointers keep the null set in the header.
    if (single) {
        m_notes = new CTreeNotesDlg(first->ID, m_tabs);
        std::vector<NoteRec> notes;
        if (m_db && first->ID > 0)
            m_db->ReadTreeNotes(first, notes);
        m_notes->SetNotes(notes);
        m_marks = new TreeMarksDlg(m_db, first, m_tabs);
        m_bands = new TreeBands(first, m_tabs);
        m_groups = new CTreeGroupsDlg(first, m_tabs);
    }
    for (QWidget* page : {static_cast<QWidget*>(m_speed), static_cast<QWidget*>(m_bearings),
                          static_cast<QWidget*>(m_notes), static_cast<QWidget*>(m_marks),
                          static_cast<QWidget*>(m_bands), static_cast<QWidget*>(m_groups)}) {
        // The pages are children of the tab control and would show with it before a tab selects
        // them.
        if (page)
            page->hide();
    }

    connect(m_icon, &QPushButton::clicked, this, [this] {
        QString caption = g_strIconsDld.WndCpt_item;
        if (m_selection.size() == 1 && !m_selection.front()->Name.isEmpty())
            caption = m_selection.front()->Name + QStringLiteral(" - ") + caption;
        // The image dialog works on this local id, so a cancelled choice leaves m_kinds as it was.
        int id = m_kinds.IconId();
        ImagesDlg icons(this, m_db, nullptr, &id, false, caption);
        if (icons.exec() == QDialog::Accepted) {
            m_kinds.SetIconId(id);
            ShowIcon();
        }
    });
    // clicked comes from the user's action and not from setCheckState or setChecked, so updating
    // the boxes from code does not call these handlers again.
    connect(m_machine, &QCheckBox::clicked, this, &CTreeDlg::OnMachine);
    connect(m_point, &QCheckBox::clicked, this, &CTreeDlg::OnMeasPoint);
    connect(m_running, &QCheckBox::clicked, this, [this] {
        m_kinds.OnRunning();
        SyncKinds();
    });
    for (int i = 0; i < 3; ++i)
        connect(m_radios[size_t(i)], &QRadioButton::clicked, this, [this, i] { OnPoint(kBranchMeasPoint1D + i); });

    // The order matters: Init settles the kind, SyncKinds shows it, and RebuildPages creates the
    // tabs that SelectPage then searches for the remembered caption.
    m_kinds.Init();
    SyncKinds();
    RebuildPages();
    m_tabs->SelectPage(LastTab());
    m_name->setFocus();
    m_name->selectAll();
    ShowIcon();
}

CTreeDlg::~CTreeDlg() = default;

// Copies state one way, from m_kinds to the widgets. Signals are blocked meanwhile, so listeners
// do not take the update for an edit.
void CTreeDlg::SyncKinds()
{
    const auto set = [](QAbstractButton* button, const TreeDlgKinds::Box& box) {
        const QSignalBlocker quiet(button);
        if (auto* check = qobject_cast<QCheckBox*>(button))
            check->setCheckState(ToQt(box.check));
        else
            button->setChecked(box.check == TreeDlgKinds::Checked);
        // A radio button knows only on and off, so Indeterminate shows there as off.
        button->setEnabled(box.enabled);
    };
    set(m_machine, m_kinds.Machine());
    set(m_running, m_kinds.Running());
    set(m_point, m_kinds.MeasPoint());
    for (int i = 0; i < 3; ++i)
        set(m_radios[size_t(i)], m_kinds.Radio(i));
}

// The displayed caption is the key that links m_kinds.Tabs(), the tab bar and the pages. The
// result is null for an unknown caption and also for a page that does not exist with several
// branches.
QWidget* CTreeDlg::PageOfCaption(const QString& caption) const
{
    if (caption == g_strChannelSensors.Point_1D)
        return m_sensorPages[0];
    if (caption == g_strChannelSensors.Point_2D)
        return m_sensorPages[1];
    if (caption == g_strChannelSensors.Point_3D)
        return m_sensorPages[2];
    if (caption == g_strTreeDlg.Speed)
        return m_speed;
    if (caption == g_strTreeDlg.Notes)
        return m_notes;
    if (caption == g_strTreeDlg.Bearings)
        return m_bearings;
    if (caption == g_strTreeDlg.Marks)
        return m_marks;
    if (caption == g_strTreeDlg.Bands)
        return m_bands;
    if (caption == g_strTreeDlg.PointGroups)
        return m_groups;
    return nullptr;
}

QStringList CTreeDlg::TabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < m_tabs->TabBar()->count(); ++i)
        captions << m_tabs->TabBar()->tabText(i);
    return captions;
}

void CTreeDlg::StoreSensorPages()
{
    if (m_selection.size() != 1)
        return;
    for (int g = 0; g < 3; ++g) {
        // A page that was not loaded holds no current values, and storing it would overwrite good
        // placements.
        if (!m_sensorLoaded[size_t(g)])
            continue;
        TreeSensorsModel& model = m_sensorPages[size_t(g)]->Model();
        // The page's columns map to consecutive positions: with two columns, first and first + 1
        // are written and the third pointer is null.
        const int first = model.PositionOf(0);
        model.StorePlacements(m_placements.GetPos(first), model.Columns() > 1 ? m_placements.GetPos(first + 1) : nullptr,
                              model.Columns() > 2 ? m_placements.GetPos(first + 2) : nullptr);
    }
}

void CTreeDlg::RebuildPages()
{
    // Must come before the flags are cleared and the pages loaded again, or the sensor values
    // typed so far would be lost.
    StoreSensorPages();
    const int focused = m_tabs->TabBar()->count() > 0 ? m_tabs->TabBar()->currentIndex() : -1;
    m_tabs->RemoveAllPages();
    // Removed pages can still be children of the tab control, so they are hidden here; the tab bar
    // is a child too and has to stay visible.
    for (QWidget* page : m_tabs->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page != m_tabs->TabBar())
            page->hide();
    }
    // Only pages that get a tab below are marked again, so the next StoreSensorPages skips the
    // rest.
    m_sensorLoaded = {};
    // The online rows follow the kind being edited, not the kind stored so far.
    const bool points = m_kinds.EditsMeasPoints();
    for (const QString& caption : m_kinds.Tabs()) {
        QWidget* page = PageOfCaption(caption);
        if (!page)
            continue;
        for (int g = 0; g < 3; ++g) {
            if (page != m_sensorPages[size_t(g)])
                continue;
            TreeSensorSet undefined;
            undefined.SetUndefined();
            // With several branches there is no common set of values, so the pages start from
            // undefined placements.
            TreeSensorSet& source = m_selection.size() == 1 ? m_placements : undefined;
            m_sensorPages[size_t(g)]->Model().ShowOnlineRows(points);
            const int first = m_sensorPages[size_t(g)]->Model().PositionOf(0);
            // Page g takes g + 1 placements: index 0 only the first, index 1 two, index 2 all
            // three.
            m_sensorPages[size_t(g)]->LoadPlacements(source.GetPos(first), g > 0 ? source.GetPos(first + 1) : nullptr,
                                                     g > 1 ? source.GetPos(first + 2) : nullptr);
            m_sensorLoaded[size_t(g)] = true;
        }
        m_tabs->AddPage(caption, page);
    }
    // Keeps the tab position where possible: index 4 with three tabs left becomes 2, and -1, when
    // there were no tabs before, becomes 0. An item whose ID is not above 0 is left out.
    if (m_selection.front()->ID > 0)
        m_tabs->SelectPageIndex(focused < 0 ? 0 : std::min(focused, m_tabs->TabBar()->count() - 1));
}

void CTreeDlg::ShowIcon()
{
    // Cleared first, so a missing id, a failed read or an image without a picture leaves an empty
    // button instead of the previous icon.
    m_icon->setIcon(QIcon());
    if (!m_db || m_kinds.IconId() <= 0)
        return;
    tImage image;
    if (m_db->ReadImage(m_kinds.IconId(), image) && image.Picture)
        m_icon->setIcon(QIcon(QPixmap::fromImage(*image.Picture)));
}

void CTreeDlg::OnMachine()
{
    QString message;
    if (!m_kinds.OnMachine(message))
        ShowDialogMessage(this, QMessageBox::Information, g_strCommon.Info, message);
    // Needed after a refusal as well: Qt has already changed the box by the time clicked arrives,
    // and this sets it back to what m_kinds holds.
    SyncKinds();
    RebuildPages();
    ShowIcon();
}

void CTreeDlg::OnMeasPoint()
{
    QString message;
    if (!m_kinds.OnMeasPoint(message))
        ShowDialogMessage(this, QMessageBox::Information, g_strCommon.Info, message);
    // As in OnMachine, the widgets are updated whether or not the change was accepted.
    SyncKinds();
    RebuildPages();
    ShowIcon();
}

void CTreeDlg::OnPoint(int kind)
{
    m_kinds.OnPoint(kind);
    SyncKinds();
    RebuildPages();
    ShowIcon();
}

void CTreeDlg::accept()
{
    // Only the shown page is asked.
    if (auto* check = dynamic_cast<IInfoTab*>(PageOfCaption(m_tabs->GetCurrentPageName())); check && !check->CheckPage())
        return;
    // Takes what was typed in the grid into the bands model before Run receives that model below.
    if (m_bands)
        m_bands->ReadGrid();
    // The fields point into the live pages, nothing is copied except the name and the right; null
    // stands for a page this selection does not have.
    TreeDlgOk::Pages pages;
    pages.name = m_name->text();
    pages.kinds = &m_kinds;
    pages.speed = &m_speed->Model();
    pages.marks = m_marks ? &m_marks->Model() : nullptr;
    // The groups are passed only while Machine is checked; for any other state Run gets null,
    // although the page still exists.
    pages.groups = m_groups && m_kinds.Machine().check == TreeDlgKinds::Checked ? &m_groups->Model() : nullptr;
    pages.notes = m_notes ? &m_notes->Model() : nullptr;
    pages.bands = m_bands ? &m_bands->Model() : nullptr;
    pages.bearings = &m_bearings->Model();
    pages.treeRight = HasWriteRight(RIGHT_TREE);
    for (int g = 0; g < 3; ++g)
        pages.sensorPages[size_t(g)] = &m_sensorPages[size_t(g)]->Model();
    pages.placements = &m_placements;
    bool bandsChanged = false;
    int stored = 0;
    // Every result but Written returns before QDialog::accept, so the dialog stays open with its
    // entries.
    switch (TreeDlgOk::Run(m_selection, pages, HasWriteRight(RIGHT_DATA), &bandsChanged, &stored)) {
    case TreeDlgOk::Result::NoRight:
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoPremision);
        return;
    case TreeDlgOk::Result::BlankName:
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, g_strTreeDlg.TreeNameEmpty);
        m_name->setFocus();
        m_name->selectAll();
        return;
    case TreeDlgOk::Result::NotStored:
        // The database's own box said why; the dialog stays with what was
        // typed, and of several branches the user learns how many were stored.
        if (m_selection.size() > 1)
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                              FormatPrintf(g_strTreeCopy.Msg_savedOfFmt, {stored, int(m_selection.size())}));
        m_name->setFocus();
        return;
    case TreeDlgOk::Result::Written:
        break;
    }
    // Evaluates again only after the changes are written, and only for a single branch. The
    // refresh callback is optional, hence the test before the call.
    if (bandsChanged && m_selection.size() == 1) {
        CInfoWindow info(g_strCommon.Evaluation, QString(), true);
        TreeDlgOk::ReevaluateBandCells(m_selection.front(), &info);
        if (m_alarmIconRefresh)
            m_alarmIconRefresh();
    }
    // Set only when the dialog really closes; the early returns above leave the remembered tab
    // alone.
    LastTab() = m_tabs->GetCurrentPageName();
    QDialog::accept();
}

// Qt also calls this for Escape and for closing the window, so the tab is remembered in those
// cases too.
void CTreeDlg::reject()
{
    LastTab() = m_tabs->GetCurrentPageName();
    QDialog::reject();
}
