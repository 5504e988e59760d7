# JUCE, compiled once into a static library of its own (quenz_juce) that the plug-in, the tests,
# the benchmarks and the sanitizer build of the tests all link. Only our own code is ever
# compiled twice.

# --- Our change to JUCE's audio basics -------------------------------------------------------
# juce::AudioBuffer keeps 32 channel pointers inline and allocates for more. The wrappers build
# an AudioBuffer over every output channel on every block, and our seventeen stereo buses are
# 34 channels (plus a null terminator): that would be one heap allocation per block on the host's
# audio thread. A copy of juce_audio_basics with room for 36 pointers is put ahead of the system's
# modules on every include path, so every translation unit (JUCE's and ours) sees the same class
# layout. Not more: juce_dsp's convolution captures an AudioBuffer in a 400-byte callable.
set(quenz_juce_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
set(quenz_juce_basics_source "${JUCE_MODULES_DIR}/juce_audio_basics")
set(quenz_juce_buffer_header "buffers/juce_AudioSampleBuffer.h")
file(COPY "${quenz_juce_basics_source}" DESTINATION "${quenz_juce_patched_modules}")
file(READ "${quenz_juce_basics_source}/${quenz_juce_buffer_header}" quenz_buffer_text)
string(REPLACE "Type* preallocatedChannelSpace[32];" "Type* preallocatedChannelSpace[36];"
    quenz_patched_buffer_text "${quenz_buffer_text}")
if(quenz_patched_buffer_text STREQUAL quenz_buffer_text)
    message(FATAL_ERROR "juce::AudioBuffer no longer has 32 inline channel pointers: "
        "review the patch in ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(WRITE "${quenz_juce_patched_modules}/juce_audio_basics/${quenz_juce_buffer_header}"
    "${quenz_patched_buffer_text}")
# Every target of this project, created after this point, looks here first.
include_directories(BEFORE "${quenz_juce_patched_modules}")
# The module's sources compile from the patched copy (its headers include each other relatively).
set_property(TARGET juce_audio_basics PROPERTY INTERFACE_SOURCES
    "${quenz_juce_patched_modules}/juce_audio_basics/juce_audio_basics.cpp")

# --- Our changes to JUCE's VST3 and VST2 wrappers ----------------------------------------------
# Compiled by the plug-in targets alone.
include(QuenzJuceWrappers)

# --- The library ----------------------------------------------------------------------------
set(quenz_juce_modules
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_dsp
    juce::juce_gui_basics)

add_library(quenz_juce STATIC)
# Linking the module targets privately compiles their sources here, and nowhere else.
target_link_libraries(quenz_juce
    PRIVATE ${quenz_juce_modules}
    # JUCE's image decoders use the system's png and jpeg libraries.
    PUBLIC juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS quenz_fp)
target_compile_definitions(quenz_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The voices read notes only: hosts get no MIDI-CC stand-in parameters.
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)
# What the modules give their users, without their sources.
foreach(module IN LISTS quenz_juce_modules)
    target_include_directories(quenz_juce SYSTEM INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(quenz_juce INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
# The plug-in wrappers bring the modules' system libraries (png, jpeg) onto the link line ahead of
# this library; with the toolchain's default --as-needed they would be dropped before the
# library that needs them is seen.
target_link_options(quenz_juce INTERFACE "LINKER:--no-as-needed")
set_target_properties(quenz_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
