#!/usr/bin/env bash
# Installs what is needed, builds the suite and starts one program.
#   bash scripts/run.sh [molforge|molplayer|reactbench|factshelf] [arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-molforge}"
shift || true
case "$program" in
  molforge|molplayer|reactbench|factshelf) ;;
  *) echo "Unknown program '$program': choose molforge, molplayer, reactbench or factshelf." >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMORA_BUILD_TESTS=OFF -DTESMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exe="build/bin/$program"
if [ ! -x "$exe" ]; then
  echo "$program is not built yet in this version of Tesmora; nothing to start." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting $program on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
exec "$exe" "$@"
