/*
 * Turns the manual's text into typed blocks, and the blocks' inline marks into Pango markup.
 * expand comes first and fills in the {{...}} facts, so that parse sees the finished text. parse
 * reads the leading "%" settings, then walks the lines with one index, which each kind of block
 * moves past its own lines. Inline marks stay in a block's text as written until toMarkup converts
 * them for the typesetter. Errors come back as false with a message; settings and blocks read
 * before the error stay in the object.
 */
#include "ManualSource.h"

#include <cctype>
#include <set>
#include <sstream>

namespace
{
std::string trim (const std::string& s)
{
    // The carriage return is stripped too, since std::getline leaves it on lines that end in CR
    // LF.
    const auto a = s.find_first_not_of (" \t\r");
    if (a == std::string::npos)
        return {};
    const auto b = s.find_last_not_of (" \t\r");
    return s.substr (a, b - a + 1);
}

bool startsWith (const std::string& s, const std::string& prefix)
{
    // compare cuts its range at the end of s, so a line shorter than the prefix simply counts as
    // unequal.
    return s.compare (0, prefix.size(), prefix) == 0;
}

std::string escape (char c)
{
    // Works on single bytes: those of a UTF-8 character beyond ASCII take the default case and
    // pass through unchanged.
    switch (c)
    {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        default: return std::string (1, c);
    }
}

// The cells of a table line "| a | b |"; a backslash keeps a '|' in a cell.
std::vector<std::string> cellsOf (const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    const auto body = trim (line);
    // Starts behind the opening bar and stores a cell when its closing bar is met, so "| a | b |"
    // gives "a" and "b" and no empty cell at either end.
    for (size_t i = 1; i < body.size(); ++i)
    {
        // Only a backslash before a bar is dropped here; other backslashes stay in the cell for
        // toMarkup to read.
        if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '|')
        {
            cell += '|';
            ++i;
        }
        else if (body[i] == '|')
        {
            cells.push_back (trim (cell));
            cell.clear();
        }
        else
            cell += body[i];
    }
    return cells;
}

bool isNumberedItem (const std::string& line, int& number, std::string& rest)
{
    size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    // Asks for digits, a full stop, a blank and something after it: "12. Tune" gives 12 and
    // "Tune", while "1.5 ms" is no item. On false, number and rest are left as they were.
    if (i == 0 || i + 1 >= line.size() || line[i] != '.' || line[i + 1] != ' ')
        return false;
    number = std::stoi (line.substr (0, i));
    rest = trim (line.substr (i + 2));
    return true;
}
}

bool ManualSource::expand (std::string& text, const std::map<std::string, std::string>& facts,
                           const std::vector<std::string>& required, std::string& error)
{
    // The result grows apart from text, which is replaced only after the last check, so on an
    // error the caller still has the text as it was.
    std::string out;
    std::set<std::string> used;
    size_t pos = 0;
    for (;;)
    {
        const auto open = text.find ("{{", pos);
        if (open == std::string::npos)
        {
            out += text.substr (pos);
            break;
        }
        const auto close = text.find ("}}", open);
        if (close == std::string::npos)
        {
            error = "an unclosed {{ at offset " + std::to_string (open);
            return false;
        }
        // Blanks just inside the braces do not count: {{ name }} looks up the same fact as
        // {{name}}.
        const auto name = trim (text.substr (open + 2, close - open - 2));
        const auto fact = facts.find (name);
        if (fact == facts.end())
        {
            error = "no fact named {{" + name + "}}";
            return false;
        }
        used.insert (name);
        out += text.substr (pos, open - pos) + fact->second;
        // The search goes on behind the closing braces in the source text, so braces inside a
        // fact's own value are not expanded again.
        pos = close + 2;
    }
    for (const auto& name : required)
        if (used.count (name) == 0)
        {
            error = "the manual never uses {{" + name + "}}";
            return false;
        }
    text = out;
    return true;
}

