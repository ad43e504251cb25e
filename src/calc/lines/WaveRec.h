#pragma once

#include "calc/DynRec.h"
#include "calc/RecVector.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <QString>

#include <cfloat>
#include <memory>
#include <mutex>

// The factor and offset from the cell's unit into target; false without a
// cell or when the units do not convert.
inline bool GetCellUnitConversion(const CDataCell* cell, const UnitDesc& target, double& factor, double& offset)
{
    factor = 1.0;
    offset = 0.0;
    if (!cell)
        return false;
    UnitDesc source;
    cell->GetUnit(source, 0);
    int steps = 0;
    return GetUnitConversionEx(source, target, factor, offset, steps);
}

// A stored record whose line runs over ms from its first sample (time
// waveforms, KRYL records). The derived record makes its line and reads its
// own samples; the unit its loaded block is in is kept here, as drawing
// threads read it while a reload sets it.
template <class BufferT, class VectorT, class LineT>
class CWaveRec : public CDynRec
{
public:
    LineT* GetLine() const { return m_line.get(); }
    VectorT* GetVector() const { return m_vector; }

    UnitDesc GetCurrentUnit()
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        return m_currentUnit;
    }

protected:
    CWaveRec(const RecIndexItem& item, BufferT* buffer, VectorT* vector)
        : CDynRec(item, buffer, vector), m_buffer(buffer), m_vector(vector)
    {
        if (buffer)
            m_currentUnit = buffer->GetCurrentCellUnit();
    }

    // The view unit a load converts into and the conversion from the cell's
    // unit; false without cell, database or conversion.
    bool GetLoadConversion(UnitDesc& target, double& factor, double& offset)
    {
        if (!Cell || !Cell->GetDb())
            return false;
        target = m_buffer ? m_buffer->GetViewUnit() : UnitDesc();
        return GetCellUnitConversion(Cell, target, factor, offset);
    }

    // The converted block (malloc'ed) becomes the line's, in target's unit.
    void SetLoaded(float* values, int bytes, const UnitDesc& target)
    {
        m_line->SetMemory(values, bytes);
        std::lock_guard<std::mutex> guard(m_unitLock);
        m_currentUnit = target;
    }

    BufferT* m_buffer = nullptr;
    VectorT* m_vector = nullptr;

private:
    std::mutex m_unitLock;
    UnitDesc m_currentUnit;

protected:
    std::unique_ptr<LineT> m_line;
};

// The getters the lines of those records share. Line gives GetRecord,
// GetRecordCell and GetBuffer (with GetViewUnit, GetVectorCount, GetViewType,
// GetCurrentRecord and MakeRecordCurrent).
namespace waveline {

template <class Line>
bool GetStepX(Line& line, double& step)
{
    step = line.GetRecord() ? line.GetRecord()->Header.Header.DataStep : 0.0;
    return true;
}

template <class Line>
bool GetRangeX(Line& line, CScale& scale)
{
    double step = 0.0;
    if (!line.GetRecord() || !line.GetStepX(step))
        return false;
    scale.min = 0.0;
    scale.max = line.GetRecord()->Header.Header.DataLength * step;
    return true;
}

// The stored first-channel range, in the view unit.
template <class Line>
bool GetRangeY(Line& line, CScale& scale)
{
    auto* record = line.GetRecord();
    CDataCell* cell = line.GetRecordCell();
    auto* buffer = line.GetBuffer();
    if (!record || !cell || !buffer)
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetCellUnitConversion(cell, buffer->GetViewUnit(), factor, offset))
        return false;
    scale.min = record->Header.Header.Min1 * factor + offset;
    scale.max = record->Header.Header.Max1 * factor + offset;
    return true;
}

template <class Line>
void GetUnitTextY(Line& line, QString& text)
{
    text = line.GetRecord() ? GetUnitText(line.GetRecord()->GetCurrentUnit()) : QString();
}

// The record's speed in the user's speed unit; false when it is not known: a
// record without a measured speed (0) shows 0 only on a machine with a speed.
template <class Line>
bool GetSpeedLegend(Line& line, QString& text)
{
    text.clear();
    if (!line.GetRecord())
        return false;
    if (line.GetRecord()->Header.Header.Speed_Hz == 0.0 && !HasMachineSpeed(line.GetRecordCell()))
        return false;
    bool undefined = false;
    const double speedHz = GetRecordSpeed(line.GetRecordCell(), line.GetRecord()->Header, &undefined);
    if (undefined)
        return false;
    const UnitDesc speedUnit = GetUserSettings().Speed;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), speedUnit, factor, offset))
        return false;
    text = g_strUnits.SpeedShort + QLatin1Char(' ') + FormatNumber(speedHz * factor + offset, 4) +
           GetUnitText(speedUnit);
    return true;
}

// With two or more cells the cell's position, else the record's own z.
template <class Line>
bool GetZValue(Line& line, double& z)
{
    auto* record = line.GetRecord();
    if (!record)
        return false;
    auto* buffer = line.GetBuffer();
    if (!buffer || buffer->GetVectorCount() < 2 || !record->Owner)
        z = GetRecordZValue(record);
    else
        z = record->Owner->GetCellPosition();
    return true;
}

// Only in the stacked view: the time, led by the cell's path with two or more cells.
template <class Line>
void GetStackText(Line& line, int stackedView, QString& text)
{
    text.clear();
    auto* record = line.GetRecord();
    auto* buffer = line.GetBuffer();
    if (!record || !buffer || buffer->GetViewType() != stackedView)
        return;
    const QString time = FormatFileTimeMs(TimestampToFileTime(record->Header.Time));
    if (buffer->GetVectorCount() < 2 || !line.GetRecordCell())
        text = time;
    else
        text = line.GetRecordCell()->GetPath(true) + QStringLiteral("   ") + time;
}

template <class Line>
bool IsCurrentRecord(Line& line)
{
    auto* buffer = line.GetBuffer();
    return buffer && line.GetRecord() && buffer->GetCurrentRecord() == line.GetRecord();
}

template <class Line>
bool MakeCurrent(Line& line)
{
    auto* buffer = line.GetBuffer();
    return buffer && buffer->MakeRecordCurrent(line.GetRecord());
}

template <class Line>
bool GetConfirmTime(Line& line, double& time)
{
    CDataCell* cell = line.GetRecordCell();
    if (!line.GetBuffer() || !cell)
        return false;
    TimeValue confirmed = 0.0;
    if (!cell->QueryConfirmTime(confirmed) || !(confirmed > 0.0) || confirmed >= DBL_MAX)
        return false;
    time = confirmed;
    return true;
}

} // namespace waveline
