#!/usr/bin/env bash
# Times `zvdump convert` against `sqlite3 DB .dump` on databases of several
# shapes, the compressed outputs and `zvdump plan` against the plain
# conversion, and the load of zvdump's script against the load of
# mariadb-dump's script of the same data into a private MariaDB server, in
# alternating runs, and prints the ratios side by side (the other's median
# time over zvdump's: 1.0 or more means zvdump is at least as fast) with each
# one's median CPU time (user + system) and peak memory. Each shape runs on
# all cores and, through taskset, on one and on two.
#
#   bench/compare.sh                    every shape, 3 rounds
#   RUNS=5 bench/compare.sh             more rounds
#   SHAPES="mixed narrow" bench/compare.sh    only these (mixed text narrow
#                                       tables blobs wal tables10k tables20k
#                                       tables50k viewtrig views1k views10k
#                                       gz zst plan memory load)
#   CORES="all 1" bench/compare.sh      only these core counts (all 1 2)
#   ZVDUMP=path/to/zvdump bench/compare.sh
#
# The shapes: mixed (the 1M-row database of make-bench-db.sql), text (1M rows
# of short CJK phrases), narrow (3M rows of two integers), tables (2000 small
# tables), blobs (2000 rows of 64 KB), wal (the mixed database in WAL
# mode, no writer beside it), tables10k/20k/50k (that many tables of 5 rows),
# viewtrig (200 views and 200 triggers, no rows), views1k/10k (that many views
# in chains of ten). gz, zst: the mixed database written as .sql.gz and
# .sql.zst against the plain script (ratio: plain time over compressed).
# plan: `zvdump plan` of the 10,000 tables against their conversion (ratio:
# convert time over plan). memory: zvdump's peak at 100k and 1M mixed rows,
# and for one row of a 20 MB text and a 40 MB blob. load: a 300k-row mixed
# database loaded from both scripts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
zvdump=${ZVDUMP:-$build/zvdump/zvdump}
runs=${RUNS:-3}
work=${WORK:-$build/bench}
shapes=(${SHAPES:-mixed text narrow tables blobs wal tables10k tables20k tables50k viewtrig views1k
  views10k gz zst plan memory load})
cores=(${CORES:-all 1 2})

need() {
  command -v "$1" >/dev/null || {
    echo "compare.sh: needs $1 ($2)" >&2
    exit 1
  }
}
[ -x "$zvdump" ] || {
  echo "compare.sh: no zvdump at $zvdump (build it first, or set ZVDUMP)" >&2
  exit 1
}
need sqlite3 "apt-get install -y sqlite3"
[ -x /usr/bin/time ] || {
  echo "compare.sh: needs /usr/bin/time for peak memory (apt-get install -y time)" >&2
  exit 1
}
mkdir -p "$work"

# Seconds, peak resident kilobytes and CPU seconds (user + system) of one
# command, as "seconds kb cpu": the seconds from the clock in nanoseconds
# (time's own are in 10 ms steps, too coarse for runs of a few tens of them).
measure() {
  local log="$work/time.log" start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M %U %S" -o "$log" "$@" >/dev/null 2>"$work/stderr.log" || {
    echo "compare.sh: failed: $*" >&2
    cat "$work/stderr.log" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')" \
    "$(tail -n 1 "$log" | awk '{ printf "%s %.2f", $1, $2 + $3 }')"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The taskset prefix that runs a command on `cores` processors ("all": none).
pinned() {
  case "$1" in
    all) echo "" ;;
    *) echo "taskset -c 0-$(($1 - 1)) " ;;
  esac
}

# Runs A and B in turn, `runs` times each (alternating which goes first), on
# the core count in $on, and prints one line: label, both medians (time, CPU,
# peak), and the ratio B / A.
compare() {
  local label=$1 a=$2 b=$3 pin
  local at=() ac=() am=() bt=() bc=() bm=() s kb cpu run who
  pin=$(pinned "$on")
  for ((run = 0; run < runs; run++)); do
    for who in $([ $((run % 2)) -eq 0 ] && echo "a b" || echo "b a"); do
      if [ "$who" = a ]; then
        read -r s kb cpu < <(measure ${pin} sh -c "$a")
        at+=("$s") ac+=("$cpu") am+=("$kb")
      else
        read -r s kb cpu < <(measure ${pin} sh -c "$b")
        bt+=("$s") bc+=("$cpu") bm+=("$kb")
      fi
    done
  done
  awk -v l="$label" -v on="$on" -v as="$(printf "%s\n" "${at[@]}" | median)" \
    -v ac="$(printf "%s\n" "${ac[@]}" | median)" -v am="$(printf "%s\n" "${am[@]}" | median)" \
    -v bs="$(printf "%s\n" "${bt[@]}" | median)" -v bc="$(printf "%s\n" "${bc[@]}" | median)" \
    -v bm="$(printf "%s\n" "${bm[@]}" | median)" 'BEGIN {
    printf "%-26s %5s %8.3f %7.2f %7.1f %9.3f %7.2f %7.1f %6.2f\n", l, on, as, ac, am / 1024, bs, bc,
      bm / 1024, (as > 0 ? bs / as : 0)
  }'
}

# The column heads of compare's lines: the title, then A's and B's names.
heads() {
  printf "%-26s %5s %8s %7s %7s %9s %7s %7s %6s\n" "$1" cores "$2 s" cpu MB "$3 s" cpu MB ratio
}

