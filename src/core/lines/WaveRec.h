#pragma once

#include "calc/DataRights.h"
#include "calc/DynBuffer.h"
#include "calc/DynRec.h"
#include "calc/ProviderLine.h"
#include "calc/RecVector.h"
#include "calc/Scale.h"
#include "calc/SpecCalc.h"
#include "lines/RecLineLabels.h"
#include "common/MemLimiter.h"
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

// The line of a wave record over its kind's provider interface: the getters
// above, the user labels stored with the record and the computed spectrum of
// the line. Self is the line; it gives what those getters and the labels ask
// for and GetLabelKind. A template because the kinds' interfaces differ.
template <class Base, class Self>
class TWaveRecLine : public Base, public IFreeAbleMemory
{
public:
    ~TWaveRecLine() override { FreeLabels(); }

    bool GetRangeX(CScale& scale) override { return waveline::GetRangeX(Me(), scale); }
    bool GetRangeY(CScale& scale) override { return waveline::GetRangeY(Me(), scale); }
    bool GetStepX(double& step) override { return waveline::GetStepX(Me(), step); }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("ms"); }
    void GetUnitTextY(QString& text) override { waveline::GetUnitTextY(Me(), text); }
    bool GetZValue(double& z) override { return waveline::GetZValue(Me(), z); }
    CDataCell* GetCell() override { return Me().GetRecordCell(); }
    bool IsCurrentRecord() override { return waveline::IsCurrentRecord(Me()); }
    bool MakeCurrent() override { return waveline::MakeCurrent(Me()); }
    bool GetConfirmTime(double& time) override { return waveline::GetConfirmTime(Me(), time); }

    // Label changes store at once and need the data write right.
    bool AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY) override
    {
        return reclabels::Add(Me(), m_labelLock, m_labels, text, x, y, flag, offsetX, offsetY);
    }
    bool DeleteLabel(IMovable* movable) override { return reclabels::Delete(Me(), m_labelLock, m_labels, movable); }
    bool DeleteAllLabels() override
    {
        if (!CheckDataWriteRight())
            return false;
        FreeLabels();
        return SaveLabels();
    }
    bool SaveLabels() override { return reclabels::Save(Me(), m_labelLock, m_labels); }
    bool LoadLabels() override
    {
        FreeLabels();
        return reclabels::Load(Me(), m_labelLock, m_labels);
    }
    MovableList* GetLabelList() override { return &m_labels; }
    void FreeLabels() { reclabels::Free(m_labelLock, m_labels); }

    // The spectrum over this line, made on first use and owned by the line.
    bool GetSpectrumLine(IProviderSpecLine*& line) override
    {
        std::lock_guard<std::mutex> guard(m_spectrumLock);
        if (!m_spectrum)
            m_spectrum = std::make_unique<CSpecCalc<Self>>(&Me());
        line = m_spectrum.get();
        return true;
    }

protected:
    // The spectrum is made again from the samples that follow.
    void ResetSpectrum()
    {
        std::lock_guard<std::mutex> guard(m_spectrumLock);
        if (m_spectrum)
            m_spectrum->Reset();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }

    std::recursive_mutex m_labelLock;
    MovableList m_labels; // owned
    std::mutex m_spectrumLock;
    std::unique_ptr<CSpecCalcBase> m_spectrum;
};

// The buffer of wave records: the kinds differ only in the codes of their view
// types. Self gives GetViewType.
template <class Rec, class Vector, class Cell, class Self, int Stacked, int WithSpectrum>
class TWaveBuffer : public CBuffer_Dyn<Rec, Vector, Cell, Self>
{
public:
    using CBuffer_Dyn<Rec, Vector, Cell, Self>::CBuffer_Dyn;

    bool ReloadShown() override { return this->ReloadShownStacked(IsStackedView()); }
    bool IsRecordListMode() override { return false; }
    bool IsStackedView() override { return Me().GetViewType() == Stacked; }

    // The lines to draw: in the stacked view the line of each shown record,
    // else the current record's line (and in the spectrum view its spectrum).
    bool GetProviderLines(std::vector<IProviderLine*>& lines)
    {
        lines.clear();
        if (!ReloadShown())
            return false;
        const int type = Me().GetViewType();
        if (type != Stacked) {
            Rec* record = this->GetCurrentRecord();
            if (!record || !record->GetLine())
                return true;
            lines.push_back(record->GetLine());
            IProviderSpecLine* spectrum = nullptr;
            if (type == WithSpectrum && record->GetLine()->GetSpectrumLine(spectrum) && spectrum)
                lines.push_back(spectrum);
            return true;
        }
        for (Rec* record : this->GetShown()) {
            if (!record || !record->GetLine())
                break;
            lines.push_back(record->GetLine());
        }
        return true;
    }

    // The record's vector becomes current (ActiveCell follows) and the record
    // its current record.
    bool MakeRecordCurrent(Rec* record)
    {
        if (!record || !record->GetVector())
            return false;
        std::lock_guard<std::recursive_mutex> lock(this->GetLock());
        this->SetCurrentVector(record->GetVector());
        return record->GetVector()->SetCurrentRecord(record);
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};
