# The built-in stick texts that figures.rc compiles in. The resource compiler does not
# report them as dependencies, so every target that compiles figures.rc (directly or
# through kelvarin.rc) names them, and a regenerated figure rebuilds it.
set(KV_BUILTIN_FIGURES)
foreach(n 01 02 03 04 05 06 07 08 09 10 11)
  list(APPEND KV_BUILTIN_FIGURES ${CMAKE_CURRENT_LIST_DIR}/builtin${n}.stk)
endforeach()
