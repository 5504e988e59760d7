# qlib_add_resource_set(<target> NAMESPACE <c++ namespace> HEADER <file name> FILES <file>...)
#
# Compiles the files into a static library <target> and generates the header
# "resources/<HEADER>", which declares
#     namespace <NAMESPACE> { const qlib::resources::embedded_filesystem& get_filesystem(); }
# Each file is found in the set under its own file name (no folders), so the names within one set
# must differ; other sets may reuse them. A file may be the output of a custom command of the same
# folder (a generated image): it is then made before the set is encoded, and again whenever it
# changes.
function(qlib_add_resource_set target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
    if(NOT ARG_NAMESPACE OR NOT ARG_HEADER OR NOT ARG_FILES)
        message(FATAL_ERROR "qlib_add_resource_set(${target}): NAMESPACE, HEADER and FILES are required")
    endif()

    set(files)
    set(names)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        get_filename_component(name "${file}" NAME)
        if(name IN_LIST names)
            message(FATAL_ERROR "qlib_add_resource_set(${target}): two files are named ${name}")
        endif()
        list(APPEND names "${name}")
        list(APPEND files "${file}")
        # JUCE's rule wants every file to exist when CMake runs; a generated one is written over
        # this empty stand-in by its own command before the set is encoded.
        if(NOT EXISTS "${file}")
            get_source_file_property(generated "${file}" GENERATED)
            if(NOT generated)
                message(FATAL_ERROR "qlib_add_resource_set(${target}): no file ${file}")
            endif()
            get_filename_component(folder "${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(TOUCH "${file}")
        endif()
    endforeach()

    # The encoded data gets a namespace of its own per set, so equal file names never meet.
    set(data_namespace "${target}_data")
    string(MAKE_C_IDENTIFIER "${data_namespace}" data_namespace)
    juce_add_binary_data(${target}
        HEADER_NAME "${data_namespace}.h"
        NAMESPACE "${data_namespace}"
        SOURCES ${files})
    # JUCE 7 re-encodes only when the list of files changes: a changed file must count too.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        DEPENDS ${files}
        APPEND)

    set(generated_folder "${CMAKE_CURRENT_BINARY_DIR}/resource_set_${target}")
    set(QLIB_SET_NAMESPACE "${ARG_NAMESPACE}")
    set(QLIB_SET_HEADER "${ARG_HEADER}")
    set(QLIB_SET_DATA_NAMESPACE "${data_namespace}")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceSet.h.in"
        "${generated_folder}/resources/${ARG_HEADER}" @ONLY)
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceSet.cpp.in"
        "${generated_folder}/${target}.cpp" @ONLY)

    target_sources(${target} PRIVATE "${generated_folder}/${target}.cpp")
    target_include_directories(${target} PUBLIC "${generated_folder}"
        PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    target_link_libraries(${target} PUBLIC qlib_resources)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()
