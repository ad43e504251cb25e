#pragma once

#include "common/Progress.h"
#include "instruments/Instrument.h"
#include "analyser/k6200/MeasItem.h"
#include "settings/StrManager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDataCell;
class CZR8InstrumentRoute;
class CZR8RouteItem;
class I_InfoWnd;

namespace k6200 {
class Stream;
}

// The portable analyser "K6200 - ZR8 Pro", reached only through the folders of
// its disc (the volume labelled "ZR8_DISC") or of a folder the user chose in its
// place. One per analyser window; the window drives it through CInstrument.
// User-interface thread, except the package tasks, which run while the window
// waits for them.
class CZR8ProInstrument : public CInstrument, public CProgress
{
public:
    CZR8ProInstrument();
    // Deletes the projects and the temporary import folder.
    ~CZR8ProInstrument() override;

    // A new route of this instrument, not read from the disc; the caller takes it over.
    CInstrumentRoute* NewRoute(const QString& name) override;
    // The disc root still exists; clears the connected flag when it does not.
    bool IsConnected() override;
    // Finds the disc and checks it.
    bool Connect() override;
    bool HasDisconnectCommand() const override { return false; }
    bool Disconnect() override { return true; }
    // ConnectToFolder.
    bool Find() override;
    // The connected flag, without asking the file system.
    bool IsReady() const override { return GetConnectedFlag() != 0; }
    QString GetName() const override { return GetDisplayName(); }
    int GetInstrumentType() const override;
    bool HasDeleteCommand() const override { return false; }
    void RemoveProject(CInstrumentProject*) override {}
    // ReadProjects.
    bool Receive() override;
    bool ReceiveAfterConnect() const override { return true; }
    bool IsSingleRoute() const override { return false; }
    bool HasFindCommand() const override { return true; }
    bool ImportPackage() override;
    bool ExportPackage(const std::vector<CInstrumentProject*>& projects) override;
    // RouteFolderExists.
    bool RouteExists(CInstrumentProject* project) override;
    // HasRouteNamed.
    bool FindProject(const QString& name) override;
    bool UsesReferenceValues() const override { return true; }
    bool SendRoute(CInstrumentRoute* route) override;
    std::vector<CInstrumentProject*>* GetProjects() override { return &m_projects; }

    // Where the folders of this model lie; a derived model changes them here.
    // The first labelled volume in list order; root untouched when none.
    virtual bool FindDisc(QString& root);
    virtual QString GetAnalyserFolderName() const;
    virtual QString GetRouteFolderName() const;
    virtual QString GetRunupFolderName() const;
    virtual QString GetBalancerFolderName() const;
    virtual QString GetRecorderFolderName() const;
    // Code page of the 8-bit names in definitions: the ANSI code page.
    virtual int GetNameCodePage() const;

    // Lets the user choose a folder to stand for the disc; remembers it.
    bool ConnectToFolder();
    int GetConnectedFlag() const { return m_connected; }
    virtual QString GetDisplayName() const;
    // Reads the disc into the project list; desktop-side projects (status 1) stay.
    bool ReadProjects();
    bool RouteFolderExists(CInstrumentProject* project);
    bool HasRouteNamed(const QString& name) const;

    // Kind folders below the disc root; false when not connected.
    bool GetAnalyserFolder(QString& path);
    bool GetRouteFolder(QString& path);
    bool GetRunupFolder(QString& path);
    // Kind folder/project name; false without project or connection.
    bool GetAnalyserProjectFolder(const CInstrumentProject* project, QString& path);
    bool GetRouteProjectFolder(const CInstrumentProject* project, QString& path);
    bool GetRunupProjectFolder(const CInstrumentProject* project, QString& path);

