/*
 * Walks the input from front to back and writes each character to the output either unchanged or
 * as a visible escape. ASCII is settled byte by byte; from 0x80 up, decodeUtf8 reports how many
 * bytes form a character, and its code point decides between copying and escaping. Nothing is
 * dropped, and empty input gives an empty string.
 */
#include "PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace
{
constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteCharacter = 0x7F;
constexpr uint32_t lastC1Control = 0x9F;
constexpr uint32_t lineSeparator = 0x2028;
constexpr uint32_t paragraphSeparator = 0x2029;
constexpr uint32_t firstSurrogate = 0xD800;
constexpr uint32_t lastSurrogate = 0xDFFF;
constexpr uint32_t lastCodePoint = 0x10FFFF;

// Characters that change how the text around them is shown without being seen themselves: the
// bidirectional controls (embeddings, overrides, isolates, marks) and the zero-width ones.
bool isInvisibleFormat(uint32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C
           || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// The format must take one unsigned value, and its result must fit in 15 characters, or snprintf
// cuts it short.
void appendHex(std::string& out, const char* format, uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
    out += buffer;
}

// Length of the well-formed UTF-8 sequence at the start of text (0 when there is none) and its
// code point. Overlong forms, surrogates and values above U+10FFFF are not well formed.
size_t decodeUtf8(std::string_view text, uint32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1F;
        lowest = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        codePoint = lead & 0x07;
        lowest = 0x10000;
    }
    else
    {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E.
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    // lowest catches overlong forms that the lead byte lets through: E0 80 AF decodes to 0x2F,
    // below 0x800.
    if (codePoint < lowest || codePoint > lastCodePoint || (codePoint >= firstSurrogate && codePoint <= lastSurrogate))
        return 0;
    return length;
}
} // namespace

std::string printableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty())
    {
        const unsigned char c = static_cast<unsigned char>(text.front());
        size_t used = 1;
        // Doubled so that a backslash in the input can't be mistaken for the start of an escape.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < firstPrintable || c == deleteCharacter)
            appendHex(out, "\\x%02X", c);
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
        {
            uint32_t codePoint = 0;
            used = decodeUtf8(text, codePoint);
            if (used == 0)
            {
                appendHex(out, "\\x%02X", c);
                // Only the bad byte is consumed, so decoding resumes at the next one: E2 41
                // becomes \xE2 followed by A.
                used = 1;
            }
            else if (codePoint <= lastC1Control || codePoint == lineSeparator || codePoint == paragraphSeparator
                     || isInvisibleFormat(codePoint))
                appendHex(out, "\\u%04X", codePoint);
            else
                out.append(text.substr(0, used));
        }
        text.remove_prefix(used);
    }
    return out;
}
