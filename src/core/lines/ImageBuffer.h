#pragma once

#include "calc/ProviderLine.h"
#include "common/TimeValue.h"
#include "graph/ImageRecord.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class CImgProviderGroup;
class GraphParams;
class I_Db;

// One stored picture of an image cell as a line of kind 6. The picture is read
// and decoded on the first GetImage (the graph worker's frame) and kept with its
// record.
class CProviderImg : public IDataProvider, public IImageProvider
{
public:
    // info: the stored info text, not kept.
    CProviderImg(CImgProviderGroup* group, int id, const QString& info, TimeValue time);

    int GetKind() override { return kLineKindImage; }
    // The record with its picture; null when the bytes cannot be read or are no
    // picture (also one over the decoding size limit).
    CImgRec* GetImage() override;
    CImgRec* GetRecord() const { return m_record.get(); }

private:
    std::unique_ptr<CImgRec> m_record;
    CImgProviderGroup* m_group = nullptr;
};

// The pictures of one image cell in the order the database lists them, with
// the current one.
class CImgProviderGroup
{
public:
    // Lists the cell's pictures at once (none without cell or database).
    explicit CImgProviderGroup(CDataCell* cell);
    virtual ~CImgProviderGroup();
    CImgProviderGroup(const CImgProviderGroup&) = delete;
    CImgProviderGroup& operator=(const CImgProviderGroup&) = delete;

    CDataCell* GetCell() const { return m_cell; }
    int GetProviderCount() const { return int(m_providers.size()); }
    CProviderImg* GetProvider(int index) const;
    // The current index clamped into the providers (and kept); null without any.
    CProviderImg* GetCurrentProvider();
    int GetCurrentIndex() const { return m_current; }
    // Moves by step, clamped; without providers the index becomes 0 and the
    // result is false.
    bool Step(int step);

private:
    void LoadProviders();

    std::vector<std::unique_ptr<CProviderImg>> m_providers;
    int m_current = -1;
    CDataCell* m_cell = nullptr;
};

// The pictures of an image graph: one group per image cell of the graph, the
// first group current. User-interface thread and the graph worker, one at a
// time (the window stops its worker before it steps).
class CBuffer_Image
{
public:
    // Builds the groups at once from the graph's cells found in the database's
    // tree (their kind is not checked).
    CBuffer_Image(GraphParams* params, I_Db* db);
    virtual ~CBuffer_Image();
    CBuffer_Image(const CBuffer_Image&) = delete;
    CBuffer_Image& operator=(const CBuffer_Image&) = delete;

    // Null without groups; else the clamped current group.
    CImgProviderGroup* GetCurrentGroup();
    bool ContainsCell(const CDataCell* cell) const;
    CDataCell* GetCurrentCell() const;
    // Whether any cell has a stored picture.
    bool HasStoredImages();
    // Appends the current provider of the first group; false without one.
    bool GetShownProviders(std::vector<IDataProvider*>& providers);
    // The full path of the shown picture's cell; empty without one.
    QString GetTitleText();
    bool NextImage();
    bool PreviousImage();
    int GetGroupCount() const { return int(m_groups.size()); }

private:
    void BuildGroups();

    std::vector<std::unique_ptr<CImgProviderGroup>> m_groups;
    int m_current = -1;
    GraphParams* m_params = nullptr;
    I_Db* m_db = nullptr;
};
