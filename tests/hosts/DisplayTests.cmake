# Read by CTest after the host tests are listed (a TEST_INCLUDE_FILES script): the tests that
# embed a module's editor in a window take the X display one at a time, as the editor's own tests
# do, since windows of parallel tests would cover each other and catch each other's pointer.
foreach(quenz_test IN LISTS quenz_host_tests_TESTS)
    if(quenz_test MATCHES "\\.Vst[23]Editor\\.")
        set_tests_properties("${quenz_test}" PROPERTIES RESOURCE_LOCK x_display)
    endif()
endforeach()
