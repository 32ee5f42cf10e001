# With LUMORA_UNITY the target's sources are compiled in batches of at most LUMORA_UNITY_BATCH
# files each (in the order of their names). A file that cannot share its batch says so with
# SKIP_UNITY_BUILD_INCLUSION and a comment; a file with compile definitions of its own is
# compiled alone anyway. Batches of 16 took a third less processor time than batches of 8 for
# GCC's optimised build and a fifth less for clang's sanitizer build (32 saved little more); the
# largest, of test sources, takes GCC 0.9 GB. scripts/check-standalone keeps each source able to
# compile on its own, which the batches would not show.
set(LUMORA_UNITY_BATCH 16 CACHE STRING "Sources compiled together in one unity batch")
function(lumora_unity target)
  if(LUMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMORA_UNITY_BATCH})
    # GCC warns when a class with linkage (a test of a fixture) derives from a class of an
    # unnamed namespace declared outside the main file, as every source of a batch is; each
    # source is still in one batch only, so the warning does not hold there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# One static library per subsystem folder, made from every source file in it.
function(lumora_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  lumora_unity(${name})
endfunction()

# One test program per folder: every *.cpp under tests/<folder>, with the shared
# test main that creates the Qt application object and a temporary data root.
# WIDGETS: the program drives widgets, so its application object is a QApplication and its
# fonts are measured at 96 dpi on every machine. TIMEOUT: seconds a test may take (120; three
# times that under the sanitizers).
# REAL_CLOCK: its tests run the real program and mostly wait on the real clock for it; they
# carry the label "real-clock" and take a slot of the "programs" resource in place of a
# processor of the "cpus" resource that every other test takes one of, so a run given a
# resource file (scripts/test) runs many of them at once beside the busy ones. The program is
# listed in <build>/tests/real-clock-programs for the whole runs. The tests of every other
# program carry the label "busy": where a run takes those programs whole, ctest runs every test
# without it (the real-clock ones and those that are not GoogleTest's, such as the layer check).
# PRIVATE_NETWORK: the program runs in a network of its own (support/PrivateNetwork.h), for
# the program's fixed ports.
# LONGEST: a pattern of the names of its tests that take minutes of the real clock. ctest starts
# them before all others, then the program's other tests, then the busy tests of every program:
# started late, the longest would end the run minutes after everything else had.
function(lumora_folder_tests name)
  cmake_parse_arguments(ARG "WIDGETS;REAL_CLOCK;PRIVATE_NETWORK" "TIMEOUT;LONGEST" "LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Under the sanitizers a test takes several times as long.
  if(LUMORA_SANITIZE OR LUMORA_SANITIZE_THREAD)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A sub-folder with a CMakeLists of its own (tests/network/ui) is a test program of its own.
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  # A folder whose tests are still to be written has no test program yet.
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Line tables are all a failing test or a sanitizer report needs; full debug information
  # for every test program would double the link and compile work.
  target_compile_options(${name} PRIVATE -g1)
  # The test programs' own sources are compiled without optimisation in the optimised builds
  # (the libraries they test keep theirs): a fifth less processor time for a whole build, and
  # the tests spend their time in the libraries.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  lumora_unity(${name})
  set(environment "QT_QPA_PLATFORM=offscreen;TZ=Europe/London")
  if(ARG_WIDGETS AND ARG_PRIVATE_NETWORK)
    message(FATAL_ERROR "${name}: no test main has both widgets and a private network yet")
  elseif(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE lumora_widget_test_support ${ARG_LINKS})
    set(environment "${environment};QT_FONT_DPI=96")
  elseif(ARG_PRIVATE_NETWORK)
    target_link_libraries(${name} PRIVATE lumora_private_network_test_support ${ARG_LINKS})
  else()
    target_link_libraries(${name} PRIVATE lumora_test_support ${ARG_LINKS})
  endif()
  if(ARG_REAL_CLOCK)
    set(scheduling "LABELS real-clock RESOURCE_GROUPS programs:1 COST \${cost}")
    set_property(GLOBAL APPEND PROPERTY LUMORA_REAL_CLOCK_PROGRAMS ${name})
  else()
    set(scheduling "LABELS busy RESOURCE_GROUPS cpus:1")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The discovered tests get their properties here, from the list of their names the discovery
  # leaves: given to the discovery, a list value such as the environment would spill into the
  # names after it, and the timeout and the scheduling would be lost.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  set(longest "${ARG_LONGEST}")
  if(NOT longest)
    set(longest "^$")
  endif()
  file(WRITE ${properties_file}
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set(cost 100)\n"
       "  if(test MATCHES \"${longest}\")\n"
       "    set(cost 1000)\n"
       "  endif()\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\" TIMEOUT ${ARG_TIMEOUT} ${scheduling})\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()
