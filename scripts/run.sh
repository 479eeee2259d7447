#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program against a product web server on loopback: when nothing
# answers on 127.0.0.1:8017 yet, a quizora-server with an SQLite database and
# the sample sets is started for the session and stopped afterwards.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIZORA_BUILD_DIR:-$root/build/default}
host=127.0.0.1
port=8017

answers() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

if ! answers; then
    state="$build/run"
    mkdir -p "$state"
    "$build/server/quizora-server" serve --listen "$host:$port" \
        --db "$state/quizora-server.sqlite" --sets "$root/data/sets" &
    server=$!
    trap 'kill "$server" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        answers && break
        kill -0 "$server" 2>/dev/null || { echo "quizora-server nu a pornit." >&2; exit 1; }
        sleep 0.1
    done
    answers || { echo "quizora-server nu raspunde pe $host:$port." >&2; exit 1; }
fi

export QUIZORA_SERVER_URL="http://$host:$port"
# Chromium refuses to run as root inside its sandbox.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"
fi
"$build/src/app/quizora" "$@"
