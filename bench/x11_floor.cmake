# The physical floor beside the Linux figures: a timer wake, a probe per
# entry, one X event's delivery.
add_executable(x11_floor_bench ${CMAKE_CURRENT_LIST_DIR}/x11_floor_bench.cpp)
target_link_libraries(x11_floor_bench PRIVATE X11::X11)
