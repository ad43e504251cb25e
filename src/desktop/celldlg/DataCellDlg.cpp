/*
 * Runs the dialog that edits one or more data cells: a name, a template list and a set of tab
 * pages chosen from the selection. Edits stay in the pages until OK, when DataCellDlgOk::Run is
 * handed this dialog and works through its validate, apply, report and progress methods. A page
 * that the selection does not call for has no object, so the methods that use one test its pointer
 * first. Template choice and the parameter page influence each other: choosing a template fills
 * the page, and editing the page moves the list back to entry zero.
 */
#include "celldlg/DataCellDlg.h"

#include "celldlg/CellDlgOwner.h"
#include "celldlg/CellDlgPageHooks.h"
#include "celldlg/CellDlgPrompts.h"
#include "celldlg/CellEditData.h"
#include "celldlg/CellImageDlg.h"
#include "celldlg/DataCellDlgRules.h"
#include "celldlg/DataCellParams.h"
#include "celldlg/limits/CellBands.h"
#include "celldlg/limits/CellSpecAbsLimits.h"
#include "celldlg/limits/CellStatAbsLimitsMulti.h"

#include "app/DbErrorBox.h"
#include "app/controls/InfoWindow.h"
#include "app/controls/MyTabCtrl.h"
#include "model/CellMeasDef.h"
#include "model/BandXml.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/StrMenu.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The longest template name the name box takes.
constexpr int kMaxTemplateName = 50;

} // namespace

CDataCellDlg::CDataCellDlg(QWidget* parent, const std::vector<CDataCell*>& cells, ICellDlgOwner* owner)
    : QDialog(parent), m_cells(cells), m_selection(cells), m_owner(owner)
{
    // One cell with an ID above 0 is enough to clear the flag, which OnTemplateChosen later passes
    // to the rule that decides whether to ask before settings are replaced.
    for (const CDataCell* cell : m_cells)
        if (cell && cell->ID > 0)
            m_settingsUntouched = false;
    // Determined once at opening; the template buttons use this answer for as long as the dialog
    // is open.
    m_anyData = m_selection.AnyHasData();

    setWindowTitle(DataCellDlgRules::MakeCaption(m_selection));
    resize(640, 440);
    auto* nameLabel = new QLabel(g_strCellDlg.CellName, this);
    m_name = new QLineEdit(DataCellDlgRules::MakeNameText(m_selection), this);
    auto* group = new QGroupBox(g_strCommon.Subtype, this);
    m_templates = new QComboBox(group);
    m_deleteTemplate = new QPushButton(g_strCommon.DeleteTempl, group);
    m_saveTemplate = new QPushButton(g_strCommon.SaveAsTempl, group);
    m_tabs = new CMyTabCtrl(this);
    m_ids = new QLabel(this);
    m_ids->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* ok = new QPushButton(g_strCommon.OK, this);
    auto* cancel = new QPushButton(g_strCommon.Cancel, this);
    ok->setDefault(true);

    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_templates, 1);
    groupLayout->addWidget(m_deleteTemplate);
    groupLayout->addWidget(m_saveTemplate);
    auto* top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(m_name, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_ids, 1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    QString ids;
    m_ids->setVisible(DataCellDlgRules::MakeIdLabel(m_cells, ids));
    m_ids->setText(ids);

    FillTemplates();
    CreatePages();

    // After the tab control has shown and built the page.
    connect(m_tabs->TabBar(), &QTabBar::currentChanged, this, &CDataCellDlg::FitShownPage, Qt::QueuedConnection);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so the
    // code can move the list without applying a template.
    connect(m_templates, &QComboBox::activated, this, [this] { OnTemplateChosen(); });
    connect(m_saveTemplate, &QPushButton::clicked, this, &CDataCellDlg::OnSaveTemplate);
    connect(m_deleteTemplate, &QPushButton::clicked, this, &CDataCellDlg::OnDeleteTemplate);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_name->setFocus();
    m_name->selectAll();
}

CDataCellDlg::~CDataCellDlg() = default;

// The fitting is queued because the pages get their final sizes only after the show event has been
// worked through.
void CDataCellDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QMetaObject::invokeMethod(this, &CDataCellDlg::FitShownPage, Qt::QueuedConnection);
}

