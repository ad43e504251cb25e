// The program's way to the HTML views: the module loaded on first use. This
// program links no part of the web engine itself, as the program does not.
#include "pages/reports/ReportView.h"
#include "pages/reports/WebViewLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool EngineInProcess()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// A missing module first: the report page gets no view, each try is told, and
// nothing of the engine is loaded. Then the real module: loaded on the first
// view only, after the application object, and its private document scheme
// still serves the report.
TEST(WebViewModule, LoadsTheEngineOnFirstUseAndTellsAFailure)
{
    QStringList told;
    SetWebViewFailureSink([&](QWidget*, const QString& text) { told << text; });
    QWidget parent;
    parent.resize(400, 300);

    RegisterWebViewModule(QStringLiteral("/nonexistent/pvx_webview"));
    EXPECT_EQ(CreateReportView(&parent), nullptr);
    EXPECT_EQ(CreateReportView(&parent), nullptr);
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The HTML view could not be started: "))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("/nonexistent/pvx_webview"))) << told[0].toStdString();
    EXPECT_FALSE(IsWebViewModuleLoaded());
    EXPECT_FALSE(EngineInProcess());

    RegisterWebViewModule(QStringLiteral(PVX_WEBVIEW_MODULE));
    EXPECT_FALSE(EngineInProcess()) << "registering must not load the engine";
    IReportView* view = CreateReportView(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(IsWebViewModuleLoaded());
    EXPECT_TRUE(EngineInProcess());
    EXPECT_EQ(told.size(), 2);

    bool finished = false;
    bool ok = false;
    view->onLoaded = [&](bool loaded) {
        finished = true;
        ok = loaded;
    };
    view->Widget()->setGeometry(0, 0, 400, 300);
    parent.show();
    view->ShowDocument(QStringLiteral("<html><body style=\"background:#ff0000;margin:0\">"
                                      "<div style=\"height:2000px\"></div></body></html>"));
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    EXPECT_TRUE(ok);
    // The served document, not an error page: its red fills the view.
    QImage picture;
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_TRUE(WaitUntil([&] {
        picture = view->Widget()->grab().toImage();
        return !picture.isNull() && picture.pixel(picture.width() / 2, picture.height() / 2) == red;
    }, 10000));
    delete view->Widget();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
