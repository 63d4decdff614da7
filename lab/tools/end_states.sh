#!/usr/bin/env bash
# Runs the end-state list of reactbench_end_states on several cores, and
# diffs two of its outputs into the runs whose end state changed.
#
#   lab/tools/end_states.sh run <reactbench_end_states> <data folder> <cores> > out.txt
#   lab/tools/end_states.sh diff before.txt after.txt
#
# `run` starts one shard per core and writes their lines sorted by key.
# `diff` prints, for each key whose line differs, the key, its end state
# before and after ("-" where a list lacks the run) and what changed, item
# by item; at the end how many runs changed, appeared and went.
set -euo pipefail
export LC_ALL=C

case "${1:-}" in
run)
  [ $# -eq 4 ] || { echo "usage: $0 run <program> <data folder> <cores>" >&2; exit 2; }
  program=$2 data=$3 cores=$4
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  for ((i = 0; i < cores; i++)); do
    "$program" --shard "$i/$cores" "$data" > "$dir/$i.txt" &
  done
  fail=0
  for job in $(jobs -p); do
    wait "$job" || fail=1
  done
  [ "$fail" -eq 0 ] || { echo "a shard failed" >&2; exit 1; }
  sort -t "$(printf '\t')" -k1,1 "$dir"/*.txt
  ;;
diff)
  [ $# -eq 3 ] || { echo "usage: $0 diff before.txt after.txt" >&2; exit 2; }
  tab=$(printf '\t')
  join -t "$tab" -a 1 -a 2 -e - -o 0,1.2,2.2 \
    <(sort -t "$tab" -k1,1 "$2") <(sort -t "$tab" -k1,1 "$3") |
    awk -F '\t' '
      $2 == $3 { next }
      {
        printf "%s\n  before: %s\n  after:  %s\n", $1, $2, $3
        # What differs, item by item (name=value).
        split("", b); split("", a); split("", seen); d = ""
        n = split($2, t, " "); for (i = 1; i <= n; i++) { p = index(t[i], "="); b[substr(t[i], 1, p - 1)] = substr(t[i], p + 1) }
        n = split($3, t, " "); for (i = 1; i <= n; i++) { p = index(t[i], "="); a[substr(t[i], 1, p - 1)] = substr(t[i], p + 1) }
        for (k in b) if (!(k in a) || a[k] != b[k]) d = d " " k ": " b[k] " -> " ((k in a) ? a[k] : "0")
        for (k in a) if (!(k in b)) d = d " " k ": 0 -> " a[k]
        if ($2 != "-" && $3 != "-") printf "  changed:%s\n", d
      }
      $2 == "-" { appeared++; next }
      $3 == "-" { went++; next }
      { changed++ }
      END { printf "%d runs changed, %d new, %d gone\n", changed, appeared, went }'
  ;;
*)
  echo "usage: $0 run <program> <data folder> <cores> | diff before.txt after.txt" >&2
  exit 2
  ;;
esac
