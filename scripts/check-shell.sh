#!/usr/bin/env bash
# Runs shellcheck on every tracked shell script: the *.sh files and whatever
# starts with a sh or bash line, test data left out. Sourced files are
# followed from the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts=()
while IFS= read -r -d '' file; do
    case "$file" in
    */data/*) continue ;;
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$' && scripts+=("$file") ;;
    esac
done < <(git ls-files -z)
shellcheck -x "${scripts[@]}"
echo "Shell: ${#scripts[@]} scripts pass shellcheck."