// Enlarges the dialog by what the shown page lacks. A page of 600 by 380 that needs 700 by 360
// lacks 100 by 0, so the dialog grows by 100 in width and keeps its height.
void CDataCellDlg::FitShownPage()
{
    // The tab control places its pages by hand, so a page's layout cannot
    // make the dialog larger by itself.
    for (const auto& [title, page] : m_pageWidgets) {
        // isHidden tells whether a page was hidden explicitly, so it finds the front page even
        // while the dialog itself is not yet on screen.
        if (page->isHidden())
            continue;
        const QSize need = page->minimumSizeHint().expandedTo(page->minimumSize());
        const QSize lack(std::max(need.width() - page->width(), 0), std::max(need.height() - page->height(), 0));
        if (lack.isNull())
            return;
        QSize grown = size() + lack;
        if (const QScreen* shown = screen())
            grown = grown.boundedTo(shown->availableGeometry().size());
        // Growth stops at the free area of the screen, but expandedTo keeps the dialog from
        // shrinking when it is already larger than that.
        resize(grown.expandedTo(size()));
        return;
    }
}

// The first cell speaks for the whole selection. The result is null for an empty selection or a
// null first cell, and callers must expect that.
I_Db* CDataCellDlg::GetDb() const
{
    return m_cells.empty() || !m_cells.front() ? nullptr : m_cells.front()->GetDb();
}

// The template's id travels as item data, so SelectedTemplateId does not depend on names or
// positions. The common kind is kept for the later button updates.
void CDataCellDlg::FillTemplates()
{
    const DataCellDlgRules::TemplateList list = DataCellDlgRules::ListTemplates(m_selection, GetDb());
    m_commonKind = list.commonKind;
    m_templates->clear();
    for (const DataCellDlgRules::TemplateEntry& entry : list.entries)
        m_templates->addItem(entry.name, entry.id);
    m_templates->setCurrentIndex(list.selected);
    UpdateTemplateButtons();
}

void CDataCellDlg::CreatePages()
{
    I_Db* db = GetDb();
    const DataCellDlgRules::PageSet set = DataCellDlgRules::GetPageSet(m_selection, db && db->IsOnlineDb() != 0);
    // Takes a page into both the tab control and m_pageWidgets; FitShownPage and ValidateShownPage
    // go through the latter. A null page is passed over, so a creating function may return none.
    auto add = [this](const QString& title, QWidget* page) {
        if (!page)
            return;
        // Only the first page is shown; the others wait hidden for their tab, so
        // that none shows through the page in front.
        if (!m_pageWidgets.empty())
            page->hide();
        m_pageWidgets.emplace_back(title, page);
        m_tabs->AddPage(title, page);
    };
    // The assignment inside the call keeps a typed pointer for the Apply methods, while the tab
    // control sees a plain widget.
    if (set.images)
        add(QStringLiteral("#Images"), m_images = new CellImageDlg(*this, m_tabs));
    if (set.params)
        add(g_strCellDlg.MeasCond, m_params = new CDataCellParams(*this, m_tabs));
    if (set.route)
        add(g_strCommon.Route, CreateRoutePage(*this, m_tabs, m_route));
    if (set.bands)
        add(g_strBands.Bands, m_bands = new CellBands(this, &m_cells, m_tabs));
    if (set.statLimits)
        add(g_strLimitsPack.AbsLimits, m_statLimits = new CellStatAbsLimitsMulti(*this, &m_cells, m_tabs));
    if (set.specLimits)
        add(g_strLimitsPack.AbsLimits, m_specLimits = new CellSpecAbsLimits(*this, &m_cells, m_tabs));
    if (set.editData) {
        add(g_strCommon.Data, m_editData = new CellEditData(m_cells, this, m_tabs));
        // The lambda captures the owner itself and not the dialog. Without an owner there are no
        // graphs to reload and no callback is set.
        if (m_owner)
            m_editData->SetReload([owner = m_owner](CDataCell* cell) { owner->ReloadGraphsOfCell(cell); });
    }
    if (set.online)
        add(g_strMenu.Online, CreateOnlinePage(*this, m_tabs, m_online));
}

// Gives 0 for an empty list, and also when no entry is current, because an invalid QVariant
// converts to 0.
int CDataCellDlg::SelectedTemplateId() const
{
    return m_templates->count() > 0 ? m_templates->currentData().toInt() : 0;
}

