#pragma once

#include <QString>

#include <memory>

class I_InfoWnd;

// The user-interface side of creating, opening and upgrading databases: message
// boxes, the upgrade question, the information window and the wait cursor. The
// desktop program installs its windows (SetDbOpenPrompts); tests answer them.
// Called on the user-interface thread only.
class IDbOpenPrompts
{
public:
    enum class Icon
    {
        None,
        Error,
        Warning,
        Exclamation,
        Question,
    };

    virtual ~IDbOpenPrompts() = default;
    // A message box with the OK button; systemModal for the set-up failures.
    virtual void ShowMessage(const QString& text, const QString& caption, Icon icon, bool systemModal) = 0;
    // A box with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& caption, Icon icon) = 0;
    // The information window (caption, text), shown at once and closed when it is
    // deleted; null shows none.
    virtual std::unique_ptr<I_InfoWnd> ShowInfoWindow(const QString& caption, const QString& text) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Process-wide, not owned. Without prompts (null, the default) messages go to the
// database's error sink and a question gets the answer of its default button
// (Yes), as in a process without windows; the upgrade still makes its backup first.
void SetDbOpenPrompts(IDbOpenPrompts* prompts);
IDbOpenPrompts* GetDbOpenPrompts();

// The running program's version: major * 10000 + minor * 100 + build, each part
// taken as an unsigned 16-bit number; 0 when the program has no version.
int GetProgramVersionNumber();

class I_Db;

// The result code of an open refused because the database's file is empty, is
// not a SQLite file or is damaged; the refusal has been reported, naming the
// file.
constexpr int kResultNotADatabase = 10;

// What stands at path as a SQLite database file, by its first bytes: a file
// of 0 bytes whose pages are still all in its log, one that is missing or
// cannot be read count as usable (the open says what it cannot read).
enum class SqliteFileKind { Usable, Empty, NotSqlite };
SqliteFileKind ClassifySqliteFile(const QString& path);

// Whether the file of a SQLite database may be opened: true when it begins
// with the SQLite header, or when it is missing (the open reports that). An
// empty file or any other content is reported, naming the file, in a message
// box, or without prompts in the database's log once for each state of the
// file (the service retries its open); the file is left as it is.
bool CheckSqliteFileBeforeOpen(I_Db& db, const QString& path);
