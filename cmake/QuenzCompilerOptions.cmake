# Compiler settings shared by every target of ours.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Warnings as errors apply to our own sources only: JUCE's and FST's headers warn under GCC 12.
# GCC's note that 32-byte vectors are passed differently with and without AVX is off: the
# eight-lane kernels compiled for AVX2 beside their four-lane ones (dsp/common/VectorMath.h)
# inline every function that takes such vectors, so no call it speaks of is ever made.
add_library(quenz_warnings INTERFACE)
target_compile_options(quenz_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Werror -Wno-unknown-pragmas>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)

# The DSP follows single-precision formulas whose results must not depend on whether
# the compiler fuses multiplies and adds. Nothing reads errno after a maths function or tests the
# floating-point exception flags, so the compiler need not keep a library call behind every square
# root for errno, nor keep comparisons from being turned into selects for fear of a flag: sqrt is
# one instruction and loops with both vectorise. Neither option changes a computed value.
add_library(quenz_fp INTERFACE)
target_compile_options(quenz_fp INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off -fno-math-errno -fno-trapping-math>)

# How hard the optimiser works on the tests' own sources (targets with QUENZ_TEST_CODE set): their
# code drives the engine and reads its results, while the engine they test is compiled at full
# optimisation in its own libraries. At -O1 a batch of tests compiles in three quarters of -O3's
# time; the sanitizer build's twins (below) go to -O0, which saves a third of theirs.
add_library(quenz_optimisation INTERFACE)
target_compile_options(quenz_optimisation INTERFACE
    $<$<AND:$<CONFIG:Release>,$<BOOL:$<TARGET_PROPERTY:QUENZ_TEST_CODE>>>:-O1>)
# quenz_fp comes after JUCE's recommended flags (and their -O3) wherever JUCE is linked.
target_link_libraries(quenz_fp INTERFACE quenz_optimisation)

# AddressSanitizer and UndefinedBehaviourSanitizer for our own code only (the sanitizer twins of
# the unit tests); JUCE stays uninstrumented and is shared with the release build. -O1 keeps
# the instrumented compile quick and the reports readable; line tables (-g1) are all a report's
# stack needs, and cost a fraction of full debug information to compile and link. The tests'
# own sources compile at -O0, instrumented alike, but for their globals: at -O0 every check site
# of UBSan and every string literal is a global of its own, which AddressSanitizer would pad with
# a redzone and register at every start, a third of a twin's start-up over some two thousand
# starts. Overflows of the engine's globals stay checked, in the engine's own build.
add_library(quenz_sanitize INTERFACE)
target_compile_options(quenz_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1
    "$<IF:$<BOOL:$<TARGET_PROPERTY:QUENZ_TEST_CODE>>,-O0;--param=asan-globals=0,-O1>")
target_link_options(quenz_sanitize INTERFACE -fsanitize=address,undefined)

# Adds every source of a stand-in library in libs/<name> as target qlib_<name>:
# a static library when it has .cpp files, otherwise an interface library.
function(qlib_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(sources)
        add_library(qlib_${name} STATIC ${sources})
        target_include_directories(qlib_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(qlib_${name} PUBLIC ${ARG_DEPS} quenz_fp PRIVATE quenz_warnings)
        quenz_build_quickly(qlib_${name} BATCHED)
    else()
        add_library(qlib_${name} INTERFACE)
        target_include_directories(qlib_${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(qlib_${name} INTERFACE ${ARG_DEPS} quenz_fp)
    endif()
    add_library(qlib::${name} ALIAS qlib_${name})
endfunction()

# A stand-in library that builds on JUCE: a library like any other that links the JUCE library
# (quenz_juce), which carries JUCE's include folders and configuration, so it borrows nothing
# from the plug-in target.
function(qlib_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    qlib_add_library(${name} DEPS quenz_juce ${ARG_DEPS})
endfunction()
