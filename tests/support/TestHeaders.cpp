// The library that the test programs' precompiled header is built for
// (tests/CMakeLists.txt); it holds no code of its own.
