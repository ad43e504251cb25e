// Entry of the widget tests: a QApplication on the offscreen platform. PVX_RENDER_DIR,
// when set, names a folder into which the tests write pictures of their windows.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
