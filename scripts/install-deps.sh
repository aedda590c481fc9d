#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, if any are missing, and the
# German locale the tests also run in. Runs unattended; uses sudo when not run as root.
# usage: install-deps.sh [--tests]   (--tests: also the tools that check the installed files and
# what the Windows build and its tests under wine need)
set -euo pipefail
# qt6-translations-l10n: Qt's own buttons and file dialogs in the language chosen; dpkg-dev and
# file: the Debian package's dependencies found from its programs (cpack -G DEB).
packages=(g++ cmake ninja-build libgtest-dev qt6-base-dev qt6-serialport-dev qt6-translations-l10n locales
          dpkg-dev file)
# The desktop's own checkers of the menu entry and the software-centre entry, and Debian's of the
# package (lintian); for the Windows build and its tests, mingw-w64 (posix thread model),
# GoogleTest's source, wine and NSIS; a display without a screen and a mouse for the test that
# opens the window program's page, and xprop (x11-utils) to read its window's class; poppler-utils
# to render the PDF reports the window program saves and read their text back.
[ "${1:-}" != --tests ] || packages+=(desktop-file-utils appstream lintian g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
                                      xvfb xauth xdotool x11-utils poppler-utils)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A decimal comma must never reach frames, files or settings: the tests run under de_DE too.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${as_root[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
