#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Requests per second and latency of quizora-server with wrk, for the archive
# page, a set download and result publishing, with 1 and 50 connections.
# The server runs on 127.0.0.1 with a fresh SQLite database holding the
# sample sets. Usage: bench/server/wrk.sh [SERVER_BINARY]
# Settings: BENCH_SECONDS (10), BENCH_PORT (18117).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$repo/build/default/server/quizora-server}
seconds=${BENCH_SECONDS:-10}
port=${BENCH_PORT:-18117}
base="http://127.0.0.1:$port"
client=3f2504e0-4f89-11d3-9a0c-0305e82c3301

command -v wrk >/dev/null || { echo "wrk is not installed (make deps)" >&2; exit 1; }
[ -x "$server" ] || { echo "no server binary at $server (make build)" >&2; exit 1; }

work=$(mktemp -d)
"$server" serve --listen "127.0.0.1:$port" --db "$work/bench.sqlite" --sets "$repo/data/sets" \
    >"$work/server.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

archive="$base/app_tests.php?versiune=3&app_clnt=$client"
for _ in $(seq 50); do
    curl -fs -o /dev/null "$archive" && break
    sleep 0.1
done

# The first set's address from the page, with "+" sent as %2B like the program does.
set_url=$(curl -fs "$archive" | grep -o 'xdownload(&quot;[^&]*' | head -n 1 | sed 's/xdownload(&quot;//')
set_id=${set_url##*get=}
set_path=${set_url#"$base"}
set_path=${set_path%%\?*}
set_url="$base${set_path//+/%2B}?get=$set_id"
publish="$archive&set_rezultat_simulator_examen=1&id_test=$set_id&punctaj=85&durata=17m03s"

[ "$(curl -fs "$publish")" = 1 ] || { echo "result publishing does not answer 1" >&2; exit 1; }

printf '%-22s %5s %12s %12s %12s\n' route conns req/s "avg lat" "p99 lat"
for route in archive download publish; do
    case $route in
        archive) url=$archive ;;
        download) url=$set_url ;;
        publish) url=$publish ;;
    esac
    for conns in 1 50; do
        threads=$([ "$conns" = 1 ] && echo 1 || echo 2)
        out=$(wrk -t"$threads" -c"$conns" -d"${seconds}s" --latency "$url")
        rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
        avg=$(awk '$1 == "Latency" {print $2; exit}' <<<"$out")
        p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
        errors=$(grep -E 'Non-2xx|Socket errors' <<<"$out" || true)
        printf '%-22s %5s %12s %12s %12s %s\n' "$route" "$conns" "$rps" "$avg" "$p99" "$errors"
    done
done