void CDataCellDlg::UpdateTemplateButtons()
{
    const DataCellDlgRules::TemplateButtons buttons = DataCellDlgRules::GetTemplateButtons(
        m_commonKind, m_anyData, m_templates->currentIndex(), SelectedTemplateId());
    m_templates->setEnabled(buttons.combo);
    m_deleteTemplate->setEnabled(buttons.deleteTemplate);
    // Only the parameter page can collect a template.
    m_saveTemplate->setEnabled(buttons.saveTemplate && m_params);
}

// Moves the list without applying anything to the pages. The buttons are updated afterwards
// because their rules depend on the current index.
void CDataCellDlg::SelectEntryZero()
{
    if (m_templates->count() > 0)
        m_templates->setCurrentIndex(0);
    UpdateTemplateButtons();
}

// Settings edited by hand no longer stand for the chosen template, so the list returns to entry
// zero. Clearing the flag also lets a later template choice know that there are edits to lose.
void CDataCellDlg::OnParamsEdited()
{
    if (m_templates->count() > 0)
        m_templates->setCurrentIndex(0);
    m_settingsUntouched = false;
    UpdateTemplateButtons();
}

void CDataCellDlg::OnParamsUnitChanged()
{
    if (m_statLimits)
        m_statLimits->OnParamsUnitChanged();
}

// Without a parameter page the answer is a default-made unit, which CellParamText::WriteRow takes
// as no choice.
void CDataCellDlg::GetParamsUnit(UnitDesc& unit) const
{
    unit = m_params ? m_params->GetChosenUnit() : UnitDesc();
}

bool CDataCellDlg::GetLimitsDisplayUnit(UnitDesc& unit) const
{
    return DataCellDlgRules::GetLimitsDisplayUnit(m_cells, m_owner, unit);
}

// Yields pairs of name and guid, for a selection of exactly one cell. False means that the
// question has no answer for this selection, which differs from true with an empty list.
bool CDataCellDlg::GetUsedBands(std::vector<CStringPair>& bands) const
{
    bands.clear();
    if (m_cells.size() != 1 || !m_cells.front())
        return false;
    // The band page comes first because it knows changes that are not yet stored in the cell.
    if (m_bands) {
        m_bands->GetUsedBands(bands);
        return true;
    }
    BandList list;
    CollectEffectiveBands(m_cells.front(), list, 0, 0);
    for (const auto& band : list) {
        // Bands marked as ignored are in the effective list but do not count as used.
        if (band && band->ignore == 0)
            bands.emplace_back(band->name, band->guid);
    }
    return true;
}

void CDataCellDlg::OnTemplateChosen()
{
    // The page still has the id of the template in force, whereas the list already shows the new
    // choice.
    const int pageId = m_params ? m_params->GetTemplateId() : 0;
    if (DataCellDlgRules::MustAskBeforeTemplate(m_params != nullptr, pageId, m_settingsUntouched) &&
        !GetCellDlgPrompts().AskYesNo(this, g_strCommon.Warning, g_strCellDlg.WarChangeSubTpMsg,
                                      ICellDlgPrompts::Icon::Warning)) {
        // After a refusal the list goes to entry zero and not to the entry selected before; the
        // page's settings stay as they are.
        SelectEntryZero();
        return;
    }
    I_Db* db = GetDb();
    // The record is null without a database or when the id is not found, and the page is then
    // given that null.
    const SubTypeRec* rec = db ? db->FindSubType(SelectedTemplateId()) : nullptr;
    if (m_params)
        m_params->ApplyTemplate(rec);
    UpdateTemplateButtons();
}

