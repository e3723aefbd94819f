# Shared build settings for every target of the project.

find_package(PkgConfig REQUIRED)
# Libraries used across layers are found once here, so every folder sees their targets.
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)

add_library(pulsehop_options INTERFACE)
target_compile_options(pulsehop_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -ffp-contract=off)
# Every header is included from the repository root: #include "platform/core/GameObject.h".
target_include_directories(pulsehop_options INTERFACE ${PROJECT_SOURCE_DIR})
if(PULSEHOP_SANITIZE)
  target_compile_options(pulsehop_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pulsehop_options INTERFACE -fsanitize=address,undefined)
endif()
if(PULSEHOP_FUZZ)
  # Coverage for the fuzzer in every library of the project; the fuzz targets add libFuzzer's
  # own main when they link. UBSan's function-type check is left out: with the fuzzer's
  # coverage, clang 14 cannot assemble its data for tables of function pointers ("Cannot
  # represent a difference across sections").
  target_compile_options(pulsehop_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(pulsehop_options INTERFACE -fsanitize=address,undefined)
endif()

# pulsehop_library(name SOURCES ... LINKS ...): a static library of the project with the
# shared options.
function(pulsehop_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC pulsehop_options ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
endfunction()

# pulsehop_test(name [GL] [LABELS label...] SOURCES ... LINKS ...): a GoogleTest executable
# registered with CTest. Its tests are labelled with their folder under tests/, which is named
# after the source folder they test (platform/render, game/ui, content, app): `ctest -L
# platform/render` runs one area, `ctest -L game` a layer. GL marks an executable that draws on
# an offscreen GL context (itself or through the game's executable) with the label gl, so
# `ctest -LE gl` runs where there is none; LABELS adds others. Every test gets its own time
# limit, so a hang fails at once with its name in every preset and in a plain ctest.
function(pulsehop_test name)
  cmake_parse_arguments(A "GL" "" "LABELS;SOURCES;LINKS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pulsehop_test(${name}): unknown arguments ${A_UNPARSED_ARGUMENTS} (the label is the test's folder)")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE pulsehop_options GTest::gtest GTest::gtest_main ${A_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(labels ${area} ${A_LABELS})
  if(A_GL)
    list(APPEND labels gl)
  endif()
  # The labels are set by a script CTest runs after the discovered tests are read: the
  # discovery passes a property's value on as separate words, so it can carry only one label.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${script} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
