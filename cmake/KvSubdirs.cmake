# kv_add_subdirs(): adds every sub-folder that has a CMakeLists.txt, so a new tool,
# benchmark or test group needs no edit of its parent.
macro(kv_add_subdirs)
  file(GLOB _kv_dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_kv_dir ${_kv_dirs})
    if(IS_DIRECTORY ${_kv_dir} AND EXISTS ${_kv_dir}/CMakeLists.txt)
      add_subdirectory(${_kv_dir})
    endif()
  endforeach()
endmacro()
