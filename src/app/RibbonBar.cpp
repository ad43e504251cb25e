/*
 * Builds the ribbon from a table of tabs, panels and elements and turns clicks into
 * CommandTriggered with the command's id. Build makes one scrolling page for each tab; BuildPanel
 * fills it through MakeLargeButton and MakeSmallElement, and both get their QAction from
 * MakeAction. The actions stay listed in m_actions, where FindAction looks them up by id, while
 * the m_role maps let other code refill a drop-down or change a picture by role. A tab's index is
 * shared by the tab bar, the page stack, m_tabTexts and m_visible, so these must stay in step.
 */
#include "app/RibbonBar.h"

#include "app/AppLook.h"
#include "app/IconTheme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// Small elements stack this many to a column before BuildPanel starts the next one.
constexpr int kSmallRows = 3;
// Set on the actions from MakeAction only. The look entries and the templates submenu carry their
// id in data() alone, which is what FindAction reads.
constexpr char kIdProperty[] = "pvxCommandId";

// A large button's text on two lines, split at the blank nearest the middle,
// so the panels keep the width of their pictures.
QString TwoLineText(const QString& text)
{
    // Short texts stay on one line even when they hold a blank.
    if (text.size() < 9)
        return text;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        // The comparison is strict, so of two equally near blanks the left one wins: "Open the
        // file" has 13 characters and middle 6, its blanks at 4 and 8 are both 2 away, and the
        // result is "Open" above "the file".
        if (text[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    }
    if (best < 0)
        return text;
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

// A ribbon button; with a drop-down beside its command it keeps room for the
// arrow, which the tool button leaves out of its size below the icon.
class CRibbonButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        // Only the width is corrected, and never below what QToolButton asks for. With a 32 pixel
        // icon, a longest line of 50 and an arrow indicator of 12, the width is 50 + 10 = 60, then
        // 60 + 2 * 12 + 8 = 92. Without a default action there are no lines to measure and the
        // icon alone counts.
        QSize size = QToolButton::sizeHint();
        if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            return size;
        int text = 0;
        for (const QString& line : defaultAction() ? defaultAction()->iconText().split(QLatin1Char('\n')) : QStringList())
            text = std::max(text, fontMetrics().horizontalAdvance(line));
        int width = std::max(iconSize().width(), text) + 10;
        if (menu() && popupMode() == QToolButton::MenuButtonPopup)
            width += 2 * style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 8;
        size.setWidth(std::max(size.width(), width));
        return size;
    }
    // Equal to the size hint, so a layout cannot squeeze the text or the arrow away.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

CMyMFCRibbonBar::CMyMFCRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    // The ribbon's texts a point smaller than the windows', as ribbons show them.
    QFont small = font();
    // A font set in pixels reports -1 here and is left alone, as is one of 8 points or less; 9
    // points become 8.
    if (small.pointSizeF() > 8.0)
        small.setPointSizeF(small.pointSizeF() - 1.0);
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    // The tab bar's double clicks are handled in eventFilter.
    m_tabBar->installEventFilter(this);
    row->addWidget(m_tabBar);
    row->addStretch(1);

    m_minimizeButton = new QToolButton(this);
    m_minimizeButton->setAutoRaise(true);
    m_minimizeButton->setArrowType(Qt::UpArrow);
    m_minimizeButton->setToolTip(AppText("Ribbon", "RIB_MINIMIZE", "Minimize Ribbon"));
    connect(m_minimizeButton, &QToolButton::clicked, this, [this]() { SetMinimized(!m_minimized); });
    row->addWidget(m_minimizeButton);

    // The Style button of the tab row: the visual looks.
    auto* style = new QToolButton(this);
    style->setText(QStringLiteral("Style"));
    style->setToolTip(QStringLiteral("Modify Visual Studio"));
    style->setStatusTip(QStringLiteral("Choose an Office 2007 Style"));
    style->setAutoRaise(true);
    style->setPopupMode(QToolButton::InstantPopup);
    auto* looks = new QMenu(style);
    for (const LookEntry& look : GetLookEntries()) {
        QAction* a = looks->addAction(QString::fromUtf8(look.text));
        a->setData(look.id);
        a->setCheckable(true);
        // The id is copied into the lambda, since the loop's reference is gone when the entry is
        // chosen.
        connect(a, &QAction::triggered, this, [this, id = look.id]() { Q_EMIT CommandTriggered(id); });
        // Listed like the other commands, so FindAction also finds a look by its id.
        m_actions.push_back(a);
    }
    style->setMenu(looks);
    row->addWidget(style);
    layout->addLayout(row);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonPanels"));
    layout->addWidget(m_pages);
    // tabBarClicked also fires for the tab that is already current, which currentChanged would
    // not; SetActiveCategory needs that click to bring minimised panels back.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &CMyMFCRibbonBar::OnTabBarClicked);
}

