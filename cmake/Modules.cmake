# Each module is a static library of its own folder; its tests live in tests/<module>/.

set(QS_WARNINGS -Wall -Wextra)
if(QS_WERROR)
  list(APPEND QS_WARNINGS -Werror)
endif()
# GCC's code hoisting (tree PRE) lets an early load of one member of a union stand for a later load
# of another member across a call that changed it: GCC 12.2 at -O2 destroyed a moved-from
# std::expected<std::vector<...>, std::string> as if it still held its string and freed the string
# it had been moved into.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-code-hoisting>)
endif()
if(QS_SANITIZE)
  set(QS_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${QS_SANITIZER_FLAGS})
  add_link_options(${QS_SANITIZER_FLAGS})
endif()

# qs_module(<name> [SOURCES <files>...] [DEPS <targets>...]): the files named, else every .cpp of
# the calling folder (not below it).
function(qs_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QS_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qs_tests(<name> DEPS <targets>...): one GoogleTest binary from every .cpp of the calling folder.
function(qs_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${QS_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
include(GoogleTest)
