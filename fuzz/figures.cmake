# Figure readers: the stick text reader, and figure file loading with the zip reader.
kv_add_fuzzer(fuzz_stick_reader SOURCES fuzz_stick_reader.cpp LIBS kv_figures_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/stick_reader)
kv_add_fuzzer(fuzz_figure_package SOURCES fuzz_figure_package.cpp LIBS kv_figures_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/figure_package)
