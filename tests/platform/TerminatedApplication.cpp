// A program as the suite's programs start: the application object, then its
// event loop, on Qt's offscreen platform. It says "up" on its standard output
// once the application object stands, and then waits for whatever ends it.
#include "platform/SafeApplication.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tesmora::platform::SafeApplication app(argc, argv);
    std::fputs("up\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
