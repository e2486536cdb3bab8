# cmake -DBUILD_DIR=<tree> -DPROBES=<name:header;...> -P build_probes.cmake
# Builds each probe; each must fail, and because its header was not found.
foreach(_probe ${PROBES})
  string(REGEX REPLACE ":.*" "" _name "${_probe}")
  string(REGEX REPLACE "^[^:]*:" "" _header "${_probe}")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_${_name}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0)
    message(FATAL_ERROR "layer_probe_${_name} compiled: code above the platform can include <${_header}>")
  endif()
  string(FIND "${_out}" "${_header}: No such file or directory" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "layer_probe_${_name} failed, but not for want of <${_header}>:\n${_out}")
  endif()
  message(STATUS "layer_probe_${_name}: <${_header}> not found above the platform, as it must be")
endforeach()
