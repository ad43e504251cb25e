#include "calc/lines/TimeRec.h"

#include "calc/Movable.h"

// The user labels of time lines.

bool CTimeRecLine::AddLabel(const QString&, double, double, int, int, int) { return false; }

bool CTimeRecLine::DeleteLabel(IMovable*) { return false; }

bool CTimeRecLine::DeleteAllLabels()
{
    FreeLabels();
    return SaveLabels();
}

bool CTimeRecLine::SaveLabels() { return true; }

bool CTimeRecLine::LoadLabels()
{
    FreeLabels();
    return false;
}

void CTimeRecLine::FreeLabels()
{
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}
