# Pose computation and outline geometry over whatever the stick reader accepts.
kv_add_fuzzer(fuzz_pose SOURCES fuzz_pose.cpp LIBS kv_figures_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/stick_reader)
