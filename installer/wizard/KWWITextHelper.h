#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The licence page's text helpers.
class KWWITextHelper
{
public:
    // Turns the last blank of every width-character window into a line feed, unless the window
    // holds a line feed already; the length never changes and long words stay whole.
    static std::string wordWrap(std::string text, int32_t width);
    // The first web link of the line, after as many blanks as the column it starts in; empty
    // when the line holds none or it has no ".htm" or ".html" end.
    static std::string extractURL(const std::string& line);
};

// Copies at most n characters of the first separator-delimited segment of src that is at most
// n characters long (the rest of the string when none is), adds a terminating zero (dst holds
// n + 1 bytes) and answers the segment's full length.
size_t kw_strncpy(char* dst, const char* src, size_t n, char separator);
