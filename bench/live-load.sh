#!/usr/bin/env bash
# Times the three ways into a server of the same conversion, in alternating
# runs on a private test server: `zvdump load --threads N`, a dump directory
# loaded by `myloader -t N`, and the script through the stock client; prints
# each one's median seconds and the ratios to `load`'s.
#
#   bench/live-load.sh                      MariaDB, 300k mixed rows, 3 rounds
#   SERVER=mysql bench/live-load.sh         the MySQL test server
#   ROWS=1000000 RUNS=5 THREADS=8 bench/live-load.sh
#   BEFORE=/tmp/old/zvdump bench/live-load.sh   also another build's load, in
#                                           the same rounds (before and after)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
zvdump=${ZVDUMP:-$build/zvdump/zvdump}
server=${SERVER:-mariadb}
rows=${ROWS:-300000}
runs=${RUNS:-3}
threads=${THREADS:-8}
work=${WORK:-$build/bench/live-$server}
case "$server" in mariadb | mysql) ;; *)
  echo "live-load.sh: SERVER is mariadb or mysql" >&2
  exit 2
  ;;
esac
[ -x "$zvdump" ] || {
  echo "live-load.sh: no zvdump at $zvdump (build it first, or set ZVDUMP)" >&2
  exit 1
}
before=${BEFORE:-}
[ -z "$before" ] || [ -x "$before" ] || {
  echo "live-load.sh: no zvdump at BEFORE=$before" >&2
  exit 1
}
for program in sqlite3 myloader mariadb; do
  command -v "$program" >/dev/null || {
    echo "live-load.sh: needs $program" >&2
    exit 1
  }
done
mkdir -p "$work"

db=$work/mixed-$rows.db
if [ ! -s "$db" ]; then
  rm -f "$db"
  sed "s/@ROWS@/$rows/" "$root/bench/make-bench-db.sql" | sqlite3 "$db" >/dev/null
fi

state=$work/server
# The same server settings for every route: a buffer pool that holds the data.
export ZV_MARIADB_SERVER_OPTIONS=${ZV_MARIADB_SERVER_OPTIONS:---innodb-buffer-pool-size=1G}
export ZV_MYSQL_SERVER_OPTIONS=${ZV_MYSQL_SERVER_OPTIONS:---innodb-buffer-pool-size=1G}
socket=$(CI=true "$root/scripts/$server-test-server" start "$state")
trap '"$root/scripts/$server-test-server" stop "$state" >/dev/null 2>&1 || true' EXIT
client=(mariadb --socket="$socket" -uroot)

# The directory and the script are made once: only their loads are timed.
rm -rf "$work/dump"
"$zvdump" convert "$db" --dir "$work/dump" --target "$server" -q
"$zvdump" convert "$db" -o "$work/script.sql" --target "$server" --database lb_script \
  --drop-database -q

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/stderr.log" || {
    echo "live-load.sh: failed: $*" >&2
    cat "$work/stderr.log" >&2
    exit 1
  }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}
run_load() {
  seconds "$zvdump" load "$db" --database lb_load --replace --socket "$socket" -u root \
    --threads "$threads" -q
}
run_before() {
  seconds "$before" load "$db" --database lb_before --replace --socket "$socket" -u root \
    --threads "$threads" -q
}
run_myloader() {
  "${client[@]}" -e "DROP DATABASE IF EXISTS lb_dir"
  seconds myloader -S "$socket" -u root -d "$work/dump" -t "$threads" -B lb_dir
}
run_script() { seconds sh -c "mariadb --socket='$socket' -uroot < '$work/script.sql'"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
order=(load myloader script)
[ -z "$before" ] || order+=(before)
for ((run = 0; run < runs; run++)); do
  for ((i = 0; i < ${#order[@]}; i++)); do
    who=${order[$(((i + run) % ${#order[@]}))]}
    times[$who]+="$("run_$who") "
  done
done
load=$(printf "%s\n" ${times[load]} | median)
echo "$server, $rows mixed rows, $threads connections, median of $runs:"
for who in "${order[@]}"; do
  m=$(printf "%s\n" ${times[$who]} | median)
  awk -v w="$who" -v m="$m" -v l="$load" 'BEGIN { printf "  %-9s %7.3f s   %5.2f x load\n", w, m, m / l }'
done
