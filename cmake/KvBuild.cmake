# Shared build settings and helpers for every folder.

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# doctest: only its own folder, never /usr/include, or glibc headers leak into the Windows build.
find_path(KV_DOCTEST_DIR doctest.h PATHS /usr/include/doctest NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)

add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(kv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(KV_WINDOWS)
  target_compile_definitions(kv_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_options(kv_options INTERFACE -static -static-libgcc -static-libstdc++)
  # A screen saver is one small file: unused code dropped, symbols stripped in release builds.
  target_compile_options(kv_options INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(kv_options INTERFACE -Wl,--gc-sections $<$<CONFIG:Release>:-s>)
  include(${CMAKE_CURRENT_LIST_DIR}/LateImports.cmake)
else()
  set(KV_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(kv_options INTERFACE ${KV_SANITIZE})
  target_link_options(kv_options INTERFACE ${KV_SANITIZE})
endif()

# kv_resource_script(TARGET SCRIPT [FORMS] [FIGURES] [CONTROLS] [DEPENDS file...]): compiles
# a resource script into TARGET, with resources/ on its include path. The resource
# compiler reports none of the files a script includes, so they are named here and a
# change to one rebuilds the script: FORMS the program's form resources, FIGURES the
# built-in stick texts, CONTROLS the dialog controls' bitmaps, DEPENDS any others.
# Called where TARGET is made: a source's properties hold per folder.
function(kv_resource_script target script)
  cmake_parse_arguments(R "FORMS;FIGURES;CONTROLS" "" "DEPENDS" ${ARGN})
  set(resources ${PROJECT_SOURCE_DIR}/resources)
  set(depends ${R_DEPENDS})
  if(R_FORMS)
    file(GLOB forms CONFIGURE_DEPENDS ${resources}/forms/*.kform)
    list(APPEND depends ${resources}/forms/forms.rc ${forms})
  endif()
  if(R_FIGURES)
    include(${resources}/figures/BuiltinFigures.cmake)
    list(APPEND depends ${resources}/figures/figures.rc ${KV_BUILTIN_FIGURES})
  endif()
  if(R_CONTROLS)
    file(GLOB bitmaps CONFIGURE_DEPENDS ${resources}/controls/*.bmp)
    list(APPEND depends ${resources}/controls/controls.rc ${bitmaps})
  endif()
  target_sources(${target} PRIVATE ${script})
  target_include_directories(${target} PRIVATE ${resources})
  if(depends)
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${depends}")
  endif()
endfunction()

# The doctest runner shared by every test program.
add_library(kv_doctest_main STATIC ${PROJECT_SOURCE_DIR}/tests/doctest_main.cpp)
target_include_directories(kv_doctest_main SYSTEM PUBLIC ${KV_DOCTEST_DIR})
target_link_libraries(kv_doctest_main PUBLIC kv_options)

# Test declarations. Every Windows test runs under Wine in a slot of its own (a Wine
# prefix and wineserver, an Xvfb display and a PulseAudio server: tools/wine-env.sh),
# handed out by ctest as the resource "winenv", so tests run side by side without
# seeing each other's registry, windows, input or sound. Options of both helpers:
#   QUICK          part of the quick run (label "quick": ctest -L quick, tools/test.sh quick),
#                  for a test that takes a few seconds at most
#   LABELS l...    more labels ("long" for runs of a minute or more)
#   COST seconds   about how long it runs: the longest start first (ctest keeps its own
#                  measured times after the first run; this orders a fresh checkout's)
#   OWN_ENV        the test brings its own display and prefix (or needs neither): no slot
#   ALONE          nothing else runs meanwhile (RUN_SERIAL); only for a test that cannot
#                  share the machine, it makes the whole run longer
#   LOCK name...   tests naming the same lock never overlap (something shared outside
#                  the slot, such as files beside the test program)
#   ENV VAR=value...  more environment for the test
set(KV_TEST_OPTIONS QUICK OWN_ENV ALONE)
set(KV_TEST_ONE_VALUE COST SCRIPT)
set(KV_TEST_MULTI_VALUE LABELS LOCK ENV SOURCES LIBS ARGS)
function(kv_test_properties name)
  cmake_parse_arguments(T "${KV_TEST_OPTIONS}" "${KV_TEST_ONE_VALUE}" "${KV_TEST_MULTI_VALUE}" ${ARGN})
  set(labels ${T_LABELS})
  if(T_QUICK)
    list(APPEND labels quick)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(T_COST)
    set_tests_properties(${name} PROPERTIES COST ${T_COST})
  endif()
  if(KV_WINDOWS AND NOT T_OWN_ENV)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS winenv:1)
  endif()
  if(T_ALONE)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
  if(T_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCK}")
  endif()
  if(T_ENV)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${T_ENV})
  endif()
endfunction()

# kv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [options above])
# One test program is one ctest entry: Wine start-ups stay few. On Windows the
# program runs through the Wine runner (the toolchain's crosscompiling emulator).
function(kv_add_test name)
  cmake_parse_arguments(T "${KV_TEST_OPTIONS}" "${KV_TEST_ONE_VALUE}" "${KV_TEST_MULTI_VALUE}" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kv_doctest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  kv_test_properties(${name} ${ARGN})
endfunction()

# kv_add_script_test(NAME SCRIPT script.sh [ARGS ...] [options above]): a shell-driven
# test, for end-to-end runs of real programs under Wine.
function(kv_add_script_test name)
  cmake_parse_arguments(T "${KV_TEST_OPTIONS}" "${KV_TEST_ONE_VALUE}" "${KV_TEST_MULTI_VALUE}" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR};KV_BINARY_DIR=${PROJECT_BINARY_DIR};KV_WINE_RUN=${PROJECT_SOURCE_DIR}/tools/wine-run")
  kv_test_properties(${name} ${ARGN})
endfunction()
