#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Requests per second and latency of quizora-server with wrk, side by side
# with nginx serving the same bytes as static files: the archive page and a
# set download with 1 and 50 connections, then result publishing, then the
# archive page again after BENCH_RESULTS results were stored.
# Both servers run on 127.0.0.1 in one process each (nginx without a master
# process), quizora-server on a fresh SQLite database holding the sample sets.
# Usage: bench/server/wrk.sh [SERVER_BINARY]
# Settings: BENCH_SECONDS (10), BENCH_RESULTS (1000000, 0 to skip).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$repo/build/default/server/quizora-server}
seconds=${BENCH_SECONDS:-10}
results=${BENCH_RESULTS:-1000000}
client=3f2504e0-4f89-11d3-9a0c-0305e82c3301

for tool in wrk nginx curl python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (make deps)" >&2; exit 1; }
done
[ -x "$server" ] || { echo "no server binary at $server (make build)" >&2; exit 1; }

# shellcheck source=scripts/loopback.sh
source "$repo/scripts/loopback.sh"

port=$(free_port)
base="http://127.0.0.1:$port"
"$server" serve --listen "127.0.0.1:$port" --db "$work/bench.sqlite" --sets "$repo/data/sets" \
    >"$work/server.log" 2>&1 &
pids+=($!)
archive="$base/app_tests.php?versiune=3&app_clnt=$client"
wait_for "$archive"

# The first set's address from the page, with "+" sent as %2B like the program does.
set_url=$(curl -fs "$archive" | grep -o 'xdownload(&quot;[^&]*' | head -n 1 | sed 's/xdownload(&quot;//')
set_id=${set_url##*get=}
set_path=${set_url#"$base"}
set_path=${set_path%%\?*}
set_url="$base${set_path//+/%2B}?get=$set_id"
publish="$archive&set_rezultat_simulator_examen=1&id_test=$set_id&punctaj=85&durata=17m03s"
[ "$(curl -fs "$publish")" = 1 ] || { echo "result publishing does not answer 1" >&2; exit 1; }

# nginx serves the very bytes quizora-server answers, from files.
mkdir -p "$work/www"
curl -fs -o "$work/www/archive.html" "$archive"
curl -fs -o "$work/www/set.txt" "$set_url"
nginx_port=$(free_port)
start_nginx "types { text/html html; text/plain txt; }" \
    "server { listen 127.0.0.1:$nginx_port; root $work/www; }"
nginx_base="http://127.0.0.1:$nginx_port"
wait_for "$nginx_base/archive.html"

# "rps p99 errors" of one wrk run.
measure() {
    local conns=$1 url=$2 script=${3:-}
    local threads out
    threads=$([ "$conns" = 1 ] && echo 1 || echo 2)
    out=$(wrk -t"$threads" -c"$conns" -d"${seconds}s" --latency ${script:+-s "$script"} "$url")
    printf '%s %s %s\n' "$(awk '/^Requests\/sec/ {print $2}' <<<"$out")" \
        "$(awk '$1 == "99%" {print $2}' <<<"$out")" \
        "$(grep -oE 'Non-2xx or 3xx responses: [0-9]+|Socket errors.*' <<<"$out" | tr ' ' '_' || true)"
}

printf '%-24s %5s %12s %10s %12s %10s %7s\n' route conns quizora-req/s p99 nginx-req/s p99 ratio
compare() {
    local route=$1 url=$2 static=$3
    for conns in 1 50; do
        read -r q_rps q_p99 q_err < <(measure "$conns" "$url")
        read -r n_rps n_p99 _ < <(measure "$conns" "$nginx_base/$static")
        printf '%-24s %5s %12s %10s %12s %10s %7s %s\n' "$route" "$conns" "$q_rps" "$q_p99" \
            "$n_rps" "$n_p99" "$(awk -v q="$q_rps" -v n="$n_rps" 'BEGIN {printf "%.2f", q / n}')" \
            "$q_err"
    done
}
compare archive "$archive" archive.html
compare download "$set_url" set.txt

# Publishing: each request from another installation, as the per-client
# limit would refuse a stream from one.
cat >"$work/publish.lua" <<'LUA'
local n = 0
request = function()
    n = n + 1
    local id = string.format("%08x-0000-0000-0000-%012x", math.random(0, 0xfffffff), n)
    local path = string.gsub(wrk.path, "3f2504e0%-4f89%-11d3%-9a0c%-0305e82c3301", id)
    return wrk.format("GET", path)
end
LUA
for conns in 1 50; do
    read -r q_rps q_p99 q_err < <(measure "$conns" "$publish" "$work/publish.lua")
    printf '%-24s %5s %12s %10s %12s %10s %7s %s\n' publish "$conns" "$q_rps" "$q_p99" - - - "$q_err"
done

if [ "$results" -gt 0 ]; then
    command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
    read -r empty_rps _ < <(measure 50 "$archive")
    sqlite3 "$work/bench.sqlite" >/dev/null <<SQL
PRAGMA busy_timeout = 10000;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $results)
INSERT INTO results (client_id, set_id, score, duration_seconds, received)
SELECT printf('%08x-0000-0000-0000-000000000000', i), (SELECT MIN(id) FROM sets), i % 101, 600, 0 FROM n;
INSERT OR REPLACE INTO set_stats (set_id, result_count, score_sum)
SELECT set_id, COUNT(*), SUM(score) FROM results WHERE set_id IS NOT NULL GROUP BY set_id;
UPDATE generation SET value = value + 1;
COMMIT;
SQL
    read -r full_rps full_p99 full_err < <(measure 50 "$archive")
    printf '%-24s %5s %12s %10s %12s %10s %7s %s\n' "archive +$results results" 50 "$full_rps" \
        "$full_p99" "$empty_rps" "(empty)" \
        "$(awk -v q="$full_rps" -v n="$empty_rps" 'BEGIN {printf "%.2f", q / n}')" "$full_err"
fi
