# Late imports: system libraries that starting the saver does not need are linked
# through delay-load import libraries, built here from the lists in cmake/late/ (the
# functions the program calls), and loaded on their first call from the system folder
# only (framework/LateImports.cpp). Link `kv_late_imports` in place of the library.
# A function missing from a list is imported at the start again (or fails to link):
# tests/framework/imports_test.cpp checks the saver's import table.
find_program(KV_DLLTOOL ${KV_MINGW_TRIPLE}-dlltool REQUIRED)
set(KV_LATE_DLLS comctl32 comdlg32 ole32 shell32 winmm)
set(KV_LATE_LIBS)
foreach(dll ${KV_LATE_DLLS})
  set(def ${PROJECT_SOURCE_DIR}/cmake/late/${dll}.def)
  set(lib ${PROJECT_BINARY_DIR}/late/lib${dll}_late.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/late
    COMMAND ${KV_DLLTOOL} --input-def ${def} --output-delaylib ${lib}
    DEPENDS ${def} VERBATIM)
  list(APPEND KV_LATE_LIBS ${lib})
endforeach()
add_custom_target(kv_late_import_libs DEPENDS ${KV_LATE_LIBS})
add_library(kv_late_imports STATIC ${PROJECT_SOURCE_DIR}/framework/LateImports.cpp)
add_dependencies(kv_late_imports kv_late_import_libs)
target_link_libraries(kv_late_imports PUBLIC kv_options ${KV_LATE_LIBS} delayimp)
# The hook must win over the helper library's empty one: asked for from the start, it
# comes from this library, which the link line names before the helper's.
target_link_options(kv_late_imports INTERFACE -Wl,--undefined=__pfnDliNotifyHook2)
