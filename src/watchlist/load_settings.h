#pragma once
// Load_Settings: fills Entries and List1 from tolvane.ini beside the
// executable, once, while the window loads.
//
// The file is 8-bit text. A line ends at CR LF or CR alone, and on Linux at
// a LF alone too (runtime/text_files.h). Each line is classified by the
// first test that it passes, on the line exactly as read:
//
//   1. comment   the first character is ";"                    ignored
//   2. blank     nothing left once spaces (U+0020 only) are    ignored
//                removed from both ends
//   3. title     the first six characters, upper-cased, are    a new entry and
//                "TITLE="; the value is everything after them  its row
//   4. program   the first eight characters, upper-cased, are  Program of the
//                "PROGRAM="; the value is everything after     latest entry
//   5. anything else: "Unknown line in tolvane.ini : " CR LF and the line,
//      style 16, title "ERROR!", then the end of the program.
//
// Values are taken unchanged: spaces, "=" and ";" belong to them. A program
// line before the first title line, a 32768th title line, and any host error
// while loading show "Error_Load_Settings : " and the error's description,
// and end the program. On success "Loaded Settings" is logged.
#include <string>

#include "runtime/runtime.h"
#include "watchlist/watch_list.h"

void Load_Settings(Runtime& program, WatchList& Entries);

// The classification of one line, shared with the checks of the tests.
enum class LineKind { Comment, Blank, Title, Program, Unknown };
LineKind ClassifyLine(const std::string& line);
