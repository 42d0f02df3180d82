# tav_control_test(name source... [LIBS lib...])
# A test of controls linked into the test executable (with this build's type
# library embedded, as in tavlayer.ocx), hosted in Wine's container and
# driven through the registered simulated SDK. Include the fixture headers as
# "tests/support/...".
include(${PROJECT_SOURCE_DIR}/tests/framework/type_library_resource.cmake)

function(tav_control_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  tav_test(${name} ${T_UNPARSED_ARGUMENTS} LIBS sdk ${T_LIBS} DEPENDS tavsim FIXTURES simulator_registered)
  tav_embed_type_library(${name})
endfunction()
