#pragma once

#include <map>
#include <string>
#include <vector>

// The manual's text source: a small Markdown-like form, read into blocks for the typesetter.
//
//   % key: value        document settings (title, subtitle, document, footer, cover), at the top
//   # Title / ## Title  a chapter / a section (numbered); ### Title a run-in heading
//   text lines          a paragraph (a blank line ends it)
//   - item / 1. item    a list item; lines indented by two blanks continue it
//   | a | b |           a table: the first row is the header, the second row's dashes give the
//   |---|------|        columns' relative widths
//   > text              a note
//   ```                 a block of commands, as written
//   ![caption](file)    a picture, as wide as the text
//   \newpage            the next block starts a new page
//
// Inline: **bold**, *italic*, `code`; a backslash makes the next character plain. {{name}} and
// {{kind argument}} are replaced by the facts given to expand().
class ManualSource
{
public:
    enum class Kind { chapter, section, runIn, paragraph, bullet, numbered, table, note, code, picture, pageBreak };

    struct Block
    {
        Kind kind = Kind::paragraph;
        std::string text;                          // inline markup; code: the lines as written
        std::vector<std::vector<std::string>> rows; // table rows, the header first
        std::vector<double> columnWeights;          // table
        std::string file;                           // picture
        int number = 0;                             // numbered item
        int line = 0;                               // where it starts in the source
    };

    // Replaces every {{...}} from facts; an unknown name, or a fact named in required that the
    // text never uses, is an error. Answers false and says why in error.
    static bool expand (std::string& text, const std::map<std::string, std::string>& facts,
                        const std::vector<std::string>& required, std::string& error);

    // Reads the expanded text. False with a message naming the line when the form is broken.
    bool parse (const std::string& text, std::string& error);

    // Pango markup of one line of inline text: escaped, with bold, italic and code spans.
    static std::string toMarkup (const std::string& inlineText, const std::string& codeFont);

    std::map<std::string, std::string> settings;
    std::vector<Block> blocks;
};
