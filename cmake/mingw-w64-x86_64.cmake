# Cross build for 64-bit Windows with mingw-w64. The posix thread model gives std::thread;
# the runtime is linked in statically, so a program needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RUKT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RUKT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUKT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RUKT_MINGW_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Headers and libraries from the mingw sysroot and from any root given on the command line
# (the folder the third-party libraries were built into); programs from this machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RUKT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run through Wine, all in one prefix inside the build folder. The prefix
# takes its code page from the locale, so the Japanese one must exist (tools/windows.sh).
find_program(RUKT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RUKT_WINE AND CMAKE_BINARY_DIR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
          LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 DISPLAY= bash
          ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_test.sh ${RUKT_WINE})
endif()