    // Formats into at most 1024 characters (FormatAnalyserMessage) and appends the
    // text to the error list.
    void AddError(const QString& format, const QList<PrintfArg>& args = {});
    // Shows the collected errors in one box and empties the list; false when empty.
    bool ShowErrors();
    const QStringList& GetErrors() const { return m_errors; }
    void ClearErrors() { m_errors.clear(); }
    // Deletes the projects: all, or with keepCreated those not in status 1.
    void RemoveProjects(bool keepCreated);
    // Copies of the definitions of item and its subtree, in pre-order.
    static void CollectMeasItems(const CZR8RouteItem* item, std::vector<k6200::MeasItem>& items);
    // The private folder (0700) the last package import unpacked into; empty
    // before the first. Deleted at the next import and with the instrument.
    void GetImportFolder(QString& path) const;
    // Likewise the folder the last export wrote its routes into.
    void GetExportFolder(QString& path) const;

    // The package tasks (ZR8Packages.cpp), run on the progress window's worker
    // while the user-interface thread waits; errors go to the error list.
    // Unpacks each project into its kind folder below a new private folder,
    // which becomes the disc root once the package opened.
    void ExtractPackage(const QString& path);
    // Writes each route as for the disc into the export folder and packs it;
    // stops at the first failure and then leaves no package file.
    void WritePackage(const QString& path, const std::vector<CInstrumentProject*>& projects);
    // The folder below the import root that a package project of kind 1 (route),
    // 2 (analyser), 3 (run-up) or 4 (balancer) goes to; empty for other kinds.
    virtual QString GetPackageFolderName(int kind) const;

    // Writes the route's folder (script, Ref, marker) at folder.
    bool WriteRouteFolder(CZR8InstrumentRoute* route, const QString& folder);

    // The stores of one measured item into its data cell, one per measurement
    // kind (ZR8ItemStores.cpp); true at once when the item has nothing measured.
    // Warnings go to messages (may be null); progress may be null.
    bool StoreStatic(CZR8RouteItem* item, CDataCell* cell, QStringList* messages);
    bool StoreSpeed(CZR8RouteItem* item, CDataCell* cell, QStringList* messages);
    bool StoreCenterLine(CZR8RouteItem* item, CDataCell* cell, QStringList* messages);
    bool StoreAmplitudePhase(CZR8RouteItem* item, CDataCell* cell, QStringList* messages);
    bool StorePhaseShift(CZR8RouteItem* item, CDataCell* cell, QStringList* messages);
    bool StoreKryl(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress, double start,
                   double end);
    bool StoreTime(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress, double start,
                   double end);
    bool StoreSpectrum(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress,
                       double start, double end);
    // Also fills the pair placements of a two-channel point that has none.
    bool StoreOrbit(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress, double start,
                    double end);
    bool StoreOrderAnalysis(CZR8RouteItem* item, CDataCell* cell, QStringList* messages, I_InfoWnd* progress,
                            double start, double end);
    // The item's record folders (measurement type 25) not yet stored in the cell.
    bool StoreRecords(CZR8RouteItem* item, CDataCell* cell, QStringList* messages = nullptr);

    const QString& GetDiscRoot() const { return m_root; }
    // The disc root as a package import sets it; the flag follows IsConnected.
    void SetDiscRoot(const QString& root);

protected:
    // The stream the script is written through (a file stream here).
    virtual std::unique_ptr<k6200::Stream> OpenScriptStream(const QString& path);

private:
    // The send itself; SendRoute adds its errors to the messages on failure.
    bool SendRouteToDisc(CInstrumentRoute* route);
    bool GetKindFolder(const QString& name, QString& path);
    bool GetKindProjectFolder(const QString& name, const CInstrumentProject* project, QString& path);

    static std::uint32_t ExtractPackageTask(ProgressState* state);
    static std::uint32_t WritePackageTask(ProgressState* state);

    std::vector<CInstrumentProject*> m_projects; // owned
    int m_connected = 0;
    QString m_root;
    QStringList m_errors;
    QString m_importFolder;
    QString m_exportFolder;
};

// The values put into the format one by one in order when the format takes
// exactly as many as are given; otherwise the format as it stands, so a wrong
// format shows itself and takes nothing it was not given. Cut to maxLength.
QString FormatAnalyserMessage(const QString& format, const QList<PrintfArg>& args, int maxLength);
