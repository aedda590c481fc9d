#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, if any are missing.
# Runs unattended; uses sudo when not run as root.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev qt6-base-dev qt6-serialport-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
