#!/usr/bin/env bash
# The load of a dump directory by myloader on 8 threads against the load of
# the single script (multi-row INSERTs) by the stock client, on 4 tables of
# 1M rows each, into a private MariaDB server; and both conversions' times.
# Not part of `make test`.
#
#   bench/dump-directory.sh               1M rows a table, 5 rounds
#   ROWS=200000 RUNS=1 bench/dump-directory.sh
#   ZVDUMP=path/to/zvdump bench/dump-directory.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
zvdump=${ZVDUMP:-$build/zvdump/zvdump}
rows=${ROWS:-1000000}
runs=${RUNS:-5}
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
# Both loads go to one private server configured for bulk loads from its
# start: a buffer pool that holds the four tables and a redo log that does not
# force checkpoints mid-load (the test defaults are 128M and 32M). Set
# SERVER_OPTIONS to compare other settings; both loads always get the same.
server_options=${SERVER_OPTIONS:---innodb-buffer-pool-size=2G --innodb-log-file-size=1G --innodb-log-buffer-size=64M}
socket=$(ZV_MARIADB_SERVER_OPTIONS=$server_options bash "$root/scripts/mariadb-test-server" start "$state")
trap 'bash "$root/scripts/mariadb-test-server" stop "$state"' EXIT
[ -n "$socket" ] || {
  echo "dump-directory.sh: no MariaDB server (bash scripts/install-deps)" >&2
  exit 1
}
client=(mariadb --no-defaults --socket="$socket" -uroot)
echo "server: $("${client[@]}" -N -e "SELECT CONCAT('buffer pool ', @@innodb_buffer_pool_size DIV 1048576,
  'M, redo log ', @@innodb_log_file_size DIV 1048576, 'M, log buffer ', @@innodb_log_buffer_size DIV 1048576,
  'M, flush at commit ', @@innodb_flush_log_at_trx_commit)")"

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
# Before each timed load, outside the clock: its database is dropped and the
# server writes back the dirty pages of the earlier loads (flushing asked for
# at once, up to 60 s), so that neither load pays for the other's flushing.
dirty() { "${client[@]}" -N -e "SHOW GLOBAL STATUS LIKE 'Innodb_buffer_pool_pages_dirty'" | cut -f2; }
settle() {
  "${client[@]}" -e "DROP DATABASE IF EXISTS $1"
  local saved i
  saved=$("${client[@]}" -N -e "SELECT CONCAT('SET GLOBAL innodb_io_capacity_max = ', @@innodb_io_capacity_max,
    ', GLOBAL innodb_io_capacity = ', @@innodb_io_capacity,
    ', GLOBAL innodb_max_dirty_pages_pct = ', @@innodb_max_dirty_pages_pct)")
  "${client[@]}" -e "SET GLOBAL innodb_io_capacity_max = 100000, GLOBAL innodb_io_capacity = 100000,
    GLOBAL innodb_max_dirty_pages_pct = 0"
  for ((i = 0; i < 120; i++)); do
    [ "$(dirty)" -lt 1000 ] && break
    sleep 0.5
  done
  "${client[@]}" -e "$saved"
}
load_script() { "${client[@]}" <"$work/four.sql"; }
load_dir() { myloader -d "$work/four.dump" -S "$socket" -u root -t "$threads"; }

# One load of each, not counted: the files come into the page cache and the
# server's buffer pool and redo log are written once.
convert_script
convert_dir
settle zv_bench_script
load_script >/dev/null 2>&1
settle zv_bench_dir
load_dir >/dev/null 2>&1

timed_load() {
  settle "zv_bench_$1"
  seconds "load_$1"
}
cs=() cd=() ls=() ld=()
for ((run = 0; run < runs; run++)); do
  # Alternating which side goes first.
  if [ $((run % 2)) -eq 0 ]; then
    cs+=("$(seconds convert_script)")
    cd+=("$(seconds convert_dir)")
    ls+=("$(timed_load script)")
    ld+=("$(timed_load dir)")
  else
    cd+=("$(seconds convert_dir)")
    cs+=("$(seconds convert_script)")
    ld+=("$(timed_load dir)")
    ls+=("$(timed_load script)")
  fi
  echo "round $((run + 1)): convert -o ${cs[run]} s, --dir ${cd[run]} s; load script ${ls[run]} s, dir ${ld[run]} s" \
    "($(awk -v s="${ls[run]}" -v d="${ld[run]}" 'BEGIN { printf "%.2f", (d > 0 ? s / d : 0) }')x)"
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
