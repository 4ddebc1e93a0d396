# JUCE 7.0.5's VST3 wrapper trusts the trailer it appends to the plug-in state and the block size
# a host announces, so a damaged project file or an oversized block makes it step outside its
# memory before any code of ours runs. The plug-in compiles that one unit from a copy with a small
# patch applied (the patch file says what it changes and why); the rest of JUCE is used as Debian
# ships it.
function(velorine_use_patched_vst3_wrapper)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(original "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-host-input.patch")
    set(work_dir "${CMAKE_BINARY_DIR}/juce-patch-work")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")

    find_program(PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${work_dir}")
    file(COPY "${original}" DESTINATION "${work_dir}/VST3")
    execute_process(
        COMMAND "${PATCH_PROGRAM}" --forward --batch --quiet -p1 --input "${patch_file}"
        WORKING_DIRECTORY "${work_dir}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake/patches/juce-vst3-host-input.patch does not apply to ${original}:\n${output}")
    endif()

    # Rewritten only when its text changes, so a new configure does not rebuild the unit.
    configure_file("${work_dir}/VST3/juce_VST3_Wrapper.cpp" "${patched}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}" "${original}")

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(APPEND sources "${patched}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")

    # The copy's relative includes ("../utility/...") still resolve to the module's own files.
    set_source_files_properties("${patched}" PROPERTIES INCLUDE_DIRECTORIES "${client_dir}/VST3")
endfunction()
