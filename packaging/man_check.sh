#!/usr/bin/env bash
# Formats each man page as man and lintian do, with groff's warnings on, and
# fails on any warning; and checks that each has the sections a SysOp looks for.
# Usage: man_check.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
  name=$(basename "$page")
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  warnings+=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$name: $warnings" >&2
    status=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
                 "SEE ALSO"; do
    if ! grep -qx "\.SH \"\?$section\"\?" "$page"; then
      echo "$name: no section $section" >&2
      status=1
    fi
  done
done
exit $status
