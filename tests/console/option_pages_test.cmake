# WRITTEN and COMMITTED: lists ("|"-separated) of the files the build writes
# from the option table and the committed files they must equal, byte for
# byte.
string(REPLACE "|" ";" written "${WRITTEN}")
string(REPLACE "|" ";" committed "${COMMITTED}")
foreach(built source IN ZIP_LISTS written committed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${built}" "${source}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${source} is not what the option table writes (${built}); "
                        "cmake --build BUILD --target zentorik_pages_update copies it")
  endif()
  message(STATUS "as written: ${source}")
endforeach()