bool ManualSource::parse (const std::string& text, std::string& error)
{
    std::vector<std::string> lines;
    {
        std::istringstream in (text);
        std::string l;
        while (std::getline (in, l))
            lines.push_back (l);
    }

    // Takes an index counted from 0 and reports the line counted from 1.
    auto fail = [&] (size_t index, const std::string& why)
    {
        error = "line " + std::to_string (index + 1) + ": " + why;
        return false;
    };

    size_t i = 0;
    // The settings end at the first line that is neither blank nor begins with "%"; from there on
    // a "%" has no special meaning.
    for (; i < lines.size(); ++i)
    {
        const auto l = trim (lines[i]);
        if (l.empty())
            continue;
        if (! startsWith (l, "%"))
            break;
        // Splits at the first colon only, so a value may hold more of them: "% title: A: B" sets
        // title to "A: B".
        const auto colon = l.find (':');
        if (colon == std::string::npos)
            return fail (i, "a setting needs \"% key: value\"");
        settings[trim (l.substr (1, colon - 1))] = trim (l.substr (colon + 1));
    }

    while (i < lines.size())
    {
        const auto raw = lines[i];
        const auto l = trim (raw);
        Block b;
        b.line = (int) i + 1;

        if (l.empty())
        {
            ++i;
            continue;
        }
        if (l == "\\newpage")
        {
            b.kind = Kind::pageBreak;
            blocks.push_back (b);
            ++i;
            continue;
        }
        if (startsWith (l, "```"))
        {
            b.kind = Kind::code;
            ++i;
            // The lines are added untrimmed, so indentation survives, and a "#" or "|" at their
            // start means nothing here. Words behind the opening ``` are not kept.
            while (i < lines.size() && ! startsWith (trim (lines[i]), "```"))
                b.text += (b.text.empty() ? "" : "\n") + lines[i++];
            // b.line already counts from 1 and fail adds 1, hence the subtraction. The message
            // names the opening fence, not the end of the text.
            if (i == lines.size())
                return fail ((size_t) b.line - 1, "a command block without its closing ```");
            ++i;
            blocks.push_back (b);
            continue;
        }
        if (startsWith (l, "#"))
        {
            size_t level = 0;
            while (level < l.size() && l[level] == '#')
                ++level;
            // Turns away "#Title", four or more marks, and a bare "#", whose trailing blank trim
            // has already taken.
            if (level > 3 || level >= l.size() || l[level] != ' ')
                return fail (i, "a heading is \"# \", \"## \" or \"### \" and its title");
            b.kind = level == 1 ? Kind::chapter : level == 2 ? Kind::section : Kind::runIn;
            b.text = trim (l.substr (level));
            blocks.push_back (b);
            ++i;
            continue;
        }
        if (startsWith (l, "!["))
        {
            const auto mid = l.find ("](");
            if (mid == std::string::npos || l.back() != ')')
                return fail (i, "a picture is ![caption](file)");
            b.kind = Kind::picture;
            b.text = l.substr (2, mid - 2);
            // In "![A](b.png)" the length is 11 and mid is 3, so the name is the 11 - 3 - 3 = 5
            // characters from offset 5: "b.png".
            b.file = l.substr (mid + 2, l.size() - mid - 3);
            blocks.push_back (b);
            ++i;
            continue;
        }
        if (startsWith (l, "|"))
        {
            b.kind = Kind::table;
            while (i < lines.size() && startsWith (trim (lines[i]), "|"))
            {
                const auto cells = cellsOf (lines[i]);
                // With the header stored and no weights yet, this is the width row: "|---|------|"
                // gives the weights 3 and 6. Colons are accepted and count like dashes.
                if (b.rows.size() == 1 && b.columnWeights.empty())
                {
                    for (const auto& c : cells)
                    {
                        if (c.empty() || c.find_first_not_of ("-:") != std::string::npos)
                            return fail (i, "the table's second row gives the column widths in dashes");
                        b.columnWeights.push_back ((double) c.size());
                    }
                }
                else
                    b.rows.push_back (cells);
                ++i;
            }
            if (b.columnWeights.empty() || b.rows.size() < 2)
                return fail ((size_t) b.line - 1, "a table needs a header, its width row and a row");
            // The typesetter looks up a column's width by the cell's index, so a row with more
            // cells than weights must not get through.
            for (const auto& row : b.rows)
                if (row.size() != b.columnWeights.size())
                    return fail ((size_t) b.line - 1, "every table row needs " + std::to_string (b.columnWeights.size()) + " cells");
            blocks.push_back (b);
            continue;
        }

        // Paragraphs, notes and list items run on over the following lines.
        int number = 0;
        std::string rest;
        // Above 0 only for list items; the loop below uses it to tell them from paragraphs.
        size_t indent = 0;
        if (startsWith (l, "- "))
        {
            b.kind = Kind::bullet;
            b.text = trim (l.substr (2));
            indent = 2;
        }
        else if (isNumberedItem (l, number, rest))
        {
            b.kind = Kind::numbered;
            b.number = number;
            b.text = rest;
            indent = 2;
        }
        else if (startsWith (l, "> "))
        {
            b.kind = Kind::note;
            b.text = trim (l.substr (2));
        }
        else
            b.text = l;
        ++i;

        while (i < lines.size())
        {
            const auto next = trim (lines[i]);
            // Tested on the trimmed line, so these starts end a list item even when indented under
            // it. The line is not consumed: the outer loop reads it as the next block.
            if (next.empty() || startsWith (next, "#") || startsWith (next, "|") || startsWith (next, "```")
                || startsWith (next, "![") || next == "\\newpage")
                break;
            if (b.kind == Kind::note)
            {
                if (! startsWith (next, "> ") && next != ">")
                    break;
                b.text += " " + trim (next.substr (1));
            }
            else if (indent > 0)
            {
                // A list item goes on over lines indented under its text.
                if (lines[i].compare (0, indent, std::string (indent, ' ')) != 0)
                    break;
                // An indented line that starts with "- " lands here too and becomes part of the
                // item's text; lists do not nest.
                b.text += " " + next;
            }
            else
            {
                int n = 0;
                std::string r;
                // Lets a list or note follow a paragraph without a blank line. It also means that
                // a paragraph line which happens to begin with "12. " starts a numbered item.
                if (startsWith (next, "- ") || startsWith (next, "> ") || isNumberedItem (next, n, r))
                    break;
                b.text += " " + next;
            }
            ++i;
        }
        blocks.push_back (b);
    }
    return true;
}

