#pragma once

#include "common/Units.h"

#include <QString>

#include <vector>

class CDataCell;

// The cells a data-cell dialog edits together, in the order of the tree's
// selection. The cells are not owned (they belong to the plant tree). The
// first cell sets the value the others are compared with.
//
// The queries answer, per property, whether it applies to the whole selection
// and what the common value is; when the cells disagree the out value is the
// property's fixed disagreement value. They change no cell, except that
// AnyHasData may store a cell's has-data flag the first time it finds it out.
// The dialog applies an edit by setting it on every cell of GetCells().
//
// Frequencies in Hz, durations in s, as the cells hold them. Floats are
// compared exactly, as stored.
class CDataCellSelection
{
public:
    CDataCellSelection() = default;
    // Null entries are left out.
    explicit CDataCellSelection(const std::vector<CDataCell*>& cells);

    // Appends cell; null is ignored.
    void Add(CDataCell* cell);
    void Clear() { m_cells.clear(); }
    bool IsEmpty() const { return m_cells.empty(); }
    int GetCount() const { return int(m_cells.size()); }
    const std::vector<CDataCell*>& GetCells() const { return m_cells; }
    std::vector<CDataCell*>::const_iterator begin() const { return m_cells.begin(); }
    std::vector<CDataCell*>::const_iterator end() const { return m_cells.end(); }

    // Kind id shared by every cell; -1 when kinds differ; 0 when empty.
    int GetCommonKind() const;
    // Exact, case-sensitive; "---" and false when names differ or empty.
    bool GetCommonName(QString& name) const;
    // False (-1) when empty or kinds differ; else true with the common
    // SubType, or -1 when the sub types differ.
    bool GetCommonSubType(int& subType) const;
    // Branch type of the parents when all agree; else 0 and false (also for
    // a cell without a branch parent).
    bool GetCommonParentType(int& type) const;
    bool AnyHasData() const;
    // GetChannel(which) of every cell; 0 and false when empty or at the
    // first differing channel.
    bool GetCommonChannel(int which, int& channel) const;

    // True when not empty and every cell answers true.
    bool AllOneChannel() const;
    bool AllTwoChannel() const;
    bool AllStatic() const;
    bool AllSpectrum() const;
    bool AllImage() const;
    bool AllSupportAbsLimits() const;
    // The quantity of every cell's unit equals that of the first cell's.
    bool AllSameQuantity() const;

    // Common parameter values. False when empty, when the first cell lacks
    // the parameter, or when a later cell lacks it (out then meaningless).
    // Otherwise true; out is the common value, or the disagreement value
    // (in brackets) when some cell differs.
    bool GetCommonLength(float& seconds) const;      // (-1.0)
    bool GetCommonFmin(float& hz) const;             // (-1.0)
    bool GetCommonBandFmax(float& hz) const;         // (-1.0)
    bool GetCommonFmax(float& hz) const;             // (-1.0)
    bool GetCommonOverlap(float& overlap) const;     // (-1.0)
    bool GetCommonDemodFmin(float& hz) const;        // (-1.0)
    bool GetCommonDemodFmax(float& hz) const;        // (-1.0)
    bool GetCommonKRYLSampleRate(float& hz) const;   // (-1.0)
    bool GetCommonLines(int& lines) const;           // (-1)
    bool GetCommonAverages(int& averages) const;     // (-1)
    bool GetCommonRecordSampleRate(int& hz) const;   // (-1)
    bool GetCommonSpeedChannel(int& channel) const;  // (-1)
    bool GetCommonDetectType(int& detector) const;   // (0)
    bool GetCommonEnvDetectType(int& detector) const; // (0)
    bool GetCommonWindowType(int& window) const;     // (0)
    bool GetCommonAveragingType(int& type) const;    // (0)
    bool GetCommonOrders(int& orders) const;         // (0)
    bool GetCommonUnit(UnitDesc& unit) const;        // (the empty unit)
    // Route settings of route-capable cells.
    bool GetCommonIntervalType(int& type) const;     // (0)
    bool GetCommonInterval(int& interval) const;     // (-1)
    bool GetCommonToRoute(int& toRoute) const;       // (0)

    // Every cell route-capable with a route entry, else 1 and false. The
    // common RouteEntry, 1 when they differ; a common 0 reads as 2.
    bool GetCommonRouteEntry(int& entry) const;
    // Out starts at 0; false when empty or the first cell lacks the value
    // (later cells are not asked); the first differing value gives false
    // and -1.0 (phase-shift frequency) or 0 (resolution).
    bool GetCommonPhaseShiftFreq(double& hz) const;
    bool GetCommonResolution(int& resolution) const;
    // Recordings only: input 0..3, the AC flag when ac, else the DC flag.
    // 1 on in every cell, 2 off in every cell, 0 mixed: true. 0 and false
    // when empty, a cell is no recording or its flag cannot be read.
    bool GetCommonInputFlag(int input, bool ac, int& state) const;

private:
    std::vector<CDataCell*> m_cells; // not owned
};
