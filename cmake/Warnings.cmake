# Our own code builds with warnings on and treated as errors; libraries' headers are
# included as system headers so their warnings stay out.
#
# GCC 12 with optimisation (Release's -O3) reports overlapping or overflowing copies inside
# std::string itself (char_traits::copy reached through operator+ and insert) that cannot
# happen; the flow analysis behind them is wrong, not our code. Those two warnings are off
# for GCC 12 alone; every other compiler and every other warning stays an error.
set(TS_COMPILER_FALSE_POSITIVES "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(TS_COMPILER_FALSE_POSITIVES -Wno-restrict -Wno-stringop-overflow)
endif()

# The fuzz build (TS_FUZZ, clang) exists to run the harnesses; clang's own warnings stay
# warnings there, and the GCC builds keep every warning an error.
if(TS_FUZZ)
  list(APPEND TS_COMPILER_FALSE_POSITIVES -Wno-error)
endif()

function(ts_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers ${TS_COMPILER_FALSE_POSITIVES})
endfunction()

# A library of the engine or the game: sources, public include root = project root.
function(ts_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  ts_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest, one test per case.
function(ts_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ts_testlib GTest::gtest_main GTest::gmock)
  ts_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TITANSHIFT_DATA=${CMAKE_SOURCE_DIR}/data;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;XDG_RUNTIME_DIR=/tmp")
endfunction()
