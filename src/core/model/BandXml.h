#pragma once

#include "common/SDStructure.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Frequency bands of a branch or data cell, stored as the text of the Bands
// columns of Tbl_Tree and Tbl_Cell. Member names, order and defaults are the
// stored form and must not change.

// One frequency band. The edges are in the axis mode of unit; the defaults
// (smallest positive normal double to the no-value marker) cover the whole axis.
class BandXml final : public ISDStructure
{
public:
    BandXml();

    QString guid;     // identity; limit packs refer to it by their bandGuid
    QString name;
    double min;
    double max;
    // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders of the running speed; 0 and 6 up:
    // the edges are used as they are.
    int32_t unit;
    int32_t detectTp; // 0 as computed, 1 RMS, 2 peak, 3 peak-to-peak
    int32_t ignore;   // 1: switched off
    // Branch that a handed-out copy belongs to; -1 for a band of the item itself.
    int32_t branchId;

protected:
    void DeclareMembers() override;
};

// The bands of one branch or data cell, in user order.
class BandsXml final : public ISDStructure
{
public:
    BandsXml();

    ISDItemVect<BandXml> BandVect;

protected:
    void DeclareMembers() override;
};

// Copies shared by branches and data cells. A set stampBranchId is written
// into every copy's branchId.
std::unique_ptr<BandXml> CopyBand(const BandXml& band);
// An empty list for a null one.
std::unique_ptr<BandsXml> CopyBands(const BandsXml* bands);
// out = copies of the bands of list (none for a null list), switched-off ones
// only with includeIgnored.
void CopyBandsOut(const BandsXml* list, bool includeIgnored, std::optional<int32_t> stampBranchId,
                  std::vector<std::unique_ptr<BandXml>>& out);
// list = copies of bands; null entries are skipped.
void ReplaceBands(BandsXml& list, const std::vector<std::unique_ptr<BandXml>>& bands,
                  std::optional<int32_t> stampBranchId);
