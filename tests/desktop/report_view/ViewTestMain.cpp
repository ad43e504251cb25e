// Entry of the report view's tests: the engine's scheme and shared contexts
// before the application object, then the view registered with the report page.
// PVX_RENDER_DIR, when set, names a folder for pictures of the views.
#include "report_view/HTMLEditor.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames drawn in software, so that pictures of the view can be taken.
    qputenv("QT_QUICK_BACKEND", "software");
    HTMLEditor::PrepareApplication();
    QApplication app(argc, argv);
    HTMLEditor::Register();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
