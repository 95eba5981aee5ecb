#!/bin/sh
# Installs the Debian packages TALVEN needs to build, test and run, and only
# those that are missing. Safe to run again.
set -eu

PACKAGES="cmake ninja-build g++ make qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev libsqlite3-dev sqlite3 poppler-utils"
# The tests of what only a window system shows: a virtual display, a window
# manager, and X spoken through libxcb with XTest.
PACKAGES="$PACKAGES xvfb openbox pkg-config libxcb1-dev libxcb-xtest0-dev"
# Needed only for `make screenshot` (a look at the running program).
OPTIONAL_PACKAGES="xauth imagemagick"
# Needed only for `make sanitize` (the tests built with clang under the
# address and undefined-behaviour sanitizers).
SANITIZER_PACKAGES="clang libclang-rt-14-dev"

missing=""
for p in $PACKAGES ${WITH_OPTIONAL:+$OPTIONAL_PACKAGES} ${WITH_SANITIZERS:+$SANITIZER_PACKAGES}; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
