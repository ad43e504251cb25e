#pragma once

#include "db_server/PvxMdbSrv.h"
#include "tree/BearingLibraryRules.h"

#include <QStringList>

#include <functional>

// Answers the bearing dialogs' questions from fields set by the test and
// records what they told.
class BearingPromptsScript : public IBearingPrompts
{
public:
    void Tell(Icon icon, const QString& caption, const QString& text) override
    {
        told << caption + QStringLiteral(": ") + text;
        lastIcon = icon;
    }
    bool AskYesNo(const QString&, const QString& text) override
    {
        asked << text;
        return yes;
    }
    bool AskName(const QString& initial, QString& name) override
    {
        proposedNames << initial;
        name = nameAnswer;
        return nameOk;
    }
    int ChooseFound(const std::vector<BearingRec>& found) override
    {
        foundLists.push_back(found);
        return foundChoice;
    }
    bool ChooseLibraryFile(QString& path) override
    {
        path = libraryFile;
        return !libraryFile.isEmpty();
    }
    bool RunImport(const QString& path, const QString& caption, std::vector<BearingRec>& chosen) override
    {
        importPaths << path;
        importCaptions << caption;
        chosen = importChosen;
        return importOk;
    }
    bool ChooseServiceDb(QString& path) override
    {
        path = serviceDb;
        return !serviceDb.isEmpty();
    }
    bool ChooseTargetLibrary(const QString& proposal, QString& path) override
    {
        targetProposals << proposal;
        path = target;
        return !target.isEmpty();
    }
    std::unique_ptr<CPVX_MDB_SRV> MakeServiceReader() override { return makeReader ? makeReader() : nullptr; }

    QStringList told;
    Icon lastIcon = Icon::Info;
    QStringList asked;
    bool yes = true;
    QStringList proposedNames;
    QString nameAnswer;
    bool nameOk = true;
    std::vector<std::vector<BearingRec>> foundLists;
    int foundChoice = -1;
    QString libraryFile;
    QStringList importPaths;
    QStringList importCaptions;
    std::vector<BearingRec> importChosen;
    bool importOk = true;
    QString serviceDb;
    QStringList targetProposals;
    QString target;
    std::function<std::unique_ptr<CPVX_MDB_SRV>()> makeReader;
};
