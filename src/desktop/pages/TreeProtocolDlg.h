#pragma once

#include "pages/TreeProtocolRules.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// Lists the stored pages and templates of a database and opens or deletes the
// chosen one (mode 1 deletes, any other opens). Stays open after each action.
class TreeProtocolDlg : public QDialog
{
    Q_OBJECT
public:
    // ask: the delete question; empty asks with a message box.
    TreeProtocolDlg(I_Db* db, int mode, TreeProtocolRules::OpenRecord open, QWidget* parent = nullptr,
                    TreeProtocolRules::AskYesNo ask = {});

    QTreeWidget* List() const { return m_list; }
    QPushButton* ActionButton() const { return m_action; }
    QPushButton* CloseButton() const { return m_close; }
    const TreeProtocolRules& Rules() const { return m_rules; }

    void FillList();
    void OnAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnListClicked();
    void LayoutColumns();
    bool AskDelete(const QString& text, const QString& caption);

    TreeProtocolRules::AskYesNo m_ask;

    TreeProtocolRules m_rules;
    QTreeWidget* m_list;
    QPushButton* m_action;
    QPushButton* m_close;
};
