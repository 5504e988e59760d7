# Starts a window test (as `env` would: VARIABLE=value... program arguments...) on the X display
# CTest handed it. CTest gives a test that takes one of the resource "displays" its display in
# CTEST_RESOURCE_GROUP_0_DISPLAYS as "id:<the display's number>,slots:1". It must be DISPLAY before
# the test's process starts: the editor tests read DISPLAY before main(). Without that variable
# (the test discovery, a run outside CTest) or with an id that is no number (the build's own
# resource file, whose one display is the DISPLAY already set), DISPLAY stays as it is.
# Run by sh (dash): starting it costs no more than starting env.
case "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" in
    id:[0-9]*)
        quenz_display_number="${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}"
        export DISPLAY=":${quenz_display_number%%,*}"
        ;;
esac
while :; do
    case "$1" in
        *=*) export "$1"; shift ;;
        *) break ;;
    esac
done
exec "$@"
