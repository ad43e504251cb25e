#pragma once

#include "graph_windows/GraphWndTime.h"

class CBuffer_KRYL;

// The KRYL window: the time-waveform window over KRYL records (a lower and an
// upper value per sample). Its views are numbered 1 single, 2 stacked, 3 with
// the spectrum; it offers the None, Single and Periodic cursors (the delta
// commands still set their types, with an empty bar), shows the lower and upper
// values in its cursor bar and labels the range "< lo; hi >" at the cursor.
class GraphWnd_KRYL : public GraphWnd_Time
{
    Q_OBJECT
public:
    GraphWnd_KRYL(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_KRYL() override;

    CBuffer_KRYL* GetKRYLBuffer() const;
    // The stored ViewType when 1 to 3, else the KRYL_Graph_v2 setting (1 when
    // that is out of range too); 0 without buffer.
    int GetViewType() const override;
    int GetGraphWndKind() override { return kGraphWndKRYL; }
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    // Only in the single view: "x unit\r\n< lo; hi > unit" at the cursor; none
    // with the periodic cursor.
    void AddCursorLabel() override;
    bool PrepareMode() override;
    bool CalcScales() override;

protected:
    bool FillLines(std::vector<IProviderLine*>& lines) override;
    IGraph* NewRecordCanvas() override;
    bool BindRecordCanvas(IGraph* canvas, IProviderLine* line) override;
    void PrepareRecordLine(IProviderLine* line) override;
    // The upper value of the line's point at x.
    bool RecordValueAt(IProviderLine* line, double x, double& y) override;
    MovableList* RecordLabels(IProviderLine* line) override;
    bool ReloadRecordLabels(IProviderLine* line) override;
    void AddCursorBarItems() override;
    bool CopiesOnePicture() override;
    void FocusAfterReload() override { FocusFirstCanvas(); }
};
