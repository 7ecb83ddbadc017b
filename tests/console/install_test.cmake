# Installs the build into PREFIX and checks that the console's files are there,
# and that the archive's own README.md and LICENSE are not (they belong at the
# top of the .tar.gz, not at the top of a prefix).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
include(GNUInstallDirs)
foreach(path "${CMAKE_INSTALL_BINDIR}/zentorik"
             "${CMAKE_INSTALL_MANDIR}/man1/zentorik.1.gz"
             "${CMAKE_INSTALL_MANDIR}/man5/zentorik-json.5.gz"
             "${CMAKE_INSTALL_DATADIR}/bash-completion/completions/zentorik"
             "${CMAKE_INSTALL_DATADIR}/zentorik/zentorik-records.schema.json"
             "${CMAKE_INSTALL_DATADIR}/doc/zentorik/copyright"
             "${CMAKE_INSTALL_DATADIR}/doc/zentorik/changelog.Debian.gz")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
  message(STATUS "installed: ${path}")
endforeach()
foreach(path README.md LICENSE)
  if(EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "installed at the prefix's top: ${path}")
  endif()
endforeach()
# The schema installed is the one the records are tested against.
file(READ "${PREFIX}/${CMAKE_INSTALL_DATADIR}/zentorik/zentorik-records.schema.json" installed_schema)
file(READ "${CMAKE_CURRENT_LIST_DIR}/../../console/zentorik-records.schema.json" source_schema)
if(NOT installed_schema STREQUAL source_schema)
  message(FATAL_ERROR "the installed schema is not console/zentorik-records.schema.json")
endif()
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/zentorik" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^zentorik ")
  message(FATAL_ERROR "the installed program does not run: ${status} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
