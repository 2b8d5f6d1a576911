#pragma once
// The wording of system errors in host error descriptions: always the C
// locale's, so that a description reads the same whatever the user's LANG.
#include <string>

#include "host/host_error.h"

std::string SystemErrorText(int errorNumber);

// A setup call of the host that failed with `errorNumber`, as a host
// error that says what failed and where: "<what>: <call>: <the system's
// text>"; out of memory when it is that, else an internal error.
HostError SetupCallError(const std::string& what, const std::string& call, int errorNumber);
