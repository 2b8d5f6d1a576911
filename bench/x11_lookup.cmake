# The X11 window lookup on a desktop of 100 windows that changes (needs a
# display; bench/run_bench.py runs it).
find_package(X11 REQUIRED)
add_executable(x11_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/x11_lookup_bench.cpp)
target_link_libraries(x11_lookup_bench PRIVATE tolvane_x11_view X11::X11)
