#pragma once

#include "graph/Canvas.h"

#include <vector>

class IImageProvider;

// The canvas of an image cell: the picture of the first image the owner lists,
// fitted into the canvas with its aspect ratio kept. No axes, scales, cursor or
// overlays, and the mouse changes nothing; the layers only keep the picture, so
// that pages show, print and export it like any other graph.
//
// The frame is drawn on the owner's worker (stage 4), which also decodes the
// picture on first use; the owner sets the images and the source between passes.
class CGraphImage : public IGraph
{
public:
    explicit CGraphImage(IGraphWnd* owner) : IGraph(owner, 1) {}

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    bool GetTransforms(const ITransform** x, const ITransform** y) override;
    bool PixelToValues(QPoint point, double* x, double* y) override;
    bool GetXRange(CScale* scale) override;
    bool GetYRange(CScale* scale) override;
    void* GetData() override { return nullptr; }
    bool GetMovables(std::vector<IMovable*>* movables) override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;
    void OnRButtonUp(unsigned flags, int x, int y) override;

    // New layers that show "NO IMAGE.." until the worker has drawn the picture.
    void Resize(int width, int height) override;

    // Filled by the owner; only the first is shown. Not owned.
    std::vector<IImageProvider*> m_images;
    // The owner's buffer that filled the list; the frame is drawn only while set.
    const void* m_imageSource = nullptr;

private:
    bool Compose(QPainter* dc);
};
