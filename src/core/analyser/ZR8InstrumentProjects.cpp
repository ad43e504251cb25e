/*
 * Connects the projects on the analyser to its folders and builds the item tree of a runup
 * project. A runup project first gets a status from the files in its folder; BuildContent then
 * reads each run subfolder as a script of its own and hangs all their items under one root. Both
 * steps ask for the kind folder and the project folder first and give up when either is out of
 * reach.
 */
#include "analyser/ZR8InstrumentProjects.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"

#include <map>
#include <memory>

CZR8InstrumentOffRoute::CZR8InstrumentOffRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder)
    : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, name)
{
    if (readFolder)
        ReadFolder();
}

bool CZR8InstrumentOffRoute::GetProjectFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetAnalyserProjectFolder(this, path));
}

bool CZR8InstrumentOffRoute::GetKindFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetAnalyserFolder(path));
}

CZR8InstrumentRunup::CZR8InstrumentRunup(CZR8ProInstrument* instrument, const QString& name, bool readInfo)
    : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, name)
{
    // The result is dropped here; a failed read can be told by status 3.
    if (readInfo)
        ReadInfo();
}

bool CZR8InstrumentRunup::GetProjectFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetRunupProjectFolder(this, path));
}

bool CZR8InstrumentRunup::GetKindFolder(QString& path)
{
    return FolderOrNotConnected(GetZR8Instrument()->GetRunupFolder(path));
}

bool CZR8InstrumentRunup::ReadInfo()
{
    // Set before anything can fail, so each early return leaves 3. Status 4 means a script without
    // an info file, 5 an info file that was read.
    SetStatus(3);
    QString kind;
    QString folder;
    if (!GetKindFolder(kind) || !GetProjectFolder(folder))
        return false;
    QStringList files;
    if (!ListFiles(folder, QStringLiteral("*.*"), files) || files.isEmpty())
        return false;
    // A folder with files but no script counts as read, yet keeps status 3.
    if (!IsTextInList(files, zr8::Name(zr8::ScriptFile)))
        return true;
    if (!IsTextInList(files, zr8::Name(zr8::InfoFile))) {
        SetStatus(4);
        return true;
    }
    k6200::StreamFile file;
    k6200::ProjectInfo info;
    if (!file.OpenRead(zr8::JoinPath(folder, zr8::Name(zr8::InfoFile))) || !k6200::ReadProjectInfo(file, info))
        return false;
    RunupTime = info.GetTime();
    SetStatus(5);
    return true;
}

bool CZR8InstrumentRunup::BuildContent()
{
    // Cleared first, so a failure below leaves an empty tree and not the old one.
    ClearItemTree();
    QString kind;
    QString folder;
    if (!GetKindFolder(kind) || !GetProjectFolder(folder)) {
        SetStatus(3);
        return false;
    }
    QStringList runs;
    if (!ListSubfolders(folder, runs))
        return false;
    const int codePage = GetZR8Instrument()->GetNameCodePage();
    k6200::MeasItem rootDefinition;
    rootDefinition.SetCodePage(0); // the system's ANSI code page
    rootDefinition.SetName(GetName());
    rootDefinition.SetItemNumber(0);
    auto* root = new CZR8RunupItem(rootDefinition, nullptr, this, rootDefinition, QString());
    SetRootItem(root);

    // Each run's items are renumbered after those of the runs before it, so
    // numbers stay unique in the one tree.
    uint32_t offset = 0;
    for (const QString& run : runs) {
        k6200::ProjectAnalyser script;
        // A run that cannot be loaded is left out without ending the build, and takes up no
        // numbers.
        if (script.Load(folder, run) != 0)
            continue;
        // Made anew for each run, so a parent is looked up only among the items of the same run
        // and the root.
        std::map<uint32_t, CZR8RouteItem*> byNumber{{0, root}};
        bool first = true;
        for (const std::unique_ptr<k6200::MeasItem>& stored : script.Items) {
            k6200::MeasItem renumbered = *stored;
            renumbered.SetItemNumber(stored->GetItemNumber() + offset + 1);
            // A parent of -1 wraps to 0 in the first run, which is the root. After a run of 3
            // items, number 0 becomes 4 and parent -1 becomes 3; 3 is not in this run's map, so
            // the item goes under the root.
            renumbered.SetParentNumber(int32_t(uint32_t(stored->GetParentNumber()) + offset + 1));
            // A nameless first item is shown under the name of its run folder. The code page is
            // set before the name, which is encoded with it.
            if (first && renumbered.GetNameBytes().isEmpty()) {
                renumbered.SetCodePage(uint32_t(codePage));
                renumbered.SetName(run);
            }
            first = false;
            auto found = byNumber.find(uint32_t(renumbered.GetParentNumber()));
            // Only items already added are found, so a child listed before its parent ends up
            // directly under the root.
            CZR8RouteItem* parent = found != byNumber.end() ? found->second : root;
            auto* item = new CZR8RunupItem(renumbered, parent, this, *stored, run);
            parent->AddChild(item);
            byNumber[renumbered.GetItemNumber()] = item;
        }
        offset += uint32_t(script.Items.size());
    }
    return true;
}

CZR8InstrumentBalancing::CZR8InstrumentBalancing(CZR8ProInstrument* instrument, const QString& name)
    : CInstrumentProject(instrument, name)
{
}

// Never yields a folder; the caller's string is left untouched.
bool CZR8InstrumentBalancing::GetProjectFolder(QString&) { return false; }
