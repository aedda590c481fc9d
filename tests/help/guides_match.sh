#!/usr/bin/env bash
# Every translated user guide has the English guide's structure: the same sections, lists, table
# rows and anchors in the same order (so F1 and links land alike in every language), and the same
# technical names in <code> (options, settings lines and commands are not translated).
#
# usage: guides_match.sh HELP_DIR   (the folder holding en/index.html and one folder a language)
set -euo pipefail

help_dir=$1
english=$help_dir/en/index.html

# The outline: one line a structural tag or anchor, in document order.
outline() {
  grep -oE '<(h[1-6]|ol|ul|li|table|tr|th|td)[ >]|(id|name)="[^"]*"' "$1" | sed -E 's/[ >]$//'
}

# The technical names: the text of every <code>, in order.
code_names() { grep -oE '<code>[^<]*</code>' "$1"; }

status=0
for guide in "$help_dir"/*/index.html; do
  [ "$guide" = "$english" ] && continue
  language=$(basename "$(dirname "$guide")")
  grep -q "<html lang=\"$language\">" "$guide" || { echo "$guide: <html lang> is not \"$language\""; status=1; }
  if ! difference=$(diff <(outline "$english") <(outline "$guide")); then
    echo "$guide: its outline differs from the English guide's (< English, > $language);" \
      "sections: $(grep -c '<h2' "$english") in English, $(grep -c '<h2' "$guide") here:"
    echo "$difference"
    status=1
  fi
  if ! difference=$(diff <(code_names "$english") <(code_names "$guide")); then
    echo "$guide: its technical names differ from the English guide's (< English, > $language):"
    echo "$difference"
    status=1
  fi
done
exit $status
