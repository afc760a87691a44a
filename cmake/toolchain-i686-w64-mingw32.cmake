# Cross build for i686 Windows with mingw-w64. The win32 thread model is preferred: the library
# uses no threads, and the posix model would pull in libwinpthread-1.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(FENMARK_MINGW_TRIPLE i686-w64-mingw32)
foreach(suffix -win32 "")
  find_program(FENMARK_MINGW_CC ${FENMARK_MINGW_TRIPLE}-gcc${suffix})
  find_program(FENMARK_MINGW_CXX ${FENMARK_MINGW_TRIPLE}-g++${suffix})
endforeach()
if(NOT FENMARK_MINGW_CC OR NOT FENMARK_MINGW_CXX)
  message(FATAL_ERROR "${FENMARK_MINGW_TRIPLE} compilers not found (scripts/install-windows-deps.sh)")
endif()
set(CMAKE_C_COMPILER ${FENMARK_MINGW_CC})
set(CMAKE_CXX_COMPILER ${FENMARK_MINGW_CXX})
set(CMAKE_RC_COMPILER ${FENMARK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FENMARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
