#pragma once

#include "analyser/k6200/MeasItem.h"
#include "model/TreeItem.h"

#include <QString>

#include <memory>
#include <vector>

class CInstrumentProject;

namespace k6200 {
class DataBuffer;
}

// Roles of route nodes; 0 for nodes read from a project folder and run-up nodes.
enum ZR8RouteRole : int {
    kZR8RoleNone = 0,
    kZR8RoleRoot = 1,
    kZR8RoleMachine = 2,
    kZR8RolePoint = 3,
    kZR8RolePointGroup = 4,
    kZR8RoleMeasurement = 5,
    kZR8RoleProcess = 6, // the machine's "PROC" place
};

// One node of an analyser project's item tree: root (level 0), machine (1),
// measuring place (2) or measurement (3), each holding its measurement
// definition. The node owns its children, kept in order of position code.
// User-interface thread.
class CZR8RouteItem : public I_TreeItem
{
public:
    // The level is the parent's + 1 (0 without parent); the node is not linked.
    CZR8RouteItem(const k6200::MeasItem& definition, CZR8RouteItem* parent, CInstrumentProject* project,
                  int role);
    // Deletes the children.
    ~CZR8RouteItem() override;

    // The definition's name in its code page.
    QString GetName() const override;
    int GetLevel() const override;
    void SetLevel(int level) override;
    CZR8RouteItem* GetParent() const override;
    unsigned GetChildCount() const override;
    CZR8RouteItem* GetChild(unsigned index) const override;
    void SetChild(unsigned index, I_TreeItem* item) override;
    // Deletes the child; false when item is not one.
    bool RemoveChild(I_TreeItem* item) override;
    // The definition's position code.
    int GetSortId() const override;
    void SetSortId(int sortId) override;
    bool HasChildren() const override;
    bool IsExpanded() const override;
    void SetExpanded(bool expanded) override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    int GetNodeType() const override;

    // The folder of the measured data; true only when it exists.
    virtual bool GetDataFolder(QString& path) const;
    // Measurements only: the measured-data buffer opened on GetDataFolder, or null.
    virtual std::unique_ptr<k6200::DataBuffer> CreateItemBuffer();

    // Inserts node after the children of an equal or lower position code and
    // forgets the cached data answer. Takes the node over.
    void AddChild(CZR8RouteItem* node);
    // Appends node as the last child, whatever its position code (read trees keep
    // the file's order). Takes the node over.
    void AppendChild(CZR8RouteItem* node);
    // Measured data below (or in) this node; cached once known.
    bool HasData();
    // Project folder/records/Records_%05d; true only when it exists.
    bool GetRecordsFolder(QString& path) const;
    // Stores the instrument's name code page and the name in it (49 bytes at most).
    void SetItemName(const QString& text);
    // Removes child from the children without deleting it; false when not one.
    bool DetachChild(CZR8RouteItem* child);

    k6200::MeasItem& Definition() { return m_definition; }
    const k6200::MeasItem& Definition() const { return m_definition; }
    CInstrumentProject* GetProject() const { return m_project; }
    int GetRole() const { return m_role; }
    const std::vector<CZR8RouteItem*>& Children() const { return m_children; }
    uint32_t GetItemNumber() const { return m_definition.GetItemNumber(); }

protected:
    // The project folder, when the project has one.
    bool GetProjectFolder(QString& path) const;
    // Measurements only: a buffer of definition opened on GetDataFolder, or null.
    std::unique_ptr<k6200::DataBuffer> OpenItemBuffer(k6200::MeasItem& definition);

    k6200::MeasItem m_definition;
    CZR8RouteItem* m_parent = nullptr;    // not owned
    std::vector<CZR8RouteItem*> m_children; // owned
    int m_expanded = 0;
    int m_hasData = 0;
    int m_hasDataCached = 0;
    int m_level = 0;
    CInstrumentProject* m_project = nullptr; // not owned
    int m_role = kZR8RoleNone;
};

// A node of a run-up: renumbered to be unique in the run-up, it keeps the
// definition as stored in its run subfolder, whose Data folder holds its data.
class CZR8RunupItem : public CZR8RouteItem
{
public:
    CZR8RunupItem(const k6200::MeasItem& renumbered, CZR8RouteItem* parent, CInstrumentProject* project,
                  const k6200::MeasItem& stored, const QString& subfolder);

    bool GetDataFolder(QString& path) const override;
    std::unique_ptr<k6200::DataBuffer> CreateItemBuffer() override;

    const k6200::MeasItem& StoredDefinition() const { return m_stored; }
    const QString& GetSubfolder() const { return m_subfolder; }

private:
    k6200::MeasItem m_stored;
    QString m_subfolder;
};
