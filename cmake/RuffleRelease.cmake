# RuffleRelease: finds in the pinned Ruffle release what the build and the injection depend on.
#
# glow_ruffle_release(DIR) sets ruffle_core (the extensions core's script), ruffle_wasm (its .wasm)
# and ruffle_panic_hook (the start of Ruffle's panic handler, where the injection hooks in). They
# are read from the minified ruffle.js, so they depend on the text of one release: when a new
# release moves them, the build stops with a message that says what is missing, instead of
# building a player that fails, or an injection that silently does nothing.
#
# Run as a script (cmake -DRUFFLE_DIR=DIR -P RuffleRelease.cmake) it checks DIR and prints the names.

function(glow_ruffle_release dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/ruffle.js ${dir}/package.json)
  file(READ ${dir}/ruffle.js js)
  set(version "?")
  if(EXISTS ${dir}/package.json)
    file(READ ${dir}/package.json package)
    string(JSON version ERROR_VARIABLE _ GET "${package}" version)
  endif()

  # The loader maps chunk 655 to the extensions core and module 797 to its .wasm.
  set(problems "")
  unset(CMAKE_MATCH_1)
  string(REGEX MATCH "655:\"([0-9a-f]+)\"" _ "${js}")
  set(core "")
  if(NOT CMAKE_MATCH_1)
    list(APPEND problems "ruffle.js no longer names the extensions core as chunk 655")
  else()
    set(core core.ruffle.${CMAKE_MATCH_1}.js)
    if(NOT EXISTS ${dir}/${core})
      list(APPEND problems "chunk 655 is ${core}, which is not there")
    endif()
  endif()

  unset(CMAKE_MATCH_1)
  string(REGEX MATCH "797\\(e,n,a\\){e.exports=a.p\\+\"([0-9a-f]+\\.wasm)\"" _ "${js}")
  set(wasm "")
  if(NOT CMAKE_MATCH_1)
    list(APPEND problems "ruffle.js no longer names the extensions .wasm as module 797")
  else()
    set(wasm ${CMAKE_MATCH_1})
    if(NOT EXISTS ${dir}/${wasm})
      list(APPEND problems "module 797 is ${wasm}, which is not there")
    endif()
  endif()

  # A movie that cannot start hides its player (RuffleInjection.cpp): the injection inserts its
  # code right after this text, which must be there exactly once.
  set(hook "panic(e){if(this.panicked)return;")
  string(FIND "${js}" "${hook}" first)
  string(FIND "${js}" "${hook}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    list(APPEND problems "the panic handler's start '${hook}' is not in ruffle.js exactly once")
  endif()

  if(problems)
    string(REPLACE ";" "\n  " problems "${problems}")
    message(FATAL_ERROR "Ruffle ${version} in ${dir} is not the text this build was written for "
      "(Ruffle 0.6.0):\n  ${problems}\nLook the new text up in ruffle.js and update "
      "cmake/RuffleRelease.cmake (or pin the release in package.json again).")
  endif()
  set(ruffle_core ${core} PARENT_SCOPE)
  set(ruffle_wasm ${wasm} PARENT_SCOPE)
  set(ruffle_panic_hook "${hook}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  glow_ruffle_release(${RUFFLE_DIR})
  message("core ${ruffle_core}\nwasm ${ruffle_wasm}")
endif()
