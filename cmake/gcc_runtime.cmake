# Link options that replace parts of GCC's C++ runtime in the shipped library
# (TAV_RUNTIME_LINK_OPTIONS, used by library/CMakeLists.txt). Included by both
# toolchain files, which set TAV_C_SYMBOL_PREFIX ("_" where C names carry one).
# Each entry names a libstdc++ symbol by its mangled name as GCC 12 spells it.
# Should a name stop matching, the part it replaces links again unnoticed by
# the linker: tests/library/shipped_file_test.py finds that part's text in the
# file (and the file over its size limit).

set(TAV_RUNTIME_LINK_OPTIONS "")
function(tav_resolve_runtime_symbol mangled replacement)
  list(APPEND TAV_RUNTIME_LINK_OPTIONS
       "-Wl,--defsym,${TAV_C_SYMBOL_PREFIX}${mangled}=${TAV_C_SYMBOL_PREFIX}${replacement}")
  set(TAV_RUNTIME_LINK_OPTIONS "${TAV_RUNTIME_LINK_OPTIONS}" PARENT_SCOPE)
endfunction()

# The default terminate handler prints the demangled type of the exception,
# which links the C++ demangler and stdio (their size: BENCHMARKS.md, "The
# size of tavlayer.ocx"). The library never lets an
# exception reach terminate; when a fault does, abort ends the process as surely.
tav_resolve_runtime_symbol(_ZN9__gnu_cxx27__verbose_terminate_handlerEv abort)

# The helpers libstdc++ throws its own exceptions through (std::__throw_*):
# linking any of them links them all, with every standard exception class and
# the string and printing code behind their messages. The replacements are in
# library/standard_library_failures.cpp.
tav_resolve_runtime_symbol(_ZSt17__throw_bad_allocv tav_standard_library_out_of_memory)
tav_resolve_runtime_symbol(_ZSt28__throw_bad_array_new_lengthv tav_standard_library_bad_array_new_length)
foreach(helper
    _ZSt16__throw_bad_castv
    _ZSt18__throw_bad_typeidv
    _ZSt21__throw_bad_exceptionv
    _ZSt19__throw_logic_errorPKc
    _ZSt20__throw_domain_errorPKc
    _ZSt24__throw_invalid_argumentPKc
    _ZSt20__throw_length_errorPKc
    _ZSt20__throw_out_of_rangePKc
    _ZSt24__throw_out_of_range_fmtPKcz
    _ZSt21__throw_runtime_errorPKc
    _ZSt19__throw_range_errorPKc
    _ZSt22__throw_overflow_errorPKc
    _ZSt23__throw_underflow_errorPKc)
  tav_resolve_runtime_symbol(${helper} tav_standard_library_check_failed)
endforeach()
