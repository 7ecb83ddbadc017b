# 64-bit Windows (x86-64) with MinGW-w64:
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(ZENTORIK_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZENTORIK_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
