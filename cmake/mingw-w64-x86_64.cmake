# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, whose
# libstdc++ has std::thread and std::mutex). Used by scripts/windows for the libraries it builds
# and for the program itself. TAVEL_WINDOWS_PREFIX names the folder of the libraries built for
# Windows (Qt, libjpeg-turbo, libxlsxwriter).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TAVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVEL_MINGW}-windres)

# Libraries and headers only from the Windows side; programs (moc, rcc, nasm) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TAVEL_MINGW})
if(DEFINED ENV{TAVEL_WINDOWS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TAVEL_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
