# Each source directory globs its own sources so that adding a file needs no edit here.

# bv_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR (main.cpp files excluded).
function(bv_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# bv_program(NAME MAIN [DEPS ...]): a program in build/bin.
function(bv_program name main)
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# bv_tests(NAME DIR [DEPS ...]): one GoogleTest program of every .cpp below DIR, its tests registered with CTest.
function(bv_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE bv_test_support ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests find their checked-in fixtures below the source tree, wherever they run from.
  target_compile_definitions(${name} PRIVATE BV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
