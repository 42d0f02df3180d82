# Cross build for i686 Windows with the mingw-w64 posix-thread compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAV_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${TAV_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAV_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TAV_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Parts of GCC's C++ runtime the shipped library replaces (see the file).
set(TAV_C_SYMBOL_PREFIX "_")
include(${CMAKE_CURRENT_LIST_DIR}/gcc_runtime.cmake)
