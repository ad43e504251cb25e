#include "db_admin/DbDialogModels.h"

#include "db_admin/DbAdminTexts.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "settings/UserGlobalSettings.h"

#include <QFileInfo>

namespace {

QString WithoutTrailingSeparators(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    return folder;
}

// One separator between folder and file, also for the root folder.
QString JoinPath(const QString& folder, const QString& file)
{
    QString path = folder + QLatin1Char('/') + file;
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

DbNameCheck CheckNewName(const QString& name)
{
    // db.ini holds its section under the name without surrounding blanks: a
    // blank name would have none, and the database would be gone after the
    // next start.
    if (name.trimmed().isEmpty())
        return DbNameCheck::EmptyName;
    // The name is the file's name too: a separator would put the file into
    // another folder (or one that is not there).
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return DbNameCheck::HasSeparator;
    if (FindRegisteredDb(name))
        return DbNameCheck::AlreadyExists;
    return DbNameCheck::Ok;
}

} // namespace

QString GetUserDbFolder()
{
    cUserGlobalSettings& settings = GetUserSettings();
    QString folder = settings.UserDbDir;
    while (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        return folder;
    settings.UserDbDir = GetDbFolder();
    return settings.UserDbDir;
}

void NewDbSQLiteDlgModel::Open(const QString& proposedName)
{
    m_name = proposedName;
    m_defaultLocation = true;
    m_path = ProposedPath();
}

void NewDbSQLiteDlgModel::Reopen(const QString& name, const QString& path)
{
    // Its own last values keep the location chosen with them.
    if (name == m_name && path == m_path)
        return;
    m_name = name;
    m_defaultLocation = true;
    m_defaultLocation = path == ProposedPath();
    m_path = path;
}

QString NewDbSQLiteDlgModel::ProposedPath() const
{
    const QString folder = m_defaultLocation ? GetDbFolder() : GetUserDbFolder();
    return JoinPath(folder, m_name + QStringLiteral(".wqd"));
}

void NewDbSQLiteDlgModel::OnNameChanged(const QString& text)
{
    // The folder and extension of a typed or chosen path survive a new name. When
    // the file part is the name as it was, the folder is what lies before that
    // name: a name holding a separator would otherwise be split off the path
    // again at every key, and its first part added to the folder once more.
    QString drive, directory, name, extension;
    if (SplitPath(m_path, drive, directory, name, extension)) {
        QString folder = drive + directory;
        const QString file = m_name + extension;
        const qsizetype cut = m_path.size() - file.size();
        if (!m_name.isEmpty() && cut > 0 && m_path.endsWith(file)
            && (m_path[cut - 1] == QLatin1Char('/') || m_path[cut - 1] == QLatin1Char('\\')))
            folder = m_path.left(cut);
        m_path = folder + text + extension;
    }
    m_name = text;
}

void NewDbSQLiteDlgModel::OnLocationChanged(bool defaultLocation)
{
    m_defaultLocation = defaultLocation;
    m_path = ProposedPath();
}

QString NewDbSQLiteDlgModel::BrowseStartFolder() const
{
    QString folder;
    if (!GetFolderFromPath(m_path, folder) || folder.isEmpty() || !QFileInfo::exists(folder))
        folder = GetUserDbFolder();
    return WithoutTrailingSeparators(folder);
}

void NewDbSQLiteDlgModel::OnBrowsed(const QString& chosen)
{
    const QString folder = chosen.isEmpty() ? BrowseStartFolder() : chosen;
    QString fileName;
    GetFileNameFromPath(m_path, fileName);
    m_path = JoinPath(folder, fileName);
}

DbNameCheck NewDbSQLiteDlgModel::Accept()
{
    const DbNameCheck check = CheckNewName(m_name);
    if (check != DbNameCheck::Ok)
        return check;
    if (!m_defaultLocation) {
        QString folder;
        GetFolderFromPath(m_path, folder);
        GetUserSettings().UserDbDir = !folder.isEmpty() && QFileInfo::exists(folder) ? folder : QString();
    }
    return DbNameCheck::Ok;
}

QString AddDbSQLiteDlgModel::InitialFolder() const
{
    I_Db* db = FindRegisteredDb(GetDefaultDbName());
    if (!db || !dynamic_cast<DB_SQLite*>(db))
        return QString();
    QString drive, directory, name, extension;
    if (!SplitPath(db->GetConnectionText(), drive, directory, name, extension))
        return QString();
    return drive + directory;
}

void AddDbSQLiteDlgModel::OnFileChosen(const QString& file)
{
    if (file.isEmpty())
        return;
    m_path = file;
    if (m_path.size() > 1 && (m_path.endsWith(QLatin1Char('/')) || m_path.endsWith(QLatin1Char('\\'))))
        m_path.chop(1);
    if (m_name.isEmpty())
        m_name = QFileInfo(m_path).completeBaseName();
}

NewDbMsSqlDlgModel::NewDbMsSqlDlgModel(const QString& driverName, const QString& displayName, bool newDatabase)
    : online(newDatabase), m_driverName(driverName), m_displayName(displayName), m_newDatabase(newDatabase)
{
}

QString NewDbMsSqlDlgModel::Caption() const { return g_strNewDbMsSqlDlg.Title + QStringLiteral(" - ") + m_displayName; }

const QStringList& NewDbMsSqlDlgModel::OnServerListOpened(const ServerLister& lister)
{
    if (m_servers.isEmpty() && !m_serversAsked && lister) {
        m_serversAsked = true;
        m_servers = lister(m_driverName);
        m_servers.sort();
    }
    return m_servers;
}

DbNameCheck NewDbMsSqlDlgModel::Accept() const
{
    return FindRegisteredDb(database) ? DbNameCheck::AlreadyExists : DbNameCheck::Ok;
}

VacuumModeDlgModel::VacuumModeDlgModel(DB_SQLite* db) : m_db(db), m_mode(db ? db->GetAutoVacuum() : 255) {}

void VacuumModeDlgModel::Accept(int chosen)
{
    if (m_db)
        m_db->SetAutoVacuum(chosen);
}
