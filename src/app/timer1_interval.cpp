// Timer1's period as shipped. This file holds nothing else: the linker
// takes it from the core's library only where the program being linked
// brings no period of its own, as the test build does
// (tests/e2e/quick_timer1.cpp).
#include "app/layout.h"

namespace layout {
extern const int kTimer1Interval = 10000;
}  // namespace layout
