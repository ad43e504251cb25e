#pragma once

#include "common/Units.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CDataCell;

namespace k6200 {
class DataBuffer;
class MeasItem;
struct RecordIndexEntry;
}

// What the ten value transfers share: their messages and the refusal checks
// that run before anything is read or stored. Internal to the transfers.
namespace transfer {

enum class UnitRule {
    Plain,    // same quantity: factor and offset
    Extended, // integration and derivation allowed as well
    None,     // nothing converted, no unit checks
};

struct Rule
{
    const char* prefix;            // "Copy Static : "
    const char* nullCellPrefix;    // the prefix of the missing-cell message
    const char* unitMismatchPrefix; // the prefix of the unit-mismatch message
    bool noBufferMessage;          // a missing buffer is reported
    bool (CDataCell::*kindTest)() const;
    UnitRule units;
};

// The messages of one transfer run; a null list takes nothing.
class Report
{
public:
    Report(const Rule& rule, CDataCell* cell, QStringList* list) : m_rule(rule), m_cell(cell), m_list(list)
    {
    }
    // prefix + "data cell <id> - <path> " + rest.
    void Add(const QString& rest) const;
    void AddWithPrefix(const char* prefix, const QString& rest) const;
    void AddNullCell() const;

private:
    const Rule& m_rule;
    CDataCell* m_cell;
    QStringList* m_list;
};

// The result of the checks: how values convert from the definition's unit into
// the cell's.
struct Conversion
{
    UnitDesc from;
    UnitDesc to;
    double factor = 1.0;
    double offset = 0.0;
};

// Checks 1 to 5 in their order; false (with its message) at the first that fails.
bool RunChecks(const Rule& rule, const k6200::MeasItem* definition, const k6200::DataBuffer* buffer, CDataCell* cell,
               QStringList* list, Conversion& conversion);

// 0 and the no-value marker become the no-value marker (a record without a speed).
double StoredSpeed(double speedHz);

// A record flagged 0x4 or 0x8, which no transfer stores.
bool IsFlagged(const k6200::RecordIndexEntry& entry);

} // namespace transfer
