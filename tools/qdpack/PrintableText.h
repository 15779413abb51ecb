#pragma once

#include <string>
#include <string_view>

// Text from a package as one line of a terminal: valid UTF-8 stays as it is; a backslash, tabs
// and line ends, other control characters (C0, DEL, C1), the line and paragraph separators, the
// bidirectional controls (U+202A-202E, U+2066-2069, U+200E/F, U+061C), the zero-width characters
// (U+200B-200D, U+2060, U+FEFF) and bytes that are not UTF-8 are written as escapes (\\, \t, \n,
// \r, \xNN, \uNNNN).
std::string printableText(std::string_view text);
