/*
 * Wraps the lines of a speed-domain window in cached canvas faces, finds the line behind a face
 * again, and drives the trend legend. A face is created the first time its line is asked for and
 * afterwards found by the line's pointer, under one mutex. The free functions at the end read or
 * change the window's buffer and parameters and tolerate null.
 */
#include "graph_windows/SpeedLineFaces.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "graph/CurveColors.h"
#include "graph/MovableOverlays.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

// The provider may itself be a line, so that cast is tried before the two wrapper types. A null
// face fails every cast and gives null.
INTrendProvider* LineOfFace(IDataProvider* face)
{
    if (auto* line = dynamic_cast<INTrendProvider*>(face))
        return line;
    if (auto* curve = dynamic_cast<CSpeedCurveFace*>(face))
        return curve->Line();
    if (auto* pair = dynamic_cast<CXYLineFace*>(face))
        return pair->Line();
    return nullptr;
}

// Null lines are skipped, so the result can be shorter than the input and its indices need not
// match. A line given twice yields the same face twice.
std::vector<ISpeedCurve*> CSpeedCurveFaces::Make(const std::vector<INTrendProvider*>& lines)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ISpeedCurve*> faces;
    for (INTrendProvider* line : lines) {
        if (!line)
            continue;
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
    if (!centreLine)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    std::unique_ptr<CXYLineFace>& face = m_pairs[pair];
    if (!face)
        face = std::make_unique<CXYLineFace>(centreLine, pair);
    return face.get();
}

// Destroys the faces, so every pointer returned earlier by Make or MakePair dangles afterwards.
void CSpeedCurveFaces::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_curves.clear();
    m_pairs.clear();
}

CSpeedLineLegend::CSpeedLineLegend() : m_legend(std::make_unique<CMovableLegend>()) {}

CSpeedLineLegend::~CSpeedLineLegend() = default;

void CSpeedLineLegend::Release() { m_legend.reset(); }

void CSpeedLineLegend::Fill(const std::vector<INTrendProvider*>& lines)
{
    if (!m_legend)
        return;
    CLegendGroup group;
    group.title = QStringLiteral("#Trend Legend");
    CCurveColors palette;
    // The colour follows the position in the list, not the entry count: with a null in the middle
    // of three lines, the entries get colours 0 and 2.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i])
            group.entries.push_back({lines[i]->GetName(), palette.GetColor(int(i))});
    }
    m_legend->m_group = group;
    m_legend->Measure();
    // Set last, so Shown does not offer the legend before its first fill has been measured.
    m_shown = true;
}

CINTrendGen_StaticDC* CurrentGenerator(const CBufferNTrendCells* buffer)
{
    if (!buffer)
        return nullptr;
    for (int i = 0; i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->IsCurrent(buffer->GetGenerator(i)))
            return buffer->GetGenerator(i);
    }
    return nullptr;
}

int LegendPosition(const GraphParams* params)
{
    if (!params)
        return 1;
    const int stored = params->ViewParams.LegendPos;
    return stored >= 1 && stored <= 9 ? stored : GetUserSettings().LegendAlign;
}

bool RemoveUserLabels(CINTrendGen_StaticDC* generator)
{
    if (!generator)
        return false;
    // The order matters: the lists must be emptied before they are stored, and stored before the
    // reload reads them back.
    generator->DeleteLabels();
    const bool stored = generator->StoreAllLabels();
    generator->ReloadOverlays();
    return stored;
}
