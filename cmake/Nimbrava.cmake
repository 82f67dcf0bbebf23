# The functions that make the libraries and test binaries from the folders they are called in.

# nimbrava_platform_library(<name> [LINKS ...] [PRIVATE_LINKS ...])
# A stand-in: a shared library of every .cpp in the calling folder, listed in the global property
# NIMBRAVA_PLATFORM_LIBRARIES (the application links all of them but UIKitHost); its headers are reached
# as <folder>/Header.h from platform/.
function(nimbrava_platform_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${_sources})
  set_property(GLOBAL APPEND PROPERTY NIMBRAVA_PLATFORM_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# nimbrava_test(<label> [RECURSIVE] [TIMEOUT <seconds>] [SHARDS <n>] LINKS ...)
# One test binary for the folder it is called from, every *.cpp in it (RECURSIVE: and in its subfolders,
# which then reach the folder's shared test headers by their plain names), labelled for ctest -L.
# A hang is a failure: ctest ends the binary after NIMBRAVA_TEST_TIMEOUT seconds, or TIMEOUT where a binary
# needs longer. The default is some six times the slowest binary (test_app_common, about 20 s on a loaded machine).
# SHARDS: the binary's tests split over n ctest tests <name>_<i>of<n> (GoogleTest's sharding), each a process of
# its own with its own artifacts folder, so a binary whose tests wait on services and devices runs side by side
# with itself. ctest starts the binaries with the longest time-out first, as they are the long ones.
set(NIMBRAVA_TEST_TIMEOUT 120)
function(nimbrava_test label)
  cmake_parse_arguments(ARG "RECURSIVE" "TIMEOUT;SHARDS" "LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${NIMBRAVA_TEST_TIMEOUT})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  # The sanitizers' checks make a binary some two to three times slower.
  if(NIMBRAVA_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _name "test_${_rel}")
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT _sources)
    return()
  endif()
  add_executable(${_name} ${_sources})
  if(ARG_RECURSIVE)
    target_include_directories(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${_name} PRIVATE ${ARG_LINKS} NimbravaTestSupport GTest::gtest GTest::gmock NimbravaAllocator)
  # One precompiled header serves every test binary: it holds only standard and test-framework headers.
  if(NOT TARGET NimbravaTestPch)
    # An executable, so that it is compiled with the test binaries' flags (position-independent executable code).
    file(WRITE ${CMAKE_BINARY_DIR}/NimbravaTestPch.cpp "int main() { return 0; }\n")
    add_executable(NimbravaTestPch ${CMAKE_BINARY_DIR}/NimbravaTestPch.cpp)
    target_link_libraries(NimbravaTestPch PRIVATE GTest::gtest)
    target_precompile_headers(NimbravaTestPch PRIVATE ${NIMBRAVA_PLATFORM_PCH} <gtest/gtest.h>)
  endif()
  target_precompile_headers(${_name} REUSE_FROM NimbravaTestPch)
  foreach(_shard RANGE 1 ${ARG_SHARDS})
    if(ARG_SHARDS EQUAL 1)
      set(_test ${_name})
      set(_environment "NIMBRAVA_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
    else()
      set(_test ${_name}_${_shard}of${ARG_SHARDS})
      math(EXPR _index "${_shard} - 1")
      set(_environment "NIMBRAVA_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts/${_test}" "GTEST_TOTAL_SHARDS=${ARG_SHARDS}"
                       "GTEST_SHARD_INDEX=${_index}")
    endif()
    add_test(NAME ${_test} COMMAND ${_name})
    # "cpu": the binaries compute; scripts/test gives them two slots a processor (tests/integration's walks,
    # which mostly wait, have slots of their own).
    set_tests_properties(${_test} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT}
      RESOURCE_GROUPS "cpu:1" ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR};${_environment}")
    # A sanitized binary run by ctest alone still ignores the font libraries' process-long caches.
    if(NIMBRAVA_SANITIZE)
      set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT
                   "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
    endif()
  endforeach()
endfunction()

# nimbrava_framework_library(<name> [LINKS ...] [PRIVATE_LINKS ...])
# One of the in-house libraries, made the same way with the standard headers precompiled; its headers are
# reached as <name>/Header.h from frameworks/.
function(nimbrava_framework_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/frameworks)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_precompile_headers(${name} PRIVATE ${NIMBRAVA_PLATFORM_PCH})
endfunction()
