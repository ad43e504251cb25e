/*
 * Passes a time record's label work to the reclabels functions, handing over the line itself, its
 * label lock and its label list.
 */
#include "calc/lines/TimeRec.h"

#include "calc/lines/RecLineLabels.h"
#include "common/DataPaths.h"

bool CTimeRecLine::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    return reclabels::Add(*this, m_labelLock, m_labels, text, x, y, flag, offsetX, offsetY);
}

bool CTimeRecLine::DeleteLabel(IMovable* movable) { return reclabels::Delete(*this, m_labelLock, m_labels, movable); }

bool CTimeRecLine::DeleteAllLabels()
{
    // Checked before anything is freed, so a refused call keeps the labels.
    if (!CheckDataWriteRight())
        return false;
    FreeLabels();
    return SaveLabels();
}

bool CTimeRecLine::SaveLabels() { return reclabels::Save(*this, m_labelLock, m_labels); }

bool CTimeRecLine::LoadLabels()
{
    // Frees the present labels first, so loading again does not add to them.
    FreeLabels();
    return reclabels::Load(*this, m_labelLock, m_labels);
}

void CTimeRecLine::FreeLabels() { reclabels::Free(m_labelLock, m_labels); }
