#pragma once

#include <string>
#include <string_view>

// Text from a package as one line of a terminal: valid UTF-8 stays as it is; a backslash, tabs
// and line ends, other control characters (C0, DEL, C1), the line and paragraph separators and
// bytes that are not UTF-8 are written as escapes (\\, \t, \n, \r, \xNN, \uNNNN).
std::string printableText(std::string_view text);
