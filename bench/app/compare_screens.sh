#!/usr/bin/env bash
# Compares two folders of bench/app/screens.py pictures: the count of pixels
# that differ (ImageMagick's `compare -metric AE`) for each picture, and a
# picture of the differences beside the second folder's for any that do.
set -uo pipefail
before=$1 after=$2
status=0
for a in "$before"/*.png; do
  name=$(basename "$a")
  b="$after/$name"
  if [ ! -f "$b" ]; then
    echo "$name: missing in $after"
    status=1
    continue
  fi
  differing=$(compare -metric AE "$a" "$b" "$after/${name%.png}.diff.gif" 2>&1)
  echo "$name: $differing pixels differ"
  if [ "$differing" != "0" ]; then status=1; else rm -f "$after/${name%.png}.diff.gif"; fi
done
exit $status
