/*
 * Ties the fields of a band and of a band list to their stored names and defaults, and copies
 * bands between lists and callers. Copies are separate objects, so changing or stamping one leaves
 * its source alone.
 */
#include "model/BandXml.h"

#include <limits>

BandXml::BandXml() : ISDStructure(QStringLiteral("BandXml"))
{
    // A virtual call made in a constructor runs this class's own version, which is the one needed
    // here.
    DeclareMembers();
}

void BandXml::DeclareMembers()
{
    AddText("guid", guid);
    AddText("name", name);
    AddDouble("min", min, std::numeric_limits<double>::min());
    AddDouble("max", max, std::numeric_limits<double>::max());
    AddInt("unit", unit, 0);
    AddInt("detectTp", detectTp, 0);
    AddInt("ignore", ignore, 0);
    AddInt("branchId", branchId, -1);
}

BandsXml::BandsXml() : ISDStructure(QStringLiteral("BandsXml"))
{
    DeclareMembers();
}

void BandsXml::DeclareMembers()
{
    AddList("BandVect", BandVect);
}

std::unique_ptr<BandXml> CopyBand(const BandXml& band)
{
    auto copy = std::make_unique<BandXml>();
    band.CopyTo(copy.get());
    return copy;
}

std::unique_ptr<BandsXml> CopyBands(const BandsXml* bands)
{
    auto copy = std::make_unique<BandsXml>();
    if (bands)
        bands->CopyTo(copy.get());
    return copy;
}

void CopyBandsOut(const BandsXml* list, bool includeIgnored, std::optional<int32_t> stampBranchId,
                  std::vector<std::unique_ptr<BandXml>>& out)
{
    out.clear();
    if (!list)
        return;
    for (const BandXml* band : list->BandVect) {
        if (band->ignore && !includeIgnored)
            continue;
        auto copy = CopyBand(*band);
        // An unset stamp keeps the branchId copied from the source band; a set one, even -1,
        // replaces it.
        if (stampBranchId)
            copy->branchId = *stampBranchId;
        out.push_back(std::move(copy));
    }
}

void ReplaceBands(BandsXml& list, const std::vector<std::unique_ptr<BandXml>>& bands,
                  std::optional<int32_t> stampBranchId)
{
    list.BandVect.Clear();
    for (const auto& band : bands) {
        if (!band)
            continue;
        auto copy = CopyBand(*band);
        if (stampBranchId)
            copy->branchId = *stampBranchId;
        // release hands the copy over to the list; the caller's bands stay with the caller.
        list.BandVect.Add(copy.release());
    }
}
