# Flags every Windows artifact shares: static runtime, only system DLLs imported.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_compile_options(-Wall -Wextra -Wno-unknown-pragmas -Wno-cast-function-type)
add_link_options(-static -Wl,--enable-stdcall-fixup)

# A COM DLL: exports only what its .def file names.
function(tav_com_dll target def)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_sources(${target} PRIVATE ${def})
  target_link_options(${target} PRIVATE -Wl,--kill-at)
  target_link_libraries(${target} PRIVATE ole32 oleaut32 uuid user32 gdi32 advapi32)
endfunction()

# Code that goes into the shipped tavlayer.ocx: compiled for size, each
# function and datum in its own section so that the link keeps only what is
# reached, and with debug information, which the link moves into a file of its
# own beside the library (tav_split_debug_information).
# TAV_LIBRARY_CODE: no interface of it is served without its entries
# (framework/boundary.h).
function(tav_shipped_code target)
  target_compile_options(${target} PRIVATE -Os -g -ffunction-sections -fdata-sections)
  target_compile_definitions(${target} PRIVATE TAV_LIBRARY_CODE)
endfunction()

# After the link: <module>.debug beside the module keeps its debug information
# and symbols, and the module itself is stripped and names that file in its
# .gnu_debuglink section (where gdb and addr2line look for it). Tests and the
# demo use the stripped module, as installed.
function(tav_split_debug_information target)
  set(objcopy ${TAV_TRIPLE}-objcopy)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