// Makes the action behind a ribbon element or menu item. The ribbon is its parent, so it outlives
// a menu that shows it; run-time items are therefore deleted one by one in SetSubItems. An image
// of -1 means none, and a large image is taken before the small one.
QAction* CMyMFCRibbonBar::MakeAction(int id, const QString& text, int tab, int smallImage, int largeImage,
                                     bool checkable)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setCheckable(checkable);
    QIcon icon = RibbonIcon(tab, largeImage >= 0 ? largeImage : smallImage);
    if (!icon.isNull())
        action->setIcon(icon);
    action->setProperty(kIdProperty, id);
    // Id 0 marks an element that only opens its drop-down, so it sends no command.
    if (id != 0)
        connect(action, &QAction::triggered, this, [this, id]() { Q_EMIT CommandTriggered(id); });
    m_actions.push_back(action);
    return action;
}

QMenu* CMyMFCRibbonBar::MakeMenu(int tab, const RibbonElement& element, QToolButton* button)
{
    auto* menu = new QMenu(button);
    for (const RibbonSubItem& sub : element.subItems) {
        // The templates entry is a submenu that starts empty. Its menu action is kept under the
        // role, and SetSubItems reaches the submenu through it to fill it. It is not connected to
        // CommandTriggered, as choosing it just opens the submenu.
        if (sub.role == RibbonRole::Templates) {
            QMenu* templates = menu->addMenu(AppText(sub.text));
            QAction* a = templates->menuAction();
            a->setData(sub.id);
            m_roleActions[RibbonRole::Templates] = a;
            m_roleTabs[RibbonRole::Templates] = tab;
            m_actions.push_back(a);
            continue;
        }
        QAction* a = MakeAction(sub.id, AppText(sub.text), tab, sub.smallImage, -1, false);
        menu->addAction(a);
    }
    return menu;
}

QWidget* CMyMFCRibbonBar::MakeLargeButton(int tab, const RibbonElement& element, QWidget* parent)
{
    auto* button = new CRibbonButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setAutoRaise(true);
    QAction* action = MakeAction(element.id, AppText(element.text), tab, element.smallImage, element.largeImage, false);
    // The tool button cuts a text on two lines beside a drop-down arrow.
    if (element.subItems.empty() && element.role == RibbonRole::None)
        action->setIconText(TwoLineText(action->text()));
    return FinishButton(tab, element, button, action);
}

QWidget* CMyMFCRibbonBar::MakeSmallElement(int tab, const RibbonElement& element, QWidget* parent)
{
    if (element.kind == RibbonElementKind::CheckBox) {
        auto* box = new QCheckBox(AppText(element.text), parent);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        QAction* action = MakeAction(element.id, AppText(element.text), tab, -1, -1, true);
        // The box shows the action's state; a click runs the command, whose
        // handler decides the new state at the next refresh.
        connect(box, &QCheckBox::clicked, action, [action, box]() {
            // The box has already flipped itself when clicked arrives. Taking the action's state
            // back makes the two equal again before trigger() flips the checkable action, and the
            // changed signal then brings the box along.
            box->setChecked(action->isChecked());
            action->trigger();
        });
        // setChecked() on the box emits toggled but not clicked, so following the action does not
        // run the command again.
        connect(action, &QAction::changed, box, [action, box]() {
            box->setChecked(action->isChecked());
            box->setEnabled(action->isEnabled());
        });
        // A check box gets no entry in m_roleButtons, so SetSubItems does nothing for its role.
        if (element.role != RibbonRole::None) {
            m_roleActions[element.role] = action;
            m_roleTabs[element.role] = tab;
        }
        return box;
    }
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setAutoRaise(true);
    QAction* action = MakeAction(element.id, AppText(element.text), tab, element.smallImage, -1, false);
    return FinishButton(tab, element, button, action);
}

