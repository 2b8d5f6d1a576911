#pragma once
// The wording of system errors in host error descriptions: always the C
// locale's, so that a description reads the same whatever the user's LANG.
#include <string>

std::string SystemErrorText(int errorNumber);