// Whether the blank at position i stands between a number and its unit ("12 dB", "20 ms"), which
// belong on one line.
static bool bindsUnit (const std::string& s, size_t i)
{
    if (i == 0 || s[i - 1] < '0' || s[i - 1] > '9')
        return false;
    for (const char* unit : { "%", "dB", "Hz", "kHz", "ms", "s", "\u00b5s", "cents", "pt" })
    {
        const std::string u (unit);
        // A unit must end where its letters end: in "5 seconds" the "s" matches but a letter
        // follows, so the blank stays an ordinary one.
        if (s.compare (i + 1, u.size(), u) == 0)
        {
            const size_t after = i + 1 + u.size();
            const bool ends = after >= s.size() || ! std::isalpha ((unsigned char) s[after]);
            if (ends)
                return true;
        }
    }
    return false;
}

std::string ManualSource::toMarkup (const std::string& s, const std::string& codeFont)
{
    std::string out;
    bool bold = false, italic = false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (c == ' ' && bindsUnit (s, i))
            out += "\u00a0";
        else if (c == '\\' && i + 1 < s.size())
        {
            out += escape (s[++i]);
        }
        else if (c == '`')
        {
            // Between two backticks each character is taken as it stands, so "*" and a backslash
            // have no meaning there. A backtick without a partner prints as itself.
            const auto end = s.find ('`', i + 1);
            if (end == std::string::npos)
            {
                out += escape (c);
                continue;
            }
            out += "<span font_family=\"" + codeFont + "\" size=\"92%\">";
            for (size_t k = i + 1; k < end; ++k)
                out += escape (s[k]);
            out += "</span>";
            i = end;
        }
        else if (c == '*' && i + 1 < s.size() && s[i + 1] == '*')
        {
            // Each pair of stars flips the state. Marks that cross, as in "**a *b** c*", give tags
            // that do not nest, which Run::layout reports as broken markup.
            out += bold ? "</b>" : "<b>";
            bold = ! bold;
            ++i;
        }
        else if (c == '*')
        {
            out += italic ? "</i>" : "<i>";
            italic = ! italic;
        }
        else
            out += escape (c);
    }
    // A mark left open runs to the end of the text: "**a" gives "<b>a</b>".
    if (italic)
        out += "</i>";
    if (bold)
        out += "</b>";
    return out;
}