// Stores the page's present settings as a new template. They come from the page and not from the
// cells, so edits not yet confirmed with OK are included.
void CDataCellDlg::OnSaveTemplate()
{
    I_Db* db = GetDb();
    ICellDlgPrompts& prompts = GetCellDlgPrompts();
    if (!db || !m_params)
        return;
    if (!HasWriteRight(RIGHT_DATA)) {
        prompts.Message(this, g_strCommon.Warning, g_strCommon.msgNoPremision, ICellDlgPrompts::Icon::Warning);
        return;
    }
    QString name;
    if (!prompts.AskString(this, g_strCellDlg.SubtypeEnterName, kMaxTemplateName, name) || name.isEmpty())
        return;
    // Asks again until the name is free; cancelling or an empty name ends the whole action with
    // nothing stored.
    while (db->FindSubTypeByName(name)) {
        prompts.Message(this, g_strCommon.Error, g_strCellDlg.SubtypeExists, ICellDlgPrompts::Icon::Error);
        if (!prompts.AskString(this, g_strCellDlg.SubtypeEnterName, kMaxTemplateName, name) || name.isEmpty())
            return;
    }
    CellMeasDef def;
    m_params->CollectConditions(def);
    // The definition is packed into a zero-filled block, the form in which SaveSubType takes the
    // conditions.
    MeasConditionsBlock block{};
    def.WriteTo(block.data());
    // Goes into the call as -1; the value found in it afterwards becomes the data of the new list
    // entry and the page's template id.
    int id = -1;
    if (!db->SaveSubType(id, name, block)) {
        prompts.Message(this, g_strCommon.Error, g_strCellDlg.SubtypeSaveFailed, ICellDlgPrompts::Icon::Error);
        return;
    }
    prompts.Message(this, g_strCommon.Info, g_strCellDlg.SubtypeSaved, ICellDlgPrompts::Icon::Info);
    // Added names take their sorted place after the entries filled at opening.
    int at = m_templates->count();
    // Starts at 1 so that entry zero keeps its place. With "Alpha" and "Motor" at 1 and 2, "Fan"
    // goes in at 2; a name that sorts after all of them is appended.
    for (int i = 1; i < m_templates->count(); ++i) {
        if (QString::localeAwareCompare(m_templates->itemText(i), name) > 0) {
            at = i;
            break;
        }
    }
    m_templates->insertItem(at, name, id);
    m_templates->setCurrentIndex(at);
    // Selecting the entry in code does not apply the template, so the page is told its id
    // directly. Its settings already are those of the template.
    m_params->SetTemplateId(id);
    UpdateTemplateButtons();
}

// The tests run from the entry itself to the user's right and then to the cells using the
// template, so the question is asked only when deletion may go ahead. The list changes only after
// the database has agreed.
void CDataCellDlg::OnDeleteTemplate()
{
    I_Db* db = GetDb();
    ICellDlgPrompts& prompts = GetCellDlgPrompts();
    if (!db || m_templates->count() == 0)
        return;
    const int id = SelectedTemplateId();
    if (!DataCellDlgRules::IsDeletableTemplate(m_templates->currentIndex(), id)) {
        prompts.Message(this, g_strCommon.Error, g_strCellDlg.SubtypeDeleteDeflt, ICellDlgPrompts::Icon::Error);
        return;
    }
    if (!HasWriteRight(RIGHT_DATA)) {
        prompts.Message(this, g_strCommon.Warning, g_strCommon.msgNoPremision, ICellDlgPrompts::Icon::Warning);
        return;
    }
    // A template still in use is not deleted; the message lists its users so that they can be
    // found.
    const QString users = DataCellDlgRules::ListTemplateUsers(db, id, m_cells);
    if (!users.isEmpty()) {
        prompts.Message(this, g_strCommon.Warning, g_strCellDlg.SubtypeDeleteUsed + QStringLiteral("\n\n") + users,
                        ICellDlgPrompts::Icon::Warning);
        return;
    }
    const QString question = FormatPrintf(g_strCellDlg.InfDeleteSubtype, {m_templates->currentText()});
    if (!prompts.AskYesNo(this, g_strCommon.Info, question, ICellDlgPrompts::Icon::Question))
        return;
    if (!db->DeleteSubType(id)) {
        prompts.Message(this, g_strCommon.Error, g_strCellDlg.SubtypeDeleteFailed, ICellDlgPrompts::Icon::Error);
        return;
    }
    // The page must not keep the id of a deleted template, so it goes back to 0 before the entry
    // leaves the list.
    if (m_params)
        m_params->SetTemplateId(0);
    m_templates->removeItem(m_templates->currentIndex());
    SelectEntryZero();
}

// Delivers pending edits, runs the store, and closes the dialog only for Done. With other results
// it stays open and the input is kept.
DataCellDlgOk::Result CDataCellDlg::OnOk()
{
    // An edit committed by the click on OK is still queued for the parameter page;
    // when that edit is refused, the user reads why and OK goes no further.
    if (m_params) {
        // The counter is read before and after delivery because a queued call returns nothing; a
        // difference means that one of these edits was refused.
        const int refused = m_params->RefusedEdits();
        // Delivers just the queued calls addressed to the parameter page, so other waiting events
        // keep their turn.
        QCoreApplication::sendPostedEvents(m_params, QEvent::MetaCall);
        if (m_params->RefusedEdits() != refused)
            return DataCellDlgOk::Result::Stay;
    }
    // Compared after the run to learn whether the database layer has already shown a message, so
    // that the user does not get two for one failure.
    const int errorsBefore = CountShownDbErrors();
    const DataCellDlgOk::Result result = DataCellDlgOk::Run(m_cells, *this, HasWriteRight(RIGHT_DATA));
    if (result == DataCellDlgOk::Result::Done)
        accept();
    // The database layer names why it refused; only when it said nothing does
    // the dialog, which stays open with what was typed.
    if (result == DataCellDlgOk::Result::NotStored && CountShownDbErrors() == errorsBefore)
        GetCellDlgPrompts().Message(this, g_strCommon.Error, DataCellDlgRules::CellNotStoredText(), ICellDlgPrompts::Icon::Error);
    return result;
}

