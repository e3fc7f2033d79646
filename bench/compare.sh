#!/usr/bin/env bash
# Times `zvdump convert` against `sqlite3 DB .dump` on a database of mixed
# columns, in one run and alternating, and prints the ratio (sqlite3 time over
# zvdump time: 1.0 or more means zvdump is at least as fast) and each one's
# peak memory. Two sizes show whether zvdump's memory stays flat as rows grow.
#
#   bench/compare.sh                 sizes 100000 and 1000000, 3 rounds
#   ROWS="1000000" RUNS=5 bench/compare.sh
#   ZVDUMP=path/to/zvdump bench/compare.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
zvdump=${ZVDUMP:-$build/zvdump/zvdump}
sizes=(${ROWS:-100000 1000000})
runs=${RUNS:-3}
work=${WORK:-$build/bench}

if [ ! -x "$zvdump" ]; then
  echo "compare.sh: no zvdump at $zvdump (build it first, or set ZVDUMP)" >&2
  exit 1
fi
if ! command -v sqlite3 >/dev/null; then
  echo "compare.sh: needs the sqlite3 shell (apt-get install -y sqlite3)" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "compare.sh: needs /usr/bin/time for peak memory (apt-get install -y time)" >&2
  exit 1
fi
mkdir -p "$work"

# Seconds and peak resident kilobytes of one command, as "seconds kb".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null
  cat "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%10s  %12s %10s  %12s %10s  %7s\n" rows "zvdump s" "zvdump MB" "sqlite3 s" "sqlite3 MB" ratio
for rows in "${sizes[@]}"; do
  db="$work/bench-$rows.db"
  if [ ! -s "$db" ]; then
    rm -f "$db"
    sed "s/@ROWS@/$rows/" "$root/bench/make-bench-db.sql" | sqlite3 "$db" >/dev/null
  fi
  zv_times=() zv_mem=() sq_times=() sq_mem=()
  for ((run = 0; run < runs; run++)); do
    # Alternate which one goes first, so neither always meets a cold cache.
    for who in $([ $((run % 2)) -eq 0 ] && echo "zv sq" || echo "sq zv"); do
      if [ "$who" = zv ]; then
        read -r s kb < <(measure "$zvdump" convert "$db" -o "$work/out-$rows.sql" --quiet)
        zv_times+=("$s") zv_mem+=("$kb")
      else
        read -r s kb < <(measure sh -c 'exec sqlite3 "$1" .dump > "$2"' sh "$db" "$work/dump-$rows.sql")
        sq_times+=("$s") sq_mem+=("$kb")
      fi
    done
  done
  zs=$(printf "%s\n" "${zv_times[@]}" | median)
  ss=$(printf "%s\n" "${sq_times[@]}" | median)
  zm=$(printf "%s\n" "${zv_mem[@]}" | median)
  sm=$(printf "%s\n" "${sq_mem[@]}" | median)
  awk -v r="$rows" -v zs="$zs" -v ss="$ss" -v zm="$zm" -v sm="$sm" 'BEGIN {
    printf "%10d  %12.2f %10.1f  %12.2f %10.1f  %7.2f\n", r, zs, zm / 1024, ss, sm / 1024, (zs > 0 ? ss / zs : 0)
  }'
done
