// Test entry: a QGuiApplication on the offscreen platform exists for code that
// needs Qt's event machinery, application paths or fonts; every test runs headless.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
