/*
 * Builds the settings dialog and passes its events to the page set, which holds the page rules.
 * Each tab is a page window that forwards the grid interface to its property grid, so the rules
 * work without knowing the widgets. Questions from the rules travel back through Prompts, either
 * to the object handed in by the caller or to message boxes. Closing goes through accept or
 * reject, which tell the page set the current tab before the dialog itself ends.
 */
#include "app/settingsdlg/GlobalSettingsDlg.h"

#include "app/WQTApp.h"
#include "app/controls/PropertyGrid.h"
#include "app/settingsdlg/SettingsDeveloperTools.h"

#include "graph/ColorScheme.h"
#include "common/DataPaths.h"
#include "graph/DrawPrimitives.h"
#include "settings/LanguageFileTools.h"
#include "settings/StrCommon.h"
#include "settings/StrGlobalSettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPageMargin = 5;
// 265 x 267 dialog units of an 8-point dialog font.
constexpr int kDialogWidth = 464;
constexpr int kDialogHeight = 434;
const QColor kDialogBackground(247, 247, 247);

} // namespace

// The page rules' questions: the prompts handed in, or message boxes; a
// confirmed restart also ends the dialog.
class GlobalSettingsDlg::Prompts : public ISettingsPrompts
{
public:
    // outer may be null, which selects the message boxes; dialog is their parent and the window
    // that a restart closes.
    Prompts(GlobalSettingsDlg* dialog, ISettingsPrompts* outer) : m_dialog(dialog), m_outer(outer) {}

    bool AskYesNo(const QString& text, const QString& caption, bool warning) override
    {
        if (m_outer)
            return m_outer->AskYesNo(text, caption, warning);
        // Any answer but Yes counts as no. The warning flag has an effect only with handed-in
        // prompts.
        return QMessageBox::question(m_dialog, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

    void ShowWarning(const QString& text, const QString& caption) override
    {
        if (m_outer) {
            m_outer->ShowWarning(text, caption);
            return;
        }
        QMessageBox::warning(m_dialog, caption, text);
    }

    void RequestRestart() override
    {
        if (m_outer)
            m_outer->RequestRestart();
        else
            // No raised rights on this platform: the program starts as it runs.
            RequestApplicationExit(false);
        // Runs for both kinds of prompts. It goes through GlobalSettingsDlg::reject, so the page
        // set gets Cancel unless the dialog is already ending.
        m_dialog->reject();
    }

private:
    GlobalSettingsDlg* m_dialog;
    ISettingsPrompts* m_outer;
};

CSettingsPageWnd::CSettingsPageWnd(QWidget* parent) : QWidget(parent), m_grid(new CPropertyGridCtrl(this))
{
    QPalette pal = palette();
    const COLORREF window = GetCommonGdiObjects().window;
    pal.setColor(QPalette::Window, ColorFromRef(window));
    setPalette(pal);
    // Without this the child widget would not fill itself with the window colour set in its
    // palette.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, 0, 0);
    layout->addWidget(m_grid);
}

IPropertyGridCtrl* CSettingsPageWnd::Ctrl()
{
    return m_grid;
}

bool CSettingsPageWnd::AddProperty(IPropertyItem* property)
{
    return m_grid->AddProperty(property);
}

IPropertyItem* CSettingsPageWnd::FindProperty(const QString& name) const
{
    return m_grid->FindProperty(name);
}

void CSettingsPageWnd::RemoveAllProperties()
{
    m_grid->RemoveAllProperties();
}

std::vector<IPropertyItem*> CSettingsPageWnd::Properties() const
{
    return m_grid->PropertyItems();
}

void CSettingsPageWnd::Redraw()
{
    // The grid is a scroll area whose contents are drawn on its viewport, so the viewport is what
    // has to be updated.
    m_grid->viewport()->update();
}

void CSettingsPageWnd::Focus()
{
    m_grid->setFocus();
}

void CSettingsPageWnd::RunLater(std::function<void()> call)
{
    // A zero timeout runs the call once control is back in the event loop; the page as context
    // object cancels it when destroyed first.
    QTimer::singleShot(0, this, std::move(call));
}

// The prompts are created before the page set, which takes a reference to them; this relies on
// m_prompts being declared ahead of m_pages in the class.
GlobalSettingsDlg::GlobalSettingsDlg(QWidget* parent, cUserGlobalSettings& settings, ISettingsPrompts* prompts)
    : QDialog(parent), m_prompts(std::make_unique<Prompts>(this, prompts)),
      m_pages(std::make_unique<CSettingsPageSet>(settings, *m_prompts))
{
    setWindowTitle(g_strGlobalSettings.GlobalSettings);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogBackground);
    setPalette(pal);
    resize(kDialogWidth, kDialogHeight);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    for (int i = 0; i < CSettingsPageSet::kPageCount; ++i) {
        m_pageWnds[size_t(i)] = new CSettingsPageWnd(m_tabs);
        m_tabs->addTab(m_pageWnds[size_t(i)], CSettingsPageSet::PageLabel(i));
        m_pages->CreatePage(i, m_pageWnds[size_t(i)]);
    }

    m_ok = new QPushButton(g_strCommon.OK, this);
    m_cancel = new QPushButton(g_strCommon.Cancel, this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &GlobalSettingsDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &GlobalSettingsDlg::reject);
    auto* buttons = new QHBoxLayout;
    // These buttons go in before the stretch and so stand at the left, with OK and Cancel pushed
    // to the right.
    if (LanguageDeveloperToolsBuilt())
        AddDeveloperButtons(buttons);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 10, 8);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // Connected only now, so that the signal sent when the first tab was added does not reach the
    // page set. Setting the first tab below then calls TabActivated only if it differs from the
    // tab already current.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { m_pages->TabActivated(index); });
    m_tabs->setCurrentIndex(m_pages->FirstTab());

