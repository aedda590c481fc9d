#!/usr/bin/env bash
# The Windows installer under wine, as a site meets it: a silent install puts the programs,
# catalogues and guides in Program Files and the settings in the registry, where the installed
# command-line program finds them; an upgrade keeps what the site changed and brings the new
# default of everything else; the uninstaller takes it all away again.
# usage: windows_installer.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack -G NSIS"; }
installer=$(ls "$work"/package/Veltrano-*-win64.exe)
wine wineboot --init </dev/null >/dev/null 2>&1

key='HKLM\SOFTWARE\Karsholt Systems\Veltrano'
defaults='HKLM\SOFTWARE\Karsholt Systems\Veltrano Installed Defaults'
program_dir="$WINEPREFIX/drive_c/Program Files/Veltrano"
value() {  # KEY NAME: the value, or nothing when it is not there
  wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_SZ    //p"
}
shipped() {  # SECTION NAME: the value the build's settings file gives
  awk -v section="[Karsholt Systems\\\\Veltrano$1]" -v name="$2" -F= '
    /^\[/ { inside = ($0 == section) } inside && $1 == name { sub(/^[^=]*=/, ""); print; exit }' "$build/veltrano.ini"
}
install() {
  wine "$installer" /S </dev/null >/dev/null 2>&1
  wineserver -w
}

install
[ -f "$program_dir/bin/veltrano-cli.exe" ] || fail "the command-line program is not installed"
[ -f "$program_dir/share/veltrano/lang/VeltranoLang2.catalogue" ] || fail "the catalogues are not installed"
[ -f "$program_dir/share/veltrano/help/en/index.html" ] || fail "the guides are not installed"
[ "$(value "$key" Path)" = 'C:\Program Files\Veltrano\share\veltrano\' ] || fail "Path is '$(value "$key" Path)'"
[ "$(value "$key" UnlockPassword)" = "$(shipped "" UnlockPassword)" ] || fail "the password is not the shipped one"
[ "$(value "$key\\Firmware Rev Bounds" Type2High)" = "$(shipped '\Firmware Rev Bounds' Type2High)" ] \
  || fail "the firmware revision bounds are not the shipped ones"

# The installed program reads the registry: it knows the sensor's type from the bounds there.
info=$(wine 'C:\Program Files\Veltrano\bin\veltrano-cli.exe' --port sim:2 connect </dev/null 2>&1 | tr -d '\r') \
  || fail "the installed veltrano-cli: $info"
grep -q "type 2" <<<"$info" || fail "the installed veltrano-cli did not recognise the sensor: $info"

# The site sets its own password and loses a value; a bound is still an older version's default.
wine reg add "$key" /v UnlockPassword /d 'pbkdf2-sha256:1000:00aa:11bb' /f </dev/null >/dev/null
wine reg delete "$key\\Help Files" /v Lang2 /f </dev/null >/dev/null
wine reg add "$key\\Firmware Rev Bounds" /v Type2High /d 0x1E /f </dev/null >/dev/null
wine reg add "$defaults\\Firmware Rev Bounds" /v Type2High /d 0x1E /f </dev/null >/dev/null
install
[ "$(value "$key" UnlockPassword)" = 'pbkdf2-sha256:1000:00aa:11bb' ] || fail "the upgrade replaced the site's password"
[ "$(value "$key\\Help Files" Lang2)" = "$(shipped '\Help Files' Lang2)" ] || fail "the upgrade did not restore a missing value"
[ "$(value "$key\\Firmware Rev Bounds" Type2High)" = "$(shipped '\Firmware Rev Bounds' Type2High)" ] \
  || fail "the upgrade kept an unchanged old default"

wine "$program_dir/Uninstall.exe" /S </dev/null >/dev/null 2>&1
wineserver -w
# The uninstaller finishes from a copy of itself; give it a moment to delete the folder.
for _ in $(seq 1 20); do [ -e "$program_dir/bin" ] || break; sleep 0.5; done
[ ! -e "$program_dir/bin" ] || fail "the uninstaller left the programs"
wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the uninstaller left the settings"
wine reg query "$defaults" </dev/null >/dev/null 2>&1 && fail "the uninstaller left the recorded defaults"
echo "install, upgrade and uninstall as expected"
