#pragma once

#include "graph_windows/GraphWnd.h"

#include <memory>
#include <vector>

class CBuffer_Image;
class CGraphImage;
class IDataProvider;

// The window of image cells: the current stored picture of the graph's image
// cells on one image canvas; Up and Down step through the current cell's
// pictures. No cursor, labels, zoom or context menu, and it draws nothing into
// page pictures (pages leave it out). Stages: 2 after a picture step, 4 after a
// resize. Without graph parameters or database there is no buffer and the
// window stays empty. User-interface thread, except the stages.
class GraphWnd_Img : public CGraphWnd
{
    Q_OBJECT
public:
    GraphWnd_Img(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Img() override;

    CBuffer_Image* GetBuffer() const { return m_buffer.get(); }
    CGraphImage* GetCanvas() const { return m_canvas; }
    const std::vector<IDataProvider*>& GetProviders() const { return m_providers; }

    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    void UpdateCaption() override;
    bool HasData() override;
    GraphView* GetGraphView() override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
    bool Compute() override { return true; }
    bool CreateCanvases() override;
    bool PrepareMode() override { return false; }
    bool CalcScales() override;
    bool RenderFrames() override;
    bool RenderData() override;

protected:
    void OnSize() override;
    void DestroyCanvases() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;

private:
    bool IsCancelled() const;

    std::unique_ptr<CBuffer_Image> m_buffer;
    CGraphImage* m_canvas = nullptr; // owned
    QWidget* m_view = nullptr;
    std::vector<IDataProvider*> m_providers; // owned by the buffer
};
