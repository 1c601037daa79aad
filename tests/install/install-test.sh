#!/usr/bin/env bash
# The desktop install as a user gets it: `cmake --install` into a staging root, then the
# Debian package built from the same rules. Checks that the menu entry and the AppStream
# metadata pass their validators, that the entry's icon and program are where the entry
# says, and that the package carries them with its dependencies named.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=net.pitgobbler.PitGobbler

fail() { echo "install-test: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
desktop="$root/share/applications/$id.desktop"
metainfo="$root/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no menu entry at $desktop"
[ -f "$metainfo" ] || fail "no AppStream metadata at $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/bin/$exec_name" ] || fail "the entry starts '$exec_name', which is not in bin/"
"$root/bin/$exec_name" --help >/dev/null || fail "the installed program does not start"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 48 64 128 256 512; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -s "$png" ] || fail "missing icon $png"
  file_size=$(identify -format '%wx%h' "$png" 2>/dev/null || echo "?")
  [ "$file_size" = "${size}x${size}" ] || fail "$png is $file_size, not ${size}x${size}"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not name the menu entry"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) ||
  fail "cpack -G DEB failed"
deb=$(ls "$work"/deb/pitgobbler_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no pitgobbler_*.deb"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/pitgobbler "./usr/share/applications/$id.desktop" \
            "./usr/share/metainfo/$id.metainfo.xml" \
            "./usr/share/icons/hicolor/256x256/apps/$id.png"; do
  grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
for dep in fonts-comfortaa libsdl2-2.0-0 libbullet libsqlite3-0; do
  grep -q "$dep" <<<"$depends" || fail "the package does not depend on $dep ($depends)"
done
echo "install-test: ok ($(basename "$deb"))"
