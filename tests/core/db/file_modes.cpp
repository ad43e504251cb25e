// Whatever the umask, what the programs create is the user's alone: folders
// 0700, files 0600, the database and its journal files included.
#include "support/DbTestSupport.h"

#include "common/DataPaths.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "platform/FileCreate.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ServiceHost.h"
#include "platform/SystemdServices.h"
#include "settings/UserAccounts.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned ModeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777 + 1; // missing: never a mode
    return unsigned(st.st_mode & 07777);
}

class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask) : m_before(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_before); }

private:
    mode_t m_before;
};

TEST(FileModes, EverythingCreatedIsTheOwnersAloneUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(000), mode_t(022)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const UmaskScope scope(mask);
        const QString root = dir.path();

        // The helpers themselves, a whole path of folders at once.
        ASSERT_TRUE(platform::CreateFolderPath(root + "/a/b/c"));
        ASSERT_TRUE(platform::CreateFileIfMissing(root + "/a/b/c/file"));

        // The data and database folders and the registry's file, as the
        // service and the desktop make them.
        // Nothing of them exists before: the registry makes them.
        platform::SetProgramFolderOverride(root + "/prog");
        platform::SetCommonAppDataOverride(root + "/common");
        ResetDataFolderForTests();
        ASSERT_FALSE(QFileInfo::exists(GetDataFolder()));
        InitDbRegistry();
        LoadDbRegistry();
        FreeDbRegistry();

        // A new database, written to, with its journal files in use.
        const QString file = GetDbFolder() + "/Plant.wqd";
        dbtest::RecordingSink sink;
        {
            DB_SQLite maker(QStringLiteral("Plant"), &sink);
            ASSERT_TRUE(maker.CreateDbFile(file));
            maker.CSqliteDb::Close();
        }
        auto db = dbtest::OpenDbFile(QStringLiteral("Plant"), file, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->BeginTransaction());
        ASSERT_TRUE(db->SaveSettings());

        // A settings file and the accounts folder and file.
        ASSERT_TRUE(platform::WriteProfileString(root + "/a/settings.ini", "S", "K", "V"));
        CUserAccounts accounts;
        accounts.SetInstallSettings({1000, QStringLiteral("5907")});
        accounts.Load(root + "/accounts");

        const std::pair<QString, unsigned> expected[] = {
            {root + "/a", 0700},
            {root + "/a/b", 0700},
            {root + "/a/b/c", 0700},
            {root + "/a/b/c/file", 0600},
            {GetDataFolder(), 0700},
            {GetDbFolder(), 0700},
            {GetDbIniPath(), 0600},
            {file, 0600},
            {root + "/a/settings.ini", 0600},
            {root + "/accounts", 0700},
        };
        for (const auto& [path, mode] : expected)
            EXPECT_EQ(ModeOf(path), mode) << path.toStdString();
        // Whatever journal files SQLite keeps beside the database.
        const QStringList beside = QDir(GetDbFolder()).entryList({"Plant.wqd-*"}, QDir::Files | QDir::Hidden);
        for (const QString& name : beside)
            EXPECT_EQ(ModeOf(GetDbFolder() + "/" + name), 0600u) << name.toStdString();
        db->CommitTransaction();
        db.reset();
        const QStringList accountFiles = QDir(root + "/accounts").entryList(QDir::Files | QDir::Hidden);
        EXPECT_FALSE(accountFiles.isEmpty());
        for (const QString& name : accountFiles)
            EXPECT_EQ(ModeOf(root + "/accounts/" + name), 0600u) << name.toStdString();
        dbtest::ClearTestFolders();
    }
}

// The files that other code than the profile and database layers writes: the
// desktop's Qt settings file, the systemd user unit of a collection service and
// the built-in supervisor's status file, each with the folders made for it.
TEST(FileModes, SettingsServiceUnitAndStatusFileAreTheOwnersAloneUnderUmask022)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UmaskScope scope(022);
    const QString root = dir.path();

    // QSettings(organization, application) as the desktop writes it, in a
    // configuration folder that does not exist yet.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
    ASSERT_TRUE(platform::PrepareOwnerSettingsFile("Velko", "PVX2014"));
    {
        QSettings settings("Velko", "PVX2014");
        ASSERT_EQ(settings.fileName(), root + "/config/Velko/PVX2014.conf");
        settings.setValue("MainFrame/Placement", QByteArray("placement"));
    }
    {
        // A second write replaces the file; it keeps the mode.
        ASSERT_TRUE(platform::PrepareOwnerSettingsFile("Velko", "PVX2014"));
        QSettings settings("Velko", "PVX2014");
        EXPECT_EQ(settings.value("MainFrame/Placement").toByteArray(), QByteArray("placement"));
        settings.setValue("ApplicationLook", 3);
    }

    // The collection service's unit, installed with a stand-in for systemctl.
    platform::SystemdServices systemd(root + "/units/systemd/user", [](const QStringList&, QString&) { return 0; });
    platform::ServiceConfig config;
    config.displayName = "Collection of Plant";
    config.program = "/usr/bin/QOX";
    config.arguments = QStringList{"-DB:Plant"};
    uint32_t code = 0;
    ASSERT_TRUE(systemd.Install("VelkoJX_Plant", config, code)) << code;

    // The supervisor's status file, written twice as the service starts.
    const QString status = root + "/status";
    const QByteArray saved = qgetenv("PVX_SUPERVISOR_STATUS");
    const QByteArray savedNotify = qgetenv("NOTIFY_SOCKET");
    qunsetenv("NOTIFY_SOCKET");
    qputenv("PVX_SUPERVISOR_STATUS", QFile::encodeName(status));
    {
        platform::ServiceHost host;
        ASSERT_EQ(host.GetMode(), platform::ServiceHost::Mode::Supervisor);
        EXPECT_TRUE(host.ReportStatus(platform::ServiceHost::Status::Starting));
        EXPECT_TRUE(host.ReportStatus(platform::ServiceHost::Status::Running));
    }
    if (saved.isNull())
        qunsetenv("PVX_SUPERVISOR_STATUS");
    else
        qputenv("PVX_SUPERVISOR_STATUS", saved);
    if (!savedNotify.isNull())
        qputenv("NOTIFY_SOCKET", savedNotify);

    const std::pair<QString, unsigned> expected[] = {
        {root + "/config", 0700},
        {root + "/config/Velko", 0700},
        {root + "/config/Velko/PVX2014.conf", 0600},
        {root + "/units", 0700},
        {root + "/units/systemd", 0700},
        {root + "/units/systemd/user", 0700},
        {systemd.UnitPath("VelkoJX_Plant"), 0600},
        {status, 0600},
    };
    for (const auto& [path, mode] : expected)
        EXPECT_EQ(ModeOf(path), mode) << path.toStdString();
    EXPECT_TRUE(systemd.UnitPath("VelkoJX_Plant").endsWith("/VelkoJX_Plant.service"));
}

} // namespace
