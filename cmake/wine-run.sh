#!/usr/bin/env bash
# Runs a Windows program under wine, headless: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# The wine prefix PREFIX is made on first use, once, however many tests start at the same time.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
# No offer to install wine's .NET or HTML engines: nothing may wait for a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.initialised" ]; then
    # Wine's services outlive wineboot: they must not inherit, and so hold, the lock.
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&-
    touch "$prefix/.initialised"
  fi
) 9>"$prefix.lock"
exec wine "$@"
