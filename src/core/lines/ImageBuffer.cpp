/*
 * Lists the stored pictures of a graph's image cells and steps through those of the current cell.
 * The buffer owns one group per cell found, and a group owns its providers; cells and database are
 * borrowed and must outlive them. Construction reads just the list of pictures, and the bytes of a
 * picture are fetched when its image is first asked for. Both current indexes start at -1 and are
 * brought into range by the getters that need a current group or provider.
 */
#include "lines/ImageBuffer.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The picture rows of an image cell have type 0.
constexpr int kPictureType = 0;

// Clamp(-1, 3) gives 0 and Clamp(3, 3) gives 2. For count 0 the result is 0, which is no valid
// index, so callers test for an empty list first.
int Clamp(int index, int count) { return std::clamp(index, 0, std::max(count - 1, 0)); }

} // namespace

CProviderImg::CProviderImg(CImgProviderGroup* group, int id, const QString&, TimeValue time)
    : m_record(std::make_unique<CImgRec>(id, time)), m_group(group)
{
}

// A picture already decoded is returned without touching the database. A failure is not noted
// here, so the next call asks the record again and, if it still has no picture, repeats the read.
CImgRec* CProviderImg::GetImage()
{
    if (!m_record)
        return nullptr;
    if (m_record->HasPicture())
        return m_record.get();
    CDataCell* cell = m_group ? m_group->GetCell() : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db)
        return nullptr;
    unsigned char* bytes = nullptr;
    int size = 0;
    const bool read = db->ReadBinRecordData(m_record->m_id, bytes, size);
    const bool decoded = read && bytes && size > 0 && m_record->LoadBytes(bytes, size);
    // The bytes are released whether or not decoding worked; free accepts the null pointer of a
    // read that delivered nothing.
    std::free(bytes);
    return decoded ? m_record.get() : nullptr;
}

CImgProviderGroup::CImgProviderGroup(CDataCell* cell) : m_cell(cell) { LoadProviders(); }

CImgProviderGroup::~CImgProviderGroup() = default;

void CImgProviderGroup::LoadProviders()
{
    if (!m_providers.empty() || !m_cell || !m_cell->GetDb())
        return;
    BinRecord* items = nullptr;
    int count = 0;
    if (!m_cell->GetDb()->ListBinRecordsFwd(m_cell->ID, kPictureType, items, count))
        return;
    for (int i = 0; items && i < count; ++i) {
        m_providers.push_back(std::make_unique<CProviderImg>(this, items[i].Id, items[i].XmlInfo,
                                                             TimestampToTimeValue(items[i].DateTime)));
    }
    // The providers have taken over id and time by now and keep no pointer into the array.
    delete[] items;
}

CProviderImg* CImgProviderGroup::GetProvider(int index) const
{
    return index >= 0 && index < int(m_providers.size()) ? m_providers[size_t(index)].get() : nullptr;
}

CProviderImg* CImgProviderGroup::GetCurrentProvider()
{
    if (m_providers.empty())
        return nullptr;
    m_current = Clamp(m_current, int(m_providers.size()));
    return m_providers[size_t(m_current)].get();
}

bool CImgProviderGroup::Step(int step)
{
    if (m_providers.empty()) {
        m_current = 0;
        return false;
    }
    // A step past the end stays on the last picture and still returns true: with three pictures,
    // index 2 and step 1 remain at 2. The result tells that there are pictures, not that the index
    // moved.
    m_current = Clamp(m_current + step, int(m_providers.size()));
    return true;
}

CBuffer_Image::CBuffer_Image(GraphParams* params, I_Db* db) : m_params(params), m_db(db) { BuildGroups(); }

CBuffer_Image::~CBuffer_Image() = default;

void CBuffer_Image::BuildGroups()
{
    if (!m_params || !m_db)
        return;
    m_groups.clear();
    // Entries without a matching cell are skipped, so a group's index can differ from its entry's
    // index in Cells.
    for (int i = 0; i < m_params->Cells.GetCount(); ++i) {
        const auto* entry = m_params->Cells.GetAt(i);
        if (!entry || !m_db->TreeRoot.Get())
            continue;
        if (CDataCell* cell = FindDataCellById(m_db->TreeRoot.Get(), entry->DataCellId))
            m_groups.push_back(std::make_unique<CImgProviderGroup>(cell));
    }
}

CImgProviderGroup* CBuffer_Image::GetCurrentGroup()
{
    if (m_groups.empty())
        return nullptr;
    m_current = Clamp(m_current, int(m_groups.size()));
    return m_groups[size_t(m_current)].get();
}

bool CBuffer_Image::ContainsCell(const CDataCell* cell) const
{
    return cell && std::any_of(m_groups.begin(), m_groups.end(),
                               [cell](const auto& group) { return group->GetCell() == cell; });
}

// Being const, this does not clamp the index as GetCurrentGroup does: until that has run, the
// index is -1 and the result null.
CDataCell* CBuffer_Image::GetCurrentCell() const
{
    if (m_current < 0 || m_current >= int(m_groups.size()))
        return nullptr;
    return m_groups[size_t(m_current)]->GetCell();
}

// Asks the database for the counts instead of using the listed providers, and stops at the first
// cell with a picture.
bool CBuffer_Image::HasStoredImages()
{
    for (const auto& group : m_groups) {
        CDataCell* cell = group->GetCell();
        if (!cell || !cell->GetDb())
            continue;
        int count = 0;
        if (cell->GetDb()->CountBinRecords(cell->ID, kPictureType, count) && count > 0)
            return true;
    }
    return false;
}

bool CBuffer_Image::GetShownProviders(std::vector<IDataProvider*>& providers)
{
    CImgProviderGroup* group = GetCurrentGroup();
    CProviderImg* provider = group ? group->GetCurrentProvider() : nullptr;
    if (!provider)
        return false;
    // Appended without clearing the list; the provider stays owned by its group.
    providers.push_back(provider);
    return true;
}

QString CBuffer_Image::GetTitleText()
{
    CImgProviderGroup* group = GetCurrentGroup();
    if (!group || !group->GetCurrentProvider() || !group->GetCell())
        return QString();
    return group->GetCell()->GetPath(true);
}

bool CBuffer_Image::NextImage()
{
    CImgProviderGroup* group = GetCurrentGroup();
    return group && group->Step(1);
}

bool CBuffer_Image::PreviousImage()
{
    CImgProviderGroup* group = GetCurrentGroup();
    return group && group->Step(-1);
}
