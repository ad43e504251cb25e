/*
 * Builds one line generator for each static data cell that the graph's parameters name, then
 * passes the window's requests for lines, units and view options on to them. Build resolves the
 * cell ids against the tree; a collect call later asks each generator for its lines and appends
 * what it gets to the caller's vector. The generators own those lines, so clearing or rebuilding
 * leaves earlier collected pointers dangling. Unit getters answer from the current generator,
 * while unit setters reach all of them. Phase type, legend position and label display live in the
 * shared graph parameters.
 */
#include "lines/NTrendBuffer.h"

#include "calc/DataRights.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "model/DataCell.h"
#include "model/DataCellStatic.h"
#include "model/GraphView.h"
#include "model/TreeItem.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <cstring>

namespace {

// Appends without clearing. The pointer starts as null for each index, so a getter that answers
// false without touching it adds nothing; a true answer with a null line is dropped as well.
template <class Line, class Getter>
void Collect(const std::vector<std::unique_ptr<CINTrendGen_StaticDC>>& generators, std::vector<Line*>& lines,
             Getter get)
{
    for (const auto& generator : generators) {
        for (int index = 0; index < generator->GetLineCount(); ++index) {
            Line* line = nullptr;
            if (get(*generator, index, line) && line)
                lines.push_back(line);
        }
    }
}

} // namespace

CBufferNTrendCells::CBufferNTrendCells(I_DB_TreeItem* root, GraphParams* params) : m_root(root), m_params(params)
{
    Build();
}

CBufferNTrendCells::~CBufferNTrendCells()
{
    ClearGenerators();
}

void CBufferNTrendCells::Rebuild()
{
    ClearGenerators();
    Build();
}

void CBufferNTrendCells::ClearGenerators()
{
    // Destroys the generators with their lines and labels. The index goes back to -1 so that
    // Current() answers null until Build runs again.
    m_generators.clear();
    m_current = -1;
}

// Appends to m_generators, which is why Rebuild clears first. Null records, unknown ids and
// non-static cells are skipped, so a generator's index can differ from its record's: for records
// static, other, static, the third record gets generator 1.
void CBufferNTrendCells::Build()
{
    if (m_params && m_root) {
        for (int i = 0; i < m_params->Cells.GetCount(); ++i) {
            const auto* record = m_params->Cells.GetAt(i);
            CDataCell* cell = record ? FindDataCellById(m_root, record->DataCellId) : nullptr;
            // The generator's constructor calls back into GetPhaseType of this buffer, so m_params
            // must be set before Build; the constructor's initialiser list does that.
            if (cell && dynamic_cast<CDataCellStatic*>(cell))
                m_generators.push_back(std::make_unique<CINTrendGen_StaticDC>(this, cell));
        }
    }
    m_current = m_generators.empty() ? -1 : 0;
}

CINTrendGen_StaticDC* CBufferNTrendCells::Current() const
{
    return m_current >= 0 && m_current < int(m_generators.size()) ? m_generators[size_t(m_current)].get() : nullptr;
}

CINTrendGen_StaticDC* CBufferNTrendCells::GetGenerator(int index) const
{
    return index >= 0 && index < int(m_generators.size()) ? m_generators[size_t(index)].get() : nullptr;
}

bool CBufferNTrendCells::IsCurrent(const CINTrendGen_StaticDC* generator) const
{
    return generator && Current() == generator;
}

// A generator that is not in this buffer, or null, leaves the current one unchanged.
void CBufferNTrendCells::MakeCurrent(const CINTrendGen_StaticDC* generator)
{
    for (size_t i = 0; i < m_generators.size(); ++i) {
        if (m_generators[i].get() == generator)
            m_current = int(i);
    }
}

bool CBufferNTrendCells::HasData()
{
    for (const auto& generator : m_generators) {
        if (generator->HasData())
            return true;
    }
    return false;
}

void CBufferNTrendCells::CollectAmplitudeLines(std::vector<INTrendProvider*>& lines)
{
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) { return g.GetAmplitudeLine(i, l); });
}

void CBufferNTrendCells::CollectPhaseLines(std::vector<INTrendProvider*>& lines)
{
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) { return g.GetPhaseLine(i, l); });
}

void CBufferNTrendCells::CollectSpeedLines(std::vector<INTrendProvider*>& lines)
{
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) { return g.GetSpeedLine(i, l); });
}

void CBufferNTrendCells::CollectAmpPhasePolars(std::vector<IProviderPolar*>& lines)
{
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, IProviderPolar*& l) { return g.GetAmpPhasePolar(i, l); });
}

void CBufferNTrendCells::CollectCentreLinePolars(std::vector<IProviderPolar*>& lines)
{
    Collect(m_generators, lines,
            [](CINTrendGen_StaticDC& g, int i, IProviderPolar*& l) { return g.GetCentreLinePolar(i, l); });
}

void CBufferNTrendCells::CollectSpeedAmpLines(std::vector<INTrendProvider*>& lines)
{
    // Starts from an empty vector, whereas the amplitude, phase, speed and polar collectors keep
    // what the caller already has in it.
    lines.clear();
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) {
        return g.SupportsSpeed() && g.GetSpeedAmpLine(i, l);
    });
}

