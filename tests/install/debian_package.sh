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
# The libraries the programs load, as the programs themselves name them.
depends=$(dpkg-deb -f "$package" Depends)
depended=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libgcc-s1 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 \
    qt6-qpa-plugins; do
  grep -qxF "$library" <<<"$depended" || fail "$library is not a dependency: $depends"
done
[ "$(dpkg-deb --ctrl-tarfile "$package" | tar -xO ./conffiles)" = /etc/veltrano/veltrano.ini ] \
  || fail "the settings are not a configuration file"

dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
for expected in /usr/bin/veltrano /usr/bin/veltrano-cli /usr/bin/veltrano-sim /etc/veltrano/veltrano.ini \
    /usr/share/veltrano/lang/VeltranoLang1.catalogue /usr/share/veltrano/lang/VeltranoLang2.catalogue \
    /usr/share/veltrano/help/en/index.html /usr/share/veltrano/help/de/index.html \
    /usr/share/applications/com.karsholt.Veltrano.desktop \
    /usr/share/icons/hicolor/scalable/apps/com.karsholt.Veltrano.svg \
    /usr/share/metainfo/com.karsholt.Veltrano.metainfo.xml \
    /usr/share/man/man1/veltrano.1.gz /usr/share/man/man1/veltrano-cli.1.gz /usr/share/man/man1/veltrano-sim.1.gz \
    /usr/share/doc/veltrano/changelog.gz /usr/share/doc/veltrano/copyright; do
  grep -qxF "$expected" "$work/files" || fail "the package lacks $expected"
done

dpkg-deb -x "$package" "$work/root"
# The changelog's latest entry is this version.
top=$(gzip -dc "$work/root/usr/share/doc/veltrano/changelog.gz" | head -n 1)
[[ $top == "veltrano ($version) "* ]] || fail "the changelog's latest entry is not version $version: $top"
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
# Debian's own checks of a package, with their default profile: no error, no warning.
if command -v lintian >/dev/null; then
  status=0
  lintian --fail-on error,warning "$package" > "$work/lintian" 2>&1 || status=$?
  if grep -E '^[EW]: ' "$work/lintian" >&2; then fail "lintian found the errors and warnings above"; fi
  [ "$status" -eq 0 ] || { cat "$work/lintian" >&2; fail "lintian ended with status $status"; }
  echo "lintian: no errors, no warnings"
else
  echo "lintian is not installed (scripts/install-deps.sh --tests installs it): the package's Debian checks skipped"
fi
echo "package $(basename "$package") checked"
