/*
 * Holds the zoom dialog's pages and carries an accepted range back to the caller's scales. Each
 * page works on its own copies of the current and automatic range, so a scale stays untouched
 * until Ok calls Apply. The model keeps pages and scale pointers in two parallel lists, and a
 * scale must outlive the model's last Ok. SetAuto swaps what the controls show between the
 * automatic range and the stored one.
 */
#include "graph/ZoomModel.h"

#include "common/NumberText.h"
#include "settings/StrManager.h"

#include <cfloat>

namespace {

// The scales' ranges as the dialog starts them before copying the caller's.
CScale CopyOr(const CScale* scale)
{
    // A missing automatic range keeps these limits; the Add methods already refuse a missing
    // scale.
    CScale copy(DBL_MIN, DBL_MAX, 0);
    if (scale)
        copy = *scale;
    return copy;
}

bool SameRange(const CScale& a, const CScale& b)
{
    return a.min == b.min && a.max == b.max;
}

} // namespace

CZoomScaleNumeric::CZoomScaleNumeric(const QString& name, const CScale& current, const CScale& autoRange,
                                     const QString& unit, int* autoState)
    : IZoomPage(name), m_current(current), m_autoRange(autoRange), m_unit(unit), m_autoState(autoState)
{
    // State 2 wins over equal ranges: a manual axis that happens to match the automatic range
    // still opens as manual.
    m_auto = SameRange(m_current, m_autoRange) && (!m_autoState || *m_autoState != 2);
    Show(m_current);
}

void CZoomScaleNumeric::Show(const CScale& range)
{
    fromText = FormatNumber(range.min, 4);
    toText = FormatNumber(range.max, 4);
}

bool CZoomScaleNumeric::Parse(CScale& out) const
{
    // The first number may already be in out when the second fails, so callers parse into a local
    // copy.
    return TryParseDouble(fromText, out.min) && TryParseDouble(toText, out.max);
}

bool CZoomScaleNumeric::Validate() const
{
    CScale range;
    if (!Parse(range))
        return false;
    // Together the three tests bound both ends, and a NaN fails them because its comparisons are
    // false.
    return range.max > range.min && range.min > -DBL_MAX && range.max < DBL_MAX;
}

void CZoomScaleNumeric::Apply(CScale* scale)
{
    if (scale)
    {
        // No branch for automatic mode is needed, as the texts then show the automatic range.
        CScale range;
        if (Parse(range))
        {
            scale->min = range.min;
            scale->max = range.max;
        }
    }
    if (m_autoState)
        *m_autoState = m_auto ? 1 : 2;
}

void CZoomScaleNumeric::SetAuto(bool on)
{
    // A repeated check would otherwise store the automatic range over the typed one.
    if (on == m_auto)
        return;
    if (on)
    {
        // Keep what was typed, so unchecking brings it back.
        CScale typed = m_current;
        if (Parse(typed))
            m_current = typed;
        m_auto = true;
        Show(m_autoRange);
    }
    else
    {
        m_auto = false;
        Show(m_current);
    }
}

CZoomScaleTime::CZoomScaleTime(const QString& name, const CScale& current, const CScale& autoRange)
    : IZoomPage(name), m_current(current), m_autoRange(autoRange)
{
    m_auto = SameRange(m_current, m_autoRange);
    fromValue = m_current.min;
    toValue = m_current.max;
}

bool CZoomScaleTime::Validate() const
{
    const double from = m_auto ? m_autoRange.min : fromValue;
    const double to = m_auto ? m_autoRange.max : toValue;
    return to > from;
}

void CZoomScaleTime::Apply(CScale* scale)
{
    if (!scale)
        return;
    scale->min = m_auto ? m_autoRange.min : fromValue;
    scale->max = m_auto ? m_autoRange.max : toValue;
}

void CZoomScaleTime::SetAuto(bool on)
{
    if (on == m_auto)
        return;
    if (on)
    {
        // Stored without validation, so even a reversed entry returns on unchecking.
        m_current.min = fromValue;
        m_current.max = toValue;
        fromValue = m_autoRange.min;
        toValue = m_autoRange.max;
    }
    else
    {
        fromValue = m_current.min;
        toValue = m_current.max;
    }
    m_auto = on;
}

bool CZoomDlgModel::AddScale(const QString& name, CScale* scale, CScale* autoRange, const QString& unit,
                             int* autoState)
{
    if (m_shown || !scale)
        return false;
    m_pages.push_back(std::make_unique<CZoomScaleNumeric>(name, CopyOr(scale), CopyOr(autoRange), unit, autoState));
    m_scales.push_back(scale);
    return true;
}

bool CZoomDlgModel::AddTimeScale(const QString& name, CScale* scale, CScale* autoRange)
{
    if (m_shown || !scale)
        return false;
    m_pages.push_back(std::make_unique<CZoomScaleTime>(name, CopyOr(scale), CopyOr(autoRange)));
    m_scales.push_back(scale);
    return true;
}

CZoomDlgModel::Result CZoomDlgModel::Ok(QString* message)
{
    if (m_pages.size() != m_scales.size())
        return Result::Cancelled;
    // Validation is a separate pass: if page 2 is invalid, the scale of page 1 must not have
    // changed yet.
    for (const auto& page : m_pages)
    {
        if (!page->Validate())
        {
            if (message)
                *message = FormatPrintf(QStringLiteral("Scale %s is invalid"), {page->GetName()});
            return Result::Invalid;
        }
    }
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->Apply(m_scales[i]);
    return Result::Accepted;
}
