#!/usr/bin/env bash
# Builds the Windows version of the window program and its installer on a Debian 12 machine:
#   1. Qt 6 for mingw-w64, from Debian's own qt6-base source package, once into a cache folder
#      (about an hour on 2 cores; later runs reuse it),
#   2. the project against that Qt with the project's mingw-w64 toolchain file,
#   3. the window tests under wine on the offscreen platform,
#   4. the installer, with CPack's NSIS generator.
# Usage: scripts/windows-package.sh [--qt-only] [--skip-tests]
# The cache folder is $VELTRANO_WINDOWS_CACHE (default ~/.cache/veltrano-windows); the build
# goes to build-windows-qt/ (apart from the test command's build-windows/, which has no Qt) and
# the installer to build-windows-qt/Veltrano-<version>-win64.exe.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
project_dir=$PWD

qt_only=false
run_tests=true
for argument in "$@"; do
  case "$argument" in
    --qt-only) qt_only=true ;;
    --skip-tests) run_tests=false ;;
    *) echo "usage: $0 [--qt-only] [--skip-tests]" >&2; exit 2 ;;
  esac
done

cache_dir=${VELTRANO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrano-windows}
qt_prefix=$cache_dir/qt6-mingw
build_dir=$project_dir/build-windows-qt
jobs=${JOBS:-$(nproc)}
host_qt=/usr  # Debian's Qt provides moc, rcc, uic and the other tools that run during the build

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

log() { printf '\n== %s\n' "$*"; }

install_packages() {
  scripts/install-deps.sh  # what the native build needs: its compiler, CMake, Debian's Qt (the host tools)
  # The cross compiler, GoogleTest's source, wine, NSIS; Xvfb, xwininfo and ImageMagick's import
  # for scripts/windows/try-installer.sh.
  local packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 nsis dpkg-dev xz-utils perl qt6-base-dev-tools
                  xvfb x11-utils imagemagick)
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# apt-get source needs a deb-src line; Debian 12 images ship without one.
enable_source_packages() {
  if apt-get source --print-uris qt6-base >/dev/null 2>&1; then return 0; fi
  log "Adding Debian's source packages to apt"
  "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${as_root[@]}" apt-get update -qq
}

host_qt_version() { dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+-].*//'; }

# What decides how Qt is configured; a change of it starts the Qt build afresh.
qt_configuration() {
  dpkg-query -W -f='${Version}\n' qt6-base-dev g++-mingw-w64-x86-64-posix
  cat scripts/windows/qtbase-toolchain.cmake scripts/windows/qt-configure-options
}

