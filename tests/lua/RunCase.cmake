# Runs one script-level case through pennacrest and checks its exit code and its log.
#   -DBIN=<pennacrest> -DGAME=<game folder> -DDATA=<data folder, emptied first>
#   -DARGS=<arguments, separated by |> -DEXIT=<expected exit code, default 0>
#   -DEXPECT=<regexes, separated by |, that must appear in this order>
#   -DFORBID=<regexes, separated by |, that must not appear>
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" expect "${EXPECT}")
string(REPLACE "|" ";" forbid "${FORBID}")
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()

file(REMOVE_RECURSE "${DATA}")
execute_process(
  COMMAND "${BIN}" run "${GAME}" --data "${DATA}" ${args}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  TIMEOUT 120)
message("${out}")

set(failed "")
if(NOT "${rc}" STREQUAL "${EXIT}")
  string(APPEND failed "exit code ${rc}, expected ${EXIT}\n")
endif()

set(rest "${out}")
foreach(re IN LISTS expect)
  string(REGEX MATCH "${re}" found "${rest}")
  if(found STREQUAL "")
    string(APPEND failed "missing (in order): ${re}\n")
  else()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" len)
    math(EXPR next "${at} + ${len}")
    string(SUBSTRING "${rest}" ${next} -1 rest)
  endif()
endforeach()

# A sanitizer finding fails every case, also one that expects a non-zero exit code (the
# address and undefined-behaviour sanitizers exit with 1 too).
list(APPEND forbid "ERROR: AddressSanitizer" "ERROR: LeakSanitizer" "WARNING: ThreadSanitizer"
  "runtime error: ")
foreach(re IN LISTS forbid)
  if("${out}" MATCHES "${re}")
    string(APPEND failed "unexpected: ${re}\n")
  endif()
endforeach()

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