mixed_db() {
  local rows=$1 db="$work/mixed-$1.db"
  if [ ! -s "$db" ]; then
    rm -f "$db"
    sed "s/@ROWS@/$rows/" "$root/bench/make-bench-db.sql" | sqlite3 "$db" >/dev/null
  fi
  echo "$db"
}

convert_vs_dump() {
  local label=$1 db=$2
  compare "$label" "exec '$zvdump' convert '$db' -o '$work/out.sql' --quiet" \
    "exec sqlite3 '$db' .dump > '$work/dump.sql'"
}

for shape in "${shapes[@]}"; do
  case "$shape" in
    mixed | text | narrow | tables | blobs | wal | tables10k | tables20k | tables50k | viewtrig | views1k | views10k)
      heads "convert: zvdump vs sqlite3" zvdump sqlite3
      break
      ;;
  esac
done
for shape in "${shapes[@]}"; do
  for on in "${cores[@]}"; do
    case "$shape" in
      mixed) convert_vs_dump "mixed, 1M rows" "$(mixed_db 1000000)" ;;
      text | narrow | tables | blobs | tables10k | tables20k | tables50k | viewtrig | views1k | views10k)
        bash "$root/bench/make-shape-dbs.sh" "$work" 1 "$shape"
        convert_vs_dump "$shape" "$work/$shape.db"
        ;;
      wal)
        wal="$work/mixed-wal.db"
        if [ ! -s "$wal" ]; then
          cp "$(mixed_db 1000000)" "$wal"
          sqlite3 "$wal" "PRAGMA journal_mode = WAL;" >/dev/null
        fi
        convert_vs_dump "mixed, WAL mode" "$wal"
        ;;
    esac
  done
done

# The compressed outputs and the plan against the plain conversion.
others=()
for shape in "${shapes[@]}"; do
  case "$shape" in gz | zst | plan) others+=("$shape") ;; esac
done
if [ ${#others[@]} -gt 0 ]; then
  echo
  heads "against the plain script" zvdump plain
  for shape in "${others[@]}"; do
    for on in "${cores[@]}"; do
      case "$shape" in
        gz | zst)
          db=$(mixed_db 1000000)
          compare "mixed, 1M rows, .$shape" "exec '$zvdump' convert '$db' -o '$work/out.sql.$shape' --quiet" \
            "exec '$zvdump' convert '$db' -o '$work/out.sql' --quiet"
          ;;
        plan)
          bash "$root/bench/make-shape-dbs.sh" "$work" 1 tables10k
          compare "plan of tables10k" "exec '$zvdump' plan '$work/tables10k.db' -o '$work/plan.json' --quiet" \
            "exec '$zvdump' convert '$work/tables10k.db' -o '$work/out.sql' --quiet"
          ;;
      esac
    done
  done
fi

if [[ " ${shapes[*]} " == *" memory "* ]]; then
  echo
  printf "%-26s %9s %8s\n" "zvdump's peak memory" "s" "MB"
  for rows in 100000 1000000; do
    read -r s kb cpu < <(measure "$zvdump" convert "$(mixed_db $rows)" -o "$work/out.sql" --quiet)
    awk -v r="$rows" -v s="$s" -v kb="$kb" 'BEGIN { printf "%-26s %9.2f %8.1f\n", "mixed, " r " rows", s, kb / 1024 }'
  done
  big="$work/large-row.db"
  if [ ! -s "$big" ]; then
    sqlite3 "$big" "CREATE TABLE b (id INTEGER PRIMARY KEY, t TEXT, d BLOB);
      INSERT INTO b VALUES (1, replace(hex(zeroblob(10000000)), '0', 'a'), randomblob(40000000));"
  fi
  read -r s kb cpu < <(measure "$zvdump" convert "$big" -o "$work/out.sql" --quiet)
  awk -v s="$s" -v kb="$kb" 'BEGIN { printf "%-26s %9.2f %8.1f  (%.1f x the 60 MB row)\n", "one 20 MB + 40 MB row", s, kb / 1024, kb / 1024 / 60 }'
fi

if [[ " ${shapes[*]} " == *" load "* ]]; then
  need mariadb "apt-get install -y mariadb-client"
  need mariadb-dump "apt-get install -y mariadb-client"
  state="$work/mariadb"
  socket=$(bash "$root/scripts/mariadb-test-server" start "$state")
  trap 'bash "$root/scripts/mariadb-test-server" stop "$state"' EXIT
  [ -n "$socket" ] || {
    echo "compare.sh: no MariaDB server for the load (apt-get install -y mariadb-server)" >&2
    exit 1
  }
  client="mariadb --no-defaults --socket=$socket -uroot"
  db=$(mixed_db 300000)
  "$zvdump" convert "$db" -o "$work/load-zv.sql" --quiet --database zv_bench_zv --drop-database
  $client <"$work/load-zv.sql"
  # mariadb-dump's script of the same data, in a database of its own.
  mariadb-dump --no-defaults --socket="$socket" -uroot zv_bench_zv >"$work/load-md.body.sql"
  {
    echo "DROP DATABASE IF EXISTS zv_bench_md; CREATE DATABASE zv_bench_md; USE zv_bench_md;"
    cat "$work/load-md.body.sql"
  } >"$work/load-md.sql"
  echo
  heads "load: zvdump vs mariadb-dump" zvdump m-dump
  on=all
  compare "mixed, 300k rows" "exec $client < '$work/load-zv.sql'" "exec $client < '$work/load-md.sql'"
fi
