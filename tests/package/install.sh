#!/usr/bin/env bash
# `cmake --install --strip` into a temporary prefix, as the README says: the hardened, stripped
# binary, the desktop entry, the icon in every size and the metainfo land where desktops look for
# them, and the validators accept them.
set -euo pipefail
cmake=$1 build=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/elf.sh"

"$cmake" --install "$build" --prefix "$root/usr" --strip >/dev/null
share=$root/usr/share
[ -x "$root/usr/bin/somira" ] || fail "no executable usr/bin/somira"
file -b "$root/usr/bin/somira" | grep -q '^ELF' || fail "usr/bin/somira is not an ELF binary"
check_installed_binary "$root/usr/bin/somira"

desktop=$share/applications/somira.desktop
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = ソミラ ] || fail "Name is '$(key Name)'"
[ "$(key Exec)" = somira ] || fail "Exec is '$(key Exec)'"
[ "$(key Categories)" = 'Utility;Clock;' ] || fail "Categories is '$(key Categories)'"

icon=$(key Icon)
file -b "$share/icons/hicolor/scalable/apps/$icon.svg" | grep -q SVG || fail "no SVG icon '$icon'"
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," || fail "no ${size}x$size PNG icon"
done

metainfo=$share/metainfo/jp.example.somira.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
grep -q '<launchable type="desktop-id">somira.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch somira.desktop"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no screenshot"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

echo "installed and valid: $(cd "$root" && find . -type f | wc -l) files"
