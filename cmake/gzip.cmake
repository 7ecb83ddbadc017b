# zentorik_gzip(INPUT OUTPUT TARGET): OUTPUT is INPUT compressed by gzip -9n,
# as Debian asks for manual pages and changelogs (-n: no name or time stamp
# in the header, so the same text always gives the same bytes), made by
# TARGET, a target of the default build.
include_guard(GLOBAL)

find_program(ZENTORIK_GZIP gzip)
if(NOT ZENTORIK_GZIP)
  message(FATAL_ERROR "gzip not found: the manual page and the changelog are installed "
                      "compressed (Debian package gzip)")
endif()

function(zentorik_gzip input output target)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${ZENTORIK_GZIP} -9n -c ${input} > ${output}
                     DEPENDS ${input}
                     COMMENT "Compressing ${input}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
