# The test fuzz_replay: runs every fuzz target (fuzz/fuzz_*.cpp) once over each file of
# its seed corpus, fuzz/corpus/<target>/, and of its reproducers, fuzz/reproducers/<target>/
# (inputs that once made it fail). Fails when a target crashes, aborts or runs longer
# than its bound, when a target has no input, and when a folder of inputs names no target.
#
#   cmake -DFUZZ_SOURCE=<fuzz/> -DFUZZ_BINARY=<folder of the built targets> -P replay.cmake
cmake_minimum_required(VERSION 3.25)
set(bound 120) # seconds for one target over all its inputs

file(GLOB sources RELATIVE ${FUZZ_SOURCE} ${FUZZ_SOURCE}/fuzz_*.cpp)
list(TRANSFORM sources REPLACE "\\.cpp$" "")
file(GLOB folders RELATIVE ${FUZZ_SOURCE} ${FUZZ_SOURCE}/corpus/* ${FUZZ_SOURCE}/reproducers/*)
foreach(folder IN LISTS folders)
  get_filename_component(target ${folder} NAME)
  if(IS_DIRECTORY ${FUZZ_SOURCE}/${folder} AND NOT target IN_LIST sources)
    message(SEND_ERROR "${folder}: no fuzz target ${target}.cpp replays it")
  endif()
endforeach()

foreach(target IN LISTS sources)
  file(GLOB inputs LIST_DIRECTORIES false
       ${FUZZ_SOURCE}/corpus/${target}/* ${FUZZ_SOURCE}/reproducers/${target}/*)
  list(LENGTH inputs count)
  if(count EQUAL 0)
    message(SEND_ERROR "${target}: no input in corpus/${target}/ or reproducers/${target}/")
    continue()
  endif()
  string(TIMESTAMP start "%s")
  execute_process(COMMAND ${FUZZ_BINARY}/${target} ${inputs}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT ${bound})
  string(TIMESTAMP end "%s")
  math(EXPR seconds "${end} - ${start}")
  if(result STREQUAL "0")
    message(STATUS "${target}: ${count} inputs, ${seconds} s")
  else()
    message(SEND_ERROR "${target} failed (${result}) after ${seconds} s:\n${output}")
  endif()
endforeach()
