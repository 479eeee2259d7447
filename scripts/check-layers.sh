#!/usr/bin/env bash
# Checks that the folders keep their layers:
#  - no file of a lower folder includes a header of a folder above it
#    (headers are included by plain names, so a name is looked up among the
#    headers each folder holds);
#  - the game links nothing of the exports, directly or through another library.
# Usage: scripts/check-layers.sh [BUILD_DIR]   (BUILD_DIR defaults to build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

lower=(src/view src/render src/util src/questionset src/settings)
upper=(src/shell src/learn src/export src/game src/help src/selftest src/exam src/update)

failed=0
declare -A owner
for dir in "${upper[@]}"; do
    for header in "$dir"/*.h; do
        [ -e "$header" ] && owner[$(basename "$header")]=$dir
    done
done

for dir in "${lower[@]}"; do
    while IFS=: read -r file line text; do
        name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
        name=$(basename "$name")
        # A lower folder's own header of the same name is the one it means.
        [ -e "$(dirname "$file")/$name" ] && continue
        if [ -n "${owner[$name]:-}" ]; then
            echo "$file:$line: includes $name of ${owner[$name]}, a folder above $dir" >&2
            failed=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" \
                 --include='*.cpp' --include='*.h' || true)
done

# The links as CMake resolves them: one graph per target, with everything it
# links, directly or not.
if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "check-layers: $build is not configured (run cmake --preset default first)" >&2
    exit 2
fi
graphs=$(mktemp -d)
trap 'rm -rf "$graphs"' EXIT
cmake --graphviz="$graphs/links.dot" "$build" >/dev/null
export_targets=$(sed -nE 's/^[[:space:]]*(quizora_add_library|add_library)\(([A-Za-z0-9_]+).*/\2/p' \
                     src/export/CMakeLists.txt)
game_targets=$(sed -nE 's/^[[:space:]]*(quizora_add_library|add_library)\(([A-Za-z0-9_]+).*/\2/p' \
                   src/game/CMakeLists.txt)
# Every edge of the graph is "a -> b" in a comment; follow them from the game.
edges=$(sed -nE 's@.*// ([^ ]+) -> ([^ ]+)$@\1 \2@p' "$graphs/links.dot" | sort -u)
for game in $game_targets; do
    reached=" $game "
    todo=$game
    while [ -n "$todo" ]; do
        next=""
        for target in $todo; do
            while read -r linked; do
                case "$reached" in *" $linked "*) continue ;; esac
                reached+="$linked "
                next+=" $linked"
            done < <(awk -v t="$target" '$1 == t { print $2 }' <<<"$edges")
        done
        todo=$next
    done
    for export in $export_targets; do
        case "$reached" in *" $export "*)
            echo "src/game: $game links $export of src/export" >&2
            failed=1 ;;
        esac
    done
done

if [ "$failed" != 0 ]; then
    exit 1
fi
echo "Layers: no lower folder includes a header from above; the game links nothing of the exports."
