# Helpers that give every folder the same shape: a static library made of the
# folder's sources, our warnings, the repository root on the include path.

function(pennacrest_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PENNACREST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# pennacrest_library(NAME DIR <dir> [DEPS ...])
# Sources are globbed so that adding a file needs no edit here.
function(pennacrest_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    pennacrest_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pennacrest_test(NAME DIR <dir> DEPS ...): one GoogleTest binary per folder.
#
# Tests that start threads (their own, or the jobs service's) carry the ctest label
# "threaded", which CI runs under ThreadSanitizer. The suites that do are listed in
# <dir>/threaded-suites.txt, one suite name a line ("#" starts a comment; "*" labels every
# test of the binary): a new threaded suite is covered by adding its name there.
function(pennacrest_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PENNACREST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PENNACREST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  pennacrest_warnings(${name})
  set(threaded_list ${ARG_DIR}/threaded-suites.txt)
  set(suites "")
  if(EXISTS ${threaded_list})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${threaded_list})
    file(STRINGS ${threaded_list} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line)
        list(APPEND suites ${line})
      endif()
    endforeach()
  endif()
  if("*" IN_LIST suites)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS threaded)
  elseif(suites)
    # Plain, typed ("Suite/0") and parameterised ("Prefix/Suite") forms of each suite.
    set(patterns "")
    foreach(suite IN LISTS suites)
      list(APPEND patterns "${suite}.*" "${suite}/*.*" "*/${suite}.*")
    endforeach()
    list(JOIN patterns ":" filter)
    gtest_discover_tests(${name} TEST_FILTER "${filter}" DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS threaded)
    gtest_discover_tests(${name} TEST_FILTER "-${filter}" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
