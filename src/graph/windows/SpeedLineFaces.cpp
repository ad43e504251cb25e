/*
 * Hands out one wrapper face per trend line, so repeated requests return the same object, and maps
 * a face back to its line. The maps own the faces; callers get bare pointers that stay usable
 * until Clear or the end of this object. One mutex guards both maps.
 */
#include "graph/windows/SpeedLineFaces.h"

#include "calc/lines/NTrendProvider.h"

INTrendProvider* LineOfFace(IDataProvider* face)
{
    if (auto* curve = dynamic_cast<CSpeedCurveFace*>(face))
        return curve->Line();
    if (auto* pair = dynamic_cast<CXYLineFace*>(face))
        return pair->Line();
    return nullptr;
}

std::vector<ISpeedCurve*> CSpeedCurveFaces::Make(const std::vector<INTrendProvider*>& lines)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ISpeedCurve*> faces;
    for (INTrendProvider* line : lines) {
        if (!line)
            continue;
        // The map lookup inserts an empty slot for a new line, which the reference then fills in
        // place. A line listed twice yields the same face twice.
        std::unique_ptr<CSpeedCurveFace>& face = m_curves[line];
        if (!face)
            face = std::make_unique<CSpeedCurveFace>(line);
        faces.push_back(face.get());
    }
    return faces;
}

CXYLineFace* CSpeedCurveFaces::MakePair(INTrendProvider* pair)
{
    auto* centreLine = dynamic_cast<CCLNTrendPolarProvider*>(pair);
    // Tested before the lock and the lookup, so a line of another kind leaves no empty slot in the
    // map.
    if (!centreLine)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    std::unique_ptr<CXYLineFace>& face = m_pairs[pair];
    if (!face)
        face = std::make_unique<CXYLineFace>(centreLine, pair);
    return face.get();
}

void CSpeedCurveFaces::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_curves.clear();
    m_pairs.clear();
}
