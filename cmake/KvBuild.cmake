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

# The doctest runner shared by every test program.
add_library(kv_doctest_main STATIC ${PROJECT_SOURCE_DIR}/tests/doctest_main.cpp)
target_include_directories(kv_doctest_main SYSTEM PUBLIC ${KV_DOCTEST_DIR})
target_link_libraries(kv_doctest_main PUBLIC kv_options)

# kv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI])
# One test program is one ctest entry: Wine start-ups stay few. On Windows the
# program runs through the Wine runner (the toolchain's crosscompiling emulator).
function(kv_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kv_doctest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}")
endfunction()

# kv_add_script_test(NAME SCRIPT script.sh [ARGS ...]): a shell-driven test, for
# end-to-end runs of real programs under Wine.
function(kv_add_script_test name)
  cmake_parse_arguments(T "" "SCRIPT" "ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR};KV_BINARY_DIR=${PROJECT_BINARY_DIR};KV_WINE_RUN=${PROJECT_SOURCE_DIR}/tools/wine-run")
endfunction()
