# Sourced by the scripts that run tests.
# Editor tests that open real windows need an X display. Without one, a private Xvfb serves this
# run (JUCE 7.0.5 with no window manager ends the process on a missing window-manager atom, so
# they are created first); with neither Xvfb nor a display, those tests skip themselves.
start_test_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    command -v Xvfb >/dev/null && command -v xprop >/dev/null || return 0
    local number=99
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
    Xvfb ":${number}" -screen 0 2560x2600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    local pid=$!
    trap "kill ${pid} 2>/dev/null || true" EXIT
    for _ in $(seq 50); do
        xprop -display ":${number}" -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    export DISPLAY=":${number}"
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE_NORMAL _NET_FRAME_EXTENTS _NET_WORKAREA; do
        xprop -root -f "${atom}" 32a -set "${atom}" "${atom}"
    done
}
