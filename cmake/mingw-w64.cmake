# Cross-compiling for Windows with the MinGW-w64 compilers of Debian. Included
# by mingw-w64-i686.cmake and mingw-w64-x86_64.cmake, which set
# ZENTORIK_MINGW_TRIPLE and ZENTORIK_MINGW_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ZENTORIK_MINGW_PROCESSOR})

# The -posix compilers: the win32-thread ones have no std::mutex, and
# GoogleTest does not build without it.
set(_zentorik_packages
    "g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64")
find_program(CMAKE_C_COMPILER NAMES ${ZENTORIK_MINGW_TRIPLE}-gcc-posix)
find_program(CMAKE_CXX_COMPILER NAMES ${ZENTORIK_MINGW_TRIPLE}-g++-posix)
find_program(CMAKE_RC_COMPILER NAMES ${ZENTORIK_MINGW_TRIPLE}-windres)
find_program(CMAKE_OBJDUMP NAMES ${ZENTORIK_MINGW_TRIPLE}-objdump)
foreach(_tool CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_RC_COMPILER CMAKE_OBJDUMP)
  if(NOT ${_tool})
    message(FATAL_ERROR "${ZENTORIK_MINGW_TRIPLE}: ${_tool} not found "
                        "(Debian packages: ${_zentorik_packages}; "
                        "bash scripts/install-deps.sh windows installs them)")
  endif()
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${ZENTORIK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Wine loader that runs this build's programs. /usr/bin/wine starts Wine's
# 32-bit loader first, which hands a 64-bit program on to the 64-bit one;
# some kernels run no 32-bit program at all (a guest under a second
# hypervisor layer), and there that start fails for every .exe. So the
# 64-bit build's programs go to the 64-bit loader itself.
if(ZENTORIK_MINGW_TRIPLE MATCHES "^x86_64")
  find_program(ZENTORIK_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine
               DOC "The Wine loader that runs this build's .exe files")
  if(NOT ZENTORIK_WINE_LOADER)
    set(ZENTORIK_WINE_LOADER wine CACHE STRING "The Wine loader that runs this build's .exe files" FORCE)
  endif()
else()
  set(ZENTORIK_WINE_LOADER wine CACHE STRING "The Wine loader that runs this build's .exe files")
endif()

# CTest runs the .exe tests under Wine, in the prefix that WINEPREFIX names or
# else in one of this build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine;${ZENTORIK_WINE_LOADER}")
