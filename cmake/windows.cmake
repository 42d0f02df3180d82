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
