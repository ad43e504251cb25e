#pragma once

#include "analyser/ZR8InstrumentTreeProject.h"

#include <QString>

// An off-route project of the analyser (a subfolder of "ZR8analyser").
class CZR8InstrumentOffRoute : public CZR8InstrumentTreeProject<CInstrumentProject>
{
public:
    // readFolder: the project lives on the disc and its folder is read now.
    CZR8InstrumentOffRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder);

    int GetType() const override { return 1; }
    bool GetProjectFolder(QString& path) override;
    bool GetKindFolder(QString& path) override;
};

// A run-up (a subfolder of "ZR8runup"): its info file, and one script and Data
// folder per measurement run in the subfolders.
class CZR8InstrumentRunup : public CZR8InstrumentTreeProject<CInstrumentProject>
{
public:
    // readInfo: the project lives on the disc and its info is read now.
    CZR8InstrumentRunup(CZR8ProInstrument* instrument, const QString& name, bool readInfo);

    int GetType() const override { return 2; }
    bool GetProjectFolder(QString& path) override;
    bool GetKindFolder(QString& path) override;
    // In the place of the folder and script readers.
    bool ReadFolder() override { return ReadInfo(); }
    bool ReadScript() override { return BuildContent(); }

    bool ReadInfo();
    // One tree over all runs, renumbered to stay unique.
    bool BuildContent();

    // The FILETIME that ends the info record.
    FILETIME RunupTime{};
};

// A balancing result: a file in "ZR8balancer"; only its name.
class CZR8InstrumentBalancing : public CInstrumentProject, public IZR8ProjectPath
{
public:
    CZR8InstrumentBalancing(CZR8ProInstrument* instrument, const QString& name);

    int GetType() const override { return 3; }
    bool CreateContentWindow(QObject*) override { return false; }
    bool HasData() override { return true; }
    // No folder.
    bool GetProjectFolder(QString& path) override;
};
