#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for a while (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), starting from its checked-in corpus and
# regressions. New inputs go to build-fuzz/work/<target>/corpus, findings to
# build-fuzz/work/<target>/findings/. The target's dictionary
# fuzz/<target>.dict is used when there is one.
#   bash fuzz/run.sh <target> [seconds, default 600] [more libFuzzer flags]
#   bash fuzz/run.sh all [seconds per target, default 600] [more flags]
# The targets: the tesmora_fuzz_target lines of fuzz/CMakeLists.txt; "all"
# builds and runs each of them in turn and fails when any of them does.
# On a fresh machine clang and its fuzzer runtime are installed first
# (scripts/install-deps.sh).
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$self")/.."
target="${1:?usage: bash fuzz/run.sh <target>|all [seconds] [libFuzzer flags]}"
seconds="${2:-600}"
shift $(( $# < 2 ? $# : 2 ))
build="${TESMORA_FUZZ_BUILD_DIR:-build-fuzz}"

# Whether clang can link a fuzz target here (the compiler and its libFuzzer
# and sanitizer runtimes).
can_link_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/probe.cpp"
  local ok=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || ok=1
  rm -rf "$probe"
  return $ok
}
if [ -z "${TESMORA_FUZZ_LINK_CHECKED:-}" ] && ! can_link_fuzzer; then
  echo "clang cannot link a fuzz target here: installing what the suite needs"
  bash scripts/install-deps.sh
  can_link_fuzzer || { echo "clang still cannot link a fuzz target (clang, libclang-rt-dev)" >&2; exit 1; }
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESMORA_SANITIZE=ON -DTESMORA_BUILD_FUZZ=ON \
        -DTESMORA_BUILD_TESTS=OFF -DTESMORA_BUILD_BENCH=OFF >/dev/null
fi

if [ "$target" = all ]; then
  failed=()
  for t in $(sed -n 's/^tesmora_fuzz_target(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt); do
    echo "== $t"
    TESMORA_FUZZ_LINK_CHECKED=1 bash "$self" "$t" "$seconds" "$@" || failed+=("$t")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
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
