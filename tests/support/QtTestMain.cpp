// Main for tests that need a QApplication: widgets and OpenGL views run on the
// X server given by DISPLAY (Xvfb under CI). Built with TESMORA_QT_OFFSCREEN
// it runs them on Qt's offscreen platform instead.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TESMORA_QT_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    // Qt sets the process locale from the environment; numbers never follow it.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