bool CDataCellDlg::ValidateShownPage()
{
    // The shown page first; then the others, so that a page left with a row it
    // cannot store never writes a wrong value. A refusing page is brought forward.
    std::vector<std::pair<QString, QWidget*>> pages = m_pageWidgets;
    // Reorders a copy, so the tab order in m_pageWidgets stays. The partition is stable: with the
    // third of four pages shown, the order is 3, 1, 2, 4.
    std::stable_partition(pages.begin(), pages.end(), [](const auto& page) { return !page.second->isHidden(); });
    for (const auto& [title, page] : pages) {
        // A page that does not implement IInfoTab has nothing to check and counts as valid.
        auto* check = dynamic_cast<IInfoTab*>(page);
        if (check && !check->CheckPage()) {
            // Selecting the current page would check it again on leaving it.
            if (m_tabs->GetCurrentPageName() != title)
                m_tabs->SelectPage(title);
            return false;
        }
    }
    return true;
}

QString CDataCellDlg::GetNameText() const
{
    return m_name->text();
}

void CDataCellDlg::ReportNoRight()
{
    GetCellDlgPrompts().Message(this, g_strCommon.Warning, g_strCommon.msgNoPremision,
                                ICellDlgPrompts::Icon::Warning);
}

void CDataCellDlg::ReportBlankName()
{
    GetCellDlgPrompts().Message(this, g_strCommon.Error, g_strCellDlg.CellNameEmpty, ICellDlgPrompts::Icon::Error);
    // Puts the cursor in the name box with its text selected, so that typing replaces the blank
    // name at once.
    m_name->setFocus();
    m_name->selectAll();
}

void CDataCellDlg::ApplyParams()
{
    if (m_params)
        m_params->ApplyChanges();
}

void CDataCellDlg::ApplyRoute()
{
    ApplyRoutePage(m_route);
}

void CDataCellDlg::ApplyOnline()
{
    ApplyOnlinePage(m_online);
}

void CDataCellDlg::ApplyImages()
{
    if (m_images)
        m_images->ApplyChanges();
}

// Tells whether stored records were changed; without the data page the answer stays false.
bool CDataCellDlg::ApplyEditData(I_InfoWnd* progress)
{
    bool changed = false;
    if (m_editData)
        m_editData->ApplyChanges(0, 100, progress, changed);
    return changed;
}

bool CDataCellDlg::ApplyBands()
{
    bool bandsChanged = false;
    bool reevaluate = false;
    if (m_bands)
        m_bands->ApplyChanges(bandsChanged, reevaluate);
    // Only the need to evaluate again is passed on; whether the bands themselves changed is not
    // reported to the caller.
    return reevaluate;
}

bool CDataCellDlg::ApplyStatLimits()
{
    return m_statLimits && m_statLimits->ApplyChanges();
}

bool CDataCellDlg::ApplySpecLimits()
{
    return m_specLimits && m_specLimits->ApplyChanges();
}

// The window belongs to m_progress, so the returned pointer is valid until CloseProgress or until
// the next window replaces it. Callers must accept null, which is the answer when records are to
// be written but there is no data page.
I_InfoWnd* CDataCellDlg::OpenProgress(bool evaluating)
{
    // The stored-records page needs the empty window; without that page none is shown.
    if (!evaluating && !m_editData)
        return nullptr;
    m_progress = std::make_unique<CInfoWindow>(evaluating ? g_strCommon.Evaluation + QStringLiteral("..") : QString(),
                                               QString(), true);
    m_progress->show();
    return m_progress.get();
}

void CDataCellDlg::CloseProgress()
{
    m_progress.reset();
}

QString GetSimuloFolderSetting()
{
    return GetUserSettings().SimuloFolder;
}
