/*
 * Shows stored pictures by passing providers from the buffer to one image canvas inside a child
 * widget. Load collects the borrowed providers, CalcScales hands them to the canvas that
 * CreateCanvases made, and RenderFrames and RenderData let the canvas draw. The up and down keys
 * move the buffer to another picture and request the stages again from 2. Buffer, provider list
 * and canvas are shared between those stages and the window's own operations, which is why the
 * latter cancel first.
 */
#include "graph_windows/GraphWndImg.h"

#include "lines/ImageBuffer.h"
#include "graph/ImageCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"

GraphWnd_Img::GraphWnd_Img(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    if (params && db)
        m_buffer = std::make_unique<CBuffer_Image>(params, db);
}

// The order matters: the stages use everything below, so the worker stops first. The canvas points
// to the images and to the buffer, and the providers belong to the buffer, so the buffer goes
// last.
GraphWnd_Img::~GraphWnd_Img()
{
    StopWorker();
    DestroyCanvases();
    m_providers.clear();
    m_buffer.reset();
}

bool GraphWnd_Img::IsCancelled() const { return GetCancelFlag()->load() != 0; }

bool GraphWnd_Img::ContainsCell(const CDataCell* cell) const { return cell && m_buffer && m_buffer->ContainsCell(cell); }

bool GraphWnd_Img::GetAlarmLevel(int& level) const
{
    level = -1;
    return false;
}

CDataCell* GraphWnd_Img::GetCurrentCell() { return m_buffer ? m_buffer->GetCurrentCell() : nullptr; }

void GraphWnd_Img::UpdateCaption() { SetCaption(m_buffer ? m_buffer->GetTitleText() : QString()); }

bool GraphWnd_Img::HasData() { return m_buffer && m_buffer->HasStoredImages(); }

GraphView* GraphWnd_Img::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

// Page pictures leave the image window out.
bool GraphWnd_Img::DrawTo(QPainter*, const QRect&, QString*) { return false; }

void GraphWnd_Img::DestroyCanvases()
{
    // The context may still name the canvas, and the widget was built on it, so both let go before
    // the canvas is disposed of.
    Context().Clear();
    DisposeCanvasView(m_view);
    m_view = nullptr;
    DisposeCanvas(m_canvas);
    m_canvas = nullptr;
}

bool GraphWnd_Img::CreateCanvases()
{
    // A repeated call would otherwise lose the previous canvas and widget.
    DestroyCanvases();
    m_canvas = new CGraphImage(this);
    auto* view = new CCanvasWidget(m_canvas, GetClientWidget());
    view->setGeometry(GetCanvasArea());
    AdoptCanvasWidget(view);
    view->show();
    m_view = view;
    return true;
}

void GraphWnd_Img::OnSize()
{
    if (!m_buffer)
        return;
    Cancel();
    if (m_view)
        m_view->setGeometry(GetCanvasArea());
    if (IsEnabled())
        Request(4);
}

void GraphWnd_Img::Update(int now)
{
    if (!m_canvas)
        return;
    // A nonzero now paints before returning; otherwise, or without a widget, the canvas is only
    // marked for a later paint.
    if (now && m_view)
        m_view->repaint();
    else
        m_canvas->Invalidate();
}

bool GraphWnd_Img::Load()
{
    if (!m_buffer)
        return false;
    m_providers.clear();
    // Having no stored images counts as success with an empty list; CalcScales then turns it into
    // an empty canvas.
    if (!m_buffer->HasStoredImages())
        return true;
    return m_buffer->GetShownProviders(m_providers);
}

bool GraphWnd_Img::CalcScales()
{
    if (!m_buffer || IsCancelled() || !m_canvas)
        return false;
    // An empty list has two meanings. Without stored images the canvas is marked empty and the
    // pass goes on; with stored images but no providers the canvas is not marked empty and the
    // pass stops.
    if (m_providers.empty()) {
        const bool none = !m_buffer->HasStoredImages();
        m_canvas->SetEmpty(none);
        return !IsCancelled() && none;
    }
    m_canvas->SetCancelFlag(GetCancelFlag());
    m_canvas->m_images.clear();
    for (IDataProvider* provider : m_providers) {
        // Providers of another type are skipped, so m_images can be shorter than m_providers.
        if (auto* image = dynamic_cast<IImageProvider*>(provider))
            m_canvas->m_images.push_back(image);
    }
    m_canvas->m_imageSource = m_buffer.get();
    m_canvas->SetEmpty(false);
    return !IsCancelled();
}

bool GraphWnd_Img::RenderFrames()
{
    if (!m_buffer || !m_canvas)
        return false;
    return m_canvas->RenderFrame();
}

bool GraphWnd_Img::RenderData()
{
    if (m_canvas)
        m_canvas->RedrawData();
    return true;
}

void GraphWnd_Img::OnGraphKey(int key, int, unsigned, IGraph* canvas)
{
    if (OnFocusKey(key))
        return;
    // The context names the canvas only while the key is handled and is reset at the end; focus
    // keys return before it is set.
    Context().SetCanvas(canvas ? canvas : m_canvas);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_buffer) {
            // The running pass is cancelled before the buffer changes its current picture; time
            // and caption are then taken from the new one.
            Cancel();
            if (key == Qt::Key_Up)
                m_buffer->PreviousImage();
            else
                m_buffer->NextImage();
            SyncTime();
            UpdateCaption();
            Request(2);
        }
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}