    // Every tab with its whole name: the dialog grows to the tab row's width,
    // as far as the screen allows; only a narrower screen scrolls the row.
    m_tabs->setElideMode(Qt::ElideNone);
    const QMargins margins = layout->contentsMargins();
    // A tab row of 600 pixels gives 600 + 0 + 10 + 8 = 618; one of 300 gives 318 and falls back to
    // 464. The screen limit comes afterwards and can push the width below kDialogWidth.
    int width = std::max(kDialogWidth, m_tabs->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, kDialogHeight);
}

GlobalSettingsDlg::~GlobalSettingsDlg()
{
    // The page rules go before the page windows that hold their rows.
    m_pages.reset();
}

// Returns null for an index outside the pages.
CSettingsPageWnd* GlobalSettingsDlg::GetPageWnd(int index) const
{
    return index >= 0 && index < CSettingsPageSet::kPageCount ? m_pageWnds[size_t(index)] : nullptr;
}

void GlobalSettingsDlg::AddDeveloperButtons(QHBoxLayout* row)
{
    const std::pair<const char*, std::function<void()>> tools[] = {
        {"#Gen. eng", [] { GenerateEnglishLanguageFile(GetStrManager()); }},
        {"#Open ini",
         [] {
             if (QFileInfo(GetCfgIniPath()).isFile())
                 QDesktopServices::openUrl(QUrl::fromLocalFile(GetCfgIniPath()));
         }},
        {"#Update lng", [] { UpdateCurrentLanguageFile(GetStrManager()); }},
        {"#Comp. lng", [] { CompareDeveloperLanguageFiles(); }},
        {"#CleanLng", [] { CleanCurrentLanguageFile(); }},
    };
    for (const auto& [text, run] : tools) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        // The connection keeps its own copy of run, so the buttons still work after the local
        // table is gone.
        connect(button, &QPushButton::clicked, this, run);
        row->addWidget(button);
    }
}

void GlobalSettingsDlg::accept()
{
    if (m_ended)
        return;
    // Set before Ok, so that a restart request arriving during that call finds the dialog ended
    // and its reject does not add a Cancel. The flag is not reset, so one dialog object serves one
    // showing.
    m_ended = true;
    m_pages->Ok(m_tabs->currentIndex());
    QDialog::accept();
}

// Besides the Cancel button, Escape, closing the window and a confirmed restart end up here; the
// flag lets only the first way out reach the page set.
void GlobalSettingsDlg::reject()
{
    if (m_ended)
        return;
    m_ended = true;
    m_pages->Cancel(m_tabs->currentIndex());
    QDialog::reject();
}
