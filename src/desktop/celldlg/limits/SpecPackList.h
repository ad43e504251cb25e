#pragma once

#include "common/StringPair.h"
#include "common/Units.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class LimitsPack;

// The working packs of the limit page of one spectrum cell, without its
// window: copies of the cell's packs sorted by name and shown in the display
// unit, at most one per band (bands are {name, guid}). A pack the user leaves
// as it was shown goes back to the cell exactly as it was stored.
class CSpecPackList
{
public:
    CSpecPackList();
    ~CSpecPackList();
    CSpecPackList(const CSpecPackList&) = delete;
    CSpecPackList& operator=(const CSpecPackList&) = delete;

    // Copies of cell's packs (ignored ones too), stably sorted by name in
    // UTF-16 code units, converted to displayUnit when it is given and the
    // pack's unit converts. Null cell: no packs.
    void Load(const CDataCell* cell, const UnitDesc* displayUnit);
    const std::vector<std::unique_ptr<LimitsPack>>& Packs() const { return m_packs; }
    LimitsPack* PackAt(int row) const;
    int Count() const { return int(m_packs.size()); }
    // The working pack of a band (the bands page asks); null when none.
    LimitsPack* FindPackOfBand(const QString& bandGuid) const;

    void SetBands(std::vector<CStringPair> bands) { m_bands = std::move(bands); }
    const std::vector<CStringPair>& Bands() const { return m_bands; }
    bool CanAdd() const { return m_packs.size() < m_bands.size(); }
    // The bands no working pack refers to.
    std::vector<CStringPair> FreeBands() const;
    // Where a new pack goes: after the first selected row, else first.
    int InsertPosition(int firstSelected) const;
    // A new used pack of the band at row at: no limit values, one level of
    // severity id firstLevelId, the cell's unit and detector. Null when the
    // pack cannot be made.
    LimitsPack* AddPack(const CStringPair& band, int at, const UnitDesc& cellUnit, int firstLevelId, int detector);
    // Deletes the rows; the row to select afterwards, -1 when no pack is left.
    int DeletePacks(std::vector<int> rows);
    // Packs of a listed band take the band's name.
    void RefreshNames();

    // The units a pack of the quantity can take (the user's unit system) and
    // the one to select; a pack whose unit is not among them takes the first.
    struct UnitChoice
    {
        std::vector<UnitDesc> units;
        int selected = -1;
    };
    static UnitChoice ChooseUnit(LimitsPack& pack, int quantity);

    // Hands the working packs to cell when they differ from its packs: true
    // (changed) then, and the list is empty afterwards.
    bool Apply(CDataCell* cell);

private:
    // A loaded pack: the stored form and the form shown after conversion.
    struct Loaded
    {
        std::unique_ptr<LimitsPack> stored;
        std::unique_ptr<LimitsPack> shown;
    };
    const Loaded* FindLoaded(const QString& guid) const;

    std::vector<std::unique_ptr<LimitsPack>> m_packs;
    std::vector<Loaded> m_loaded;
    std::vector<CStringPair> m_bands;
};

// A copy of a pack (every field, guid too).
std::unique_ptr<LimitsPack> CopyLimitsPack(const LimitsPack& pack);