// Shared last step of large and small buttons: ties the button to its action, adds the drop-down
// and records the role. If two elements have the same role, the one built later replaces the
// earlier in the maps.
QToolButton* CMyMFCRibbonBar::FinishButton(int tab, const RibbonElement& element, QToolButton* button,
                                           QAction* action)
{
    button->setDefaultAction(action);
    // Without a picture the style set by the caller would keep room for an icon.
    if (action->icon().isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!element.subItems.empty()) {
        button->setMenu(MakeMenu(tab, element, button));
        // With id 0 a click anywhere opens the menu; otherwise the button runs its own command and
        // only the arrow opens the menu.
        button->setPopupMode(element.id == 0 ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    if (element.role != RibbonRole::None) {
        m_roleActions[element.role] = action;
        m_roleButtons[element.role] = button;
        m_roleTabs[element.role] = tab;
    }
    // Never narrower than its text: a narrow window scrolls the panels.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return button;
}

// Lays the elements out from left to right in table order. Four small elements followed by a large
// one give a column of three, a column of one and then the large button.
QWidget* CMyMFCRibbonBar::BuildPanel(int tab, const RibbonPanel& panel, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("ribbonPanel"));
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(3, 2, 3, 1);
    outer->setSpacing(1);
    auto* content = new QHBoxLayout;
    content->setSpacing(1);
    QVBoxLayout* column = nullptr;
    int rows = 0;
    for (const RibbonElement& element : panel.elements) {
        // A button without a large image goes into the small columns, as does any element of
        // another kind.
        const bool large = element.kind == RibbonElementKind::Button && element.largeImage >= 0;
        if (large) {
            // The stretch pushes a column's rows to the top when it holds fewer than the others.
            if (column)
                column->addStretch(1);
            // Ends the column, so a small element after the large button starts a new one to its
            // right instead of joining the one on its left.
            column = nullptr;
            content->addWidget(MakeLargeButton(tab, element, frame), 0, Qt::AlignTop);
            continue;
        }
        if (!column || rows == kSmallRows) {
            if (column)
                column->addStretch(1);
            column = new QVBoxLayout;
            column->setSpacing(0);
            content->addLayout(column);
            rows = 0;
        }
        column->addWidget(MakeSmallElement(tab, element, frame));
        ++rows;
    }
    if (column)
        column->addStretch(1);
    outer->addLayout(content, 1);
    auto* caption = new QLabel(AppText(panel.text), frame);
    caption->setObjectName(QStringLiteral("ribbonPanelCaption"));
    caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(caption);
    return frame;
}

// Expects an empty ribbon: the position in the layout, counted from 0, is used as the tab's index
// by the shortcuts and by m_roleTabs, while tabs and pages are appended.
void CMyMFCRibbonBar::Build(const std::vector<RibbonTab>& layout)
{
    for (size_t t = 0; t < layout.size(); ++t) {
        const RibbonTab& tab = layout[t];
        const QString text = AppText(tab.text);
        m_tabTexts.push_back(text);
        m_visible.push_back(true);
        const int index = m_tabBar->addTab(text);
        // The two-argument form of arg() replaces both places in one pass, so a "%2" inside a
        // tab's text is not filled in.
        m_tabBar->setTabToolTip(index, QStringLiteral("%1 (Alt+%2)").arg(text, QString(tab.keyTip)));
        auto* scroll = new QScrollArea(m_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidgetResizable(true);
        auto* page = new QWidget(scroll);
        page->setObjectName(QStringLiteral("ribbonPage"));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(0);
        for (size_t p = 0; p < tab.panels.size(); ++p) {
            // A line stands between panels, so none comes before the first.
            if (p > 0) {
                auto* line = new QFrame(page);
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                row->addWidget(line);
            }
            row->addWidget(BuildPanel(int(t), tab.panels[p], page));
        }
        row->addStretch(1);
        scroll->setWidget(page);
        // Room for the scroll bar a narrow window shows below the panels.
        scroll->setFixedHeight(page->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
        m_pages->addWidget(scroll);
        // Key tip: Alt and the tab's digit selects it.
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + tab.keyTip), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Goes through SetActiveCategory, so the key does nothing for a hidden tab and
        // m_tabChanging can still refuse.
        connect(shortcut, &QShortcut::activated, this, [this, t]() { SetActiveCategory(int(t)); });
    }
    m_tabBar->setCurrentIndex(0);
    m_pages->setCurrentIndex(0);
}

int CMyMFCRibbonBar::GetTabCount() const
{
    return m_tabBar->count();
}

QString CMyMFCRibbonBar::GetTabText(int tab) const
{
    return tab >= 0 && tab < int(m_tabTexts.size()) ? m_tabTexts[size_t(tab)] : QString();
}

int CMyMFCRibbonBar::GetActiveTab() const
{
    return m_tabBar->currentIndex();
}

// Returns true when the tab is active at the end, also if it was before. It refuses an index out
// of range, a hidden tab and a change that m_tabChanging turns down. Switching to another tab
// leaves minimised panels minimised.
bool CMyMFCRibbonBar::SetActiveCategory(int tab)
{
    if (tab < 0 || tab >= GetTabCount() || !IsCategoryVisible(tab))
        return false;
    // Nothing changes here, so m_tabChanging is not asked; choosing the active tab only brings
    // minimised panels back.
    if (tab == GetActiveTab()) {
        if (m_minimized)
            SetMinimized(false);
        return true;
    }
    if (m_tabChanging && !m_tabChanging(tab))
        return false;
    // Nothing connects the bar's current index to the page stack, so both must be set together.
    m_tabBar->setCurrentIndex(tab);
    m_pages->setCurrentIndex(tab);
    return true;
}

void CMyMFCRibbonBar::OnTabBarClicked(int tab)
{
    // A click beside the tabs arrives as -1.
    if (tab < 0)
        return;
    const int before = GetActiveTab();
    if (!SetActiveCategory(tab))
        m_tabBar->setCurrentIndex(before);
}

void CMyMFCRibbonBar::ShowCategory(int tab, bool show)
{
    if (tab < 0 || tab >= GetTabCount())
        return;
    m_visible[size_t(tab)] = show;
    // Moves to the first tab before the active one is hidden. Otherwise QTabBar would choose
    // another tab by itself and the page stack would not follow. This change does not ask
    // m_tabChanging.
    if (!show && GetActiveTab() == tab) {
        m_tabBar->setCurrentIndex(0);
        m_pages->setCurrentIndex(0);
    }
    m_tabBar->setTabVisible(tab, show);
}

bool CMyMFCRibbonBar::IsCategoryVisible(int tab) const
{
    return tab >= 0 && tab < int(m_visible.size()) && m_visible[size_t(tab)];
}

// Searches in the order of making, so when several elements share an id the first one made is
// returned.
QAction* CMyMFCRibbonBar::FindAction(int id) const
{
    for (QAction* a : m_actions) {
        if (a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

QAction* CMyMFCRibbonBar::FindRoleAction(RibbonRole role) const
{
    const auto it = m_roleActions.find(role);
    return it == m_roleActions.end() ? nullptr : it->second;
}

// Fills a drop-down with run-time names that all share one picture. The items are made without a
// text, which is set afterwards.
void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<std::pair<int, QString>>& items, int smallImage)
{
    std::vector<RibbonSubItem> subs;
    for (const auto& [id, text] : items) {
        RibbonSubItem s;
        s.id = id;
        s.smallImage = smallImage;
        subs.push_back(s);
    }
    SetSubItems(role, subs);
    // The texts are run-time names, not language texts.
    std::vector<QAction*>& made = m_dynamic[role];
    // The actions stand in the order of the items, so the index pairs them. The list is empty when
    // the role has no menu to fill, hence the check against both sizes.
    for (size_t i = 0; i < made.size() && i < items.size(); ++i)
        made[i]->setText(items[i].second);
}

// As above, but each item brings its own picture.
void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<std::tuple<int, QString, int>>& items)
{
    std::vector<RibbonSubItem> subs;
    for (const auto& [id, text, image] : items) {
        RibbonSubItem s;
        s.id = id;
        s.smallImage = image;
        subs.push_back(s);
    }
    SetSubItems(role, subs);
    std::vector<QAction*>& made = m_dynamic[role];
    for (size_t i = 0; i < made.size() && i < items.size(); ++i)
        made[i]->setText(std::get<1>(items[i]));
}

// Replaces the items an earlier call put into the role's drop-down; the other overloads end up
// here. New items go behind those already in the menu. An empty list takes the drop-down off a
// button, while the templates submenu stays and is merely empty.
void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<RibbonSubItem>& items)
{
    QMenu* menu = nullptr;
    QToolButton* button = nullptr;
    // Templates live in a submenu and have no button of their own, so their menu is found through
    // the role's action.
    if (role == RibbonRole::Templates) {
        QAction* templates = FindRoleAction(role);
        menu = templates ? templates->menu() : nullptr;
    } else {
        const auto it = m_roleButtons.find(role);
        if (it == m_roleButtons.end())
            return;
        button = it->second;
        menu = button->menu();
    }
    // The chosen sub-item's own command may refill its drop-down (a view
    // change refills the graph menus): the old items and menu go once the
    // event loop is back, not under their triggered signal.
    std::vector<QAction*>& made = m_dynamic[role];
    for (QAction* a : made) {
        // Taken out of the list at once, so FindAction cannot return an action that is waiting to
        // be deleted.
        m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), a), m_actions.end());
        if (menu)
            menu->removeAction(a);
        a->deleteLater();
    }
    made.clear();
    if (items.empty()) {
        if (button) {
            // Without items the button becomes a plain one with no arrow; its own command still
            // works.
            button->setMenu(nullptr);
            button->setPopupMode(QToolButton::DelayedPopup);
            if (menu)
                menu->deleteLater();
        }
        return;
    }
    // A button that had no drop-down, or lost it to an empty list, gets a new one here, and a
    // click beside the arrow still runs its command.
    if (!menu && button) {
        menu = new QMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (!menu)
        return;
    // The tab chooses the picture set for RibbonIcon. Looking before reading keeps operator[] from
    // adding an entry for an unknown role.
    const int tab = m_roleTabs.count(role) ? m_roleTabs[role] : 0;
    for (const RibbonSubItem& sub : items) {
        QAction* a = MakeAction(sub.id, AppText(sub.text), tab, sub.smallImage, -1, false);
        menu->addAction(a);
        made.push_back(a);
    }
}

