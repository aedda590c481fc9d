#!/usr/bin/env bash
# Checks an installation as a user meets it: the programs run from where they were put, say
# their version, and find the installation's settings, catalogues and user guides there.
# usage: check_installation.sh BIN_DIR SETTINGS_FILE SHARE_DIR VERSION
set -euo pipefail
bin=$1 settings=$2 share=$3 version=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
# As on a server or over ssh: no display, and no platform chosen for Qt.
unset VELTRANO_SETTINGS VELTRANO_PROFILE DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for program in veltrano veltrano-cli veltrano-sim; do
  output=$("$bin/$program" --version) || fail "$program --version: status $?"
  [ "$output" = "$program $version" ] || fail "$program --version: $output"
  output=$("$bin/$program" --help 2>&1) || fail "$program --help: status $?"
  grep -q "^Usage: $program " <<<"$output" || fail "$program --help: $output"
done
"$bin/veltrano" --help | grep -q -- '--check-installation' || fail "veltrano --help"

# The CLI knows the simulated sensor's type only from the bounds in the installation's settings.
connected=$("$bin/veltrano-cli" --port sim:2 connect) || fail "veltrano-cli connect: status $?"
grep -qx 'type 2' <<<"$connected" || fail "veltrano-cli did not find the settings: $connected"

check_window_program() {  # language code, catalogue, guide
  local report
  report=$("$bin/veltrano" --check-installation 2>&1) || fail "veltrano --check-installation: status $?: $report"
  grep -qxF "settings:        $settings" <<<"$report" || fail "settings not found at $settings: $report"
  grep -qF "language $1:      $share/lang/$2" <<<"$report" || fail "catalogue $2 not found: $report"
  grep -qxF "user guide:      $share/help/$3" <<<"$report" || fail "guide $3 not found: $report"
  echo "$report"
}
check_window_program 1 VeltranoLang1.catalogue en/index.html
mkdir -p "$XDG_CONFIG_HOME/Karsholt Systems"
printf '[Setup]\nLanguage=2\n' > "$XDG_CONFIG_HOME/Karsholt Systems/Veltrano.conf"
check_window_program 2 VeltranoLang2.catalogue de/index.html | grep -q "Qt's own texts:  .*qtbase_de.qm" \
  || fail "Qt's German texts not found"
echo "installation in $bin works"
