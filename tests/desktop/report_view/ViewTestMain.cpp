// Entry of the report view's tests: the engine's scheme and shared contexts
// before the application object, then the view registered with the report page.
// PVX_RENDER_DIR, when set, names a folder for pictures of the views.
#include "report_view/HTMLEditor.h"

#include <QApplication>
#include <gtest/gtest.h>

// The sanitizer build: a mismatched delete inside the engine library, and the
// leaks of the engine and the libraries it loads, reported at exit; none of
// them is ours. The environment's options come on top of these.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n";
}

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
