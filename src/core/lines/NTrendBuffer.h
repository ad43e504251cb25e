#pragma once

#include "common/Units.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class CINTrendGen_StaticDC;
class GraphParams;
class I_DB_TreeItem;
class INTrendProvider;
class IProviderPolar;

// The data of one speed-domain graph window: one generator per static cell of
// the graph, in the graph's order, and a current generator; the graph's view
// settings (legend, phase type, user labels, units). No lock of its own: the
// window never rebuilds it while its worker collects lines.
class CBufferNTrendCells
{
public:
    // root: the database's root tree item; root and params are not owned and
    // may be null.
    CBufferNTrendCells(I_DB_TreeItem* root, GraphParams* params);
    virtual ~CBufferNTrendCells();
    CBufferNTrendCells(const CBufferNTrendCells&) = delete;
    CBufferNTrendCells& operator=(const CBufferNTrendCells&) = delete;

    void Rebuild();
    void ClearGenerators();
    bool HasData();

    void CollectAmplitudeLines(std::vector<INTrendProvider*>& lines);
    void CollectPhaseLines(std::vector<INTrendProvider*>& lines);
    void CollectSpeedLines(std::vector<INTrendProvider*>& lines);
    void CollectAmpPhasePolars(std::vector<IProviderPolar*>& lines);
    void CollectCentreLinePolars(std::vector<IProviderPolar*>& lines);
    void CollectSpeedAmpLines(std::vector<INTrendProvider*>& lines);
    void CollectSpeedPhaseLines(std::vector<INTrendProvider*>& lines);
    void CollectDCALines(std::vector<INTrendProvider*>& lines);
    void CollectDCBLines(std::vector<INTrendProvider*>& lines);

    QString GetTitle();
    // The chosen units into the only cell's view; needs the data write right.
    bool SaveView();
    // 1 to 9; anything else stores 0 and answers false.
    bool SetLegendPos(int position);
    int GetPhaseType();
    // 1 or 2 for every generator; other values store 2 in the view only.
    void SetPhaseType(int type);
    int GetDisplayUserLabel();
    void SetDisplayUserLabel(int value);
    void GetAmplitudeUnit(UnitDesc& unit, bool flag);
    bool SetAmplitudeUnit(const UnitDesc& unit);
    void GetSpeedUnit(UnitDesc& unit, bool flag);
    bool SetSpeedUnit(const UnitDesc& unit);
    bool ContainsCell(const CDataCell* cell);
    // Whether a cell changed since its generator was made (one per call).
    bool CheckModified();

    // Current generator (set by the generators' MakeCurrent).
    bool IsCurrent(const CINTrendGen_StaticDC* generator) const;
    void MakeCurrent(const CINTrendGen_StaticDC* generator);
    int GetGeneratorCount() const { return int(m_generators.size()); }
    CINTrendGen_StaticDC* GetGenerator(int index) const;
    GraphParams* GetGraphParams() const { return m_params; }

private:
    void Build();
    CINTrendGen_StaticDC* Current() const;

    std::vector<std::unique_ptr<CINTrendGen_StaticDC>> m_generators;
    int m_current = -1;
    I_DB_TreeItem* m_root = nullptr;
    GraphParams* m_params = nullptr;
};
