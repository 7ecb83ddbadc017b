# Zydis, which encodes the instructions `zentorik time` is given and decodes
# what each one reads and writes: the target zentorik_zydis for whatever
# links it. 64-bit builds only: on Linux the system's (Debian's
# libzydis-dev), on Windows the copy cross-built for MinGW-w64
# (ZydisWindows.cmake, where the tree has it). The 32-bit builds have none;
# ZENTORIK_HAVE_ZYDIS says which.
set(ZENTORIK_HAVE_ZYDIS OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/ZydisWindows.cmake OPTIONAL)
  else()
    find_package(zydis 4 CONFIG)
    if(NOT zydis_FOUND)
      message(FATAL_ERROR "Zydis not found: bash scripts/install-deps.sh run installs it (libzydis-dev)")
    endif()
  endif()
  if(TARGET Zydis::Zydis)
    add_library(zentorik_zydis INTERFACE)
    target_link_libraries(zentorik_zydis INTERFACE Zydis::Zydis)
    set(ZENTORIK_HAVE_ZYDIS ON)
  endif()
endif()
