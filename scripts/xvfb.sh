#!/usr/bin/env bash
# Sourced by the test scripts: when there is no X display, starts a virtual one (Xvfb) for the
# editor's window tests and exports DISPLAY; it is stopped when the sourcing script exits.
# Without Xvfb nothing happens and those tests report as skipped.

start_virtual_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    command -v Xvfb >/dev/null || return 0

    local number=99
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
        number=$((number + 1))
    done

    # -noreset: JUCE's windows outlive the first client's connection.
    Xvfb ":${number}" -noreset -nolisten tcp -screen 0 1920x1200x24 >/dev/null 2>&1 &
    QUENZ_XVFB_PID=$!
    trap 'kill "${QUENZ_XVFB_PID}" 2>/dev/null || true' EXIT

    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${number}" ] && break
        sleep 0.1
    done
    export DISPLAY=":${number}"

    # With no window manager, JUCE 7 looks up window-manager atoms a bare server lacks, and the
    # X error ends the process: create them (the tests' GUI driver does the same).
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE_NORMAL \
        _NET_FRAME_EXTENTS _NET_WORKAREA; do
        xprop -root -f "${atom}" 32c -set "${atom}" 0 || true
    done
    echo "=== virtual display ${DISPLAY} (Xvfb)"
}
