#!/bin/sh
# Runs a command on a virtual display of its own with a window manager, as a
# user's screen is: an X server (Xvfb) on a display number no one else uses,
# openbox on it, the command once openbox is ready, then both stopped.
#
#   scripts/with-window-manager.sh COMMAND [ARGS...]
#
# Where Xvfb or openbox is missing, or they do not start, the command runs
# without a display (DISPLAY unset) and is expected to skip what needs one.
# The command's exit status is the script's.
set -u

WAIT_SECONDS=60 # a ceiling for a loaded machine, not an expected time

work=$(mktemp -d "${TMPDIR:-/tmp}/talven-x.XXXXXX") || exit 1
xvfb_pid=""
wm_pid=""
command_pid=""

stop() {
    for pid in $command_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

run_without_display() {
    echo "with-window-manager: $1; running without a display" >&2
    shift
    unset DISPLAY
    run "$@"
}

# Runs the command and ends the script with its status; a signal to the
# script (a test run's time-out) ends the command too.
run() {
    "$@" &
    command_pid=$!
    wait "$command_pid"
    status=$?
    command_pid=""
    exit "$status"
}

# Waits until `test_command` succeeds; false after the ceiling.
wait_for() {
    tries=$((WAIT_SECONDS * 10))
    while ! eval "$1"; do
        tries=$((tries - 1))
        [ "$tries" -le 0 ] && return 1
        sleep 0.1
    done
}

command -v Xvfb >/dev/null 2>&1 || run_without_display "no Xvfb" "$@"
command -v openbox >/dev/null 2>&1 || run_without_display "no openbox" "$@"

# Xvfb chooses a free display number itself and writes it out once it
# accepts connections: no clash with other tests or a display in use.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! wait_for '[ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null' || [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    run_without_display "Xvfb did not start" "$@"
fi
DISPLAY=":$(head -n 1 "$work/display")"
# The display's session has no message bus (the program's libraries would
# otherwise try to start one for it) and a runtime folder of its own.
DBUS_SESSION_BUS_ADDRESS="disabled:"
XDG_RUNTIME_DIR="$work"
export DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR

# openbox runs its startup command once it manages the screen.
HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable --startup "touch '$work/wm-ready'" \
    >"$work/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_for '[ -e "$work/wm-ready" ] || ! kill -0 "$wm_pid" 2>/dev/null' || [ ! -e "$work/wm-ready" ]; then
    cat "$work/openbox.log" >&2
    run_without_display "openbox did not start" "$@"
fi

run "$@"
