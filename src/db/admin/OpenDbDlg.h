#pragma once

class I_Db;
class QWidget;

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
};

// The open-database dialog. Its list of databases is built by a later part of
// the program; the opening operation below serves the main frame already.
class COpenDbDlg
{
public:
    // Process-wide, not owned; null: nothing can be opened.
    static void SetWindowHost(IDbWindowHost* host);
    static IDbWindowHost* GetWindowHost();

    // Opens the registered database in its own database window, or activates
    // the window when it is open already; reports failures itself (through the
    // database prompts). 1 when a window for it exists afterwards, else 0.
    static int OpenDatabase(I_Db* db, QWidget* owner);
};
