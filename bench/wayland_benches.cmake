# The benchmark of the Wayland window list; bench/wayland_bench.py runs it
# on the test fixture compositor (tests/wayland).
add_executable(wayland_cycle_bench ${CMAKE_CURRENT_LIST_DIR}/wayland_cycle_bench.cpp)
target_link_libraries(wayland_cycle_bench PRIVATE tolvane_wayland_desktop benchmark::benchmark)
