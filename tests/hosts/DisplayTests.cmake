# Read by CTest after the host tests are listed (a TEST_INCLUDE_FILES script): the tests that
# embed a module's editor in a window each take an X display of their own (one of the resource
# "displays", see quenz_display_launcher in ../CMakeLists.txt), as the editor's own tests do, since
# windows of parallel tests on one display would cover each other and catch each other's pointer.
foreach(quenz_test IN LISTS quenz_host_tests_TESTS)
    if(quenz_test MATCHES "\\.Vst[23]Editor[A-Za-z]*\\.")
        set_tests_properties("${quenz_test}" PROPERTIES RESOURCE_GROUPS "displays:1")
    endif()
endforeach()
