#pragma once

#include "common/TimeValue.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8RouteItem.h"

#include <QString>
#include <QStringList>

#include <memory>

class CZR8ProInstrument;

// The folder of a project on the analyser's disc.
class IZR8ProjectPath
{
public:
    virtual ~IZR8ProjectPath() = default;
    // Kind folder/project name; false (and status 3) when the instrument is not connected.
    virtual bool GetProjectFolder(QString& path) = 0;
};

// A project of the analyser whose folder holds a script of measurement
// definitions: read into a tree of route nodes, shown in a content window.
// Instantiated over CInstrumentRoute (routes) and CInstrumentProject (analyser
// projects, run-ups). User-interface thread.
template <class Base>
class CZR8InstrumentTreeProject : public Base, public IZR8ProjectPath
{
public:
    // No item tree, status 1 (made on the desktop side), no data.
    CZR8InstrumentTreeProject(CZR8ProInstrument* instrument, const QString& name);
    ~CZR8InstrumentTreeProject() override;

    // Date and time of the measurement in status 5; empty otherwise.
    QString GetDateText() const override;
    bool CreateContentWindow(QObject* parent) override;
    bool HasData() override;

    // The instrument's folder of this project kind; false (status 3) when not connected.
    virtual bool GetKindFolder(QString& path) = 0;
    // Status, date and data flag from the files of the project folder.
    virtual bool ReadFolder();
    // Deletes the item tree.
    virtual void ClearItemTree();
    // Builds the item tree from the folder's script.
    virtual bool ReadScript();

    CZR8ProInstrument* GetZR8Instrument() const;
    CZR8RouteItem* GetRootItem() const { return m_root.get(); }
    // Takes the tree over (the previous one is deleted).
    void SetRootItem(CZR8RouteItem* root);
    // Gives the tree away.
    CZR8RouteItem* ReleaseRootItem() { return m_root.release(); }

    // The item number the route building gives the next node it creates.
    int NextItemNumber = 0;
    int HasDataFlag = 0;
    FILETIME ProjectDate{};

protected:
    // The folder answer of the instrument; status 3 (not connected) when it has none.
    bool FolderOrNotConnected(bool found)
    {
        if (!found)
            Base::SetStatus(3);
        return found;
    }

    std::unique_ptr<CZR8RouteItem> m_root;
};

// The name is in the list (case-sensitive).
bool IsTextInList(const QStringList& list, const QString& text);

extern template class CZR8InstrumentTreeProject<CInstrumentRoute>;
extern template class CZR8InstrumentTreeProject<CInstrumentProject>;
