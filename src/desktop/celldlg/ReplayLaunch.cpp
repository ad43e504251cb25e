#include "celldlg/StoredRecordRows.h"

#include "common/TimeValue.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"
#include "platform/Launch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ReplayLaunch {

namespace {

Starter& StarterHook()
{
    static Starter starter;
    return starter;
}

// One plain folder-name component: no separators, drive colons or control
// characters, and never "." or "..".
QString PlainComponent(const QString& name)
{
    QString plain = name;
    for (QChar& c : plain) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        plain = QStringLiteral("_");
    return plain;
}

} // namespace

void SetStarter(Starter starter) { StarterHook() = std::move(starter); }

QString FolderName(const QString& cellName, int64_t ticks)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(TicksToFileTime(uint64_t(ticks)), st))
        st = SYSTEMTIME();
    const QString stamp = QString::asprintf("__%04d_%02d_%02d__%02d_%02d_%02d_%03d", int(st.wYear), int(st.wMonth),
                                            int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond),
                                            int(st.wMilliseconds));
    return PlainComponent(cellName) + stamp;
}

bool PrepareFolder(const QString& replayFolder, const QString& name, QString& path)
{
    path.clear();
    if (replayFolder.isEmpty())
        return false;
    const QString base = QDir(replayFolder).filePath(QStringLiteral("data/ZR8recorder"));
    if (!QDir().mkpath(base))
        return false;
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    QString target;
    if (canonicalBase.isEmpty() || !I_Db::JoinPlainFileName(canonicalBase, name, target))
        return false;
    // remove_all removes a symbolic link itself, never what it points to.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(target.toStdString()), error);
    if (error || !QDir().mkdir(target))
        return false;
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (!canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return false;
    path = canonical;
    return true;
}

QString ProgramPath(const QString& replayFolder)
{
    return QDir(replayFolder).filePath(QStringLiteral("bin/K6210_Simulo.exe"));
}

QStringList Arguments(const QString& folderName)
{
    return {QStringLiteral("-record:") + folderName};
}

bool Run(const StoredRecordRow& row, const QString& replayFolder)
{
    CDataCell* cell = row.cell;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db || StoredRecordRows::ClassOf(cell) != StoredRecordRows::CellClass::Record || replayFolder.isEmpty() ||
        row.index < 1)
        return false;
    std::vector<RecordRow> records;
    if (!db->ReadRecordList(cell, records))
        return false;
    const auto it = std::find_if(records.begin(), records.end(), [&](const RecordRow& r) { return r.ID == row.index; });
    if (it == records.end())
        return false;
    const QString name = FolderName(cell->Name, row.value.Time);
    QString path;
    if (!PrepareFolder(replayFolder, name, path) || !db->ReadRecordParts(cell, *it, path))
        return false;
    const QString program = ProgramPath(replayFolder);
    const QStringList arguments = Arguments(name);
    if (StarterHook())
        return StarterHook()(program, arguments);
    return platform::Launch(QStringLiteral("open"), program, arguments);
}

} // namespace ReplayLaunch
