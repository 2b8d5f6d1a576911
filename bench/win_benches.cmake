# The Windows benchmarks: plain programs, run under Wine by scripts/bench.
add_executable(load_settings_timing ${CMAKE_CURRENT_LIST_DIR}/load_settings_timing.cpp)
target_link_libraries(load_settings_timing PRIVATE fake_host)

add_executable(win_cycle_bench ${CMAKE_CURRENT_LIST_DIR}/win_cycle_bench.cpp)
add_executable(win_bench_target WIN32 ${CMAKE_CURRENT_LIST_DIR}/win_bench_target.cpp)
add_dependencies(win_cycle_bench win_bench_target)
