/*
 * Resolves folders for three project kinds by asking the owning instrument. In the off-route and
 * run-up kinds a failed lookup also sets the project's status to 3, so the failure stays visible
 * after the call. The balancing kind sits directly on CInstrumentProject and reports no project
 * folder, leaving its status alone.
 */
#include "instruments/analyser/ZR8InstrumentProjects.h"

#include "instruments/analyser/ZR8ProInstrument.h"

CZR8InstrumentOffRoute::CZR8InstrumentOffRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder)
    : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, name)
{
    // The base constructor has already set status 1, so whatever the read sets replaces it.
    if (readFolder)
        ReadFolder();
}

bool CZR8InstrumentOffRoute::GetProjectFolder(QString& path)
{
    // The project passes itself along, since this folder depends on the project; GetKindFolder
    // asks for the folder of the whole kind.
    if (GetZR8Instrument()->GetAnalyserProjectFolder(this, path))
        return true;
    SetStatus(3);
    return false;
}

bool CZR8InstrumentOffRoute::GetKindFolder(QString& path)
{
    if (GetZR8Instrument()->GetAnalyserFolder(path))
        return true;
    SetStatus(3);
    return false;
}

CZR8InstrumentRunup::CZR8InstrumentRunup(CZR8ProInstrument* instrument, const QString& name, bool readInfo)
    : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, name)
{
    if (readInfo)
        ReadInfo();
}

bool CZR8InstrumentRunup::GetProjectFolder(QString& path)
{
    if (GetZR8Instrument()->GetRunupProjectFolder(this, path))
        return true;
    SetStatus(3);
    return false;
}

bool CZR8InstrumentRunup::GetKindFolder(QString& path)
{
    if (GetZR8Instrument()->GetRunupFolder(path))
        return true;
    SetStatus(3);
    return false;
}

bool CZR8InstrumentRunup::ReadInfo() { return false; }
bool CZR8InstrumentRunup::BuildContent() { return false; }

CZR8InstrumentBalancing::CZR8InstrumentBalancing(CZR8ProInstrument* instrument, const QString& name)
    : CInstrumentProject(instrument, name)
{
}

bool CZR8InstrumentBalancing::GetProjectFolder(QString&) { return false; }
