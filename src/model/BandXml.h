#pragma once

#include "model/common/SDStructure.h"

#include <QString>

#include <cstdint>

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
