#!/usr/bin/env bash
# Installs what is needed, builds the suite with its tests and runs every test.
# The tests run with AddressSanitizer and UndefinedBehaviorSanitizer, and on a
# virtual X server when there is no display (OpenGL views need one).
#   bash scripts/test.sh [extra ctest arguments, e.g. -R Molecule]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${TESMORA_TEST_BUILD_DIR:-build-tests}"
# Ninja keeps every core busy to the end of the build; a build folder that
# exists keeps the generator it was made with.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
  export CMAKE_GENERATOR=Ninja
fi
# The sanitizers' reports need the file and line of each frame, which the
# least debug information (-g1) gives at a fraction of the compile time.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTESMORA_SANITIZE=ON \
      -DTESMORA_BUILD_TESTS=ON -DTESMORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# Twice as many tests as cores: a test that waits (for the X server, a timer,
# a file synced to disk) leaves its core to another.
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j"$((2 * $(nproc)))" "$@")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest_cmd[@]}"
fi
exec "${ctest_cmd[@]}"
