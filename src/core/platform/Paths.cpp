/*
 * Answers where the program's folders are, taking an override if one is set and asking Qt or the
 * file system otherwise. The overrides and the temporary folder share one static state behind one
 * mutex. Apart from the temporary folder, the paths are only worked out here, not created.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace platform {

namespace {

// An empty string means that no override is set. The mutex guards all the other members.
struct PathState
{
    std::mutex mutex;
    QString programFolder;
    QString commonAppData;
    QString documents;
    std::unique_ptr<QTemporaryDir> tempDir;
};

PathState& State()
{
    static PathState state;
    return state;
}

QString Clean(const QString& path)
{
    // Empty text passes through unchanged, because the override setters use it to clear a value.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Picks one override by member pointer, so the public getters share the locking. The real function
// runs after the lock is released, and its result is worked out anew at each call.
QString OverrideOr(QString PathState::*member, QString (*real)())
{
    {
        PathState& state = State();
        std::lock_guard lock(state.mutex);
        if (!(state.*member).isEmpty())
            return state.*member;
    }
    return real();
}

QString RealProgramFilePath()
{
    QString path;
    // Qt can tell the path only once an application object exists; before that, the /proc link of
    // the process is resolved.
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return Clean(path);
}

QString RealProgramFolder()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        folder = QFileInfo(RealProgramFilePath()).absolutePath();
    return Clean(folder);
}

// The XDG data home (~/.local/share) plus a fixed folder name, so the result does
// not depend on the application or organisation names a program happens to set.
QString RealCommonAppData()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return Clean(base + QStringLiteral("/PVX2014"));
}

QString RealDocuments()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return Clean(folder);
}

} // namespace

QString ProgramFolder()
{
    return OverrideOr(&PathState::programFolder, &RealProgramFolder);
}

QString ProgramFilePath()
{
    // Takes no override, so a test that moves the program folder still gets the real executable
    // here.
    return RealProgramFilePath();
}

QString CommonAppDataFolder()
{
    return OverrideOr(&PathState::commonAppData, &RealCommonAppData);
}

QString DocumentsFolder()
{
    return OverrideOr(&PathState::documents, &RealDocuments);
}

QString PrivateTempFolder()
{
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    // A failed attempt leaves an invalid object behind, so the next call tries again; the failed
    // call itself returns an empty text.
    if (!state.tempDir || !state.tempDir->isValid()) {
        // QTemporaryDir creates the folder 0700 and removes it in its destructor,
        // which runs at exit with the static state.
        state.tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pvx-XXXXXX"));
        if (!state.tempDir->isValid())
            return QString();
    }
    return Clean(state.tempDir->path());
}

void SetProgramFolderOverride(const QString& folder)
{
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.programFolder = Clean(folder);
}

void SetCommonAppDataOverride(const QString& folder)
{
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.commonAppData = Clean(folder);
}

void SetDocumentsOverride(const QString& folder)
{
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.documents = Clean(folder);
}

} // namespace platform
