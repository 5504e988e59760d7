# Sourced by the scripts that run tests.
# Editor tests that open real windows need an X display. Without one, private Xvfb displays serve
# this run, one for each test job, so that the window tests run side by side, each alone on its
# display (JUCE 7.0.5 with no window manager ends the process on a missing window-manager atom, so
# they are created first); with neither Xvfb nor a display, those tests skip themselves.
#
# start_test_display [count] exports DISPLAY (the first display, for anything that just needs one)
# and sets test_display_spec to a CTest resource file that lists the displays as the resource
# "displays" (id: the display's number), to be given to ctest as --resource-spec-file. With a
# DISPLAY already set, that display serves alone and test_display_spec stays empty: ctest then
# reads the build's own resource file, which has one display, the one in DISPLAY.
test_display_spec=""
start_test_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    command -v Xvfb >/dev/null && command -v xprop >/dev/null || return 0
    local count="${1:-${QUENZ_JOBS:-$(nproc)}}"
    local number=99 numbers=() servers=() preparations=()
    while [ "${#numbers[@]}" -lt "${count}" ]; do
        if [ ! -e "/tmp/.X${number}-lock" ] && [ ! -e "/tmp/.X11-unix/X${number}" ]; then
            Xvfb ":${number}" -screen 0 2560x2600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
            numbers+=("${number}")
            servers+=("$!")
        fi
        number=$((number + 1))
    done
    trap "kill ${servers[*]} 2>/dev/null || true" EXIT
    # The servers come up and get their atoms side by side: each takes a few hundred milliseconds.
    for number in "${numbers[@]}"; do
        prepare_test_display ":${number}" &
        preparations+=("$!")
    done
    local ready=() index
    for index in "${!numbers[@]}"; do
        wait "${preparations[index]}" && ready+=("${numbers[index]}")
    done
    # A server that did not come up (another run took its number first) is left out.
    [ "${#ready[@]}" -gt 0 ] || return 0
    export DISPLAY=":${ready[0]}"
    test_display_spec="$(mktemp)"
    trap "kill ${servers[*]} 2>/dev/null || true; rm -f '${test_display_spec}'" EXIT
    local entries=()
    for number in "${ready[@]}"; do
        entries+=("{\"id\": \"${number}\", \"slots\": 1}")
    done
    local IFS=,
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "${entries[*]}" \
        >"${test_display_spec}"
}

# Waits for the server on display $1 to answer, then creates the window-manager atoms on it.
prepare_test_display() {
    local display="$1" answered=""
    for _ in $(seq 50); do
        xprop -display "${display}" -root >/dev/null 2>&1 && answered=yes && break
        sleep 0.1
    done
    [ -n "${answered}" ] || return 1
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE_NORMAL _NET_FRAME_EXTENTS _NET_WORKAREA; do
        xprop -display "${display}" -root -f "${atom}" 32a -set "${atom}" "${atom}" || return 1
    done
}
