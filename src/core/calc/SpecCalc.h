#pragma once

#include "calc/ProviderLine.h"
#include "common/Units.h"

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

// The amplitude spectrum of a time-waveform or KRYL line, computed on first
// need and kept until Reset. Conventions: the samples (a time line's values,
// a KRYL line's envelope) with the source step in ms per sample; the FFT size
// n is the largest power of two not above the count (at most 65 536), the
// rest of the samples are ignored; the Hanning window (type 2) is 1 - cos over
// the n samples, not normalised (mean 1); lines = n/2 * 100/128 (0 for fewer
// than 4 samples: no line, step 0); amplitudes in the source's y unit as RMS
// (mode 1, peak / sqrt 2), peak (2) or peak-to-peak (3); x in the user's
// frequency unit, the first line at 0; bins 0 and 1 are cleared when there
// are more than 2. Any thread; the cache takes its own lock, which is never
// held while the source is asked (the source resets this line under its own).
class CSpecCalcBase : public IProviderSpecLine
{
public:
    // source is not owned (it owns this line).
    explicit CSpecCalcBase(IProviderLine* source);
    ~CSpecCalcBase() override;

    // Drops the result; the next request computes again.
    void Reset();
    bool Calculate();
    bool IsCalculated();
    int GetLineCount();

    bool GetRangeX(CScale& scale) override;
    bool GetRangeY(CScale& scale) override;
    bool GetStepX(double& step) override;
    bool GetFirstX(double& x) override;
    bool GetValues(std::vector<float>& values) override;
    void GetUnitTextX(QString& text) override;
    void GetUnitTextY(QString& text) override;
    void GetLegendText(QString& text) override;
    bool GetZValue(double& z) override;
    void GetInfoText(QString& text) override;
    void GetStackText(QString& text) override;
    double GetValueAtX(double x) override;
    double GetValueAtCursor(ICCursor* cursor) override;
    CDataCell* GetCell() override;
    bool GetDbReference(double& reference) override;
    double GetSpeed(const UnitDesc& unit) override;
    bool RebuildLabels() override;

    int32_t WindowType = 2;    // 2 Hanning, else rectangular
    int32_t AmplitudeMode = 1; // 1 RMS, 2 peak, 3 peak-to-peak

protected:
    // The source's samples; false when it has none.
    virtual bool GetSourceSamples(std::vector<float>& samples) = 0;
    IProviderLine* Source() const { return m_source; }

private:
    struct Result
    {
        std::vector<float> values;
        int32_t lines = -1;
        double step = -1.0;
        double maximum = -1.0;
        UnitDesc frequencyUnit;
    };

    // The whole computation, without the lock.
    bool Compute(Result& result);
    // A copy of the result, computed first when there is none; false when the
    // computation fails.
    bool GetResult(Result& result);

    IProviderLine* m_source = nullptr;
    std::mutex m_lock;
    Result m_result; // lines -1: not computed
    MovableList m_labels; // owned; always empty here
};

// Over a time line (its samples) or a KRYL line (its envelope).
template <class Line>
class CSpecCalc : public CSpecCalcBase
{
public:
    explicit CSpecCalc(Line* source) : CSpecCalcBase(source), m_line(source) {}

protected:
    bool GetSourceSamples(std::vector<float>& samples) override
    {
        if (!m_line)
            return false;
        if constexpr (std::is_base_of_v<IProviderKRYLLine, Line>)
            return m_line->GetEnvelope(samples);
        else
            return m_line->GetSamples(samples);
    }

private:
    Line* m_line;
};
