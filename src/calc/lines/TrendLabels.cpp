/*
 * Frees the owned labels of a trend provider; loading, adding, deleting and saving return false.
 */
#include "calc/lines/TrendProvider.h"

#include "calc/Movable.h"

// The user labels of trend providers.

bool IProviderTrend::LoadLabels()
{
    DeleteAllLabels();
    return false;
}

bool IProviderTrend::AddTrendLabel(const QString&, int, double, double, int, int) { return false; }

bool IProviderTrend::DeleteLabel(const QString&) { return false; }

bool IProviderTrend::SaveLabels() { return false; }

void IProviderTrend::DeleteAllLabels()
{
    // The mutex is recursive, so a caller that already holds it may enter.
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}
