# Read by CPack once for each package it makes (CPACK_GENERATOR is that one
# package's): what the .tar.gz holds beyond `cmake --install`.
if(CPACK_GENERATOR STREQUAL "TGZ")
  # The installation and README.md and LICENSE at the archive's top, in one
  # archive under the one folder zentorik-VERSION-linux-PROCESSOR/.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified archive_top)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
