#pragma once
// Log: appends one time-stamped line to Tolvane.log beside the executable.
//
//   hh:mm.ss -> message CR LF
//
// The stamp is the local time at which Log was entered, always with ":"
// between hour and minute. The file is opened, written with one write and
// closed on every call. On any failure Log shows "Error_Log : " and the
// error's description, and ends the program; it does not return.
#include <string>

#include "runtime/runtime.h"

void Log(Runtime& program, const std::string& message);

// "hh:mm.ss" of a time of day.
std::string FormatStamp(const LocalTime& time);
