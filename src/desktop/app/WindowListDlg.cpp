/*
 * Lists the subwindows of an MDI area and acts on the marked ones. Fill builds the rows and
 * m_windows in step, so that a row number indexes both, and Selected turns marked rows back into
 * live windows for the button states and the actions. Activating ends the dialog, while closing
 * and minimising leave it open for more. Arranging touches no window here: it passes a command id
 * to the callback.
 */
#include "app/WindowListDlg.h"

#include "app/RibbonLayout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Three marked rows, for example, allow close and minimize but not activate, since only one
// subwindow can be active.
WindowListButtons WindowListButtonsFor(int selected)
{
    WindowListButtons buttons;
    buttons.activate = selected == 1;
    buttons.close = selected >= 1;
    buttons.minimize = selected >= 1;
    return buttons;
}

namespace {

QPushButton* AddButton(QVBoxLayout* column, const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // Without this, a focused button would take Enter for itself; now Enter goes to OK, the
    // default.
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

} // namespace

CWindowListDlg::CWindowListDlg(QMdiArea* area, RunCommand runCommand, QWidget* parent)
    : QDialog(parent), m_area(area), m_runCommand(std::move(runCommand))
{
    setWindowTitle(QStringLiteral("Windows"));
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumSize(320, 220);

    auto* column = new QVBoxLayout;
    m_activate = AddButton(column, QStringLiteral("&Activate"), "activate");
    auto* ok = AddButton(column, QStringLiteral("OK"), "ok");
    m_close = AddButton(column, QStringLiteral("&Close Window(s)"), "close");
    auto* cascade = AddButton(column, QStringLiteral("Casca&de"), "cascade");
    auto* tileH = AddButton(column, QStringLiteral("Tile &Horizontally"), "tileHorizontally");
    auto* tileV = AddButton(column, QStringLiteral("Tile &Vertically"), "tileVertically");
    m_minimize = AddButton(column, QStringLiteral("&Minimize"), "minimize");
    column->addStretch();
    ok->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(column);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &CWindowListDlg::UpdateButtons);
    // Works on the selection, not on the item clicked: unless exactly one row is marked, the
    // dialog closes with nothing activated.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this]() {
        Activate();
        accept();
    });
    connect(m_activate, &QPushButton::clicked, this, [this]() {
        Activate();
        accept();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &CWindowListDlg::CloseSelected);
    connect(m_minimize, &QPushButton::clicked, this, &CWindowListDlg::MinimizeSelected);
    const auto arrange = [this](int id) {
        if (m_runCommand)
            m_runCommand(id);
    };
    connect(cascade, &QPushButton::clicked, this, [arrange]() { arrange(RibbonCmd::Cascade); });
    connect(tileH, &QPushButton::clicked, this, [arrange]() { arrange(RibbonCmd::TileHorizontal); });
    connect(tileV, &QPushButton::clicked, this, [arrange]() { arrange(RibbonCmd::TileVertical); });
    Fill();
}

QPushButton* CWindowListDlg::GetButton(const QString& objectName) const
{
    // Finds a button by the object name given in AddButton, such as "tileVertically"; an unknown
    // name gives null.
    return findChild<QPushButton*>(objectName);
}

void CWindowListDlg::Fill()
{
    // The list is emptied first because clearing a selection can signal UpdateButtons, which still
    // looks up m_windows by row.
    m_list->clear();
    m_windows.clear();
    if (m_area) {
        QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
        // Qt puts the latest activated window last: windows activated as A, B, C are listed as C,
        // B, A.
        std::reverse(windows.begin(), windows.end());
        for (QMdiSubWindow* window : windows) {
            if (window->isHidden())
                continue; // closed, on its way out
            // Stored before its row is added, so no row ever lacks an entry in m_windows.
            m_windows.emplace_back(window);
            m_list->addItem(window->windowTitle());
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Needed for an empty list, where no selection change would come to disable the buttons.
    UpdateButtons();
}

// Returns windows in row order; a row whose window has been destroyed is skipped, so the result
// can be shorter than the marked rows.
std::vector<QMdiSubWindow*> CWindowListDlg::Selected() const
{
    std::vector<QMdiSubWindow*> selected;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected() && m_windows[size_t(row)])
            selected.push_back(m_windows[size_t(row)]);
    return selected;
}

void CWindowListDlg::UpdateButtons()
{
    const WindowListButtons buttons = WindowListButtonsFor(int(Selected().size()));
    m_activate->setEnabled(buttons.activate);
    m_close->setEnabled(buttons.close);
    m_minimize->setEnabled(buttons.minimize);
}

void CWindowListDlg::Activate()
{
    const std::vector<QMdiSubWindow*> selected = Selected();
    // The button is disabled for other counts, but a double-click gets here without that check.
    if (selected.size() != 1 || !m_area)
        return;
    if (selected.front()->isMinimized())
        selected.front()->showNormal();
    m_area->setActiveSubWindow(selected.front());
}

void CWindowListDlg::CloseSelected()
{
    // A window may refuse to close (its own question); the list shows what stays.
    for (const QPointer<QMdiSubWindow> window : Selected())
        if (window)
            window->close();
    // Rebuilding also moves the selection back to the first row.
    Fill();
}

// Minimised windows are not hidden and keep their rows, so the list and its selection stand
// without a refill.
void CWindowListDlg::MinimizeSelected()
{
    for (QMdiSubWindow* window : Selected())
        window->showMinimized();
}
