#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build tree, unpacks it into a temporary
# root with dpkg -x and checks that everything lies where the desktop looks
# for it: the programs on the path, the desktop entry naming one of them and
# an installed icon, valid AppStream metadata, the sample sets.
# Usage: test_package.sh BUILD_DIR
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cd "$build"
cpack -G DEB -B "$root/out" >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; fail "cpack"; }
deb=$(ls "$root"/out/quizora_*.deb) || fail "no package"
dpkg-deb --field "$deb" Package | grep -qx quizora || fail "package name"
dpkg-deb --field "$deb" Depends | grep -q libqt6 || fail "no Qt libraries in Depends"

# The description as apt shows it: the Romanian summary, then the long text
# in lines of one leading space and at most 80 columns, paragraphs apart by
# " .", nothing of a joined list (";") and no English left.
dpkg-deb --field "$deb" Description >"$root/description"
head -n 1 "$root/description" | grep -qx "Trainer pentru examene cu intrebari grila" ||
    fail "description summary"
tail -n +2 "$root/description" >"$root/long"
[ "$(wc -l <"$root/long")" -ge 5 ] || fail "no long description"
! grep -vqE '^ [^ ]' "$root/long" || fail "long description line without one leading space"
! grep -q '.\{81\}' "$root/long" || fail "long description line over 80 columns"
grep -qx ' \.' "$root/long" || fail "long description without paragraphs"
! grep -q ';' "$root/description" || fail "list separator in the description"
grep -q 'intrebare cu intrebare' "$root/long" || fail "long description not in Romanian"
! grep -qiwE 'the|and|which|loads|package' "$root/long" || fail "English in the long description"

entry=usr/share/applications/ro.corvant.Quizora.desktop
dpkg-deb --contents "$deb" | grep -q "\./$entry\$" || fail "the package does not list $entry"

tree=$root/tree
dpkg -x "$deb" "$tree"
for program in quizora quizora-cli quizora-server; do
    [ -x "$tree/usr/bin/$program" ] || fail "usr/bin/$program"
done

# An update that needs root starts this copy, found from usr/bin as ../libexec/quizora.
[ -x "$tree/usr/libexec/quizora/quizora-updater" ] || fail "usr/libexec/quizora/quizora-updater"

desktop-file-validate "$tree/$entry" || fail "desktop entry"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$tree/$entry")
[ -x "$tree/usr/bin/$exec" ] || fail "Exec=$exec is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$tree/$entry")
[ -f "$tree/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon not installed"

metainfo=$tree/usr/share/metainfo/ro.corvant.Quizora.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" || fail "AppStream metadata"
grep -q "<launchable type=\"desktop-id\">ro.corvant.Quizora.desktop</launchable>" "$metainfo" ||
    fail "metadata does not launch the desktop entry"

sets=$tree/usr/share/quizora/sets
[ "$(find "$sets" -maxdepth 1 -name '*.txt' | wc -l)" -eq 3 ] || fail "sample sets"
# The installed tool reads an installed set.
"$tree/usr/bin/quizora-cli" check "$sets/Drept constitutional.txt" >/dev/null || fail "quizora-cli check"
echo "package ok: $(basename "$deb")"
