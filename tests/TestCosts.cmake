# Read by CTest after the discovered tests are listed (a TEST_INCLUDE_FILES script): which tests
# start first. CTest starts the costliest runnable test whenever a core is free, so the long ones
# must not be left for the end, where one of them would keep a small machine's other core idle.
#
# The editor's window tests cost the most after the screenshots: where they share one X display (a
# run on the DISPLAY a user has), they take it one after another, and that queue must move on one
# core from the start while the busy-kit cases (and the kit's renders in both builds of the hot
# loops) and the rest share the others; with a display for each job they are spread over all of them
# early, short as each is. The threading tests that load and tear down instances for most of a
# minute under the sanitizers start early too. Each pattern is matched against the test's name; the
# first match holds. Tests that match none keep CTest's default (they run in their listed order).
set(quenz_test_costs
    "\\.Screenshots\\." 1000
    "^quenz_plugin_tests" 100
    "/BusyKit\\." 50
    "/WideLoops\\." 50
    "\\.(HostThreadLifecycle|HostLoadTraffic)\\." 50)

foreach(quenz_list IN ITEMS quenz_tests_TESTS quenz_tests_sanitized_TESTS
        quenz_plugin_tests_TESTS quenz_plugin_tests_sanitized_TESTS)
    foreach(quenz_test IN LISTS ${quenz_list})
        set(quenz_costs ${quenz_test_costs})
        while(quenz_costs)
            list(POP_FRONT quenz_costs quenz_pattern quenz_cost)
            if(quenz_test MATCHES "${quenz_pattern}")
                set_tests_properties("${quenz_test}" PROPERTIES COST ${quenz_cost})
                break()
            endif()
        endwhile()
    endforeach()
endforeach()
