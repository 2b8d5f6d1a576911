# The Windows benchmarks: plain programs, run under Wine by scripts/bench.
add_executable(load_settings_timing ${CMAKE_CURRENT_LIST_DIR}/load_settings_timing.cpp)
target_link_libraries(load_settings_timing PRIVATE fake_host)

add_executable(win_cycle_bench ${CMAKE_CURRENT_LIST_DIR}/win_cycle_bench.cpp)
add_executable(win_bench_target WIN32 ${CMAKE_CURRENT_LIST_DIR}/win_bench_target.cpp)
add_dependencies(win_cycle_bench win_bench_target)

# The host's lookup cycle beside plain FindWindowA calls.
add_executable(win_snapshot_bench ${CMAKE_CURRENT_LIST_DIR}/win_snapshot_bench.cpp)
target_link_libraries(win_snapshot_bench PRIVATE tolvane_win32_lookup)
add_dependencies(win_snapshot_bench win_bench_target)

# The physical floor beside the Windows figures: a timer wake, a probe per
# entry, one window event's delivery.
add_executable(win_floor_bench ${CMAKE_CURRENT_LIST_DIR}/win_floor_bench.cpp)
