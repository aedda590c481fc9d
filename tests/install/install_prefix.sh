#!/usr/bin/env bash
# An installation into any prefix runs from there, and again after it was moved: nothing is
# written outside the prefix, and nothing in it depends on where it was first put.
# usage: install_prefix.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cmake --install "$build" --prefix "$root/first" >/dev/null
outside=$(grep -v "^$root/first/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || { echo "FAIL: installed outside the prefix: $outside" >&2; exit 1; }
"$here/check_installation.sh" "$root/first/bin" "$root/first/etc/veltrano/veltrano.ini" \
  "$root/first/share/veltrano" "$version"

mv "$root/first" "$root/moved"
"$here/check_installation.sh" "$root/moved/bin" "$root/moved/etc/veltrano/veltrano.ini" \
  "$root/moved/share/veltrano" "$version"
