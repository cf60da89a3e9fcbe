# A changed Ruffle release stops the build with a message that names what moved.
# usage: cmake -DRUFFLE_DIR=DIR -DWORK=DIR -P ruffle-release-check.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/RuffleRelease.cmake)
file(READ ${RUFFLE_DIR}/ruffle.js js)

# The pinned release passes and names the core and the .wasm.
execute_process(COMMAND ${CMAKE_COMMAND} -DRUFFLE_DIR=${RUFFLE_DIR} -P ${check}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "core core\\.ruffle\\.[0-9a-f]+\\.js\nwasm [0-9a-f]+\\.wasm")
  message(FATAL_ERROR "the pinned release does not pass:\n${out}")
endif()

# case name; text replaced in ruffle.js; its replacement; what the message must say
set(cases
  "panic hook|panic(e){if(this.panicked)|panic(e){if(this.stopped)|panic handler's start"
  "core chunk|655:\"|656:\"|chunk 655"
  "core wasm|797(e,n,a){e.exports=a.p+|798(e,n,a){e.exports=a.p+|module 797")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 from)
  list(GET fields 2 to)
  list(GET fields 3 expect)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  string(REPLACE "${from}" "${to}" changed "${js}")
  if(changed STREQUAL js)
    message(FATAL_ERROR "${name}: the fixture text '${from}' is not in ruffle.js")
  endif()
  file(WRITE ${dir}/ruffle.js "${changed}")
  file(COPY ${RUFFLE_DIR}/package.json DESTINATION ${dir})
  file(GLOB parts RELATIVE ${RUFFLE_DIR} ${RUFFLE_DIR}/core.ruffle.*.js ${RUFFLE_DIR}/*.wasm)
  foreach(part IN LISTS parts)
    file(TOUCH ${dir}/${part})
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DRUFFLE_DIR=${dir} -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${expect}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: expected a failure naming '${expect}', got (${rc}):\n${out}")
  endif()
  message("PASS: ${name}")
endforeach()
file(REMOVE_RECURSE ${WORK})