// Returns true only when the picture was set anew. The picture from the layout is not recorded, so
// GetRoleImage answers -1 until the first call, and that call sets the icon even if it is the same
// picture.
bool CMyMFCRibbonBar::SetRoleImage(RibbonRole role, int image)
{
    QAction* action = FindRoleAction(role);
    if (!action || GetRoleImage(role) == image)
        return false;
    m_roleImages[role] = image;
    const auto tab = m_roleTabs.find(role);
    action->setIcon(RibbonIcon(tab == m_roleTabs.end() ? 0 : tab->second, image));
    return true;
}

int CMyMFCRibbonBar::GetRoleImage(RibbonRole role) const
{
    const auto it = m_roleImages.find(role);
    return it == m_roleImages.end() ? -1 : it->second;
}

int CMyMFCRibbonBar::GetSubItemCount(RibbonRole role) const
{
    const auto it = m_dynamic.find(role);
    return it == m_dynamic.end() ? 0 : int(it->second.size());
}

// Lists only the items set at run time, in menu order; those MakeMenu built from the layout are
// not among them.
std::vector<int> CMyMFCRibbonBar::GetSubItemIds(RibbonRole role) const
{
    std::vector<int> ids;
    const auto it = m_dynamic.find(role);
    if (it != m_dynamic.end()) {
        for (QAction* a : it->second)
            ids.push_back(a->data().toInt());
    }
    return ids;
}

