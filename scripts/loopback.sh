# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts that start servers on loopback (sourced, not run):
# a scratch folder `work`, the started processes in `pids`, both cleaned up on
# exit, a free port and a wait for an address to answer. A script may define
# its own `fail` after sourcing this file.

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$*" >&2
    exit 1
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for() {
    for _ in $(seq 100); do
        curl -fs -o /dev/null "$1" && return 0
        sleep 0.1
    done
    fail "no answer from $1"
}

# Starts nginx in the foreground, one process, with its configuration, pid,
# log and scratch files in $work/nginx; the arguments are the lines of its
# `http` block.
start_nginx() {
    mkdir -p "$work/nginx"
    {
        cat <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
CONF
        local kind
        for kind in client_body proxy fastcgi uwsgi scgi; do
            echo "    ${kind}_temp_path $work/nginx/${kind#client_};"
        done
        printf '    %s\n' "$@"
        echo "}"
    } >"$work/nginx/nginx.conf"
    nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
    pids+=($!)
}
