# Embeds this build's tavlayer.tlb in a test executable as its TYPELIB 1, so
# that controls linked into the test find their type information the way they
# do in tavlayer.ocx: in their own module.
function(tav_embed_type_library target)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_type_library.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 TYPELIB \"${TAVLAYER_TLB}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TAVLAYER_TLB})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} tavlayer_generated)
endfunction()
