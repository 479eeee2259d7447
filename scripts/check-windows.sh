#!/usr/bin/env bash
# Fails when a window file holds what belongs to the activity's headless
# session: a timer, a clock read, the history store, a request or a file
# write. Windows create widgets, bind them to the session and redraw on its
# signals. A window file is src/*/*window.cpp/.h or src/*/*dialog.cpp/.h
# (and src/*/unit*.cpp/.h, the names windows had before). Comments are not
# looked at; everything else is, line by line.
set -euo pipefail
cd "$(dirname "$0")/.."

forbidden=(
    '\bQTimer\b' '\bQElapsedTimer\b' '\bstartTimer[[:space:]]*\('
    '\bQDateTime::current' '\bQDate::currentDate\b' '\bQTime::currentTime\b'
    '\b(m_)?services[[:space:]]*(\.|->)[[:space:]]*now[[:space:]]*\('
    '\bHistoryStore\b'
    '\bQNetwork(AccessManager|Request|Reply)\b' '\bnet::'
    '\bQSaveFile\b' '\b(QIODevice|QIODeviceBase|QFile)::(WriteOnly|ReadWrite|Append)\b'
    '(\.|->)[[:space:]]*write[[:space:]]*\('
)
pattern=$(IFS='|'; echo "${forbidden[*]}")

shopt -s nullglob
files=(src/*/*window.cpp src/*/*window.h src/*/*dialog.cpp src/*/*dialog.h
       src/*/unit*.cpp src/*/unit*.h)
found=0
for file in "${files[@]}"; do
    # The line numbers stay; only what follows // goes.
    hits=$(sed -E 's://.*$::' "$file" | grep -nE "$pattern" |
           sed -E "s|^([0-9]+):[[:space:]]*|$file:\1: |; s/[[:space:]]+\$//" || true)
    [ -n "$hits" ] || continue
    echo "$hits"
    found=$((found + $(wc -l <<<"$hits")))
done
if [ "$found" != 0 ]; then
    echo "Windows: $found line(s) above do what the activity's session should (timers," \
         "clock, history, requests, file writes)." >&2
    exit 1
fi
echo "Windows: ${#files[@]} window files hold no timer, clock read, history store, request" \
     "or file write."
