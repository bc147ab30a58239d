# The product's one version is the project's (the top CMakeLists.txt). From there it
# goes into the version resource of every program we ship, into version.txt in the
# build folder (which tools/package.sh names its packages and installer by) and, read
# back from the module's own resource at run time, into the about box.
set(KV_PUBLISHER "The Kelvarin developers")
file(WRITE ${PROJECT_BINARY_DIR}/version.txt "${PROJECT_VERSION}\n")

# kv_version_resource(TARGET DESCRIPTION text [VERSION x.y.z]): gives TARGET a version
# resource. VERSION is for the upgrade test's newer saver only; products take the project's.
function(kv_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION" "" ${ARGN})
  if(NOT V_VERSION)
    set(V_VERSION ${PROJECT_VERSION})
  endif()
  # Windows' fixed version has four numbers; the texts show the product's three.
  string(REPLACE "." ";" parts "${V_VERSION}")
  list(APPEND parts 0 0 0 0)
  list(SUBLIST parts 0 4 parts)
  list(JOIN parts "," KV_RC_NUMBERS)
  set(KV_RC_VERSION ${V_VERSION})
  set(KV_RC_DESCRIPTION ${V_DESCRIPTION})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(KV_RC_FILENAME ${name}${suffix})
  set(KV_RC_FILETYPE VFT_APP)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
