/*
 * Builds a QMenu recursively from menu data, storing each command id in its action, then runs the
 * popup modally and returns the chosen id.
 */
#include "graph_windows/GraphMenuView.h"

#include "graph_windows/GraphMenu.h"

#include <QAction>
#include <QMenu>

namespace {

void Fill(QMenu& menu, const std::vector<GraphMenuItem>& items)
{
    for (const GraphMenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (item.IsSubmenu()) {
            Fill(*menu.addMenu(item.text), item.submenu);
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
            action->setCheckable(item.checkable);
            // Qt ignores a check mark on an action that is not checkable, so setCheckable has to
            // come first.
            action->setChecked(item.checked);
        }
    }
}

} // namespace

int ShowGraphMenu(const CGraphMenu& menu, QWidget* owner, const QPoint& globalPoint)
{
    if (menu.IsEmpty())
        return 0;
    QMenu popup(owner);
    Fill(popup, menu.Items());
    // Submenus report their choice through the top menu's signal as well.
    int id = 0;
    QObject::connect(&popup, &QMenu::triggered, &popup, [&id](QAction* action) { id = action->data().toInt(); });
    QAction* chosen = popup.exec(globalPoint);
    // When exec returns null, id still holds what the signal captured, or 0 if nothing was
    // triggered.
    return chosen ? chosen->data().toInt() : id;
}
