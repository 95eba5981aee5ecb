#!/bin/sh
# Starts TALVEN under a virtual display and saves a picture of the screen.
# Usage: scripts/screenshot.sh [output.png] [seconds to wait]
set -eu
OUT="${1:-screenshot.png}"
WAIT="${2:-4}"
BIN="${TALVEN_BIN:-build/bin/talven}"
xvfb-run -a -s "-screen 0 1280x900x24" sh -c "
  \"$BIN\" &
  pid=\$!
  sleep $WAIT
  import -window root \"$OUT\"
  kill \$pid 2>/dev/null || true
"
echo "Saved $OUT"
