/*
 * Adapts the analyser support of the base class to the ZR7 model by overriding its names, its code
 * page and the search for its disc. FindDisc settles on the first mounted volume with a fitting
 * label and yields the folder on it, creating that folder if the user agrees. The package folders
 * go through the folder name getters, so each name is spelled in one place.
 */
#include "analyser/ZR7Instrument.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8Prompts.h"
#include "analyser/ZR8VolumeList.h"
#include "platform/CodePage.h"

#include <QFileInfo>

QString CZR7Instrument::GetDisplayName() const { return QStringLiteral("K6100 - ZR7 Pro"); }
int CZR7Instrument::GetInstrumentType() const { return 6; }

// "ZR7_A" fits; "ZR7" without the underscore and "zr7_A" do not.
bool CZR7Instrument::IsDiscLabel(const QString& label) { return label.startsWith(QStringLiteral("ZR7_")); }

bool CZR7Instrument::FindDisc(QString& root)
{
    std::vector<DriveInfo> volumes;
    if (!GetZR8VolumeList().ListVolumes(volumes))
        return false;
    for (const DriveInfo& volume : volumes) {
        // An empty root means there is no path to look in, so the search goes on; from here on the
        // first fitting volume decides the result.
        if (!IsDiscLabel(volume.label) || volume.root.isEmpty())
            continue;
        const QString folder = zr8::JoinPath(volume.root, QStringLiteral("ZR7"));
        const QFileInfo info(folder);
        // A link standing for the folder is not followed.
        if (info.isDir() && !info.isSymLink()) {
            root = folder;
            return true;
        }
        // Something else holds the name, so no folder can be created. exists is false for a link
        // whose target is gone, hence the separate link test.
        if (info.exists() || info.isSymLink())
            return false;
        // Looking for the disc writes nothing unless the user agrees.
        if (!GetZR8Prompts().Confirm(QStringLiteral("K6100 - ZR7 Pro"),
                                     QStringLiteral("Create the folder %1?").arg(folder)))
            return false;
        if (!CreateDirectoryForEveryone(folder))
            return false;
        // Set only on success; on each false return the caller's root is unchanged.
        root = folder;
        return true;
    }
    return false;
}

QString CZR7Instrument::GetAnalyserFolderName() const { return QStringLiteral("analyzer"); }
QString CZR7Instrument::GetRouteFolderName() const { return QStringLiteral("route"); }
QString CZR7Instrument::GetRunupFolderName() const { return QStringLiteral("runup"); }
QString CZR7Instrument::GetBalancerFolderName() const { return QStringLiteral("balancer"); }
QString CZR7Instrument::GetRecorderFolderName() const { return QStringLiteral("recorder"); }
int CZR7Instrument::GetNameCodePage() const { return int(platform::CP_UTF8); }

QString CZR7Instrument::GetPackageFolderName(int kind) const
{
    switch (kind) {
    case 1: return GetRouteFolderName();
    case 2: return GetAnalyserFolderName();
    case 3: return GetRunupFolderName();
    case 4: return GetBalancerFolderName();
    // An unknown kind gives an empty name. The recorder folder has no kind of its own.
    default: return QString();
    }
}
