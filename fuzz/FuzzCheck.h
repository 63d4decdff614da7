// What the fuzz targets share: a check that stops the run with a message (a
// finding for libFuzzer, a failed test for the replay programs).
#pragma once

#include <cstdio>
#include <cstdlib>

#define TESMORA_FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition);        \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
