#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DB_SQLite;

// The rules of the new and add database dialogs and of the vacuum-mode dialog,
// without widgets. The dialogs only collect values and check names against the
// registry; the back ends create, open and register.

// The folder last used for an SQLite database at another location ("UserDbDir");
// when that no longer exists, the default database folder, which is stored then.
QString GetUserDbFolder();

enum class DbNameCheck
{
    Ok,
    EmptyName,     // strDb EnterDatabaseName; also a name of blanks only
    AlreadyExists, // strDb AlreadyExists
    HasSeparator,  // strNewDbSQLiteDlg NameSeparator: "/" or "\\" in a new file's name
};

// CNewDbSQLiteDlg: name and full path of a new SQLite database file.
class NewDbSQLiteDlgModel
{
public:
    // Every showing starts from the proposed name and the default location.
    void Open(const QString& proposedName);
    // Shows again what was typed: the name and the path, with the location chosen
    // when they are this model's last ones, else the default location when the
    // path is the name's file in the default folder.
    void Reopen(const QString& name, const QString& path);
    void OnNameChanged(const QString& text);
    void OnPathChanged(const QString& text) { m_path = text; }
    void OnLocationChanged(bool defaultLocation);
    // The folder the picker opens at.
    QString BrowseStartFolder() const;
    // chosen: the picked folder, empty when cancelled (the start folder is taken).
    void OnBrowsed(const QString& chosen);
    // OK: checks the name (not empty or blank, no separator, not registered yet); on
    // success remembers the other location's folder.
    DbNameCheck Accept();

    const QString& GetName() const { return m_name; }
    const QString& GetPath() const { return m_path; }
    bool IsDefaultLocation() const { return m_defaultLocation; }
    // The path edit and the browse button.
    bool IsPathEnabled() const { return !m_defaultLocation; }
    // folder + "/" + name + ".wqd", the folder by the location choice.
    QString ProposedPath() const;

private:
    QString m_name;
    QString m_path;
    bool m_defaultLocation = true;
};

// AddDbSQLiteDlg: an existing SQLite file and the name it is registered under.
class AddDbSQLiteDlgModel
{
public:
    // The folder of the default database's file when that is an SQLite database.
    QString InitialFolder() const;
    // A file picked in the file dialog; an empty name takes the file's base name.
    void OnFileChosen(const QString& file);
    void OnNameChanged(const QString& text) { m_name = text; }
    // A name of blanks only is no name (its db.ini section would have none).
    bool IsOkEnabled() const { return !m_name.trimmed().isEmpty() && !m_path.isEmpty(); }
    bool HasPath() const { return !m_path.isEmpty(); }
    const QString& GetName() const { return m_name; }
    const QString& GetPath() const { return m_path; }

private:
    QString m_name;
    QString m_path;
};

// CNewDbMsSqlDlg: database, server and credentials of a server database.
class NewDbMsSqlDlgModel
{
public:
    using ServerLister = std::function<QStringList(const QString& driverName)>;

    NewDbMsSqlDlgModel(const QString& driverName, const QString& displayName, bool newDatabase);

    QString Caption() const;
    bool IsOnlineVisible() const { return m_newDatabase; }
    bool AreCredentialsEnabled() const { return !trusted; }
    // The servers the driver offers, asked for only the first time the list opens
    // empty; sorted.
    const QStringList& OnServerListOpened(const ServerLister& lister);
    // OK: a registered database of that name (letter case counts) refuses.
    DbNameCheck Accept() const;

    QString database;
    QString server;
    QString user;
    QString password;
    bool trusted = false;
    bool online = false;

private:
    QString m_driverName;
    QString m_displayName;
    bool m_newDatabase = false;
    bool m_serversAsked = false;
    QStringList m_servers;
};

// VacuumModeDlg: the auto-vacuum mode of an SQLite database (0 none, 1 full,
// 2 incremental, 255 unknown).
class VacuumModeDlgModel
{
public:
    explicit VacuumModeDlgModel(DB_SQLite* db);
    int GetMode() const { return m_mode; }
    bool AreChoicesEnabled() const { return m_db && m_mode >= 0 && m_mode <= 2; }
    // chosen: 0, 1 or 2, or -1 when no single choice is checked.
    void Accept(int chosen);

private:
    DB_SQLite* m_db = nullptr;
    int m_mode = 255;
};
