#pragma once

// What the centre-line and phase-shift window tests add to the speed-domain
// kit: a window that counts its finished passes, a fixture plant of cells of
// one kind and the picture output for looking at the windows.
#include "SpeedPlantKit.h"

#include "model/dbinterface/StatValue.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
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

// The fixture of both window tests: a plant in a temporary folder, the page,
// prompts and rights, and the windows made over the cells (at the kind's size
// unless told). The user settings given are saved before the plant opens, set
// once it is open and put back at the end.
template <class Kind>
class WindowTest : public testing::Test
{
protected:
    using Window = Counted<Kind>;
    using Setting = std::pair<int cUserGlobalSettings::*, int>;

    WindowTest(std::vector<Setting> settings, QSize size) : m_settings(std::move(settings)), m_size(size) {}

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        cUserGlobalSettings& s = GetUserSettings();
        for (const Setting& setting : m_settings)
            m_saved.push_back(s.*setting.first);
        ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
        for (const Setting& setting : m_settings)
            s.*setting.first = setting.second;
        page.show();
    }
    void TearDown() override
    {
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        for (size_t i = 0; i < m_saved.size(); ++i)
            s.*m_settings[i].first = m_saved[i];
    }
    Window* Make(int mode) { return Make(mode, m_size); }
    // Over the first count cells (all for -1).
    Window* Make(int mode, QSize size, int count = -1)
    {
        std::vector<CDataCell*> shown(cells.begin(), count < 0 ? cells.end() : cells.begin() + count);
        auto window = std::make_unique<Window>(speedkit::SpeedPlant::NewParams(shown, mode), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), size));
        window->show();
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    void Run(Window* window, const std::function<void()>& step = {}) { ASSERT_TRUE(RunPass(*window, step)); }

    QTemporaryDir tmp;
    speedkit::SpeedPlant plant;
    std::vector<CDataCell*> cells;
    graphkit::FakePage page;
    speedkit::SpeedPrompts prompts;
    graphkit::RightScope rights{true};
    std::vector<std::unique_ptr<Window>> windows;

private:
    std::vector<Setting> m_settings;
    std::vector<int> m_saved;
    QSize m_size;
};

// Time of run-up value i (the kit's values are 1 s apart).
inline double RunTime(int i) { return speedkit::kRunStart + speedkit::kStepMs * i; }

inline void SavePicture(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace clkit
