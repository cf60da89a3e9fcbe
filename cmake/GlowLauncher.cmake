# glow_add_launched_program(TARGET OUTPUT_NAME REPORT OBJECTS): the program TARGET, written to the
# application folder as OUTPUT_NAME, is the launcher carrying the Qt program built from the object
# library OBJECTS as a shared object. REPORT says how a missing runtime is reported:
# kReportWindow (a message window as well as standard error) or kReportQuiet (standard error only;
# with --desktop also the system log).
#
# Everything that ships is stripped: the shared object before the launcher takes it in, the launcher
# after it is linked. The debugging information stays in the build folder as <OUTPUT_NAME>.debug.
function(glow_add_launched_program target output_name report objects)
  set(object ${target}_program)
  add_library(${object} SHARED)
  target_link_libraries(${object} PRIVATE ${objects})
  set_target_properties(${object} PROPERTIES
    OUTPUT_NAME ${target}Program
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

  set(stripped ${CMAKE_CURRENT_BINARY_DIR}/${target}Program.stripped.so)
  set(debug ${CMAKE_CURRENT_BINARY_DIR}/${output_name}.debug)
  add_custom_command(
    OUTPUT ${stripped}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${object}> ${debug}
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --add-gnu-debuglink=${debug} $<TARGET_FILE:${object}> ${stripped}
    DEPENDS ${object}
    COMMENT "Stripping the program carried by ${output_name}"
    VERBATIM)

  # The part that carries the object: its bytes in a section of their own, and the report kind.
  set(carrier ${CMAKE_CURRENT_BINARY_DIR}/${target}Carrier.c)
  file(WRITE ${carrier}.in
    "/* ${output_name}: the program object carried by the launcher (generated). */\n"
    "#include \"Launcher.h\"\n"
    "__asm__(\".section .rodata.glow_program,\\\"a\\\",@progbits\\n\"\n"
    "        \".balign 64\\n.globl glow_program_begin\\nglow_program_begin:\\n\"\n"
    "        \".incbin \\\"@GLOW_STRIPPED@\\\"\\n\"\n"
    "        \".globl glow_program_end\\nglow_program_end:\\n.previous\\n\");\n"
    "const LauncherReportKind glow_launcher_report = @GLOW_REPORT@;\n")
  set(GLOW_STRIPPED ${stripped})
  set(GLOW_REPORT ${report})
  configure_file(${carrier}.in ${carrier} @ONLY)
  set_source_files_properties(${carrier} PROPERTIES OBJECT_DEPENDS ${stripped})

  add_executable(${target} ${CMAKE_SOURCE_DIR}/launcher/Launcher.c ${carrier})
  target_link_libraries(${target} PRIVATE glow_launcher)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} C_STANDARD 11 C_EXTENSIONS ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
