# Benchmarks of the Linux host, and the programs that scripts/bench drives
# the real program with.
find_package(X11 REQUIRED)

add_executable(x11_cycle_bench ${CMAKE_CURRENT_LIST_DIR}/x11_cycle_bench.cpp)
target_link_libraries(x11_cycle_bench PRIVATE tolvane_x11_view X11::X11 benchmark::benchmark)

add_executable(x11_bench_target ${CMAKE_CURRENT_LIST_DIR}/x11_bench_target.cpp)
target_link_libraries(x11_bench_target PRIVATE X11::X11)

add_executable(x11_map_watch ${CMAKE_CURRENT_LIST_DIR}/x11_map_watch.cpp)
target_link_libraries(x11_map_watch PRIVATE X11::X11)

add_executable(x11_scale_bench ${CMAKE_CURRENT_LIST_DIR}/x11_scale_bench.cpp)
target_link_libraries(x11_scale_bench PRIVATE tolvane_x11_view)

add_executable(x11_seen_bench ${CMAKE_CURRENT_LIST_DIR}/x11_seen_bench.cpp)
target_link_libraries(x11_seen_bench PRIVATE tolvane_x11_view X11::X11)
