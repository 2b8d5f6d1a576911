#pragma once
// SIGTERM, SIGINT and SIGHUP ask Tolvane to close, like its close button.
// The handler only writes the signal's number into a pipe; the event loop
// watches the pipe's other end and runs the close there, where handlers
// may run, also in the middle of a cycle.

// Installs the handlers and returns the read end (non-blocking, close-on-exec).
// Throws HostError naming the call that failed.
int InstallCloseSignals();

// The next signal waiting in the pipe, or 0 when there is none.
int TakeCloseSignal(int readEnd);
