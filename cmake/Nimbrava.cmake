# nimbrava_library(<name> <folder> [LINKS ...] [PKGS ...])
# A library made of every source in <folder>; its headers are reached as <name>/Header.h.
function(nimbrava_platform_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# nimbrava_test(<label> <folder-name> LINKS ...)
# One test binary for the folder it is called from, every *.cpp in it, labelled for ctest -L.
function(nimbrava_test label)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _name "test_${_rel}")
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${_name} ${_sources})
  target_link_libraries(${_name} PRIVATE ${ARG_LINKS} NimbravaTestSupport GTest::gtest GTest::gmock)
  target_precompile_headers(${_name} PRIVATE ${NIMBRAVA_PLATFORM_PCH} <gtest/gtest.h>)
  add_test(NAME ${_name} COMMAND ${_name})
  set_tests_properties(${_name} PROPERTIES LABELS ${label}
    ENVIRONMENT "NIMBRAVA_RESOURCES=${NIMBRAVA_RESOURCES_DIR};NIMBRAVA_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
endfunction()

# nimbrava_framework_library(<name> [LINKS ...] [PRIVATE_LINKS ...])
# One of the in-house shared libraries: every source in its folder; headers are reached as <name>/Header.h.
# Its exported C functions keep their plain names (extern "C"), so a program can bind them with dlsym.
function(nimbrava_framework_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/frameworks)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_precompile_headers(${name} PRIVATE ${NIMBRAVA_PLATFORM_PCH})
endfunction()
