#include "db/DbOpen.h"

#include "db/DbRegistry.h"
#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "db/TreeLoader.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/dbinterface/StrDb.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "platform/InfoWnd.h"
#include "platform/Profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryFile>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<IDbOpenPrompts*> g_prompts{nullptr};

// Texts of the language section "Common" shown here, with their English defaults.
const QString kCaptionError = QStringLiteral("Error");
const QString kCaptionWarning = QStringLiteral("Warning");
const QString kTextEvaluation = QStringLiteral("Evaluating");
// Developer text, not translated.
const QString kTextCheckingTables = QStringLiteral("#Checking tables");

using Icon = IDbOpenPrompts::Icon;

void ShowMessage(I_Db& db, const QString& text, const QString& caption, Icon icon, bool systemModal = false)
{
    if (IDbOpenPrompts* prompts = g_prompts.load())
        prompts->ShowMessage(text, caption, icon, systemModal);
    else if (db.ErrorSink)
        db.ErrorSink->ShowError(text);
}

bool AskYesNo(const QString& text, const QString& caption, Icon icon)
{
    IDbOpenPrompts* prompts = g_prompts.load();
    return !prompts || prompts->AskYesNo(text, caption, icon);
}

std::unique_ptr<I_InfoWnd> ShowInfoWindow()
{
    IDbOpenPrompts* prompts = g_prompts.load();
    return prompts ? prompts->ShowInfoWindow(g_strDb.TreeReading, QString()) : nullptr;
}