void CMyMFCRibbonBar::SetMinimized(bool minimized)
{
    m_minimized = minimized;
    // Only the panels are hidden. The tab row stays, and the current page is kept for when they
    // return.
    m_pages->setVisible(!minimized);
    m_minimizeButton->setArrowType(minimized ? Qt::DownArrow : Qt::UpArrow);
    // Tells the surrounding layout that the ribbon now needs another height.
    updateGeometry();
    update();
}

bool CMyMFCRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a tab minimises or restores the panels.
    if (watched == m_tabBar && event->type() == QEvent::MouseButtonDblClick) {
        SetMinimized(!m_minimized);
        // The event ends here, so the tab bar does not handle the double click as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CMyMFCRibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Not while both mouse buttons are held down.
    if ((QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) == (Qt::LeftButton | Qt::RightButton))
        return;
    QMenu menu(this);
    QAction* shortcuts = menu.addAction(AppText("Ribbon", "RIB_SHORTCUTS", "Shortcuts Setting"));
    QAction* minimize = menu.addAction(AppText("Ribbon", "RIB_MINIMIZE", "Minimize Ribbon"));
    minimize->setCheckable(true);
    minimize->setChecked(m_minimized);
    // exec() waits for the choice and returns null when the menu is closed without one; then
    // neither branch runs. The choice has already flipped the entry's check mark, so the new state
    // is taken from m_minimized.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == minimize)
        SetMinimized(!m_minimized);
    else if (chosen == shortcuts)
        Q_EMIT CommandTriggered(RibbonCmd::Shortcuts); // the frame runs the keyboard dialog
}
