# zentorik time set against hand-written loops measured in the same run
# (bench/time-accuracy.sh): a program of the 64-bit builds with the timing
# library, on Linux and on Windows alike, so that it runs under Wine's 64-bit
# loader as the Windows program does.
add_executable(zentorik_time_reference ${CMAKE_CURRENT_LIST_DIR}/time_reference.cpp
               ${CMAKE_CURRENT_LIST_DIR}/time_loops.cpp)
target_link_libraries(zentorik_time_reference PRIVATE zentorik_timing zentorik_core zentorik_platform)
set_target_properties(zentorik_time_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
if(WIN32)
  # One .exe that needs none of the compiler's DLLs beside it.
  target_link_options(zentorik_time_reference PRIVATE -static)
endif()
