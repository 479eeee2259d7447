#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The production layout on loopback: nginx with the packaged site in front of
# two quizora-server processes on one PostgreSQL database (QUIZORA_TEST_PG,
# from tests/server/start-postgres.sh). Runs the archive, a set download,
# publishing, the update check and a release download through nginx, and a
# slow client against nginx. Exits 77 (skipped) without PostgreSQL or nginx.
# Usage: deploy-test.sh SERVER_BINARY DEPLOY_FOLDER SETS_FOLDER
set -euo pipefail

server=$1
deploy=$(cd "$2" && pwd)
sets=$3
client=3f2504e0-4f89-11d3-9a0c-0305e82c3301

[ -n "${QUIZORA_TEST_PG:-}" ] || { echo "skipped: QUIZORA_TEST_PG is not set"; exit 77; }
for tool in nginx curl psql python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# shellcheck source=scripts/loopback.sh
source "$(dirname "$0")/../../scripts/loopback.sh"
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log "$work"/nginx/error.log; do
        [ -f "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

psql -q "$QUIZORA_TEST_PG" -c "DROP TABLE IF EXISTS results, set_stats, generation, publish_windows, releases, \
news, sets, schema_version CASCADE" >/dev/null 2>&1 || fail "cannot reach $QUIZORA_TEST_PG"

front=$(free_port)
first=$(free_port)
second=$(free_port)
public="http://127.0.0.1:$front"
options=(--db "$QUIZORA_TEST_PG" --files "$work/files")

# A release published (and its file stored) before the servers start.
"$server" keygen "$work/keys" >/dev/null
head -c 3000000 /dev/urandom >"$work/Quizora.exe"
"$server" release 10.0.20 "$work/Quizora.exe" --key "$work/keys/quizora-update.key" \
    "${options[@]}" >/dev/null || fail "release"

for port in "$first" "$second"; do
    "$server" serve --listen "127.0.0.1:$port" "${options[@]}" --sets "$sets" \
        --public-url "$public" --accel-redirect /quizora-files --trusted-proxy 127.0.0.1 \
        >"$work/server-$port.log" 2>&1 &
    pids+=($!)
done

# The packaged site with this run's ports and folders, and a shorter header
# time-out so the slow client is cut quickly.
mkdir -p "$work/nginx"
sed -e "s|listen 80;|listen 127.0.0.1:$front;|" -e '/listen \[::\]:80;/d' \
    -e "s|127.0.0.1:8017|127.0.0.1:$first|" -e "s|127.0.0.1:8018|127.0.0.1:$second|" \
    -e "s|/usr/share/quizora/nginx/|$deploy/|" -e "s|/var/lib/quizora/files/|$work/files/|" \
    -e "s|client_header_timeout 10s;|client_header_timeout 2s;|" \
    "$deploy/quizora.conf" >"$work/nginx/site.conf"
start_nginx "include $work/nginx/site.conf;"

archive="app_tests.php?versiune=3&app_clnt=$client"
wait_for "http://127.0.0.1:$first/$archive"
wait_for "http://127.0.0.1:$second/$archive"
wait_for "$public/$archive"

# A command on the database the servers made says nothing of the tables
# that exist already.
if "$server" results "${options[@]}" 2>&1 | grep -i notice; then
    fail "a command printed PostgreSQL's notices"
fi

# The archive through nginx, its links naming the public address.
page=$(curl -fs "$public/$archive")
grep -q "xdownload(&quot;$public/grile/" <<<"$page" || fail "archive links do not name $public"
set_url=$(grep -o 'xdownload(&quot;[^&]*' <<<"$page" | head -n 1 | sed 's/xdownload(&quot;//')
set_id=${set_url##*get=}
set_path=${set_url#"$public"}
set_path=${set_path%%\?*}
set_path="${set_path//+/%2B}?get=$set_id"

# A set download through nginx is the set the server holds, sent by nginx
# from the files folder (the server itself answers with X-Accel-Redirect).
curl -fs -D "$work/set-head.txt" "$public$set_path" >"$work/set-front.txt" ||
    fail "set download through nginx"
grep -qi '^content-type: text/plain; charset=utf-8' "$work/set-head.txt" ||
    fail "set download content type: $(cat "$work/set-head.txt")"
accel=$(curl -fs -D - -o /dev/null "http://127.0.0.1:$first$set_path" | tr -d '\r' |
    sed -n 's/^X-Accel-Redirect: //ip')
[ -n "$accel" ] || fail "set download without X-Accel-Redirect"
cmp -s "$work/set-front.txt" "$work/files/${accel#/quizora-files/}" || fail "set download differs"
grep -q '^1\. ' "$work/set-front.txt" || fail "set download is not a set"

# Publishing through nginx; both processes then show the result.
answer=$(curl -fs "$public/$archive&set_rezultat_simulator_examen=1&id_test=$set_id&punctaj=85&durata=17m03s")
[ "$answer" = 1 ] || fail "publishing answered '$answer'"
for port in "$first" "$second"; do
    curl -fs "http://127.0.0.1:$port/$archive" | grep -q "get=$set_id.*<td>1</td><td>85.0</td>" ||
        fail "the archive of port $port does not show the published result"
done

# The update check and the release download, which nginx sends from disk.
check=$(curl -fs -F "app_clnt=$client" "$public/orbitdesk/online/update_check.php")
expected="OK|-|10.0.20|-|$public/orbitdesk/online/descarcare/10.0.20/Quizora.exe"
[ "$check" = "$expected" ] || fail "update check answered '$check'"
curl -fs -o "$work/download.exe" "${check##*|-|}" || fail "release download through nginx"
cmp -s "$work/download.exe" "$work/Quizora.exe" || fail "release download differs"
sig=$(curl -fs "${check##*|-|}.sig") || fail "release signature download"
[ "${sig%%$'\n'*}" = "version: 10.0.20" ] || fail "release signature"

# Heads with many fields or an over-long line, each hiding a request in its
# body: one answer each, and the hidden request is never answered to anyone,
# on this connection or to the next client of the same upstream connection.
answers_to() {
    python3 - "$front" "$1" "$2" <<'PY'
import socket, sys
port, fields, long_line = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
hidden = b"GET /hidden HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
head = b"POST /forum HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n" % len(hidden)
if long_line:
    head += b"X-Long: " + b"a" * long_line + b"\r\n"
for i in range(2, fields):
    head += b"X-Field-%d: %d\r\n" % (i, i)
s = socket.create_connection(("127.0.0.1", port))
s.sendall(head + b"\r\n" + hidden)
s.settimeout(1.5)
data = b""
try:
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
except socket.timeout:
    pass
print(data.count(b"HTTP/1.1 "), data[9:12].decode())
PY
}
for shape in "99 0" "100 0" "101 0" "500 0" "3 20000"; do
    read -r fields line <<<"$shape"
    read -r count status < <(answers_to "$fields" "$line")
    [ "$count" = 1 ] || fail "head of $shape (fields, long line): $count answers"
    for _ in 1 2 3 4; do
        curl -s -o /dev/null -w '%{http_code}' "$public/forum" | grep -q 200 ||
            fail "a client after the head of $shape got another answer"
    done
    echo "head of $shape (fields, long line): one answer, $status"
done

# A slow client: one header line, then nothing. nginx cuts it at its header
# time-out while the others are answered at once.
exec 3<>"/dev/tcp/127.0.0.1/$front"
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n' >&3
started=$(date +%s%N)
for _ in 1 2 3; do
    curl -fs -o /dev/null -m 1 "$public/$archive" || fail "archive not answered beside a slow client"
done
timeout 8 cat <&3 >/dev/null || fail "the slow client was not cut within 8 s"
exec 3<&-
elapsed=$((($(date +%s%N) - started) / 1000000))
echo "slow client cut after $elapsed ms"
echo "deploy test passed"
