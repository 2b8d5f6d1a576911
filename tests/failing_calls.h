#pragma once
// Makes a call of the C library fail, for the tests of the host's setup:
// the test program stands in for the calls below (failing_calls.cpp) and
// passes each on to the library, but the one that a test arms.
//
// Calls that can stand in: pipe2, sigaction, prctl, epoll_create1,
// epoll_ctl, and the posix_spawn_file_actions_* and posix_spawnattr_*
// calls of a start.

// The call of `name` after `callsBefore` more calls of it fails with
// `error` (as errno, or as the result of a posix_spawn call); once.
void FailCall(const char* name, int error, int callsBefore = 0);
// Whether the armed call has failed (and nothing is armed any more).
bool ArmedCallFailed();