class CWaitCursor
{
public:
    CWaitCursor() : m_prompts(g_prompts.load())
    {
        if (m_prompts)
            m_prompts->BeginWaitCursor();
    }
    ~CWaitCursor()
    {
        if (m_prompts)
            m_prompts->EndWaitCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    IDbOpenPrompts* m_prompts;
};

// Gives an information window shown just before a long step the time to paint.
void PauseForWindow(I_InfoWnd* progress)
{
    if (progress)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// An earlier backup is never replaced: the copy takes the first free name of
// path.bkp, path.2.bkp, path.3.bkp ... Anything else than a file in the way of
// a name fails the backup.
bool PlaceBackup(const QString& partialPath, const QString& path)
{
    const QByteArray partial = QFile::encodeName(partialPath);
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? path + QStringLiteral(".bkp") : path + QStringLiteral(".%1.bkp").arg(n);
        const QFileInfo info(target);
        if (info.exists() || info.isSymLink()) {
            if (!info.isFile() || info.isSymLink())
                return false;
            continue;
        }
        const QByteArray native = QFile::encodeName(target);
        if (::renameat2(AT_FDCWD, partial.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // A file system without the no-replace rename: a link fails on an
        // existing name just as well.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        if (::link(partial.constData(), native.constData()) == 0) {
            ::unlink(partial.constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Reported states of unusable files, for the opens without prompts.
std::mutex g_reportedMutex;
std::map<QString, std::pair<qint64, QDateTime>> g_reportedFiles;

// Reported states of damaged files (their header is sound, so the check of
// the header forgets them), for the opens without prompts.
std::map<QString, std::pair<qint64, QDateTime>> g_reportedDamage;

// Without prompts (the service, which retries its open) a damaged file is
// reported once for each state it is in: true when this state was not
// reported yet.
bool FirstReportOfDamage(const QString& path)
{
    if (g_prompts.load())
        return true;
    const QFileInfo info(path);
    const std::pair<qint64, QDateTime> state{info.size(), info.lastModified()};
    std::lock_guard lock(g_reportedMutex);
    const auto at = g_reportedDamage.find(path);
    if (at != g_reportedDamage.end() && at->second == state)
        return false;
    g_reportedDamage[path] = state;
    return true;
}

// A consistent copy of the open database beside it (PlaceBackup), taken
// before the check writes anything, and named only once it is complete. While
// a read transaction holds its snapshot nobody can change the main file under
// it; when the log is empty that file is the whole database and
// is copied as it stands, through the connection's own handle. Committed pages
// still in the log of a collection service sharing the file would be missed by
// a plain copy: the page copy then takes what the connection sees.
bool BackUpSqliteFile(DB_SQLite& db)
{
    const QString path = db.GetConnectionText();
    const QFileInfo source(path);
    if (path.isEmpty() || !source.exists() || source.isDir())
        return false;
    const QString target = path + QStringLiteral(".bkp");
    QTemporaryFile partial(target + QStringLiteral(".XXXXXX"));
    if (!partial.open()) {
        db.ReportError(QStringLiteral("Failed to create the backup file"), -1);
        return false;
    }
    const QString partialPath = partial.fileName();

    bool copied = false;
    bool logEmpty = false;
    const bool began = !db.IsInTransaction() && db.Execute(QStringLiteral("BEGIN;"));
    std::int32_t tables = 0;
    if (db.SelectOne(QStringLiteral("SELECT count(*) FROM sqlite_master;"), {tables})) {
        const QFileInfo log(path + QStringLiteral("-wal"));
        logEmpty = !log.exists() || log.size() == 0;
        if (logEmpty)
            copied = db.CopyMainFile(partial) && partial.flush();
    }
    if (began)
        db.Execute(QStringLiteral("ROLLBACK;"));
    partial.close();
    if (logEmpty && !copied) {
        db.ReportError(QStringLiteral("Failed to copy the database file"), -1);
        return false;
    }
    if (!copied && !db.CopyDatabaseTo(partialPath))
        return false;
    QFile::setPermissions(partialPath, source.permissions());
    if (!PlaceBackup(partialPath, path)) {
        db.ReportError(QStringLiteral("Failed to place the backup file beside ") + path, -1);
        return false;
    }
    partial.setAutoRemove(false);
    return true;
}

// Steps 1 to 5 of the tree load; code 6 on failure. True with no tree when
// there are no branch rows.
bool LoadTree(I_Db& db, int& resultCode, I_InfoWnd* progress)
{
    TreeIdMap map;
    TreeItemRec* branches = nullptr;
    int branchCount = 0;
    if (!db.ReadBranches(branches, branchCount, progress, 0.0, 20.0)) {
        delete[] branches;
        resultCode = 6;
        return false;
    }
    if (branchCount <= 0) {
        delete[] branches;
        resultCode = 6;
        return true;
    }
    const bool built = BuildBranchTree(db, branches, branchCount, map, progress, 20.0, 40.0);
    delete[] branches;
    if (!built) {
        resultCode = 6;
        return false;
    }
    if (!LoadCells(db, map, progress, 40.0, 80.0)) {
        resultCode = 6;
        return false;
    }
    return true;
}

void RecomputeAlarmsOf(I_DB_TreeItem* item, I_InfoWnd* progress, double from, double to)
{
    if (ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator())
        evaluator->RecomputeAlarms(item, progress, from, to);
}

void SetTextAndProgress(I_InfoWnd* progress, const QString& text, double percent)
{
    if (progress)
        progress->SetTextAndProgress(text, percent);
}

// The version the file holds now, read inside the open write transaction; -1
// when Tbl_Info has no row.
int FileVersion(I_Db& db, int& pvxVersion)
{
    int version = -1;
    int route = 0;
    pvxVersion = 0;
    if (!db.ReadVersion(version, pvxVersion, route))
        return -1;
    return version;
}

// Each stage ends by writing the version from which only the later stages
// follow (A: 2, B: 5, C: 9), in the same commit as its work, so that a stage
// is done once: an upgrade that stops half-way goes on from there at the next
// open, and a second program that opened the file meanwhile finds what the
// first one did. Under the write lock each stage first reads the file's
// version again; when another program has taken the file further than this
// object knows, the run ends (true, stale set: the tree in memory is older
// than the file). The first step that fails ends the run with false; its
// stage is then rolled back. Recomputed alarm states and confirmation times
// are derived data and hold nothing back.
bool RunUpgradeStages(I_Db& db, I_InfoWnd* progress, CDbTransaction& transaction, bool& stale)
{
    int expected = db.Version;
    CBranch* root = db.TreeRoot.Get();
    const auto moved = [&] {
        int pvx = 0;
        const int version = FileVersion(db, pvx);
        if (version <= expected)
            return false;
        db.Version = version;
        db.PVX_Version = pvx;
        stale = true;
        return true;
    };
    const auto finishStage = [&](int version) {
        if (!db.WriteVersion(version, db.PVX_Version) || !transaction.CommitAndRestart())
            return false;
        expected = db.Version = version;
        return true;
    };

    if (moved())
        return true;
    if (expected >= -1 && expected <= 1) {
        if (!db.RetypeAllImages() || !finishStage(2))
            return false;
        if (moved())
            return true;
    }

    if (expected >= -1 && expected <= 4) {
        std::vector<CDataCell*> cells;
        if (root)
            root->CollectCells(cells);
        const std::vector<DbColumnDef>& statColumns = GetCellStatTableColumns();
        const std::vector<DbColumnDef>& dynColumns = GetCellDynTableColumns();
        const double n = static_cast<double>(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            SetTextAndProgress(progress, kTextCheckingTables, static_cast<double>(i) * 100.0 / n);
            CDataCell* cell = cells[i];
            if (db.Route_Format == 1 || !cell)
                continue;
            bool ok = true;
            if (cell->IsStatic()) {
                ok = db.CreateOrUpgradeTable(db.GetStatTableName(cell), statColumns.data(),
                                             static_cast<int>(statColumns.size()), true);
            } else if (cell->IsDynamic()) {
                ok = db.CreateOrUpgradeTable(db.GetDynTableName(cell), dynColumns.data(),
                                             static_cast<int>(dynColumns.size()), true);
            }
            if (!ok)
                return false;
        }
        if (!transaction.CommitAndRestart())
            return false;
        if (moved())
            return true;

        if (root) {
            CDbTransaction inner(&db);
            SetTextAndProgress(progress, g_strDb.ConvertBandToNewForm, 0.0);
            if (!root->ConvertOldBandsAndLimits())
                return false;
            SetTextAndProgress(progress, kTextEvaluation, 0.0);
            RecomputeAlarmsOf(root, progress, 0.0, 100.0);
        }

        SetTextAndProgress(progress, g_strDb.ConvUsrLblToNewForm, 0.0);
        for (size_t i = 0; i < cells.size(); ++i) {
            CDataCell* cell = cells[i];
            if (!cell)
                continue;
            // Only the static and dynamic kinds keep graph marks; the others
            // report false for having none to convert.
            if (!cell->ConvertGraphMarks() && (cell->IsStatic() || cell->IsDynamic()))
                return false;
            if (progress)
                progress->SetProgress(static_cast<double>(i) * 100.0 / n);
        }
        if (!finishStage(5))
            return false;
        if (moved())
            return true;
    }

    if (expected >= -1 && expected <= 8) {
        SetTextAndProgress(progress, kTextEvaluation, 0.0);
        RecomputeAlarmsOf(root, progress, 0.0, 50.0);
        if (root)
            root->InitConfirmTimesFromNotes(progress, 50.0, 100.0);
        if (!finishStage(9))
            return false;
        if (moved())
            return true;
    }
    // Stage D: the current version with the number of this program.
    return transaction.Check(db.WriteCurrentVersion());
}

// stale: the tree in memory differs from the file, because the last stage
// was taken back or another program upgraded the file meanwhile.
bool UpgradeDatabase(I_Db& db, I_InfoWnd* progress, bool& stale)
{
    if (progress)
        progress->SetCaption(g_strDb.ConvertVerDiff);
    stale = false;
    CDbTransaction transaction(&db);
    const bool ok = RunUpgradeStages(db, progress, transaction, stale);
    if (!ok)
        transaction.SetFailed();
    // A commit that fails takes the last stage back like a failed step.
    const bool committed = transaction.Commit();
    if (!committed)
        stale = true;
    return ok && committed;
}

const QString kIconsFolder = QStringLiteral("icons");

int IconSubType(const QString& name)
{
    if (name == QLatin1String("Sensor01_32_S"))
        return 2;
    if (name == QLatin1String("Sensor02_32_S"))
        return 3;
    if (name == QLatin1String("Sensor03_32_S"))
        return 4;
    if (name == QLatin1String("Pump_48_S"))
        return 1;
    return 0;
}

// Removes the db.ini section that the set-up wrote for a database that is not
// registered after all, so that the next start does not list it, and the file
// of a new file database that the set-up made: nothing of it stays behind (a
// new server database is the server's to keep or drop).
void Discard(I_Db* db, bool settingsSaved, bool madeHere = false)
{
    if (settingsSaved)
        platform::DeleteProfileSection(GetDbIniPath(), db->GetName());
    if (madeHere && db->IsFileBased() && db->Close())
        db->DeleteDatabase(nullptr);
    delete db;
}

// Writes the database's db.ini section; a failure is said once, with its
// reason, since a database without its section is gone after the next start.
bool SaveSettingsOrSay(I_Db& db)
{
    if (db.SaveSettings())
        return true;
    const QString reason = platform::GetLastProfileError();
    ShowMessage(db,
                FormatPrintf(QStringLiteral("Database %s cannot be written to the list of databases %s: %s"),
                             {db.GetName(), QDir::toNativeSeparators(GetDbIniPath()),
                              reason.isEmpty() ? QStringLiteral("not written") : reason}),
                kCaptionError, Icon::Error);
    return false;
}

} // namespace

SqliteFileKind ClassifySqliteFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return SqliteFileKind::Usable;
    // A main file not written yet may have its pages in the log.
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (info.size() == 0 && log.isFile() && log.size() > 0)
        return SqliteFileKind::Usable;
    if (info.size() == 0)
        return SqliteFileKind::Empty;
    static const QByteArray kHeader("SQLite format 3", 16); // with its zero byte
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SqliteFileKind::Usable;
    return file.read(kHeader.size()) == kHeader ? SqliteFileKind::Usable : SqliteFileKind::NotSqlite;
}

bool CheckSqliteFileBeforeOpen(I_Db& db, const QString& path)
{
    const SqliteFileKind kind = ClassifySqliteFile(path);
    if (kind == SqliteFileKind::Usable) {
        std::lock_guard lock(g_reportedMutex);
        g_reportedFiles.erase(path);
        return true;
    }
    const QFileInfo info(path);
    const bool empty = kind == SqliteFileKind::Empty;
    const QString text = FormatPrintf(empty ? QStringLiteral("Database %s: the file %s is empty. It is not opened and "
                                                             "is left as it is.")
                                            : QStringLiteral("Database %s: the file %s is not a SQLite database. It "
                                                             "is not opened and is left as it is."),
                                      {db.Name, QDir::toNativeSeparators(path)});
    if (!g_prompts.load()) {
        std::lock_guard lock(g_reportedMutex);
        const std::pair<qint64, QDateTime> state{info.size(), info.lastModified()};
        const auto at = g_reportedFiles.find(path);
        if (at != g_reportedFiles.end() && at->second == state)
            return false;
        g_reportedFiles[path] = state;
    }
    ShowMessage(db, text, kCaptionError, Icon::Error);
    return false;
}

void SetDbOpenPrompts(IDbOpenPrompts* prompts) { g_prompts.store(prompts); }

IDbOpenPrompts* GetDbOpenPrompts() { return g_prompts.load(); }

int GetProgramVersionNumber()
{
    int major = 0;
    int minor = 0;
    int build = 0;
    if (!GetFileVersion(GetModuleFilePath(), major, minor, build))
        return 0;
    return int(std::uint16_t(major)) * 10000 + int(std::uint16_t(minor)) * 100 + int(std::uint16_t(build));
}

void I_Db::GetWriterVersionText(QString& text) const
{
    if (PVX_Version <= 0) {
        text.clear();
        return;
    }
    text = QStringLiteral("%1.%2.%3").arg(PVX_Version / 10000).arg((PVX_Version / 100) % 100).arg(PVX_Version % 100);
}

bool I_Db::CreateTables() { return CreateDbTables(*this); }

bool I_Db::ReadVersionInfo()
{
    if (Version != kCurrentDbVersion) {
        if (!ReadVersion(Version, PVX_Version, Route_Format))
            Version = -1;
    }
    return Version <= kCurrentDbVersion;
}

bool I_Db::WriteCurrentVersion()
{
    if (Version == kCurrentDbVersion && PVX_Version > 0)
        return true;
    const int program = GetProgramVersionNumber();
    if (!WriteVersion(kCurrentDbVersion, program))
        return false;
    PVX_Version = program;
    Version = kCurrentDbVersion;
    return true;
}

bool I_Db::LoadRoutes()
{
    Routes.clear();
    RouteRow* rows = nullptr;
    unsigned count = 0;
    if (!ReadRoutes(rows, count)) {
        delete[] rows;
        return false;
    }
    for (unsigned i = 0; rows && i < count; ++i) {
        auto* route = new CRoute(this, rows[i]);
        route->ListIndex = static_cast<int>(i);
        Routes.emplace_back(route);
    }
    delete[] rows;
    // Cells deleted since the route was stored leave the row now (a failed
    // rewrite keeps the route usable; the next save tries again).
    for (auto& route : Routes)
        route->DropMissingCells();
    return true;
}

namespace {

// Steps 5 to 11 of the check, once the version is read.
bool CheckVersionAndLoad(I_Db& db, int& resultCode, I_InfoWnd* progress)
{
    if (db.Version < kCurrentDbVersion && db.IsOnlineDb() && db.IsOnlineLocked()) {
        QString writer;
        db.GetWriterVersionText(writer);
        ShowMessage(db, FormatPrintf(g_strDb.Msg_OpnRunOnlnOldPVX, {writer}), kCaptionError, Icon::Error);
        resultCode = 9;
        return false;
    }
    if (db.Version <= 4) {
        if (!AskYesNo(FormatPrintf(g_strDb.Msg_ConvToNewVer, {db.Name}), kCaptionWarning, Icon::Exclamation)) {
            resultCode = 8;
            return false;
        }
        if (progress)
            progress->SetText(g_strDb.BackUpDbInfo);
        if (auto* sqlite = dynamic_cast<DB_SQLite*>(&db)) {
            if (!BackUpSqliteFile(*sqlite)) {
                resultCode = 0;
                return false;
            }
        }
        if (progress)
            progress->SetText(QString());
    }
    if (!db.CreateTables()) {
        resultCode = 4;
        return false;
    }

    if (!LoadTree(db, resultCode, progress))
        return false;
    if (!db.TreeRoot)
        return true;

    if (!(db.Version >= kCurrentDbVersion && db.PVX_Version > 0)) {
        bool stale = false;
        UpgradeDatabase(db, progress, stale);
        // The tree in memory holds changes that the rollback took back, or
        // misses those another program made.
        if (stale) {
            db.FreeTree();
            if (!LoadTree(db, resultCode, nullptr))
                return false;
            if (!db.TreeRoot) {
                resultCode = 6;
                return false;
            }
        }
    }

    if (progress)
        progress->SetProgress(100.0);
    PauseForWindow(progress);

    if (!db.ReadSubTypes() || !db.ReadSeverities() || !db.LoadRoutes() || !db.ReadSensors() ||
        !db.ReadTabTemplates()) {
        resultCode = 7;
        return false;
    }
    return true;
}

} // namespace

bool I_Db::CheckAndUpgradeTables(int& resultCode, I_InfoWnd* progress)
{
    // A file that the library finds damaged is refused with one message naming
    // it, instead of a box for each statement that reads it, and is never
    // taken for an old one: its version cannot be read, and an upgrade would
    // write into it.
    auto* file = dynamic_cast<DB_SQLite*>(this);
    if (file)
        file->HoldDamageReports(true);
    const auto refuseDamaged = [&]() {
        if (!file || file->GetDamage().isEmpty())
            return false;
        const QString path = file->GetDbFilePath();
        if (FirstReportOfDamage(path))
            ShowMessage(*this,
                        FormatPrintf(QStringLiteral("Database %s: the file %s is damaged (%s). It is not opened and "
                                                    "is left as it is."),
                                     {Name, QDir::toNativeSeparators(path), file->GetDamage()}),
                        kCaptionError, Icon::Error);
        resultCode = kResultNotADatabase;
        return true;
    };
    const auto check = [&]() {
        if (TreeRoot) {
            resultCode = 3;
            return false;
        }
        PauseForWindow(progress);
        // The version is judged, and an older file backed up, before the tables are
        // created or extended: the copy must be the old file, and a database that
        // cannot be upgraded or backed up stays as it was.
        const bool known = ReadVersionInfo();
        if (refuseDamaged())
            return false;
        if (!known) {
            resultCode = 5;
            return false;
        }
        return CheckVersionAndLoad(*this, resultCode, progress);
    };
    bool ready = check();
    if (file)
        file->HoldDamageReports(false);
    if (resultCode != kResultNotADatabase && refuseDamaged())
        ready = false;
    return ready;
}

bool I_Db::CreateDefaultSubType(int preset)
{
    CellMeasDef def;
    QString name;
    if (!GetCellMeasDefPreset(preset, def, name))
        return false;
    MeasConditionsBlock block{};
    def.WriteTo(block.data());
    int id = -1;
    return SaveSubType(id, name, block);
}

bool I_Db::CreateDefaultIcons()
{
    const QString folder = GetModuleFolder() + kIconsFolder + QLatin1Char('/');
    if (!PathExists(folder))
        return false;
    QStringList names;
    ListFiles(folder, QStringLiteral("*.png"), names);
    bool ok = true;
    for (const QString& fileName : names) {
        const QString path = folder + fileName;
        if (QFileInfo(path).isDir())
            continue;
        QString name = fileName;
        if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            name.chop(4);
        tImage image;
        image.ID = -1;
        image.DataSize = -1;
        image.Name = name;
        image.Type = 1;
        image.SubType = IconSubType(name);
        image.Picture = std::make_unique<QImage>(path);
        // A file that is no picture would give a row without one.
        if (image.Picture->isNull()) {
            ok = false;
            continue;
        }
        ok = SaveImage(image) && ok;
    }
    return ok;
}

bool I_Db::CreateDefaultContent()
{
    CDbTransaction transaction(this);
    auto* root = new CBranch(this, nullptr, kBranchPlain);
    root->Name = Name;
    if (!SaveTreeItem(root)) {
        if (TreeRoot.Get() != root)
            delete root;
        ShowMessage(*this, g_strDb.FailToInitilize, kCaptionError, Icon::Warning);
        return false;
    }
    static constexpr int kPresets[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1};
    for (int preset : kPresets) {
        if (!CreateDefaultSubType(preset))
            break;
    }
    CreateDefaultSeverities();
    CreateDefaultIcons();
    // A commit that fails leaves no root branch in the file.
    const bool committed = transaction.Commit();
    // The tree is read from the database when it is checked or opened next.
    if (TreeRoot.Get() == root)
        TreeRoot.Free();
    else
        delete root;
    return committed;
}

I_Db* I_Db::SetUpNewDatabase(I_Db* db)
{
    if (!db)
        return nullptr;
    if (!SaveSettingsOrSay(*db)) {
        Discard(db, true, true);
        return nullptr;
    }
    db->Version = kCurrentDbVersion;
    db->PVX_Version = GetProgramVersionNumber();
    if (!db->IsOpen())
        db->EnsureOpen(false, nullptr);

    int code = 1;
    bool checked = false;
    {
        std::unique_ptr<I_InfoWnd> window = ShowInfoWindow();
        checked = db->CheckAndUpgradeTables(code, window.get());
    }
    if (!checked) {
        ShowMessage(*db, g_strDb.FailToInitilize, kCaptionError, Icon::None, true);
        Discard(db, true, true);
        return nullptr;
    }
    // A database without its root would open with no tree at all; the failure
    // has been shown.
    if (!db->CreateDefaultContent()) {
        Discard(db, true, true);
        return nullptr;
    }
    db->WriteVersion(kCurrentDbVersion, GetProgramVersionNumber());
    if (GetNewDbRouteFormat())
        db->ConvertToRouteFormat();
    db->SetOnlineDb(db->NewDbOnline);
    if (db->Close())
        db->FreeTree();
    RegisterDb(db);
    return db;
}

namespace {

// Opening, default content and registration of an added database object.
I_Db* FinishAddedDatabase(I_Db* db)
{
    int code = 1;
    if (!db->Open(code, false, nullptr)) {
        QString text;
        if (code == 5) {
            text = g_strDb.CantOpenHighVer;
            QString writer;
            db->GetWriterVersionText(writer);
            if (!writer.isEmpty())
                text = FormatPrintf(text + QLatin1Char(' ') + g_strDb.TryOpenInPVXVer, {writer});
        } else if (code != 9 && code != kResultNotADatabase) {
            text = g_strDb.CannotConnect;
        }
        if (!text.isEmpty())
            ShowMessage(*db, text, kCaptionError, Icon::Error);
        Discard(db, false);
        return nullptr;
    }
    if (!SaveSettingsOrSay(*db)) {
        Discard(db, true);
        return nullptr;
    }
    if (!db->TreeRoot) {
        db->CreateDefaultContent();
        code = 1;
        bool checked = false;
        {
            std::unique_ptr<I_InfoWnd> window = ShowInfoWindow();
            checked = db->CheckAndUpgradeTables(code, window.get());
        }
        if (!checked) {
            // A damaged file has been reported, by its name.
            if (code != kResultNotADatabase)
                ShowMessage(*db, code == 5 ? g_strDb.CantOpenHighVer : g_strDb.FailToInitilize, kCaptionError,
                            Icon::Error, true);
            Discard(db, true);
            return nullptr;
        }
    }
    if (db->Close())
        db->FreeTree();
    RegisterDb(db);
    return db;
}

} // namespace

I_Db* I_Db::AddDatabaseViaDialog()
{
    CWaitCursor wait;
    I_Db* db = AddExistingViaDialog();
    return db ? FinishAddedDatabase(db) : nullptr;
}

I_Db* I_Db::OpenDatabaseFile(const QString& name, const QString& filePath)
{
    I_Db* db = OpenFileAsNew(name, filePath);
    return db ? FinishAddedDatabase(db) : nullptr;
}
