# The product's one version is the project's (the top CMakeLists.txt). From there it
# goes, at every build, into the version resource of every program we ship and into
# version.txt in the build folder (which tools/package.sh names its packages and
# installer by), with the mark of a snapshot when the build is not a release
# (cmake/KvVersionStamp.cmake); into the programs' manifest as its assembly version;
# and, read back from the module's own resource at run time, into the about box.
set(KV_PUBLISHER "The Kelvarin developers")
set(KV_STAMP_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${KV_STAMP_DIR})

# The stamp runs at every build; it rewrites its files only when the version changes.
if(KV_WINDOWS)
  add_custom_target(kv_version_stamp
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
      -DOUT_DIR=${KV_STAMP_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/KvVersionStamp.cmake
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KV_STAMP_DIR}/version.txt ${PROJECT_BINARY_DIR}/version.txt
    BYPRODUCTS ${KV_STAMP_DIR}/kv_version.h ${KV_STAMP_DIR}/version.txt ${PROJECT_BINARY_DIR}/version.txt
    COMMENT "Version of this build"
    VERBATIM)

  # The manifest's assembly version is the one version; kelvarin.rc finds the written
  # copy on the resource compiler's include path.
  file(READ ${PROJECT_SOURCE_DIR}/resources/kelvarin.manifest kv_manifest)
  string(REGEX REPLACE "(name=\"Kelvarin.ScreenSaver\" version=\")[0-9.]+\"" "\\1${PROJECT_VERSION}.0\""
    kv_manifest "${kv_manifest}")
  file(CONFIGURE OUTPUT ${KV_STAMP_DIR}/kelvarin.versioned.manifest CONTENT "${kv_manifest}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/kelvarin.manifest)
  add_compile_options($<$<COMPILE_LANGUAGE:RC>:-I${KV_STAMP_DIR}>)
endif()

# kv_version_resource(TARGET DESCRIPTION text [VERSION x.y.z]): gives TARGET a version
# resource. VERSION is for tests' programs of a fixed version only; products take the
# project's, stamped at build time.
function(kv_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION" "" ${ARGN})
  if(V_VERSION)
    # Windows' fixed version has four numbers; the texts show the product's three.
    string(REPLACE "." ";" parts "${V_VERSION}")
    list(APPEND parts 0 0 0 0)
    list(SUBLIST parts 0 4 parts)
    list(JOIN parts "," numbers)
    set(KV_RC_VERSION_BLOCK "#define KV_STAMP_NUMBERS ${numbers}\n#define KV_STAMP_TEXT \"${V_VERSION}\"\n#define KV_STAMP_COMMENT \"\"")
  else()
    set(KV_RC_VERSION_BLOCK "#include \"${KV_STAMP_DIR}/kv_version.h\"")
    add_dependencies(${target} kv_version_stamp)
  endif()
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
  if(NOT V_VERSION)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KV_STAMP_DIR}/kv_version.h)
  endif()
  target_sources(${target} PRIVATE ${rc})
endfunction()
