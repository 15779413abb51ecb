// The manual as it ships: built under the name the help menu opens, with every control's range
// and default as the plug-in shows them; and the rules its generator holds the text to.
#include "ManualSource.h"

#include "processor/AudioFXParameter.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductFolders.h"

#include <gtest/gtest.h>

namespace
{
// The build passes this path in as a macro. The file name test and layoutLines both read it, so
// every check of the shipped text looks at the same PDF.
const juce::File manual (TAVRO_MANUAL);

// Drops spaces, tabs and no-break spaces, so "-24 dB" matches whether the PDF sets a plain or a
// no-break space before the unit. Both sides of a comparison must pass through it.
juce::String withoutBlanks (const juce::String& s)
{
    return s.removeCharacters (juce::String (" \t") + juce::String::charToString ((juce::juce_wchar) 0x00a0));
}

// The columns of a line of pdftotext's layout text: pieces set apart by two or more blanks.
juce::StringArray columnsOf (const juce::String& line)
{
    juce::StringArray cells;
    juce::String cell;
    int blanks = 0;
    // trim comes first because an indented line would otherwise begin with two or more blanks and
    // yield an empty first cell.
    for (auto c : line.trim())
    {
        if (c == ' ' || c == 0x00a0)
        {
            ++blanks;
            continue;
        }
        // Blanks are only judged once the next character arrives: "GAIN   -24 dB" gives "GAIN" and
        // "-24 dB", since three blanks end a cell while a single one stays inside it as a plain
        // space.
        if (blanks >= 2)
        {
            cells.add (cell);
            cell.clear();
        }
        else if (blanks == 1)
            cell << ' ';
        blanks = 0;
        cell << juce::String::charToString (c);
    }
    // No blanks follow the last cell, so the loop never adds it. An empty line yields no cells at
    // all.
    if (cell.isNotEmpty())
        cells.add (cell);
    return cells;
}

TEST (Manual, IsBuiltUnderTheNameTheHelpMenuOpens)
{
    // Only the file names are compared; the folders of the built and the installed manual may
    // differ.
    EXPECT_EQ (manual.getFileName(), ProductFolders::manualFile (PluginProcessor::productString).getFileName());
    juce::MemoryBlock head;
    ASSERT_TRUE (manual.loadFileAsData (head));
    EXPECT_TRUE (head.toString().startsWith ("%PDF-"));
}

// The manual's text as pdftotext lays it out, one entry per line.
juce::StringArray layoutLines()
{
    juce::ChildProcess text;
    juce::StringArray lines;
    // The final "-" sends the text to standard output, where readAllProcessOutput collects it.
    // ADD_FAILURE with a return stands in for ASSERT, which gtest allows only in functions
    // returning void.
    if (! text.start (juce::StringArray { TAVRO_PDFTOTEXT, "-layout", manual.getFullPathName(), "-" }))
    {
        ADD_FAILURE() << "pdftotext (Debian package poppler-utils) is needed";
        return lines;
    }
    lines.addLines (text.readAllProcessOutput());
    EXPECT_EQ (text.getExitCode(), 0u);
    return lines;
}

TEST (Manual, GivesEveryControlTheRangeAndDefaultThePluginShows)
{
    const auto lines = layoutLines();
    ASSERT_FALSE (lines.isEmpty());

    const AudioFXParameterDEF::DEF table;
    for (const auto& row : table.parameters)
    {
        SCOPED_TRACE (row.name.toStdString());
        const AudioFXParameter parameter (nullptr, row);
        // The normalised values 0 and 1 are the two ends of the range. The texts come from the
        // parameter's own formatting, so a changed range or unit fails here until the manual
        // follows.
        const auto range = row.type == Switch ? juce::String ("Off or On") : parameter.getText (0.0f, 32) + " to " + parameter.getText (1.0f, 32);
        const auto fallback = parameter.getText (parameter.getDefaultValue(), 32);

        // The control's row of its table: the editor's name, the host name, the range and the
        // default, in columns set apart by runs of blanks.
        int found = 0;
        for (const auto& line : lines)
        {
            const auto cells = columnsOf (line);
            // The whole second cell must equal the host name, so a mention of the control in
            // running text is not taken for its row.
            if (cells.size() < 4 || cells[1] != row.name)
                continue;
            ++found;
            EXPECT_EQ (withoutBlanks (cells[2]), withoutBlanks (range)) << line;
            EXPECT_EQ (withoutBlanks (cells[3]), withoutBlanks (fallback)) << line;
        }
        // A control missing from the manual gives 0 and one listed twice gives 2; both fail.
        EXPECT_EQ (found, 1);
    }
}

// A list's number or bullet stands on the line of its item's first words, also at the foot of a
// page.
TEST (Manual, EveryListMarkStandsWithItsText)
{
    const auto lines = layoutLines();
    // Without any lines the loop below would pass while checking nothing.
    ASSERT_FALSE (lines.isEmpty());
    for (const auto& line : lines)
    {
        const auto t = line.trim();
        // "12." counts as a lone mark, "12. Turn" does not. The length test excludes a single ".",
        // because containsOnly is true for the empty string left after dropping it.
        const bool markAlone = t == juce::CharPointer_UTF8 ("\xe2\x80\xa2")
                               || (t.endsWithChar ('.') && t.dropLastCharacters (1).containsOnly ("0123456789") && t.length() > 1);
        EXPECT_FALSE (markAlone) << "a mark without its text: " << line;
    }
}

//==============================================================================
TEST (ManualSource, FactsAreFilledInAndEveryRequiredOneIsUsed)
{
    // "version" is a known fact but not in the required list passed to expand, so the first case
    // may leave it out and still succeed.
    const std::map<std::string, std::string> facts { { "range gain", "-24 dB to 12 dB" }, { "range tilt", "-6 dB to 6 dB" }, { "version", "1.2.0" } };
    const struct
    {
        const char* text;
        const char* expanded; // nullptr: refused
        const char* error;
    } cases[] = {
        { "GAIN {{range gain}}, TILT {{ range tilt }}", "GAIN -24 dB to 12 dB, TILT -6 dB to 6 dB", "" },
        { "GAIN {{range gain}} only", nullptr, "the manual never uses {{range tilt}}" },
        { "{{range gain}} {{range tilt}} {{range width}}", nullptr, "no fact named {{range width}}" },
        { "{{range gain}} {{range tilt}} {{version", nullptr, "an unclosed {{" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // expand rewrites its argument in place, hence a fresh copy for each case.
        std::string text = c.text, error;
        const bool ok = ManualSource::expand (text, facts, { "range gain", "range tilt" }, error);
        EXPECT_EQ (ok, c.expanded != nullptr);
        if (c.expanded != nullptr)
            EXPECT_EQ (text, c.expanded);
        else
            EXPECT_NE (error.find (c.error), std::string::npos) << error;
    }
}

TEST (ManualSource, ReadsBlocksAndNamesTheLineOfABrokenOne)
{
    ManualSource source;
    std::string error;
    ASSERT_TRUE (source.parse ("% title: TAVRO\n\n# Controls\nOne paragraph\nin two lines.\n\n- an item\n  going on\n- another\n\n"
                               "| A | B |\n|--|------|\n| x | y \\| z |\n\n```\nbash run.sh\n```\n![The editor](editor.png)\n",
                               error))
        << error;
    EXPECT_EQ (source.settings["title"], "TAVRO");
    using K = ManualSource::Kind;
    // An assertion, because the lines below index up to block 6. The title setting makes no block;
    // the two list items make one each.
    ASSERT_EQ (source.blocks.size(), 7u);
    EXPECT_EQ (source.blocks[0].kind, K::chapter);
    EXPECT_EQ (source.blocks[1].text, "One paragraph in two lines.");
    EXPECT_EQ (source.blocks[2].text, "an item going on");
    EXPECT_EQ (source.blocks[3].kind, K::bullet);
    // A column's weight is its number of dashes in the table's second row, here 2 and 6.
    EXPECT_EQ (source.blocks[4].columnWeights, (std::vector<double> { 2, 6 }));
    // The escaped bar stays in the cell as a plain bar instead of starting a third one.
    EXPECT_EQ (source.blocks[4].rows.back(), (std::vector<std::string> { "x", "y | z" }));
    EXPECT_EQ (source.blocks[5].text, "bash run.sh");
    EXPECT_EQ (source.blocks[6].file, "editor.png");

    const struct
    {
        const char* text;
        const char* error;
    } broken[] = {
        { "para\n\n| A | B |\n| x | y |\n| z | w |\n", "line 4: the table's second row" },
        { "| A | B |\n|--|--|\n| x |\n", "line 1: every table row needs 2 cells" },
        { "####### Deep\n", "line 1: a heading" },
        { "text\n```\nnever closed\n", "line 2: a command block" },
    };
    for (const auto& b : broken)
    {
        ManualSource s;
        EXPECT_FALSE (s.parse (b.text, error)) << b.text;
        EXPECT_NE (error.find (b.error), std::string::npos) << error;
    }
}

TEST (ManualSource, InlineMarksBecomeMarkupAndUnitsStayWithTheirNumbers)
{
    const std::string nbsp = "\u00a0";
    // A blank before a known unit becomes a no-break space, while "2 dogs" keeps its plain one.
    // Bold left open is closed at the end, so the markup stays balanced.
    const struct
    {
        const char* text;
        std::string markup;
    } cases[] = {
        { "a **bold** and *slanted* word", "a <b>bold</b> and <i>slanted</i> word" },
        { "`LFO_on_off` & <tags>", "<span font_family=\"Mono\" size=\"92%\">LFO_on_off</span> &amp; &lt;tags&gt;" },
        { "a \\*star\\*", "a *star*" },
        { "12 dB, 20 ms, 3 kHz, 100 % and 2 dogs", "12" + nbsp + "dB, 20" + nbsp + "ms, 3" + nbsp + "kHz, 100" + nbsp + "% and 2 dogs" },
        { "**never closed", "<b>never closed</b>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ManualSource::toMarkup (c.text, "Mono"), c.markup) << c.text;
}
}
