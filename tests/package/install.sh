#!/usr/bin/env bash
# `cmake --install --strip` into a temporary prefix, as the README says: the hardened, stripped
# binary, the desktop entry, the icon in every size, the metainfo, the manual page and the licence
# land where desktops and man look for them, and the validators accept them.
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

# One licence name everywhere: the metainfo's is the one the copyright file gives all files.
copyright=$share/doc/somira/copyright
[ -f "$copyright" ] || fail "no copyright file"
licence=$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$copyright")
[ -n "$licence" ] || fail "the copyright file names no licence for all files"
grep -qF "<project_license>$licence</project_license>" "$metainfo" ||
    fail "the metainfo's licence is not the copyright file's $licence"
[ -f "$share/doc/somira/changelog.gz" ] || fail "no changelog.gz"

# man finds the page in the prefix and renders it without a complaint.
manpage=$share/man/man1/somira.1.gz
[ -f "$manpage" ] || fail "no manual page somira(1)"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man complains about the manual page: $warnings"
[ "$(MANPATH=$share/man man -w somira)" = "$manpage" ] || fail "man does not find somira(1) in the prefix"
# What only a Debian package carries stays out of a prefix.
[ ! -e "$share/lintian" ] || fail "a prefix install carries lintian's overrides"
echo "installed and valid: $(cd "$root" && find . -type f | wc -l) files"