void CBufferNTrendCells::CollectSpeedPhaseLines(std::vector<INTrendProvider*>& lines)
{
    lines.clear();
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) {
        return g.SupportsSpeed() && g.GetSpeedPhaseLine(i, l);
    });
}

void CBufferNTrendCells::CollectDCALines(std::vector<INTrendProvider*>& lines)
{
    lines.clear();
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) { return g.GetDCALine(i, l); });
}

void CBufferNTrendCells::CollectDCBLines(std::vector<INTrendProvider*>& lines)
{
    lines.clear();
    Collect(m_generators, lines, [](CINTrendGen_StaticDC& g, int i, INTrendProvider*& l) { return g.GetDCBLine(i, l); });
}

// One generator gives the cell's path; several give their names joined by commas. For A and B the
// loop builds "A, B, " with six characters, and the trim steps back to four, "A, B". No generators
// give an empty title.
QString CBufferNTrendCells::GetTitle()
{
    if (m_generators.size() == 1) {
        CDataCell* cell = m_generators.front()->GetCell();
        return cell ? cell->GetPath(true) : QString();
    }
    QString title;
    for (const auto& generator : m_generators)
        title += generator->GetCellName() + QStringLiteral(", ");
    int end = int(title.size());
    while (end > 0 && (title[end - 1] == QLatin1Char(',') || title[end - 1] == QLatin1Char(' ')))
        --end;
    return title.left(end);
}

bool CBufferNTrendCells::SaveView()
{
    // All refusals come before the first write, so a call without the right or with several cells
    // changes neither the parameters nor the cell's view.
    if (!m_params || m_generators.size() != 1)
        return false;
    CDataCell* cell = m_generators.front()->GetCell();
    if (!cell || !cell->View || !CheckDataWriteRight())
        return false;
    // The flag true asks for the units as chosen, without the fallbacks, so an unset unit is saved
    // as unset and not frozen to today's default.
    m_generators.front()->GetAmplitudeUnit(m_params->ViewParams.ViewUnit, true);
    m_generators.front()->GetSpeedUnit(m_params->ViewParams.ViewSpeedUnit, true);
    m_params->ViewParams.CopyTo(cell->View.get());
    return cell->SaveGraphView();
}

bool CBufferNTrendCells::SetLegendPos(int position)
{
    if (!m_params)
        return false;
    const bool valid = position >= 1 && position <= 9;
    m_params->ViewParams.LegendPos = valid ? position : 0;
    return valid;
}

// A view value other than 1 or 2 means no choice of its own, and the user's setting decides.
int CBufferNTrendCells::GetPhaseType()
{
    const int type = m_params ? m_params->ViewParams.PhaseType : 0;
    return type == 1 || type == 2 ? type : GetUserSettings().PhaseType;
}

void CBufferNTrendCells::SetPhaseType(int type)
{
    if (type != 1 && type != 2) {
        if (m_params)
            m_params->ViewParams.PhaseType = 2;
        return;
    }
    if (m_params)
        m_params->ViewParams.PhaseType = type;
    // Each generator copied the phase type when it was made, so changing the view alone would not
    // reach it.
    for (const auto& generator : m_generators)
        generator->SetPhaseType(type);
}

// Without parameters the answer is 0, not the user's setting; that setting applies only when the
// view holds something other than 0 or 1.
int CBufferNTrendCells::GetDisplayUserLabel()
{
    if (!m_params)
        return 0;
    const int value = m_params->ViewParams.DisplayUserLabel;
    return value == 0 || value == 1 ? value : GetUserSettings().DisplayUserLabel;
}

void CBufferNTrendCells::SetDisplayUserLabel(int value)
{
    if (m_params)
        m_params->ViewParams.DisplayUserLabel = value;
}

// Answers for the current generator alone; with none, the caller's unit is reset so that no old
// value stays in it.
void CBufferNTrendCells::GetAmplitudeUnit(UnitDesc& unit, bool flag)
{
    if (CINTrendGen_StaticDC* generator = Current())
        generator->GetAmplitudeUnit(unit, flag);
    else
        unit = UnitDesc();
}

bool CBufferNTrendCells::SetAmplitudeUnit(const UnitDesc& unit)
{
    for (const auto& generator : m_generators)
        generator->SetAmplitudeUnit(unit);
    return true;
}

void CBufferNTrendCells::GetSpeedUnit(UnitDesc& unit, bool flag)
{
    if (CINTrendGen_StaticDC* generator = Current())
        generator->GetSpeedUnit(unit, flag);
    else
        unit = UnitDesc();
}

bool CBufferNTrendCells::SetSpeedUnit(const UnitDesc& unit)
{
    for (const auto& generator : m_generators)
        generator->SetSpeedUnit(unit);
    return true;
}

bool CBufferNTrendCells::ContainsCell(const CDataCell* cell)
{
    if (!cell)
        return false;
    for (const auto& generator : m_generators) {
        if (generator->GetCell() == cell)
            return true;
    }
    return false;
}

// Stops at the first changed cell, and TakeModified renews only that cell's stamp. With two
// changed cells, two calls answer true and the third false.
bool CBufferNTrendCells::CheckModified()
{
    for (const auto& generator : m_generators) {
        if (generator->TakeModified())
            return true;
    }
    return false;
}
