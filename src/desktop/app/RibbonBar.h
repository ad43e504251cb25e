#pragma once

#include "app/RibbonLayout.h"

#include <QWidget>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

// The ribbon of the main frame, built from the layout table: a row of tabs
// with the Style button and a minimise toggle, and below it the panels of the
// active tab with their large and small buttons, check boxes and drop-downs.
// Every element is a QAction whose data is its command id; a trigger reaches
// the frame as CommandTriggered. The actions and drop-down menus of every tab
// exist from Build on; a tab's panels and buttons are made when the tab is
// first shown. User-interface thread only.
class CMyMFCRibbonBar : public QWidget
{
    Q_OBJECT
public:
    // Asked before the active tab changes; false keeps the tab.
    using TabChanging = std::function<bool(int tab)>;

    explicit CMyMFCRibbonBar(QWidget* parent = nullptr);

    void Build(const std::vector<RibbonTab>& layout);
    void SetTabChanging(TabChanging changing) { m_tabChanging = std::move(changing); }

    int GetTabCount() const;
    QString GetTabText(int tab) const;
    int GetActiveTab() const;
    // Through the changing check; false when it refused or the tab is hidden.
    bool SetActiveCategory(int tab);
    void ShowCategory(int tab, bool show);
    bool IsCategoryVisible(int tab) const;

    // Every action of the ribbon (elements and sub-items), in layout order.
    const std::vector<QAction*>& GetActions() const { return m_actions; }
    // The first action of the id, or null.
    QAction* FindAction(int id) const;
    // The action of an element of a role, or null.
    QAction* FindRoleAction(RibbonRole role) const;

    // Replaces the sub-items of the role's drop-down; an empty list leaves
    // the button without one.
    void SetSubItems(RibbonRole role, const std::vector<std::pair<int, QString>>& items, int smallImage = -1);
    // Sub-items with their own images.
    void SetSubItems(RibbonRole role, const std::vector<RibbonSubItem>& items);
    // Run-time sub-items {id, text, small image} (texts that are no language texts).
    void SetSubItems(RibbonRole role, const std::vector<std::tuple<int, QString, int>>& items);
    // The image of the role's element from its tab's strip; false when it
    // already showed that image (nothing redrawn).
    bool SetRoleImage(RibbonRole role, int image);
    int GetRoleImage(RibbonRole role) const;
    int GetSubItemCount(RibbonRole role) const;
    std::vector<int> GetSubItemIds(RibbonRole role) const;

    bool IsMinimized() const { return m_minimized; }
    void SetMinimized(bool minimized);

Q_SIGNALS:
    void CommandTriggered(int id);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One element of the layout: its command, its drop-down (or null) and,
    // once its tab was shown, its button and panel.
    struct ElementSlot
    {
        QAction* action = nullptr;
        QMenu* menu = nullptr;
        QToolButton* button = nullptr;
        QWidget* panel = nullptr;
    };

    QAction* MakeAction(int id, const QString& text, int tab, int smallImage, int largeImage, bool checkable);
    // The actions and menu of an element, made for every tab at Build.
    ElementSlot MakeSlot(int tab, const RibbonElement& element);
    // The panels and buttons of a tab, once, before it first shows.
    void EnsureTabBuilt(int tab);
    QWidget* BuildPanel(const RibbonPanel& panel, ElementSlot* slots, QWidget* parent);
    QWidget* MakeLargeButton(const RibbonElement& element, ElementSlot& slot, QWidget* parent);
    QWidget* MakeSmallElement(const RibbonElement& element, ElementSlot& slot, QWidget* parent);
    // Default action, menu and size policy shared by large and small buttons.
    QToolButton* FinishButton(const RibbonElement& element, ElementSlot& slot, QToolButton* button);
    QMenu* MakeMenu(int tab, const RibbonElement& element);
    ElementSlot* RoleSlot(RibbonRole role);
    bool IsTabBuilt(int tab) const;
    void OnTabBarClicked(int tab);
    void OnTabBarChanged(int tab);
    // Sizes the tab's panels to its width.
    void FitTab(int tab);

    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_minimizeButton = nullptr;
    std::vector<RibbonTab> m_layout;
    std::vector<QScrollArea*> m_scrolls;         // per tab
    std::vector<std::vector<QWidget*>> m_panels; // per tab, left to right; empty until built
    std::vector<bool> m_built;                   // per tab
    std::vector<std::vector<ElementSlot>> m_slots; // per tab, elements in layout order
    // Icons wait for their tab's first show: loading them is most of an action's cost.
    std::vector<std::vector<std::pair<QAction*, int>>> m_pendingIcons; // per tab: action, image
    std::vector<int> m_tabOfBarIndex; // layout tab of each visible tab-bar entry
    std::vector<bool> m_visible;
    std::vector<QString> m_tabTexts;
    std::vector<QAction*> m_actions;
    std::map<RibbonRole, QAction*> m_roleActions;
    std::map<RibbonRole, std::pair<int, size_t>> m_roleSlots; // tab, index in m_slots
    std::map<RibbonRole, int> m_roleTabs;
    std::map<RibbonRole, int> m_roleImages; // set at run time
    // Sub-items put in at run time, per role (the menu owns the actions).
    std::map<RibbonRole, std::vector<QAction*>> m_dynamic;
    TabChanging m_tabChanging;
    bool m_minimized = false;
};
