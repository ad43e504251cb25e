/*
 * Decides whether a transfer may run and words the messages when it may not. RunChecks tests
 * definition, cell, buffer, data kind and units in that order, stops at the first failure, and
 * fills the conversion the transfer then applies. The rule supplies the prefixes, the kind test
 * and the way units are compared. StoredSpeed and IsFlagged serve the record loop afterwards.
 */
#include "analyser/TransferChecks.h"

#include "analyser/k6200/DataBuffer.h"
#include "analyser/k6200/MeasItem.h"
#include "model/DataCell.h"

namespace transfer {

void Report::Add(const QString& rest) const { AddWithPrefix(m_rule.prefix, rest); }

void Report::AddWithPrefix(const char* prefix, const QString& rest) const
{
    // A null list silences the messages; the result of the checks stays the same.
    if (!m_list)
        return;
    m_list->push_back(QStringLiteral("%1data cell %2 - %3 %4")
                          .arg(QLatin1String(prefix))
                          .arg(m_cell ? m_cell->ID : 0)
                          .arg(m_cell ? m_cell->GetPath(true) : QString(), rest));
}

void Report::AddNullCell() const
{
    if (m_list)
        m_list->push_back(QLatin1String(m_rule.nullCellPrefix) + QStringLiteral("pcell = NULL"));
}

bool RunChecks(const Rule& rule, const k6200::MeasItem* definition, const k6200::DataBuffer* buffer, CDataCell* cell,
               QStringList* list, Conversion& conversion)
{
    const Report report(rule, cell, list);
    // A missing definition is refused without a message.
    if (!definition)
        return false;
    if (!cell) {
        report.AddNullCell();
        return false;
    }
    if (!buffer) {
        if (rule.noBufferMessage)
            report.Add(QStringLiteral("cannot create buffer"));
        return false;
    }
    const k6200::MeasParams params = definition->GetParams();
    // The test is called through a member pointer on the cell, so the null check above has to come
    // first.
    if (!(cell->*rule.kindTest)()) {
        report.Add(QStringLiteral("data type mismatch (%1 - %2)").arg(params.GetType()).arg(cell->GetKind()));
        return false;
    }
    // Without a unit rule the conversion stays as the caller passed it.
    if (rule.units == UnitRule::None)
        return true;
    if (!params.GetUnit(conversion.from)) {
        report.Add(QStringLiteral("failed to read unit"));
        return false;
    }
    cell->GetUnit(conversion.to);
    bool convertible = false;
    if (rule.units == UnitRule::Extended) {
        int steps = 0;
        convertible = GetUnitConversionEx(conversion.from, conversion.to, conversion.factor, conversion.offset, steps);
    } else {
        convertible = GetUnitConversion(conversion.from, conversion.to, conversion.factor, conversion.offset);
    }
    if (!convertible) {
        report.AddWithPrefix(rule.unitMismatchPrefix, QStringLiteral("unit mismatch '%1' - '%2'")
                                                          .arg(GetUnitText(conversion.from), GetUnitText(conversion.to)));
        return false;
    }
    return true;
}

double StoredSpeed(double speedHz)
{
    // Speed 0 and anything from the marker upwards become the marker; 25 stays 25.
    return (speedHz == 0.0 || speedHz >= k6200::kNoValue) ? k6200::kNoValue : speedHz;
}

// Either bit is enough: flags 0x5 match, 0x3 do not.
bool IsFlagged(const k6200::RecordIndexEntry& entry) { return (entry.Header.GetFlags() & (0x4u | 0x8u)) != 0; }

} // namespace transfer
