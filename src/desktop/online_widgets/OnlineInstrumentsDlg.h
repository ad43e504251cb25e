#pragma once

#include "online/OnlineUnitsController.h"

#include <QDialog>

#include <memory>

class I_Db;
class QPushButton;
class QTreeWidget;

// The online units of a database: the list with its buttons and context menu.
// A thin view over OnlineUnitsController; nothing is stored before OK.
class COnlineInstrumentsDlg : public QDialog, private IOnlineUnitsUi
{
    Q_OBJECT
public:
    explicit COnlineInstrumentsDlg(I_Db* db, QWidget* parent = nullptr);
    ~COnlineInstrumentsDlg() override;

    OnlineUnitsController& Controller() { return *m_controller; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    std::vector<int> SelectedRows() const;
    void FillRows();

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shares of the list's client width, each column at least as wide as its
    // title and its texts.
    void FitColumns();
    void UpdateButtons();
    void ShowMenu(const QPoint& at);
    void SelectRow(int row);

    // IOnlineUnitsUi
    void Message(Box box, const QString& text) override;
    bool AskYesNo(const QString& text) override;
    QString AskSaveFile(const QString& filter, const QString& folder, const QString& name) override;
    QString AskOpenFile(const QString& filter, const QString& name) override;
    void ShowText(const QString& caption, const QString& text) override;
    void SetWaitCursor(bool on) override;
    I_InfoWnd* Progress() override { return nullptr; }
    bool RunEditDialog(const QString& caption, bool addMode, UnitEditValues& values) override;

    std::unique_ptr<OnlineUnitsController> m_controller;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_developerKey = false;
};
