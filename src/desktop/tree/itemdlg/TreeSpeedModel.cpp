#include "tree/itemdlg/TreeSpeedModel.h"

#include "tree/itemdlg/TreeDlgTexts.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"

#include <cmath>
#include <utility>

namespace {

const UnitDesc kHz{UR_Hz, UP_None};

double Convert(double value, const UnitDesc& from, const UnitDesc& to)
{
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(from, to, factor, offset))
        return value;
    return value * factor + offset;
}

} // namespace

TreeSpeedModel::TreeSpeedModel(std::vector<CBranch*> selection, const UnitDesc& unit)
    : m_selection(std::move(selection)), m_unit(unit)
{
}

void TreeSpeedModel::Init()
{
    if (m_selection.empty())
        return;
    const CBranch* first = m_selection.front();
    m_speed = first->Speed_Hz;
    m_gear = first->Speed_Factor;
    m_tacho = first->Tacho_Factor;
    for (const CBranch* b : m_selection) {
        if (b->Speed_Hz != first->Speed_Hz)
            m_speed = kDiffer;
        if (b->Speed_Factor != first->Speed_Factor)
            m_gear = kDiffer;
        if (b->Tacho_Factor != first->Tacho_Factor)
            m_tacho = kDiffer;
    }
    m_inherited.clear();
    if (m_selection.size() == 1 && (m_speed == 0.0 || m_speed == kNoValue)) {
        QString path;
        int undefined = 0;
        const double hz = first->GetSpeedSource(path, undefined);
        if (hz != 0.0) {
            m_inherited = FormatNumber(Convert(hz, kHz, m_unit), 4) + QStringLiteral(" [") + GetUnitText(m_unit) +
                          QStringLiteral("] ") + g_strTreeSpeedDlg.SpeedInheritedFrom + path;
        }
    }
}

QString TreeSpeedModel::SpeedRowName() const
{
    return FormatPrintf(g_strTreeSpeedDlg.Speed_Value_Fmt, {GetUnitText(m_unit)});
}

QString TreeSpeedModel::ValueText(double value)
{
    if (value == kDiffer)
        return g_strTreeDlg.DefName;
    return FormatNumber(value, 10);
}

QString TreeSpeedModel::SpeedText() const
{
    if (m_speed == kDiffer)
        return g_strTreeDlg.DefName;
    if (m_speed == kNoValue || m_speed <= 0.0)
        return g_strTreeSpeedDlg.Undefined;
    return FormatNumber(Convert(m_speed, kHz, m_unit), 10);
}

QString TreeSpeedModel::InheritedText() const
{
    return SpeedText() == g_strTreeSpeedDlg.Undefined ? m_inherited : QString();
}

bool TreeSpeedModel::ReadFactor(const QString& text, double current, const QString& property, double& value,
                                QString& error) const
{
    if (text == g_strTreeDlg.DefName && current == kDiffer) {
        value = kDiffer;
        return true;
    }
    double read = 0.0;
    if (!TryParseFieldDouble(text, read) || !(read > 0.0) || read == kNoValue) {
        error = FormatPrintf(g_strTreeSpeedDlg.InvalidValue_Fmt, {text, property});
        return false;
    }
    value = read;
    return true;
}

bool TreeSpeedModel::SetTexts(const QString& speedText, const QString& gearText, const QString& tachoText,
                              QString& error)
{
    const QString speed = speedText.left(kMaxTextLength);
    const QString gear = gearText.left(kMaxTextLength);
    const QString tacho = tachoText.left(kMaxTextLength);
    double newGear = m_gear;
    double newTacho = m_tacho;
    if (!ReadFactor(gear, m_gear, g_strTreeSpeedDlg.Speed_Factor, newGear, error) ||
        !ReadFactor(tacho, m_tacho, g_strTreeSpeedDlg.Tacho_Factor, newTacho, error))
        return false;
    double newSpeed = kDiffer;
    if (speed == g_strTreeSpeedDlg.Undefined) {
        newSpeed = 0.0;
    } else if (speed != g_strTreeDlg.DefName || m_speed != kDiffer) {
        // A running speed is 0 (none, shown as "< None >") or more; in hertz it
        // must stay a number below the no-value marker.
        double typed = 0.0;
        if (!TryParseFieldDouble(speed, typed) || typed < 0.0) {
            error = FormatPrintf(g_strTreeSpeedDlg.InvalidValue_Fmt, {speed, SpeedRowName()});
            return false;
        }
        newSpeed = typed > 0.0 ? Convert(typed, m_unit, kHz) : 0.0;
        if (!std::isfinite(newSpeed) || newSpeed < 0.0 || newSpeed >= kNoValue) {
            error = FormatPrintf(g_strTreeSpeedDlg.InvalidValue_Fmt, {speed, SpeedRowName()});
            return false;
        }
    }
    m_speed = newSpeed;
    m_gear = newGear;
    m_tacho = newTacho;
    return true;
}

bool TreeSpeedModel::ApplyChanges() const
{
    if (m_selection.empty())
        return false;
    for (CBranch* b : m_selection) {
        if (m_speed != kDiffer)
            b->Speed_Hz = m_speed;
        if (m_gear != kDiffer)
            b->Speed_Factor = m_gear;
        if (m_tacho != kDiffer)
            b->Tacho_Factor = m_tacho;
    }
    return true;
}
