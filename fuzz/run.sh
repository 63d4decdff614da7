#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for a while (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), starting from its checked-in corpus and
# regressions. New inputs go to build-fuzz/work/<target>/corpus, findings to
# build-fuzz/work/<target>/findings/. The target's dictionary
# fuzz/<target>.dict is used when there is one.
#   bash fuzz/run.sh <target> [seconds, default 600] [more libFuzzer flags]
# The targets: the tesmora_fuzz_target lines of fuzz/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: bash fuzz/run.sh <target> [seconds] [libFuzzer flags]}"
seconds="${2:-600}"
shift $(( $# < 2 ? $# : 2 ))
build="${TESMORA_FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESMORA_SANITIZE=ON -DTESMORA_BUILD_FUZZ=ON \
        -DTESMORA_BUILD_TESTS=OFF -DTESMORA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j"${TESMORA_FUZZ_JOBS:-4}"
work="$build/work/$target"
mkdir -p "$work/corpus" "$work/findings"
flags=()
if [ -f fuzz/"$target".dict ]; then flags+=(-dict=fuzz/"$target".dict); fi
seeds=(fuzz/corpus/"$target")
if [ -d fuzz/regressions/"$target" ]; then seeds+=(fuzz/regressions/"$target"); fi
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$work/findings/" \
     -print_final_stats=1 "${flags[@]}" "$@" "$work/corpus" "${seeds[@]}"
