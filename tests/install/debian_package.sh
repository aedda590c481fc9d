#!/usr/bin/env bash
# The Debian package: its control fields, its files, and the programs unpacked from it into
# a folder of their own running there, settings, catalogues and guides found.
# usage: debian_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
package=$(ls "$work"/package/*.deb)

[ "$(dpkg-deb -f "$package" Package)" = veltrano ] || fail "package name"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "version"
dpkg-deb -f "$package" Depends | grep -q libqt6widgets6 || fail "Qt is not a dependency"
[ "$(dpkg-deb --ctrl-tarfile "$package" | tar -xO ./conffiles)" = /etc/veltrano/veltrano.ini ] \
  || fail "the settings are not a configuration file"

dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
for expected in /usr/bin/veltrano /usr/bin/veltrano-cli /usr/bin/veltrano-sim /etc/veltrano/veltrano.ini \
    /usr/share/veltrano/lang/VeltranoLang1.catalogue /usr/share/veltrano/lang/VeltranoLang2.catalogue \
    /usr/share/veltrano/help/en/index.html /usr/share/veltrano/help/de/index.html \
    /usr/share/applications/com.karsholt.Veltrano.desktop \
    /usr/share/icons/hicolor/scalable/apps/com.karsholt.Veltrano.svg \
    /usr/share/metainfo/com.karsholt.Veltrano.metainfo.xml \
    /usr/share/man/man1/veltrano.1 /usr/share/man/man1/veltrano-cli.1 /usr/share/man/man1/veltrano-sim.1; do
  grep -qxF "$expected" "$work/files" || fail "the package lacks $expected"
done

dpkg-deb -x "$package" "$work/root"
"$here/check_installation.sh" "$work/root/usr/bin" "$work/root/etc/veltrano/veltrano.ini" \
  "$work/root/usr/share/veltrano" "$version"
# The menu entry and the software-centre entry as the desktop's own tools read them.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/com.karsholt.Veltrano.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.karsholt.Veltrano.metainfo.xml" >/dev/null \
    || fail "AppStream metadata"
fi
echo "package $(basename "$package") checked"
