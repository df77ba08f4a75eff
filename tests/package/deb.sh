#!/usr/bin/env bash
# `cpack -G DEB` from the build: the package holds the binary, the desktop entry, the icons, the
# metainfo, the manual page, the copyright file and the changelog under /usr, depends on the
# libraries the binary links plus what it loads at run time, and lintian finds no error and no
# warning in it. Nothing is installed on this machine.
set -euo pipefail
cpack=$1 build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/elf.sh"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/somira_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single somira_*.deb in the output"
deb=${debs[0]}

listing=$(dpkg-deb -c "$deb")
contents=$(awk '{print $NF}' <<<"$listing")
for path in ./usr/bin/somira ./usr/share/applications/somira.desktop \
    ./usr/share/icons/hicolor/scalable/apps/somira.svg ./usr/share/icons/hicolor/48x48/apps/somira.png \
    ./usr/share/metainfo/jp.example.somira.metainfo.xml ./usr/share/man/man1/somira.1.gz \
    ./usr/share/doc/somira/copyright ./usr/share/doc/somira/changelog.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/somira$' <<<"$listing" || fail "usr/bin/somira is not root's 0755"

info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = somira ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
# From the binary (shlibdeps), then what is loaded without linking: the bell's library, Qt's
# Japanese texts and the faces the windows name.
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libcanberra0 \
    qt6-wayland qt6-translations-l10n fonts-ipafont-mincho fonts-ipafont-gothic; do
    grep -qxF "$p" <<<"$depends" || fail "Depends lacks $p: $(field Depends)"
done
grep -q '(>= ' <<<"$(field Depends)" || fail "Depends has no versions: shlibdeps did not run"

tree=$out/tree
dpkg-deb -x "$deb" "$tree"
check_installed_binary "$tree/usr/bin/somira"
zcat "$tree/usr/share/doc/somira/changelog.gz" >"$out/changelog"
version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[ "$version" = "$(field Version)" ] || fail "the changelog's newest entry is $version, the package $(field Version)"
# lintian cannot see that the build is fortified (see data/lintian-overrides); the compiler's
# flags show it, except in a sanitizer build, which leaves fortification to the sanitizers.
if ! grep -qx 'SOMIRA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    grep -q -- '-D_FORTIFY_SOURCE=2 .*src/app/main\.cpp' "$build/compile_commands.json" ||
        fail "the program is not compiled with -D_FORTIFY_SOURCE=2"
fi

tags=$(lintian --allow-root --fail-on error,warning --pedantic --display-info "$deb" 2>&1) ||
    { echo "$tags" >&2; fail "lintian finds errors or warnings"; }
! grep -qE '^[EW]: ' <<<"$tags" || { echo "$tags" >&2; fail "lintian finds errors or warnings"; }
[ -z "$tags" ] || echo "lintian: $tags"

echo "$info" | sed -n 's/^ \(Package\|Version\|Depends\|Recommends\|Installed-Size\):/\1:/p'
