# Zydis and Zycore for the 64-bit Windows build: the static libraries that
# scripts/zydis-mingw.sh cross-builds from Debian's source packages into
# build/zydis/win64 (or wherever ZENTORIK_ZYDIS_PREFIX says), found by the
# same find_package(zydis) that finds the system's on Linux, as the same
# target, Zydis::Zydis (which brings Zycore::Zycore and the static-build
# definitions with it).
#
# The toolchain file keeps packages, libraries and headers to the MinGW-w64
# root (/usr/x86_64-w64-mingw32), so that nothing of the Linux host is found;
# the prefix joins that search as a root of its own.
#
# The 32-bit build has no Zydis; including this there does nothing.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZENTORIK_ZYDIS_PREFIX "${PROJECT_SOURCE_DIR}/build/zydis/win64" CACHE PATH
      "Zydis and Zycore cross-built for the 64-bit Windows build (scripts/zydis-mingw.sh)")
  if(NOT ZENTORIK_ZYDIS_PREFIX IN_LIST CMAKE_FIND_ROOT_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH "${ZENTORIK_ZYDIS_PREFIX}")
  endif()
  find_package(zydis 4 CONFIG QUIET)
  if(NOT zydis_FOUND)
    message(FATAL_ERROR "Zydis for the 64-bit Windows build not found in ${ZENTORIK_ZYDIS_PREFIX}: "
                        "bash scripts/zydis-mingw.sh ${ZENTORIK_ZYDIS_PREFIX} builds it there "
                        "(scripts/test-windows.sh runs it before it configures build/win64)")
  endif()
endif()
