#pragma once

#include <QString>

#include <vector>

class I_Db;

// What the open-database dialog needs beyond the database prompts: the
// back-end menu of Add, the shell, and the main frame's database list.
// The dialog installs its widgets; tests answer.
class IOpenDbDlgUi
{
public:
    virtual ~IOpenDbDlgUi() = default;
    // The popup menu of Add with one item per back end; the chosen back end's
    // new-database command id, 0 when none was chosen.
    virtual int ChooseBackend(const std::vector<I_Db*>& backends) = 0;
    // Opens the folder in the file manager.
    virtual bool ExploreFolder(const QString& folder) = 0;
    // The registry changed: the main frame rebuilds its database list.
    virtual void DatabaseListChanged() = 0;
    // The import source dialog of an Access file (sql false) or a server
    // database; false when cancelled. The choices stay with the dialog.
    virtual bool RunImportSource(bool sql) = 0;
    // Reads the chosen old database into the new, set-up target. False when
    // the conversion deleted the target database (its registration goes then).
    virtual bool RunConversion(bool sql, I_Db* target) = 0;
    // The DTBASE right of the current user.
    virtual bool HasDbReadRight();
    virtual bool HasDbWriteRight();
};

// The rules of the open-database dialog, without widgets. Rows follow the
// registry; every command works on the registry and refills. Messages,
// questions and information windows go through the database prompts.
class OpenDbDlgModel
{
public:
    struct Row
    {
        I_Db* db = nullptr;
        QString mark; // "*" on the default database
        QString name;
        QString driver;
        QString size; // whole MiB, at least 1, or "---"
        bool isDefault = false;
    };

    enum class Command
    {
        None,
        Open,
        Add,
        Remove,
        Delete,
        SetAsDefault,
        Shrink,
        ImportMdb,
        ImportSql,
    };

    explicit OpenDbDlgModel(IOpenDbDlgUi& ui);

    // Rows in registry order and the first selection: the active database's row
    // unless it is the first, else the default's, else the first row.
    void Fill();
    const std::vector<Row>& GetRows() const { return m_rows; }
    // Row indices, ascending.
    const std::vector<int>& GetSelection() const { return m_selection; }
    void SetSelection(std::vector<int> rows);
    // The row that got the focus on the last fill; -1 when the list is empty.
    int GetFocusRow() const { return m_focus; }

    bool IsSetAsDefaultEnabled() const;
    bool IsShrinkEnabled() const;
    // The connection text of the single selected database, else empty.
    QString GetStatusText() const;
    // Whether the row's context menu offers Open folder (SQLite rows).
    bool CanOpenFolder(int row) const;

    // Keys while the list has the focus; letters in either case.
    static Command CommandForKey(int key, bool shift, bool ctrl);

    // checkRight: the button and Ctrl+O check the read right, a double-click
    // does not. True when every selected database opened: the dialog closes.
    bool Open(bool checkRight);
    // The database window whose tree takes the focus after Open; null when none.
    I_Db* GetLastOpened() const { return m_lastOpened; }
    void AddToList();
    // The back end with this new-database command id runs its add dialog.
    bool OnAddCommand(int commandId);
    void Remove();
    void Delete();
    void SetAsDefault();
    void Shrink();
    bool OpenFolder(int row);
    // Import of an old database into a new SQLite database.
    void Import(bool sql);

private:
    std::vector<I_Db*> SelectedDbs() const;
    QString SelectedNames() const;
    I_Db* SingleSelected() const;
    // Takes a database out of the registry and db.ini and deletes it. Its
    // db.ini section is emptied (a database removed from the list), or taken
    // out whole (one that is gone, whose set-up had just written it).
    static void Forget(I_Db* db, bool wholeSection = false);

    IOpenDbDlgUi& m_ui;
    std::vector<Row> m_rows;
    std::vector<int> m_selection;
    int m_focus = -1;
    I_Db* m_lastOpened = nullptr;
};