# Everything that decides what the cached Qt is; a change of any of it builds Qt anew.
qt_recipe() {
  qt_configuration
  cat scripts/windows/qt-patches/*.patch
}

qt_is_cached() {
  [ -f "$qt_prefix/veltrano-recipe" ] && qt_recipe | cmp -s - "$qt_prefix/veltrano-recipe"
}

fetch_qt_source() {
  local source_dir=$cache_dir/src
  mkdir -p "$source_dir"
  local version
  version=$(host_qt_version)
  qt_source=$(find "$source_dir" -maxdepth 1 -type d -name "qt6-base-$version*" | head -n 1)
  if [ -z "$qt_source" ]; then
    enable_source_packages
    log "Fetching Debian's qt6-base $version source"
    # The source version must match the host tools (moc, rcc, uic) of Debian's Qt.
    (cd "$source_dir" && apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)")
    qt_source=$(find "$source_dir" -maxdepth 1 -type d -name "qt6-base-$version*" | head -n 1)
  fi
  # Our patches go onto a fresh copy, so that a changed patch never meets an already patched tree.
  patched_source=$cache_dir/qtbase-patched
  rm -rf "$patched_source"
  cp -a "$qt_source" "$patched_source"
  for patch in scripts/windows/qt-patches/*.patch; do
    log "Applying $(basename "$patch")"
    patch -d "$patched_source" -p1 --forward --quiet <"$patch"
  done
}

build_qt() {
  if qt_is_cached; then
    log "Using the cached Qt for Windows in $qt_prefix"
    return 0
  fi
  fetch_qt_source
  # An interrupted build of the same configuration goes on where it stopped.
  local qt_build=$cache_dir/qtbase-build
  qt_configuration | cmp -s - "$qt_build/veltrano-configuration" || rm -rf "$qt_build"
  mkdir -p "$qt_build"
  qt_configuration >"$qt_build/veltrano-configuration"
  rm -rf "$qt_prefix"
  log "Building Qt for Windows into $qt_prefix (about an hour on 2 cores)"
  local started=$SECONDS
  local options
  mapfile -t options < <(grep -v '^#' scripts/windows/qt-configure-options | grep -v '^$')
  nice -n 19 cmake -S "$patched_source" -B "$qt_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$project_dir/scripts/windows/qtbase-toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH="$host_qt" \
    -DQT_HOST_PATH_CMAKE_DIR="$host_qt/lib/$(gcc -dumpmachine)/cmake" \
    "${options[@]}"
  nice -n 19 cmake --build "$qt_build" -j "$jobs"
  nice -n 19 cmake --install "$qt_build" >/dev/null
  qt_recipe >"$qt_prefix/veltrano-recipe"
  rm -rf "$qt_build" "$patched_source"
  log "Qt for Windows built in $(((SECONDS - started) / 60)) min, $(du -sh "$qt_prefix" | cut -f1) installed"
}

# Qt's own texts (buttons, file dialogs) for the program's languages: the .qm files are the same
# on every platform, so Debian's, of the same Qt version, serve the Windows build too.
add_qt_translations() {
  mkdir -p "$qt_prefix/translations"
  local language
  for language in de fr es it; do
    cp "/usr/share/qt6/translations/qtbase_$language.qm" "$qt_prefix/translations/"
  done
}

# Windows finds DLLs on PATH; wine takes it from WINEPATH: Qt's and the compiler's run-time
# libraries, for the tests (and their listing during the build) that run under wine.
runtime_path() {
  local dirs=("$qt_prefix/bin")
  local library
  for library in libstdc++-6.dll libwinpthread-1.dll; do
    dirs+=("$(dirname "$(readlink -f "$(x86_64-w64-mingw32-g++-posix -print-file-name=$library)")")")
  done
  local dir joined=""
  for dir in "${dirs[@]}"; do joined+="${joined:+;}Z:${dir//\//\\}"; done
  printf '%s' "$joined"
}

build_program() {
  log "Building the programs for Windows into $build_dir"
  local started=$SECONDS
  export WINEPATH
  WINEPATH=$(runtime_path)
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$project_dir/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DQT_HOST_PATH="$host_qt" \
    -DQT_HOST_PATH_CMAKE_DIR="$host_qt/lib/$(gcc -dumpmachine)/cmake" \
    -DVELTRANO_BUILD_GUI=ON >/dev/null
  nice -n 10 cmake --build "$build_dir" -j "$jobs"
  log "Programs built in $((SECONDS - started)) s"
}

run_tests() {
  log "Running the tests under wine (the window tests on the offscreen platform)"
  local started=$SECONDS
  (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --output-on-failure)
  log "Tests ran in $((SECONDS - started)) s"
}

# Every DLL that a program or library of the installer imports is either beside the programs
# or one of Windows' own (those wine provides): the tests find Qt through WINEPATH, a user's
# machine does not.
check_imports() {
  local staged=$1 system32=$2 missing=0 file dll
  while IFS= read -r -d '' file; do
    while read -r dll; do
      case "${dll,,}" in api-ms-win-*) continue ;; esac  # API sets: the loader maps them to Windows' own
      [ -n "$(find "$staged/bin" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
      echo "$(basename "$file") needs $dll, which the installer lacks" >&2
      missing=1
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done < <(find "$staged" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
  return $missing
}

make_installer() {
  log "Packing the installer"
  (cd "$build_dir" && cpack -G NSIS >/dev/null)
  # The tests' wine prefix, made if the tests were skipped.
  cmake/wine-run.sh "$build_dir/wineprefix" cmd /c exit </dev/null >/dev/null 2>&1
  local system32=$build_dir/wineprefix/drive_c/windows/system32
  local staged
  staged=$(find "$build_dir/_CPack_Packages/win64/NSIS" -mindepth 1 -maxdepth 1 -type d -name 'Veltrano-*-win64')
  check_imports "$staged" "$system32"
  local installer
  installer=$(ls "$build_dir"/Veltrano-*-win64.exe)
  log "Installer: $installer ($(du -h "$installer" | cut -f1))"
}

install_packages
build_qt
add_qt_translations
$qt_only && exit 0
build_program
$run_tests && run_tests
make_installer
