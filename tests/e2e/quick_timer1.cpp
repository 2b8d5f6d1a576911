// Timer1's period in the test build of the program (tolvane_quick), set
// when the build is configured (TOLVANE_QUICK_TIMER1_MS): the end-to-end
// tests see many ticks in a few seconds. Linked into that program only;
// the shipped one keeps its 10,000 ms.
#include "app/layout.h"

namespace layout {
extern const int kTimer1Interval = TOLVANE_QUICK_TIMER1_MS;
}  // namespace layout
