#pragma once

#include "common/Units.h"
#include "model/dbinterface/StatValue.h"

#include <QString>

#include <vector>

class I_Db;

// What a buffer of dynamic records offers to derive time trends from its
// records (band or line values at the cursor, one trend per index). The
// spectrum and order-analysis buffers implement it; a CBufferTrendGenData over
// the generator turns its trends into trend providers.
//
// Trend data comes in the layout of the stored static values: Time (FILETIME
// ticks), Value and Value2 (the two components; Value2 0 for plain values) and
// AlarmId are read. Fill each record from MakeGeneratorRecord().
//
// Threads: asked from the graph worker while the generating buffer loads and
// from the user-interface thread; the trend providers ask for the unit only
// while they hold no lock of their own (CBufferTrend::PublishUnits).
class ITrendGenerator
{
public:
    virtual ~ITrendGenerator() = default;
    virtual int GetTrendCount() = 0;
    // The records of trend index, in any time order.
    virtual bool GetTrendData(int index, std::vector<StatValue>& records) = 0;
    // Unit of the values (the same for every index).
    virtual void GetTrendUnit(UnitDesc& unit) = 0;
    // Generated trends have no database of their own.
    virtual I_Db* GetTrendDb() { return nullptr; }
    virtual QString GetTrendName(int index) = 0;
    // Put before the unit symbol of the values ("Band 1 ", …); may be empty.
    virtual QString GetTrendValuePrefix(int index) = 0;
};

// A source record before a generator fills it: time 2000-01-01 00:00, both
// components 0, the speed the no-value marker, DC values and flags 0,
// severity id -1.
StatValue MakeGeneratorRecord();
