# Run at every build (cmake -P) to tell this build's version from the one version and
# the history:
#   cmake -DSOURCE_DIR=... -DVERSION=x.y.z -DOUT_DIR=... -P KvVersionStamp.cmake
# A release is a clean tree whose commit is tagged v<version>, or whose changelog has an
# entry for the version and nothing under "Not yet released". Anything else is a
# snapshot: its fourth version field is the number of commits in its history, so two
# builds of one version are told apart and a later one reads as newer, and its text
# version says "snapshot". Writes OUT_DIR/kv_version.h (for the version resources) and
# OUT_DIR/version.txt (the text version, which tools/package.sh names its packages by),
# each only when its content changes, so an unchanged build relinks nothing.
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR VERSION OUT_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "KvVersionStamp.cmake needs -D${var}=...")
  endif()
endforeach()

function(kv_git out)
  execute_process(COMMAND git -C ${SOURCE_DIR} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    set(${out} "${text}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(commit "")
set(count 0)
set(tagged OFF)
set(modified OFF)
find_program(KV_GIT git)
if(KV_GIT AND EXISTS ${SOURCE_DIR}/.git)
  kv_git(commit rev-parse --short=9 HEAD)
  kv_git(count rev-list --count HEAD)
  kv_git(tags tag --points-at HEAD)
  string(REPLACE "\n" ";" tags "${tags}")
  if("v${VERSION}" IN_LIST tags)
    set(tagged ON)
  endif()
  # Only tracked files count: a build folder inside the tree is not a change.
  kv_git(changes status --porcelain --untracked-files=no)
  if(changes)
    set(modified ON)
  endif()
endif()
if(NOT count MATCHES "^[0-9]+$")
  set(count 0)
elseif(count GREATER 65535) # a version field holds 16 bits
  set(count 65535)
endif()

# The changelog's verdict: an entry "## <version> ..." and an empty "## Not yet released".
set(logged OFF)
if(EXISTS ${SOURCE_DIR}/CHANGELOG.md)
  file(STRINGS ${SOURCE_DIR}/CHANGELOG.md lines)
  set(section "")
  set(entry OFF)
  set(unreleased OFF)
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      set(section "${line}")
      if(line MATCHES "^## ${version_pattern}( |$)")
        set(entry ON)
      endif()
    elseif(section MATCHES "^## Not yet released" AND line MATCHES "[^ \t]")
      set(unreleased ON)
    endif()
  endforeach()
  if(entry AND NOT unreleased)
    set(logged ON)
  endif()
endif()

string(REPLACE "." ";" numbers "${VERSION}")
if((tagged OR logged) AND NOT modified)
  set(kind release)
  set(text ${VERSION})
  list(APPEND numbers 0)
  set(comment "")
else()
  set(kind snapshot)
  set(text ${VERSION}.${count}-snapshot)
  list(APPEND numbers ${count})
  if(commit)
    set(comment "Snapshot of commit ${commit}")
    if(modified)
      string(APPEND comment " with local changes")
    endif()
  else()
    set(comment "Snapshot built outside version control")
  endif()
endif()
list(JOIN numbers "," rc_numbers)

set(header "// Written at build time by cmake/KvVersionStamp.cmake.\n"
  "#define KV_STAMP_NUMBERS ${rc_numbers}\n"
  "#define KV_STAMP_TEXT \"${text}\"\n"
  "#define KV_STAMP_COMMENT \"${comment}\"\n")
string(JOIN "" header ${header})
foreach(pair "kv_version.h|${header}" "version.txt|${text}\n")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${pair}" ${bar} -1 content)
  set(old "")
  if(EXISTS ${OUT_DIR}/${name})
    file(READ ${OUT_DIR}/${name} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${OUT_DIR}/${name} "${content}")
  endif()
endforeach()
