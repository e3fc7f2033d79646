#!/usr/bin/env bash
# The load of a dump directory by myloader on 8 threads against the load of
# the single script (multi-row INSERTs) by the stock client, on 4 tables of
# 1M rows each, into a private MariaDB server; and both conversions' times.
# Not part of `make test`.
#
#   bench/dump-directory.sh               1M rows a table, 3 rounds
#   ROWS=200000 RUNS=1 bench/dump-directory.sh
#   ZVDUMP=path/to/zvdump bench/dump-directory.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
zvdump=${ZVDUMP:-$build/zvdump/zvdump}
rows=${ROWS:-1000000}
runs=${RUNS:-3}
threads=${THREADS:-8}
work=${WORK:-$build/bench-dir}

for tool in sqlite3 mariadb myloader; do
  command -v "$tool" >/dev/null || {
    echo "dump-directory.sh: needs $tool (bash scripts/install-deps)" >&2
    exit 1
  }
done
[ -x "$zvdump" ] || {
  echo "dump-directory.sh: no zvdump at $zvdump (build it first, or set ZVDUMP)" >&2
  exit 1
}
mkdir -p "$work"

db="$work/four-$rows.db"
if [ ! -s "$db" ]; then
  rm -f "$db"
  {
    for t in 1 2 3 4; do
      echo "CREATE TABLE t$t (id INTEGER PRIMARY KEY, customer INTEGER, name TEXT, price REAL,"
      echo "  created TEXT, note TEXT);"
      echo "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)"
      echo "INSERT INTO t$t SELECT i, abs(random()) % 100000, 'name ' || i || ' of t$t',"
      echo "  round(abs(random()) % 1000000 / 100.0, 2),"
      echo "  datetime(1600000000 + i * 37, 'unixepoch'), hex(randomblob(12)) FROM n;"
    done
  } | sqlite3 "$db"
fi

state="$work/mariadb"
socket=$(bash "$root/scripts/mariadb-test-server" start "$state")
trap 'bash "$root/scripts/mariadb-test-server" stop "$state"' EXIT
[ -n "$socket" ] || {
  echo "dump-directory.sh: no MariaDB server (bash scripts/install-deps)" >&2
  exit 1
}
client=(mariadb --no-defaults --socket="$socket" -uroot)
# The test server's small buffer pool and redo log would make both loads wait
# on flushing; give it the room of a server that takes such loads (both loads
# get the same).
"${client[@]}" -e "SET GLOBAL innodb_buffer_pool_size = 2147483648;
  SET GLOBAL innodb_log_file_size = 1073741824;" || true

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/stderr.log" || {
    echo "dump-directory.sh: failed: $*" >&2
    cat "$work/stderr.log" >&2
    exit 1
  }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

convert_script() { "$zvdump" convert "$db" -o "$work/four.sql" --database zv_bench_script -q; }
convert_dir() { "$zvdump" convert "$db" --dir "$work/four.dump" --database zv_bench_dir -q; }
# The databases are dropped before the clock starts.
drop() { "${client[@]}" -e "DROP DATABASE IF EXISTS zv_bench_script; DROP DATABASE IF EXISTS zv_bench_dir"; }
load_script() { "${client[@]}" <"$work/four.sql"; }
load_dir() { myloader -d "$work/four.dump" -S "$socket" -u root -t "$threads"; }

# One load of each, not counted: the server grows its buffer pool and redo
# log in the background, and the files come into the page cache.
convert_script
convert_dir
drop
load_script >/dev/null 2>&1
load_dir >/dev/null 2>&1

cs=() cd=() ls=() ld=()
for ((run = 0; run < runs; run++)); do
  cs+=("$(seconds convert_script)")
  cd+=("$(seconds convert_dir)")
  # Alternating which load goes first.
  drop
  if [ $((run % 2)) -eq 0 ]; then
    ls+=("$(seconds load_script)")
    ld+=("$(seconds load_dir)")
  else
    ld+=("$(seconds load_dir)")
    ls+=("$(seconds load_script)")
  fi
done
for t in 1 2 3 4; do
  a=$("${client[@]}" -N -e "CHECKSUM TABLE zv_bench_script.t$t" | cut -f2)
  b=$("${client[@]}" -N -e "CHECKSUM TABLE zv_bench_dir.t$t" | cut -f2)
  [ "$a" = "$b" ] || {
    echo "dump-directory.sh: t$t differs between the two loads" >&2
    exit 1
  }
done

m() { printf "%s\n" "$@" | median; }
echo "4 tables of $rows rows, median of $runs runs (seconds)"
printf "%-40s %8s\n" "convert, single script (-o)" "$(m "${cs[@]}")"
printf "%-40s %8s\n" "convert, dump directory (--dir)" "$(m "${cd[@]}")"
printf "%-40s %8s\n" "load, single script (mariadb)" "$(m "${ls[@]}")"
printf "%-40s %8s\n" "load, dump directory (myloader -t $threads)" "$(m "${ld[@]}")"
awk -v s="$(m "${ls[@]}")" -v d="$(m "${ld[@]}")" \
  'BEGIN { printf "%-40s %8.2f\n", "load speed-up (script / directory)", (d > 0 ? s / d : 0) }'
