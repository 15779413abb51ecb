/*
 * Wraps and scans text lines by plain character positions, without measuring glyphs, so columns
 * match only in a fixed-width font.
 */
#include "KWWITextHelper.h"

#include <algorithm>
#include <cstring>

// With width 5, "ab cd ef" gets a line feed at index 2; the next window starts at 3, reaches the
// end of the text and is left alone.
std::string KWWITextHelper::wordWrap(std::string text, int32_t width)
{
    if (width <= 0)
        return text;
    const size_t w = static_cast<size_t>(width);
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t end = std::min(text.size(), pos + w);
        size_t lastBlank = std::string::npos;
        size_t lastFeed = std::string::npos;
        for (size_t i = pos; i < end; ++i)
        {
            if (text[i] == ' ')
                lastBlank = i;
            else if (text[i] == '\n')
                lastFeed = i;
        }
        if (lastFeed != std::string::npos)
            pos = lastFeed + 1;
        else if (lastBlank != std::string::npos && pos + w < text.size())
        {
            text[lastBlank] = '\n';
            pos = lastBlank + 1;
        }
        else
            pos += w + 1;
    }
    return text;
}

std::string KWWITextHelper::extractURL(const std::string& line)
{
    size_t start = line.find("http://");
    if (start == std::string::npos)
        start = line.find("https://");
    if (start == std::string::npos)
        start = line.find("www.");
    // ".html" is tried first because ".htm" also matches its start and would cut off the last
    // letter.
    size_t end = line.find(".html");
    if (end != std::string::npos)
        end += 5;
    else if ((end = line.find(".htm")) != std::string::npos)
        end += 4;
    if (start == std::string::npos || end == std::string::npos)
        return {};
    // An ending found before the link's start belongs to other text, so the link then runs to the
    // end of the line.
    const size_t stop = end < start ? line.size() : end;
    return std::string(start, ' ') + line.substr(start, stop - start);
}

// With n = 3 and ';', "abcdef;gh;i" skips the six-character segment, copies "gh" and returns 2.
// With "abcdef" alone it copies "abc" and returns 6, so a result above n means the text was cut.
size_t kw_strncpy(char* dst, const char* src, size_t n, char separator)
{
    const size_t length = std::strlen(src);
    size_t segmentStart = 0;
    size_t segmentEnd = length;
    if (separator != '\0')
    {
        for (size_t i = 0; i < length; ++i)
        {
            if (src[i] != separator)
                continue;
            if (i - segmentStart <= n)
            {
                segmentEnd = i;
                break;
            }
            segmentStart = i + 1;
        }
    }
    const size_t segment = segmentEnd - segmentStart;
    const size_t copied = std::min(segment, n);
    std::memcpy(dst, src + segmentStart, copied);
    dst[copied] = '\0';
    return segment;
}
