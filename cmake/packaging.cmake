# What `cmake --install` installs and the release packages CPack makes of it:
#   Linux:   the console program under the prefix; zentorik_VERSION_ARCH.deb
#            and zentorik-VERSION-linux-PROCESSOR.tar.gz
#   Windows: zentorik-VERSION-win32.zip / -win64.zip with the stripped
#            zentorik.exe (the one the UI tests run) and zentorik-cli.exe (the
#            one the console tests run), README.txt, LICENSE.txt and the
#            records' JSON Schema
# scripts/package.sh runs CPack in each build tree and writes SHA256SUMS.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME zentorik)
set(CPACK_PACKAGE_VENDOR "the Zentorik developers")
# The project has no mail domain of its own yet: the default is a placeholder
# in .invalid, a domain that can never be registered, so no mail to it reaches
# a stranger. Whoever publishes a .deb sets their own name and address here.
set(ZENTORIK_MAINTAINER "Zentorik developers <maintainer@zentorik.invalid>" CACHE STRING
    "The .deb's Maintainer and the changelog's signature: Name <address>")
set(CPACK_PACKAGE_CONTACT "${ZENTORIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "measures the x86 processor: frequency, clock period, MIPS, FLOPS, OR timing")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_THREADS 0)  # compress on every core

if(WIN32)
  # The stripped copies that the UI tests and the console tests run, byte
  # for byte.
  install(PROGRAMS ${ZENTORIK_RELEASE_EXE} ${ZENTORIK_RELEASE_CLI} DESTINATION .)
  math(EXPR ZENTORIK_PACKAGE_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_SYSTEM_NAME win${ZENTORIK_PACKAGE_BITS})
  # Both texts with CRLF, so that the Notepad of Windows 7 shows their lines.
  configure_file(${PROJECT_SOURCE_DIR}/win/README.txt ${PROJECT_BINARY_DIR}/package/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/package/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/package/README.txt ${PROJECT_BINARY_DIR}/package/LICENSE.txt
          DESTINATION .)
  # The records' JSON Schema beside the programs, as the source holds it.
  install(FILES ${PROJECT_SOURCE_DIR}/console/zentorik-records.schema.json DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zentorik-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
else()
  # Whatever `cmake --install` installs goes into both packages: the console
  # program and its compressed manual page (console/CMakeLists.txt), and the
  # licence and the changelog where Debian looks for them.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright)
  # The changelog where Debian looks for it, compressed as its policy asks.
  # Its first entry names the version: a new version needs a new entry (the
  # package check holds the two together). Signed by the maintainer.
  include(${PROJECT_SOURCE_DIR}/cmake/gzip.cmake)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in
                 ${PROJECT_BINARY_DIR}/package/changelog.Debian @ONLY)
  zentorik_gzip(${PROJECT_BINARY_DIR}/package/changelog.Debian
                ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz zentorik_changelog)
  add_dependencies(zentorik zentorik_changelog)  # made with the program, ready to install
  install(FILES ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The .tar.gz is unpacked and read where it lands, so README.md and LICENSE
  # stand at its top. Under a prefix they would be /usr/README.md: they are a
  # component of their own that `cmake --install` leaves out and only the
  # archive takes (cmake/cpack-options.cmake).
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
          COMPONENT archive_top EXCLUDE_FROM_ALL)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-options.cmake)

  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _zentorik_system)
  set(CPACK_PACKAGE_FILE_NAME zentorik-${PROJECT_VERSION}-${_zentorik_system})
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zentorik_1.0.0_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZENTORIK_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the program's libraries
  # Below the synopsis, which is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "zentorik times the processor it runs on with the time-stamp counter,\n"
      "calibrated against a 500 ms sleep, and by differential timing, and\n"
      "prints each measurement's block of lines as UTF-8.")
endif()

include(CPack)
