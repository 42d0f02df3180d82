# tav_control_test(name source... [LIBS lib...])  (tier fast)
# A test of controls linked into the test executable (with this build's type
# library embedded, as in tavlayer.ocx), hosted in Wine's container and
# driven through the registered simulated SDK. Include the fixture headers as
# "tests/support/...".
include(${PROJECT_SOURCE_DIR}/tests/framework/type_library_resource.cmake)

function(tav_control_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  tav_test(${name} ${T_UNPARSED_ARGUMENTS} TIER fast LIBS sdk ${T_LIBS} DEPENDS tavsim FIXTURES simulator_registered)
  tav_embed_type_library(${name})
endfunction()

# tav_library_control_test(name source...)  (tier fast)
# The same controls as the built tavlayer.ocx serves them, loaded from its file.
function(tav_library_control_test name)
  tav_test(${name} ${ARGN} TIER fast LIBS sdk tavlayer_interfaces DEPENDS tavlayer tavsim FIXTURES simulator_registered)
endfunction()

# tav_at_resolution_test(name PIXELS_PER_INCH n FILTER filter TESTS target...)
# The FILTER's cases of the given tests again, on a screen of n pixels per inch
# (a private copy of the clean prefix, the simulator registered there: tier lab).
function(tav_at_resolution_test name)
  cmake_parse_arguments(T "" "PIXELS_PER_INCH;FILTER" "TESTS" ${ARGN})
  set(runs "")
  foreach(test ${T_TESTS})
    if(runs)
      string(APPEND runs " && ")
    endif()
    string(APPEND runs "${TAV_LAUNCHER} $<TARGET_FILE:${test}> --gtest_brief=1 --gtest_filter=${T_FILTER}")
  endforeach()
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/run_at_resolution.sh
            ${CMAKE_CURRENT_BINARY_DIR}/at_${T_PIXELS_PER_INCH} ${T_PIXELS_PER_INCH} $<TARGET_FILE:tavsim> --
            bash -c "${runs}")
  set_tests_properties(${name} PROPERTIES RUN_SERIAL ON LABELS lab)
  tav_name_launches(${name})
endfunction()
