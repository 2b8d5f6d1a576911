# The X11 window lookup on a desktop of 100 windows (needs a display; see
# bench/x11_figures.sh).
find_package(X11 REQUIRED)
add_executable(x11_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/x11_lookup_bench.cpp)
target_link_libraries(x11_lookup_bench PRIVATE tolvane_x11_desktop X11::X11)
