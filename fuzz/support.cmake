# The input decoder and the expected-export model, shared by the fuzz target
# (clang) and the robustness tests (any compiler).
include_guard(GLOBAL)
add_library(kestrove_fuzz_support STATIC
  ${PROJECT_SOURCE_DIR}/fuzz/fuzz_input.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/expected_export.cpp)
target_link_libraries(kestrove_fuzz_support PUBLIC hostsim)
kestrove_warnings(kestrove_fuzz_support)
