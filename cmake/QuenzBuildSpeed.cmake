# What keeps a cold build short on a small machine (CI may have two cores): sources compiled in
# unity batches, and mold as the linker; precompiled headers on request.
#
# A batch shares the parse of the headers its sources include (JUCE's modules, the standard
# library, nlohmann-json, fmt, spdlog) and every template instantiation they have in common.
# Precompiled headers are off by default: measured here, GCC's precompiled state of those headers
# is about 400 MB, and loading it costs a test source more system time than the parse it saves
# (27 s of CPU against 21 s for a voice test), and a batch of the engine takes 8 % less, which
# does not repay the 80 s the header itself takes. Each is a cache option, so a developer who
# edits one file at a time can turn the batches off (-DQUENZ_UNITY_BUILD=OFF).

option(QUENZ_UNITY_BUILD "Compile our sources in unity batches" ON)
set(QUENZ_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unity batch")
option(QUENZ_PRECOMPILED_HEADERS "Precompile the system headers most sources include" OFF)

# --- Linker ------------------------------------------------------------------------------------
# mold links the test executables (each a few hundred MB of static libraries with the sanitizers'
# debug lines) in a fraction of ld's time. Without it, the toolchain's default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=mold" QUENZ_HAVE_MOLD)
if(QUENZ_HAVE_MOLD)
    add_link_options("-fuse-ld=mold")
endif()

# --- Precompiled headers -----------------------------------------------------------------------
# System headers only: a change to one of ours never rebuilds a precompiled header.
set(quenz_pch_standard_headers
    <algorithm> <array> <atomic> <bit> <chrono> <cmath> <cstddef> <cstdint> <cstring> <functional>
    <limits> <map> <memory> <mutex> <numbers> <optional> <random> <span> <string> <string_view>
    <thread> <type_traits> <utility> <variant> <vector>)
# The engine and the plug-in (JUCE's processors module brings its GUI modules with it).
set(quenz_pch_engine_headers
    ${quenz_pch_standard_headers}
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_dsp/juce_dsp.h>
    <nlohmann/json.hpp>
    <fmt/format.h>
    <spdlog/spdlog.h>)
# The tests: the engine's and GoogleTest's.
set(quenz_pch_tests_headers
    ${quenz_pch_engine_headers}
    <gtest/gtest.h>
    <gmock/gmock.h>)

# quenz_build_quickly(<target> [BATCHED] [PRECOMPILE <engine|tests>] [REUSE_FROM <target>])
#
# Gives the target a precompiled header: its own of the named kind (PRECOMPILE), or another
# target's (REUSE_FROM) where the compile flags agree (GCC refuses a header precompiled with other
# -fpic/-fpie settings; a different visibility would change what the header declares), so each
# kind is compiled once per build. BATCHED also puts its sources in unity batches: names at file
# scope (anonymous namespaces included) must then differ across the target's sources. Sources
# with options of their own (a definition, an include folder) are left out of the batches by
# CMake.
function(quenz_build_quickly target)
    cmake_parse_arguments(ARG "BATCHED" "PRECOMPILE;REUSE_FROM" "" ${ARGN})
    if(QUENZ_UNITY_BUILD AND ARG_BATCHED)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${QUENZ_UNITY_BATCH_SIZE})
        # GCC takes every batched source for a header and warns of each type in it that uses a
        # type of the source's anonymous namespace (a test fixture's base, a lambda's capture);
        # in a source file of its own that is no fault.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(NOT QUENZ_PRECOMPILED_HEADERS)
        return()
    endif()
    if(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    elseif(ARG_PRECOMPILE)
        target_precompile_headers(${target} PRIVATE ${quenz_pch_${ARG_PRECOMPILE}_headers})
    endif()
endfunction()
