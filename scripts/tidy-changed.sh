#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: the bugprone and performance checks) on the
# C++ files this branch changes against the main branch; a file only moved
# is left alone. Needs a configured and built tree for compile_commands.json
# and the generated sources.
# Usage: scripts/tidy-changed.sh [BUILD_DIR]   (BUILD_DIR defaults to build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

base=""
for ref in origin/main main; do
    if git rev-parse --verify -q "$ref" >/dev/null; then
        base=$(git merge-base HEAD "$ref")
        break
    fi
done
if [ -z "$base" ]; then
    echo "Tidy: no main branch to compare with; nothing checked."
    exit 0
fi

# Added, copied, modified, and renamed with edits (R100 is a move only).
changed=$( (git diff --name-status -M "$base" -- '*.cpp' '*.h'
            git diff --name-status -M -- '*.cpp' '*.h') |
          awk '$1 ~ /^[ACM]/ { print $2 } $1 ~ /^R/ && $1 != "R100" { print $3 }' | sort -u)
if [ -z "$changed" ]; then
    echo "Tidy: no C++ file changed against $(git rev-parse --short "$base")."
    exit 0
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy-changed: $build/compile_commands.json is missing (configure and build first)" >&2
    exit 2
fi

# A changed header is checked through the sources beside it; findings are
# reported in the changed headers only.
sources=()
headers=()
for file in $changed; do
    [ -f "$file" ] || continue
    case "$file" in
    *.cpp) sources+=("$file") ;;
    *.h)
        headers+=("$(sed 's/[.[\^$*+?(){}|]/\\&/g' <<<"$file")")
        for source in "$(dirname "$file")"/*.cpp; do
            grep -q "#include \"$(basename "$file")\"" "$source" 2>/dev/null && sources+=("$source")
        done
        ;;
    esac
done
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | grep . || true)
if [ ${#sources[@]} = 0 ]; then
    echo "Tidy: no source to check."
    exit 0
fi
filter='^$'
if [ ${#headers[@]} != 0 ]; then
    filter="($(IFS='|'; echo "${headers[*]}"))\$"
fi
echo "Tidy: ${#sources[@]} file(s) changed against $(git rev-parse --short "$base")."
# The compiler's own warnings are the build's to report (gcc, with the
# project's flags); clang would name its own variants of them here.
clang-tidy -p "$build" --quiet --extra-arg=-w --header-filter="$filter" "${sources[@]}"
