#pragma once

#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/ImportDbDlgs.h"
#include "db_admin/OpenDbDlgModel.h"

#include <QDialog>

class I_Db;
class ElidedLabel;
class QPushButton;
class QTreeWidget;

// What opening a database needs from the program's windows: the database
// windows under the main frame. The program registers its main frame; tests
// register a fake.
class IDbWindowHost
{
public:
    virtual ~IDbWindowHost() = default;
    // Activates the database's window when one exists; false otherwise.
    virtual bool ActivateDbWindow(I_Db* db) = 0;
    // Creates the database window of an opened database, maximised when asked.
    virtual bool CreateDbWindow(I_Db* db, bool maximized) = 0;
    virtual int GetMdiChildCount() = 0;
    // The database of the active window when that is a database window.
    virtual I_Db* GetActiveDb() { return nullptr; }
    // Closes the database's window when one is open.
    virtual void CloseDbWindow(I_Db* db) {}
    // The database's window is open and maximised.
    virtual bool IsDbWindowMaximized(I_Db* db) { return false; }
    // Gives the focus to the plant tree of the database's window.
    virtual void FocusDbTree(I_Db* db) {}
    // The registry changed: the ribbon's database list is rebuilt.
    virtual void OnDatabaseListChanged() {}
};

// The open-database dialog: a thin view over OpenDbDlgModel. Its static
// opening operation also serves the main frame.
class COpenDbDlg : public QDialog, private IOpenDbDlgUi
{
    Q_OBJECT
public:
    explicit COpenDbDlg(QWidget* parent = nullptr);
    OpenDbDlgModel& Model() { return m_model; }
    // Shows the model's rows, selection, buttons and status again.
    void Refresh();

    // Process-wide, not owned; null: nothing can be opened.
    static void SetWindowHost(IDbWindowHost* host);
    static IDbWindowHost* GetWindowHost();

    // Opens the registered database in its own database window, or activates
    // the window when it is open already; a server database that lost its
    // connection gets a new window over a new connection. Reports failures itself
    // (through the database prompts). 1 when a window for it exists afterwards,
    // else 0.
    static int OpenDatabase(I_Db* db, QWidget* owner);
    // The file pickers of the import dialogs; null restores the system's.
    static void SetImportFileChooser(ImportFileChooser chooser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ChooseBackend(const std::vector<I_Db*>& backends) override;
    bool ExploreFolder(const QString& folder) override;
    void DatabaseListChanged() override;
    bool RunImportSource(bool sql) override;
    bool RunConversion(bool sql, I_Db* target) override;

    void Run(OpenDbDlgModel::Command command);
    void OnOpen(bool checkRight);
    void OnSelectionChanged();
    void OnContextMenu(const QPoint& pos);
    void UpdateButtons();

    OpenDbDlgModel m_model;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_setDefault = nullptr;
    QPushButton* m_shrink = nullptr;
    ElidedLabel* m_status = nullptr;
    bool m_filling = false;
    OldDbSource m_source;
};
