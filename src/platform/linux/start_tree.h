#pragma once
// The processes of one start on Linux: the started process and everything
// it started, so that a launcher that ends at once (`sh -c "app &"`,
// `setsid app`) is followed until the program it started has ended too.
//
// A start runs in a session of its own, whose id is the started process's
// id (the kernel keeps that id from reuse while the session has a member),
// and what it starts stays in that session unless it makes one of its own.
// Tolvane is a child subreaper (child_exits.h): a process whose parent has
// ended becomes Tolvane's child. So a process belongs to the start when
//   - it is in the start's session, or
//   - it is a child of Tolvane that it did not start itself, that was not
//     its child before the start, and whose session is none that Tolvane
//     started: a descendant that made a session of its own, as daemons do,
//     re-parented to Tolvane once its parent ended.
// The limits: such an orphan is counted for the start that is followed
// when it appears, even when an earlier start's tree left it behind; a
// process that another process started on the program's behalf (a running
// instance it handed over to, a service) is not of the tree, nor one that
// is re-parented below a subreaper of its own; and processes that /proc
// does not show (mounted with hidepid) are not seen.
#include <set>

class StartTree {
public:
    // Made just before the start: Tolvane's children so far.
    StartTree();
    // The started process's id, once it runs.
    void Started(int pid);
    // Whether a process of the tree still runs, the started one included.
    // Costs a system call, and a pass over /proc when the start's own
    // process group is empty (two when the first finds none of the tree).
    bool Lives() const;

private:
    int session_ = 0;
    std::set<int> childrenBefore_;
};
