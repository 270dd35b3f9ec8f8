# Cross-builds for 64-bit Windows with mingw-w64 on Debian. The posix thread
# model: the win32 one has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(COLORDEMO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${COLORDEMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_C_COMPILER ${COLORDEMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_RC_COMPILER ${COLORDEMO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${COLORDEMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beside it: the C++ runtime, the thread library
# and the stack protector's library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
