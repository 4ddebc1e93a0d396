# The sanitizer builds of the test suite. scripts/test.sh configures one build tree per run:
#   VELORINE_SANITIZER=address  AddressSanitizer with UndefinedBehaviorSanitizer, and the fuzz targets
#   VELORINE_SANITIZER=thread   ThreadSanitizer
# Both use clang (libFuzzer and the sanitizer runtimes come with it), LLVM's linker and no
# link-time optimisation. Debug information is line tables only: enough for the file and line of
# every frame in a report, at a fraction of the compile and link time of full information. JUCE's
# own units are compiled unoptimised, which makes the build two to three times faster than at -O1
# with instrumentation; the plug-in's own sources, where the audio is computed sample by sample,
# get VELORINE_SANITIZER_SOURCE_OPTIONS (-O1) on top.
set(VELORINE_SANITIZER "" CACHE STRING "Sanitizer build of the tests: empty, address or thread")
set_property(CACHE VELORINE_SANITIZER PROPERTY STRINGS "" address thread)

if(VELORINE_SANITIZER STREQUAL "address")
    # Coverage instrumentation everywhere, so the fuzz targets see into JUCE's parsers too; the
    # runtimes of the ordinary test programs ignore it.
    set(VELORINE_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link)
elseif(VELORINE_SANITIZER STREQUAL "thread")
    set(VELORINE_SANITIZER_FLAGS -fsanitize=thread)
elseif(VELORINE_SANITIZER)
    message(FATAL_ERROR "VELORINE_SANITIZER must be empty, address or thread, not ${VELORINE_SANITIZER}")
endif()

if(VELORINE_SANITIZER)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The sanitizer builds need clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()

    # A long fuzzing run is worth an optimised build of the framework too (-O2); the test suite's
    # bounded runs are not.
    set(VELORINE_SANITIZER_FRAMEWORK_OPTIMISATION -O0 CACHE STRING "Optimisation of JUCE's units in sanitizer builds")
    add_compile_options(${VELORINE_SANITIZER_FRAMEWORK_OPTIMISATION} -gline-tables-only -fno-omit-frame-pointer
        ${VELORINE_SANITIZER_FLAGS})
    add_link_options(-fuse-ld=lld ${VELORINE_SANITIZER_FLAGS})
    set(VELORINE_SANITIZER_SOURCE_OPTIONS -O1)
else()
    set(VELORINE_SANITIZER_SOURCE_OPTIONS)
endif()

# The plug-in module is loaded into a test host that carries the sanitizer runtime, so the module
# leaves the runtime's symbols for the host to supply instead of refusing undefined ones.
function(velorine_sanitize_plugin_module target)
    get_target_property(options ${target} LINK_OPTIONS)
    list(REMOVE_ITEM options "-Wl,--no-undefined")
    set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
endfunction()

# A function with clones for several processors (gnu::target_clones) is picked by a resolver that
# the dynamic loader runs while it relocates the program, before ThreadSanitizer's runtime is set
# up; the resolver's instrumented entry crashes the program at start. In the unit with such a
# function, ThreadSanitizer leaves function entries alone: its memory accesses are still checked,
# only the stacks in its reports are shorter.
function(velorine_sanitize_cloned_functions target)
    if(VELORINE_SANITIZER STREQUAL "thread")
        set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            -mllvm -tsan-instrument-func-entry-exit=0)
    endif()
endfunction()
