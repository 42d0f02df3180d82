# Every test names its tier in its ctest LABELS, one of
#   fast  needs neither a copy of the Wine prefix, nor an installer, nor a
#         soak: `./tav check` runs these (ctest -L fast) after each change;
#   lab   everything else; `./tav test` runs every tier on both builds.
# Name it with TIER on tav_test() and its relatives, with tav_tier(), or with
#   set_tests_properties(<test> PROPERTIES LABELS fast)
# The build fails while any test names none (tav_check_test_tiers below), so
# that no test drops out of both runs unseen.
set(TAV_TEST_TIERS fast lab)

# tav_tier(<fast|lab> test...)
function(tav_tier tier)
  if(NOT tier IN_LIST TAV_TEST_TIERS)
    message(FATAL_ERROR "tav_tier: '${tier}' is no tier (${TAV_TEST_TIERS})")
  endif()
  set_tests_properties(${ARGN} PROPERTIES LABELS ${tier})
endfunction()

# At every build, after the test list is written: each test has exactly one
# tier among its labels. (CMake 3.25 reads a test's properties only in the
# folder that made it, so the check reads ctest's own account instead.)
function(tav_check_test_tiers)
  add_custom_target(test_tiers ALL
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} "-DTIERS=${TAV_TEST_TIERS}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_test_tiers.cmake
    COMMENT "Every test names its tier"
    VERBATIM)
endfunction()
