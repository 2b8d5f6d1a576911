#pragma once
// How a PROGRAM= command line becomes the words of a new process on Linux.
//
// The words are split the way a POSIX shell splits words, and nothing more
// happens to them: no variable, command, tilde or glob expansion, no
// redirection, no pipes, no comments. The first word names the program.
//
//   blank           space, tab and newline separate words outside quotes
//   \c              outside quotes: the character c itself; a backslash
//                   before a newline removes both; a backslash at the very
//                   end stays a backslash
//   '...'           everything up to the next ' is taken as it stands
//   "..."           taken as it stands, except that a backslash before one
//                   of \ " $ ` drops, and a backslash before a newline
//                   removes both; any other backslash stays
//
// Quotes join with the characters around them into one word, and '' or ""
// alone make an empty word. An unterminated quote throws HostError.
#include <string>
#include <vector>

std::vector<std::string> SplitCommandLine(const std::string& commandLine);
