#pragma once

// What the centre-line and phase-shift window tests add to the speed-domain
// kit: a window that counts its finished passes, a fixture plant of cells of
// one kind and the picture output for looking at the windows.
#include "SpeedPlantKit.h"

#include "model/dbinterface/StatValue.h"

#include <QDir>
#include <QImage>

#include <functional>
#include <vector>

namespace clkit {

// Counts finished passes (worker thread), so that a test waits on a latch.
template <class Window>
class Counted : public Window
{
public:
    using Window::Window;
    using Window::OnCanvasKey;
    ~Counted() override { this->StopWorker(); }
    void Finish() override
    {
        Window::Finish();
        passes.Done();
    }
    graphkit::PassLatch passes;
};

// Runs the pass that step requests (the first load without one) to its end and
// delivers the queued messages.
template <class Window>
testing::AssertionResult RunPass(Counted<Window>& window, const std::function<void()>& step = {})
{
    const int before = window.passes.Passes();
    if (step)
        step();
    else
        window.RestartLoad();
    if (!window.passes.WaitFor(before + 1))
        return testing::AssertionFailure() << "the pass did not end";
    QCoreApplication::processEvents();
    return testing::AssertionSuccess();
}

// Time of run-up value i (the kit's values are 1 s apart).
inline double RunTime(int i) { return speedkit::kRunStart + speedkit::kStepMs * i; }

inline void SavePicture(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace clkit
