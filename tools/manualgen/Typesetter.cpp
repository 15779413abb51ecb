/*
 * Sets a ManualSource as an A4 PDF with Pango and cairo, in two passes. The first walks the
 * blocks, measures their text, moves a cursor (page and y) down the pages and stores each drawing
 * as a closure with its page; the second draws the cover, the contents and then the stored
 * drawings page by page. The split is needed because the contents stand before the chapters but
 * quote their page numbers. Pages count from 0, the cover being 0, and printed numbers and link
 * targets add 1. The first error is kept in one shared string, and an error there makes the whole
 * run fail.
 */
#include "Typesetter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// A4 in points; the cairo PDF surface draws in points, and Pango is set to 72 dots per inch so
// that font sizes are points too.
constexpr double pageWidth = 595.276, pageHeight = 841.89;
constexpr double marginLeft = 66.0, marginRight = 66.0, marginTop = 62.0, marginBottom = 76.0;
constexpr double textWidth = pageWidth - marginLeft - marginRight;
constexpr double textBottom = pageHeight - marginBottom;
constexpr double footerBaseline = pageHeight - 40.0;

// These serve both as the start of Pango font strings such as "Inter Semi-Bold 17" and as the
// family names that facesInstalled compares, so each must be the exact family name.
const char* const textFace = "Inter";
const char* const codeFace = "JetBrains Mono";

struct Colour
{
    // cairo takes components from 0 to 1, so of() divides each byte by 255: in 0xF2A43A the red
    // byte is 242, which gives 0.949.
    double r, g, b;
    static Colour of (unsigned rgb) { return { ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0 }; }
    void use (cairo_t* cr) const { cairo_set_source_rgb (cr, r, g, b); }
};

// The editor's palette, set for paper: its dark panel for ink and the table headers, its amber
// for the accents.
const Colour ink = Colour::of (0x1C1E22), muted = Colour::of (0x5B616A), panel = Colour::of (0x23262B),
             panelTop = Colour::of (0x1C1E22), legend = Colour::of (0xC9CDD3), amber = Colour::of (0xF2A43A),
             amberInk = Colour::of (0xA8650F), rule = Colour::of (0xD9DCE1), zebra = Colour::of (0xF4F5F7),
             codeBack = Colour::of (0xF0F1F3), noteBack = Colour::of (0xFBF5EA), white = Colour::of (0xFFFFFF);

using LayoutPtr = std::shared_ptr<PangoLayout>;

// One drawing on one page; pages are drawn once every position is known.
struct Piece
{
    // Counted from 0 with the cover, like Run::page, and not the number printed in the footer.
    int page;
    // Called after layOut has returned, so a closure must hold copies or shared pointers of what
    // it draws, and no references to locals.
    std::function<void (cairo_t*)> draw;
};

struct Heading
{
    // title is the inline text as written: the contents pass it through toMarkup, the outline
    // through plain.
    std::string number, title;
    int level, page;
    // The heading's top on its page in points, used as the target position of links and outline
    // entries.
    double y;
};

// Holds the state of writing one document. The pieces, the headings and the cairo handles are not
// reset, so one Run serves for one write; source and error are references and must outlive it.
class Run
{
public:
    Run (const ManualSource& s, const std::string& folder, std::string& e) : source (s), pictures (folder), error (e) {}

    bool write (const std::string& path)
    {
        surface = cairo_pdf_surface_create (path.c_str(), pageWidth, pageHeight);
        // cairo returns a surface object even when it cannot open the file, so the failure shows
        // in the status and not as a null pointer.
        if (cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS)
            return fail ("cannot write " + path);
        setMetadata();
        cr = cairo_create (surface);
        context = pango_cairo_create_context (cr);
        // At 72 dots per inch one point equals one unit of the PDF surface, so font sizes,
        // measured heights and the page constants can be added without conversion.
        pango_cairo_context_set_resolution (context, 72.0);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without hinting, glyph and line measures are not rounded to whole pixels, which would be
        // whole points here and far too coarse for text of this size.
        cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options (context, options);
        cairo_font_options_destroy (options);

        // The order matters: the faces are checked before anything is measured with them, and
        // drawing starts only when every position is known.
        bool ok = facesInstalled() && layOut();
        if (ok)
            ok = draw();
        // The layouts held in pieces live on until the Run goes; each keeps its own reference to
        // the Pango context, so giving up this one does not pull it from under them.
        g_object_unref (context);
        cairo_destroy (cr);
        // Finishing writes out the rest of the PDF, so a full disk may show only in the status
        // read after it. It runs after a failure too, so a false answer can still leave a file at
        // path.
        cairo_surface_finish (surface);
        if (ok && cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS)
            ok = fail ("cannot write " + path);
        cairo_surface_destroy (surface);
        return ok;
    }

private:
    bool fail (const std::string& why)
    {
        // Keeps the first message, which is the one nearest the cause, and answers false so that
        // callers can write "return fail (...)".
        if (error.empty())
            error = why;
        return false;
    }

    std::string setting (const std::string& key) const
    {
        // A key that is not set reads as empty text, so a missing setting prints as nothing
        // instead of stopping the run.
        const auto it = source.settings.find (key);
        return it != source.settings.end() ? it->second : std::string();
    }

    void setMetadata()
    {
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_TITLE, (setting ("name") + " " + setting ("document")).c_str());
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_AUTHOR, setting ("author").c_str());
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATOR, "manualgen");
        // The same source gives the same file, unless the build asks for a date.
        std::string date = "2024-01-01T00:00:00Z";
        if (const char* epoch = std::getenv ("SOURCE_DATE_EPOCH"))
        {
            // The variable holds seconds since the Unix epoch. gmtime keeps the result in UTC, as
            // the "Z" in the format promises, so the build machine's time zone does not change the
            // file.
            const std::time_t t = (std::time_t) std::strtoll (epoch, nullptr, 10);
            char text[32];
            std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%SZ", std::gmtime (&t));
            date = text;
        }
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
    }

    // Pango quietly takes another family when the wanted one is absent. This loads each face, asks
    // which family really came and compares the two, so that a substitute stops the run instead of
    // changing every line break.
    bool facesInstalled()
    {
        for (const char* face : { textFace, codeFace })
        {
            PangoFontDescription* wanted = pango_font_description_from_string (face);
            PangoFont* font = pango_context_load_font (context, wanted);
            std::string family;
            if (font != nullptr)
            {
                PangoFontDescription* got = pango_font_describe (font);
                // The family name belongs to the description, so it is copied into the string
                // before the description is freed. When no font came at all, family stays empty
                // and the comparison below fails.
                family = pango_font_description_get_family (got);
                pango_font_description_free (got);
                g_object_unref (font);
            }
            pango_font_description_free (wanted);
            if (g_ascii_strcasecmp (family.c_str(), face) != 0)
                return fail (std::string ("the face ") + face + " is not installed (Debian packages fonts-inter and fonts-jetbrains-mono)");
        }
        return true;
    }

    //==========================================================================
    LayoutPtr layout (const std::string& markup, const std::string& font, double width, int line,
                      double spacing = 1.32, PangoWrapMode wrap = PANGO_WRAP_WORD)
    {
        // Makes a measured text block from markup; the other methods get their text through it. It
        // answers null after recording an error, so callers check the result before using it. line
        // is the source line for the message, or 0 for text that comes from no block.
        GError* markupError = nullptr;
        // Parsed once beforehand because pango_layout_set_markup only logs a warning on broken
        // markup and hands back no error to report.
        if (! pango_parse_markup (markup.c_str(), -1, 0, nullptr, nullptr, nullptr, &markupError))
        {
            fail ("line " + std::to_string (line) + ": " + (markupError != nullptr ? markupError->message : "broken markup"));
            if (markupError != nullptr)
                g_error_free (markupError);
            return nullptr;
        }
        // The layout is a GLib object, so the pointer releases it with g_object_unref. Closures
        // copy the pointer and so keep the layout alive until it is drawn.
        LayoutPtr l (pango_layout_new (context), g_object_unref);
        PangoFontDescription* d = pango_font_description_from_string (font.c_str());
        pango_layout_set_font_description (l.get(), d);
        pango_font_description_free (d);
        // Pango counts in 1024ths of a point: 463.276 points become 474394 units. With a width of
        // 0 none is set, so the text is not wrapped and breaks only at its own newlines.
        if (width > 0)
            pango_layout_set_width (l.get(), (int) (width * PANGO_SCALE));
        pango_layout_set_wrap (l.get(), wrap);
        // A factor on the font's own line height, so 1.32 sets the lines about a third further
        // apart than the font asks for.
        pango_layout_set_line_spacing (l.get(), (float) spacing);
        // Words are never split with a hyphen: names such as LFO_phase_spread must stay whole.
        const std::string whole = "<span insert_hyphens=\"false\">" + markup + "</span>";
        pango_layout_set_markup (l.get(), whole.c_str(), -1);
        return l;
    }

    // Takes the logical size, which includes line spacing and blank edges, and not the extent of
    // the ink; stacking blocks by it gives even distances whatever letters they hold.
    static double heightOf (PangoLayout* l)
    {
        int w = 0, h = 0;
        pango_layout_get_size (l, &w, &h);
        return (double) h / PANGO_SCALE;
    }

    static double widthOf (PangoLayout* l)
    {
        int w = 0, h = 0;
        pango_layout_get_size (l, &w, &h);
        return (double) w / PANGO_SCALE;
    }

    // The lines of a layout: their tops and baselines relative to the layout's top, and heights.
    struct Line
    {
        int index;
        double top, baseline, height;
    };

    static std::vector<Line> linesOf (PangoLayout* l)
    {
        std::vector<Line> lines;
        PangoLayoutIter* it = pango_layout_get_iter (l);
        int index = 0;
        // Even an empty layout has one line, so the body runs before the first test and the result
        // has at least one entry. Callers that take front() count on that.
        do
        {
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange (it, &y0, &y1);
            // The y ranges of neighbouring lines meet without a gap, so adding up the heights
            // moves a cursor down the whole layout, and backgrounds drawn line by line join up.
            lines.push_back ({ index++, (double) y0 / PANGO_SCALE, (double) pango_layout_iter_get_baseline (it) / PANGO_SCALE,
                               (double) (y1 - y0) / PANGO_SCALE });
        } while (pango_layout_iter_next_line (it));
        pango_layout_iter_free (it);
        return lines;
    }

    // Draws a single line with its left end on the given baseline, whereas showLayout takes the
    // top left corner of the whole block.
    static void showLine (cairo_t* c, PangoLayout* l, int index, double x, double baseline, const Colour& colour)
    {
        colour.use (c);
        cairo_move_to (c, x, baseline);
        pango_cairo_show_layout_line (c, pango_layout_get_line_readonly (l, index));
    }

    static void showLayout (cairo_t* c, PangoLayout* l, double x, double y, const Colour& colour)
    {
        colour.use (c);
        cairo_move_to (c, x, y);
        pango_cairo_show_layout (c, l);
    }

    //==========================================================================
    void newPage()
    {
        // Moves only the cursor. No cairo page is started here; draw does that once for each page.
        ++page;
        y = marginTop;
    }

    // The half point of tolerance means the cursor need not equal the margin exactly. space and
    // keep both rely on this test.
    bool atTop() const { return y <= marginTop + 0.5; }

    void space (double points)
    {
        // At the top of a page the gap is dropped, so the first block there starts right at the
        // margin.
        if (! atTop())
            y += points;
    }

    // Starts a new page unless height fits below the cursor.
    void keep (double height)
    {
        // With the cursor at 740, a height of 30 would end at 770, past 765.89, and moves to the
        // next page. At the top of a page it stays put, since a new page would offer no more room
        // and only leave an empty one.
        if (! atTop() && y + height > textBottom)
            newPage();
    }

    // Places a layout line by line, breaking pages between lines; decorate draws what goes with
    // each line's band (a bar, a background).
    // The band of one line: its top and height, and whether it opens or closes its block on its page.
    using Decoration = std::function<void (cairo_t*, double top, double height, bool opens, bool closes)>;

    void flow (const LayoutPtr& l, double x, const Colour& colour, const Decoration& decorate = nullptr)
    {
        // Lines are placed one at a time so that a long block can run over several pages. Each
        // keep may change page and y, so they are read again for every line.
        const auto lines = linesOf (l.get());
        // No line alone at the foot of a page when more follow.
        if (lines.size() > 1)
            keep (lines[0].height + lines[1].height);
        for (size_t k = 0; k < lines.size(); ++k)
        {
            const auto& line = lines[k];
            // The last but one line asks for room for the last as well, so the two move on
            // together and the next page does not begin with a single leftover line. A block of
            // two lines is already kept whole by the test above.
            const bool lastTwo = lines.size() > 2 && k == lines.size() - 2;
            const int before = page;
            keep (lastTwo ? line.height + lines[k + 1].height : line.height);
            // Settled now, because the stored closure sees one line only. A line opens its block
            // on a page when it is the first, or when keep has just moved it to a new page.
            const bool opens = k == 0 || page != before;
            const bool closes = k + 1 == lines.size() || y + line.height + lines[k + 1].height > textBottom;
            // Pango gives the baseline from the top of the layout, so the line's own top is taken
            // off: with top 30, baseline 41 and y = 100, the text sits at 111.
            const double top = y, baseline = y + (line.baseline - line.top);
            pieces.push_back ({ page, [l, line, x, top, baseline, colour, decorate, opens, closes] (cairo_t* c)
            {
                // The decoration goes first, since cairo paints later drawing over earlier and a
                // background would hide the text.
                if (decorate != nullptr)
                    decorate (c, top, line.height, opens, closes);
                showLine (c, l.get(), line.index, x, baseline, colour);
            } });
            y += line.height;
        }
    }

    std::string bodyFont (double size = 9.6) const { return std::string (textFace) + " " + std::to_string (size); }

    bool layOut()
    {
        // The cover is page 0 and the contents follow it; the chapters start after them.
        const int headings = (int) std::count_if (source.blocks.begin(), source.blocks.end(), [] (const ManualSource::Block& b)
        {
            return b.kind == ManualSource::Kind::chapter || b.kind == ManualSource::Kind::section;
        });
        // The space for the contents must be fixed before any chapter gets its page number, so it
        // is estimated at 120 points for the title and 17 for each entry: 40 headings need 800
        // points, more than the 703.89 of one page, so 2 pages are set aside.
        contentsPages = std::max (1, (int) std::ceil ((120.0 + headings * 17.0) / (textBottom - marginTop)));
        // newPage adds 1 and sets the cursor, so the first block lands on page contentsPages + 1.
        page = contentsPages;
        newPage();

        int chapter = 0, section = 0;
        for (size_t i = 0; i < source.blocks.size(); ++i)
        {
            const auto& b = source.blocks[i];
            using K = ManualSource::Kind;
            switch (b.kind)
            {
                case K::pageBreak:
                    // A break at the top of a page does nothing, so two in a row leave no blank
                    // page.
                    if (! atTop())
                        newPage();
                    break;

                case K::chapter:
                    // Sections count afresh in each chapter: the first one in chapter 2 is "2.1".
                    // The counters follow the order of the blocks, so moving a block renumbers
                    // those after it.
                    ++chapter;
                    section = 0;
                    if (! heading (b, i, std::to_string (chapter), 1))
                        return false;
                    break;

                case K::section:
                    ++section;
                    if (! heading (b, i, std::to_string (chapter) + "." + std::to_string (section), 2))
                        return false;
                    break;

                case K::runIn:
                {
                    auto title = layout (ManualSource::toMarkup (b.text, codeFace), std::string (textFace) + " Semi-Bold 9.6", textWidth, b.line);
                    if (title == nullptr)
                        return false;
                    space (7);
                    // A run-in heading has no number and is not added to headingsList, so it
                    // appears neither in the contents nor in the outline. Like the others, it is
                    // kept with the start of the next block.
                    keep (heightOf (title.get()) + 1 + lead (i + 1));
                    flow (title, marginLeft, ink);
                    y += 1;
                    break;
                }

                case K::paragraph:
                {
                    auto text = layout (ManualSource::toMarkup (b.text, codeFace), bodyFont(), textWidth, b.line);
                    if (text == nullptr)
                        return false;
                    flow (text, marginLeft, ink);
                    y += 6.5;
                    break;
                }

                case K::bullet:
                case K::numbered:
                {
                    constexpr double indent = 15;
                    auto text = layout (ManualSource::toMarkup (b.text, codeFace), bodyFont(), textWidth - indent, b.line);
                    // A width of 0 keeps the mark on one line. The number comes from the source,
                    // not from a count here, so a list may start at any number.
                    auto mark = layout (b.kind == K::bullet ? "\u2022" : std::to_string (b.number) + ".", bodyFont(), 0, b.line);
                    if (text == nullptr || mark == nullptr)
                        return false;
                    // As much room as flow keeps together at the text's start, so the mark goes
                    // wherever its first line goes.
                    const auto lines = linesOf (text.get());
                    const auto first = lines.front();
                    keep (lines.size() > 1 ? first.height + lines[1].height : first.height);
                    // Read after keep, which may have changed page and y. flow then starts from
                    // the same y and finds its room already there, so mark and text share a page
                    // and a baseline.
                    const double baseline = y + first.baseline - first.top;
                    const int p = page;
                    pieces.push_back ({ p, [mark, baseline] (cairo_t* c) { showLine (c, mark.get(), 0, marginLeft + 3, baseline, amberInk); } });
                    flow (text, marginLeft + indent, ink);
                    // Items of one list stand closer together than paragraphs.
                    const bool more = i + 1 < source.blocks.size() && source.blocks[i + 1].kind == b.kind;
                    // Only a neighbour of the same kind counts, so a bullet list followed directly
                    // by a numbered one gets the wider gap between them.
                    y += more ? 2.5 : 6.5;
                    break;
                }

                case K::note:
                    // The layout may come back null; boxed tests for that. The text starts 14
                    // points in and is 24 narrower than the background, which leaves 10 points at
                    // the right.
                    if (! boxed (layout (ManualSource::toMarkup (b.text, codeFace), bodyFont (9.2), textWidth - 24, b.line), 14, noteBack, 5, true))
                        return false;
                    break;

                case K::code:
                    // Goes through escapeAll and not toMarkup, so stars, backticks and backslashes
                    // in a command print as written. Breaking at any character keeps a long
                    // command without blanks inside its box.
                    if (! boxed (layout (escapeAll (b.text), std::string (codeFace) + " 8.2", textWidth - 20, b.line, 1.25, PANGO_WRAP_CHAR),
                                 10, codeBack, 6, false))
                        return false;
                    break;

                case K::table:
                    if (! table (b))
                        return false;
                    break;

                case K::picture:
                    if (! picture (b))
                        return false;
                    break;
            }
        }
        lastPage = page;
        // Tests the error as well, so a failure recorded on the way counts even if no call passed
        // it on.
        return error.empty();
    }

    // How much of block i must follow a heading on its page: a picture whole, else a few lines.
    double lead (size_t i)
    {
        if (i >= source.blocks.size())
            return 0;
        const auto& b = source.blocks[i];
        if (b.kind == ManualSource::Kind::picture)
        {
            // Reads the image only for its size. For one of 1200 by 800 pixels this asks for 800 *
            // 463.276 / 1200 + 40 = 349 points, the 40 being for the caption and gaps. An
            // unreadable file asks for nothing here, and picture reports it when its turn comes.
            cairo_surface_t* image = cairo_image_surface_create_from_png ((pictures + "/" + b.file).c_str());
            double h = 0;
            if (cairo_surface_status (image) == CAIRO_STATUS_SUCCESS)
                h = cairo_image_surface_get_height (image) * textWidth / cairo_image_surface_get_width (image) + 40;
            cairo_surface_destroy (image);
            return h;
        }
        // A table asks for more because its header row and first body row are placed together.
        return b.kind == ManualSource::Kind::table ? 56 : 40;
    }

    // A numbered chapter (level 1, underlined in amber) or section (level 2) heading, kept on a
    // page with the start of block i + 1.
    bool heading (const ManualSource::Block& b, size_t i, const std::string& number, int level)
    {
        const bool chapter = level == 1;
        const std::string font = std::string (textFace) + (chapter ? " Semi-Bold 17" : " Semi-Bold 11.5");
        const double spacing = chapter ? 1.1 : 1.15, gap = chapter ? 16 : 5;
        // The number has a column of its own 30 points wide, so the title is set narrower and its
        // further lines align under its first and not under the number.
        auto title = layout (ManualSource::toMarkup (b.text, codeFace), font, textWidth - 34, b.line, spacing);
        auto digits = layout (number, font, 0, b.line, spacing);
        if (title == nullptr || digits == nullptr)
            return false;
        space (chapter ? 20 : 13);
        // The gap comes before this test, so it counts towards what must fit. When the heading
        // does move on, newPage resets y and the gap vanishes with the old page.
        keep (heightOf (title.get()) + gap + lead (i + 1));
        const double top = y;
        // Recorded only after keep, because the contents, the links and the outline all take the
        // page and position from here.
        headingsList.push_back ({ number, b.text, level, page, top });
        pieces.push_back ({ page, [title, digits, top, chapter] (cairo_t* c)
        {
            showLayout (c, digits.get(), marginLeft, top, amberInk);
            showLayout (c, title.get(), marginLeft + 30, top, ink);
            if (chapter)
            {
                amber.use (c);
                // The line starts under the number, hence the extra 30 in its width. It lies 5
                // points below the title, within the 16 that gap reserves after a chapter's title.
                cairo_rectangle (c, marginLeft, top + heightOf (title.get()) + 5, 30 + widthOf (title.get()), 1.2);
                cairo_fill (c);
            }
        } });
        y += heightOf (title.get()) + gap;
        return true;
    }

    // A block set on a background of its own, its text indented.
    bool boxed (const LayoutPtr& text, double indent, Colour back, double pad, bool bar)
    {
        if (text == nullptr)
            return false;
        // The padding is not part of the text's height, so the cursor makes room for it before and
        // after flow. The further 2 and 9 points separate the box from its neighbours.
        y += pad + 2;
        flow (text, marginLeft + indent, ink, band (back, pad, bar));
        y += pad + 9;
        return true;
    }

    // A background behind a block's lines, padded above its first and below its last line on a
    // page; a note has an amber bar at its left edge too.
    static Decoration band (Colour back, double pad, bool bar)
    {
        // Captures everything by value, as the function is called long after band has returned.
        return [back, pad, bar] (cairo_t* c, double top, double height, bool opens, bool closes)
        {
            // With a pad of 5, a first line at 100 that is 14 high is backed from 95 to 114.
            // Middle lines get no padding, so their bands meet exactly.
            const double from = top - (opens ? pad : 0), to = top + height + (closes ? pad : 0);
            back.use (c);
            cairo_rectangle (c, marginLeft, from, textWidth, to - from);
            cairo_fill (c);
            if (bar)
            {
                amber.use (c);
                cairo_rectangle (c, marginLeft, from, 2.2, to - from);
                cairo_fill (c);
            }
        };
    }

    static std::string escapeAll (const std::string& s)
    {
        // GLib allocates the escaped text, so it is copied and then released with g_free. Inline
        // marks are not interpreted, which suits settings and commands.
        gchar* e = g_markup_escape_text (s.c_str(), -1);
        std::string out (e);
        g_free (e);
        return out;
    }

    bool table (const ManualSource::Block& b)
    {
        // The dash counts only matter relative to their sum: weights 3 and 6 share 463.276 points
        // as 154.43 and 308.85, and the columns start at 66 and 220.43. So the table fills the
        // text width however long the dashes are.
        double total = 0;
        for (double w : b.columnWeights)
            total += w;
        std::vector<double> widths, lefts;
        double x = marginLeft;
        for (double w : b.columnWeights)
        {
            lefts.push_back (x);
            widths.push_back (textWidth * w / total);
            x += widths.back();
        }
        constexpr double padX = 5.0, padY = 4.0;

        struct Row
        {
            std::vector<LayoutPtr> cells;
            double height = 0;
        };
        std::vector<Row> rows;
        for (size_t r = 0; r < b.rows.size(); ++r)
        {
            Row row;
            for (size_t c = 0; c < b.rows[r].size(); ++c)
            {
                const std::string font = r == 0 ? std::string (textFace) + " Semi-Bold 8.4" : std::string (textFace) + " 8.6";
                // Measured at the column's width less the padding on both sides. Wrapping inside a
                // word is allowed as a last resort, so that a long name in a narrow column does
                // not run into the next one.
                auto l = layout (ManualSource::toMarkup (b.rows[r][c], codeFace), font, widths[c] - 2 * padX, b.line, 1.22, PANGO_WRAP_WORD_CHAR);
                if (l == nullptr)
                    return false;
                // The tallest cell sets the height of the whole row; the padding above and below
                // is added once after the loop.
                row.height = std::max (row.height, heightOf (l.get()));
                row.cells.push_back (l);
            }
            row.height += 2 * padY;
            rows.push_back (row);
        }

        space (3);
        // Places one row at the cursor and moves the cursor below it. The closure copies the row,
        // but its cells are shared pointers, so a header repeated on several pages is laid out
        // only once.
        auto placeRow = [&] (const Row& row, bool header, bool shaded)
        {
            const double top = y, height = row.height;
            pieces.push_back ({ page, [row, header, shaded, top, height, lefts, widths] (cairo_t* c)
            {
                if (header || shaded)
                {
                    (header ? panel : zebra).use (c);
                    cairo_rectangle (c, marginLeft, top, textWidth, height);
                    cairo_fill (c);
                }
                if (! header)
                {
                    rule.use (c);
                    // Drawn within the row's height, so it stays visible when the next row's
                    // shading begins right below.
                    cairo_rectangle (c, marginLeft, top + height - 0.5, textWidth, 0.5);
                    cairo_fill (c);
                }
                for (size_t k = 0; k < row.cells.size(); ++k)
                    showLayout (c, row.cells[k].get(), lefts[k] + padX, top + padY, header ? legend : ink);
            } });
            y += height;
        };

        // The header is kept with the first body row. rows[1] exists because parse rejects a table
        // that has no row below its header.
        keep (rows[0].height + rows[1].height);
        placeRow (rows[0], true, false);
        for (size_t r = 1; r < rows.size(); ++r)
        {
            // A row is not split between pages. One that does not fit starts a new page, where the
            // header is placed again above it.
            if (y + rows[r].height > textBottom)
            {
                newPage();
                placeRow (rows[0], true, false);
            }
            // Body rows count from 1, so the second, fourth and so on are shaded. The count runs
            // on over a page break.
            placeRow (rows[r], false, r % 2 == 0);
        }
        y += 10;
        return true;
    }

    bool picture (const ManualSource::Block& b)
    {
        const std::string path = pictures + "/" + b.file;
        cairo_surface_t* image = cairo_image_surface_create_from_png (path.c_str());
        // A failed load still returns a surface that has to be destroyed, so both ways out release
        // it: this one directly, the other through the shared pointer.
        if (cairo_surface_status (image) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy (image);
            return fail ("line " + std::to_string (b.line) + ": cannot read the picture " + path);
        }
        std::shared_ptr<cairo_surface_t> shared (image, cairo_surface_destroy);
        // One factor for both directions keeps the proportions. It may be above 1: an image with
        // fewer pixels than the text width has points is enlarged.
        const double scale = textWidth / cairo_image_surface_get_width (image);
        const double height = cairo_image_surface_get_height (image) * scale;
        auto caption = layout (ManualSource::toMarkup (b.text, codeFace), bodyFont (8.2), textWidth, b.line);
        if (caption == nullptr)
            return false;
        space (4);
        // Picture and caption are kept as one piece, so a caption does not end up on the page
        // after its picture.
        keep (height + heightOf (caption.get()) + 8);
        const double top = y;
        pieces.push_back ({ page, [shared, scale, height, top, caption] (cairo_t* c)
        {
            cairo_save (c);
            // Moving before scaling keeps the offset in points; after the scale, one unit is one
            // image pixel. The save and restore confine both to the picture, so the caption is
            // drawn at normal size.
            cairo_translate (c, marginLeft, top);
            cairo_scale (c, scale, scale);
            cairo_set_source_surface (c, shared.get(), 0, 0);
            // The filter belongs to the current source, so it can be set only after the image has
            // become that source.
            cairo_pattern_set_filter (cairo_get_source (c), CAIRO_FILTER_BEST);
            cairo_paint (c);
            cairo_restore (c);
            showLayout (c, caption.get(), marginLeft, top + height + 6, muted);
        } });
        y += height + 6 + heightOf (caption.get()) + 10;
        return true;
    }

    //==========================================================================
    bool draw()
    {
        // cairo adds pages to the PDF in the order they are shown, so the cover, the contents and
        // the chapters must be drawn in just this order for the page numbers to hold.
        drawCover();
        cairo_show_page (cr);
        drawContents();

        for (int p = contentsPages + 1; p <= lastPage; ++p)
        {
            // Within a page the pieces keep the order in which they were placed, so what was laid
            // down first lies underneath.
            for (const auto& piece : pieces)
                if (piece.page == p)
                    piece.draw (cr);
            drawFooter (p);
            cairo_show_page (cr);
        }

        // The outline: chapters, with their sections below them.
        int parent = CAIRO_PDF_OUTLINE_ROOT;
        for (const auto& h : headingsList)
        {
            // Link targets count pages from 1, hence the + 1. The position is the heading's left
            // edge and its stored top.
            const std::string target = "page=" + std::to_string (h.page + 1) + " pos=[" + std::to_string (marginLeft) + " " + std::to_string (h.y) + "]";
            const std::string name = h.number + "  " + plain (h.title);
            // parent holds the entry of the latest chapter, under which sections hang. A section
            // before any chapter is put at the top level, as parent starts as the root.
            const int id = cairo_pdf_surface_add_outline (surface, h.level == 1 ? CAIRO_PDF_OUTLINE_ROOT : parent, name.c_str(), target.c_str(),
                                                          (cairo_pdf_outline_flags_t) 0);
            if (h.level == 1)
                parent = id;
        }
        // The cover, contents and footer methods return nothing, so a failure inside them reaches
        // the caller only through the error string tested here.
        return error.empty();
    }

    // A title without its inline marks, for the outline.
    static std::string plain (const std::string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i)
        {
            // A backslash is dropped and the character behind it kept, as toMarkup does, so "a\*b"
            // becomes "a*b". Nothing is escaped, since the outline takes plain text and not
            // markup.
            if (s[i] == '\\' && i + 1 < s.size())
                out += s[++i];
            else if (s[i] != '*' && s[i] != '`')
                out += s[i];
        }
        return out;
    }

    // Takes the page counted from 0 and prints one more. The cover thus counts as page 1 although
    // it has no footer, and the printed numbers match those a PDF viewer shows.
    void drawFooter (int p)
    {
        rule.use (cr);
        cairo_rectangle (cr, marginLeft, footerBaseline - 14, textWidth, 0.5);
        cairo_fill (cr);
        auto left = layout (escapeAll (setting ("footer")), bodyFont (7.6), 0, 0);
        auto right = layout (std::to_string (p + 1), std::string (textFace) + " Semi-Bold 7.6", 0, 0);
        if (left == nullptr || right == nullptr)
            return;
        showLine (cr, left.get(), 0, marginLeft, footerBaseline, muted);
        // The right margin less the number's own width, so the numbers end at the same edge
        // however many digits they have.
        showLine (cr, right.get(), 0, pageWidth - marginRight - widthOf (right.get()), footerBaseline, ink);
    }

    void drawCover()
    {
        // The editor's panel: a dark band across the top of the page with the wordmark on it.
        constexpr double band = 372;
        cairo_pattern_t* gradient = cairo_pattern_create_linear (0, 0, 0, band);
        cairo_pattern_add_color_stop_rgb (gradient, 0, panelTop.r, panelTop.g, panelTop.b);
        cairo_pattern_add_color_stop_rgb (gradient, 1, panel.r, panel.g, panel.b);
        cairo_set_source (cr, gradient);
        cairo_rectangle (cr, 0, 0, pageWidth, band);
        cairo_fill (cr);
        // The context took its own reference when the gradient became its source, so this gives up
        // only the one held here.
        cairo_pattern_destroy (gradient);

        // letter_spacing is given in 1024ths of a point, so 30 * 1024 stands for 30 points between
        // letters. The setting is escaped because it goes inside markup.
        auto word = layout ("<span letter_spacing=\"" + std::to_string (30 * 1024) + "\">" + escapeAll (setting ("title")) + "</span>",
                            std::string (textFace) + " Light 50", 0, 0, 1.0);
        auto sub = layout ("<span letter_spacing=\"" + std::to_string (4 * 1024) + "\">" + escapeAll (setting ("subtitle")) + "</span>",
                           std::string (textFace) + " Semi-Bold 10", 0, 0, 1.0);
        if (word == nullptr || sub == nullptr)
            return;
        showLayout (cr, word.get(), marginLeft - 3, 120, white);
        amber.use (cr);
        cairo_rectangle (cr, marginLeft, 200, 46, 2.2);
        cairo_fill (cr);
        showLayout (cr, sub.get(), marginLeft, 214, legend);

        // Where the document's name goes: 372 + 36 = 408 without a picture, or below the picture
        // when there is one.
        double below = band + 36;
        const auto cover = setting ("cover");
        // No cover setting means a cover without a picture, which is no error; a file that is
        // named but cannot be read is one.
        if (! cover.empty())
        {
            cairo_surface_t* image = cairo_image_surface_create_from_png ((pictures + "/" + cover).c_str());
            if (cairo_surface_status (image) == CAIRO_STATUS_SUCCESS)
            {
                // The editor rests on the band's lower edge, as a unit on a desk.
                const double w = textWidth, scale = w / cairo_image_surface_get_width (image);
                const double h = cairo_image_surface_get_height (image) * scale;
                // Puts 42 percent of the picture on the dark band and the rest below it: with a
                // height of 300 it runs from 246 to 546, and the text follows at 590.
                const double top = band - h * 0.42;
                // A soft shadow below and to the right, as the editor's one light falls from the top left.
                for (int k = 8; k >= 1; --k)
                {
                    // Eight faint rectangles lie over one another, from the largest to the
                    // smallest. Where all of them overlap the black adds up to about 16 percent,
                    // and it fades step by step towards the edge.
                    cairo_set_source_rgba (cr, 0, 0, 0, 0.022);
                    cairo_rectangle (cr, marginLeft + 2 - k * 0.5, top + 3 - k * 0.5, w + k, h + k * 1.2);
                    cairo_fill (cr);
                }
                cairo_save (cr);
                cairo_translate (cr, marginLeft, top);
                cairo_scale (cr, scale, scale);
                cairo_set_source_surface (cr, image, 0, 0);
                cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_BEST);
                cairo_paint (cr);
                cairo_restore (cr);
                below = top + h + 44;
            }
            else
                fail ("cannot read the cover picture " + pictures + "/" + cover);
            // Runs for a failed load too, since cairo hands back an error surface that also needs
            // releasing.
            cairo_surface_destroy (image);
        }

        auto doc = layout (escapeAll (setting ("document")), std::string (textFace) + " Semi-Bold 22", 0, 0, 1.0);
        auto version = layout (escapeAll (setting ("version")), bodyFont (10.5), 0, 0, 1.0);
        auto maker = layout ("<span letter_spacing=\"" + std::to_string (3 * 1024) + "\">" + escapeAll (setting ("author")) + "</span>",
                             std::string (textFace) + " Semi-Bold 11", 0, 0, 1.0);
        if (doc == nullptr || version == nullptr || maker == nullptr)
            return;
        showLayout (cr, doc.get(), marginLeft, below, ink);
        showLayout (cr, version.get(), marginLeft, below + 34, muted);
        // The maker's mark: an amber ring with a dot, as in the editor's brand bar.
        const double markY = pageHeight - 78;
        // Drawing text leaves a current point behind, and cairo_arc would join it to the ring with
        // a straight line; an empty path prevents that. The stroke clears the path again before
        // the dot.
        cairo_new_path (cr);
        amber.use (cr);
        cairo_set_line_width (cr, 1.6);
        cairo_arc (cr, marginLeft + 7, markY + 7.5, 6.2, 0, 2 * M_PI);
        cairo_stroke (cr);
        cairo_arc (cr, marginLeft + 7, markY + 7.5, 1.9, 0, 2 * M_PI);
        cairo_fill (cr);
        showLayout (cr, maker.get(), marginLeft + 22, markY, ink);
    }

    void drawContents()
    {
        // The contents begin right after the cover. p follows the page being drawn, for the
        // footers and for the blank pages at the end.
        int p = 1;
        double cursor = marginTop;
        auto title = layout ("Contents", std::string (textFace) + " Semi-Bold 17", 0, 0, 1.1);
        if (title == nullptr)
            return;
        showLayout (cr, title.get(), marginLeft, cursor, ink);
        amber.use (cr);
        cairo_rectangle (cr, marginLeft, cursor + heightOf (title.get()) + 5, widthOf (title.get()), 1.2);
        cairo_fill (cr);
        cursor += heightOf (title.get()) + 26;

        for (const auto& h : headingsList)
        {
            const bool chapter = h.level == 1;
            const double rowHeight = chapter ? 19.5 : 15.0;
            // Sets chapters apart with a little more space, but not close to the top of a page.
            if (chapter && cursor > marginTop + 60)
                cursor += 5;
            if (cursor + rowHeight > textBottom)
            {
                // The footer must be drawn before cairo_show_page, which closes the page; what is
                // drawn after it goes on the next one.
                drawFooter (p);
                cairo_show_page (cr);
                ++p;
                cursor = marginTop;
            }
            const std::string font = chapter ? std::string (textFace) + " Semi-Bold 10.4" : bodyFont (9.4);
            auto number = layout (h.number, font, 0, 0, 1.0);
            // The title is set 80 points narrower than the text, which leaves room for the number
            // before it and the page number after it.
            auto name = layout (ManualSource::toMarkup (h.title, codeFace), font, textWidth - 80, 0, 1.0);
            auto pageNumber = layout (std::to_string (h.page + 1), font, 0, 0, 1.0);
            // Tested before the link is opened, so that leaving here does not leave a tag without
            // its end.
            if (number == nullptr || name == nullptr || pageNumber == nullptr)
                return;
            const double indent = chapter ? 0 : 30;
            const std::string target = "page=" + std::to_string (h.page + 1) + " pos=[" + std::to_string (marginLeft) + " " + std::to_string (h.y) + "]";
            // What is drawn up to cairo_tag_end forms the link, so the number, the title, the dots
            // and the page number can all be clicked.
            cairo_tag_begin (cr, CAIRO_TAG_LINK, target.c_str());
            showLayout (cr, number.get(), marginLeft + indent, cursor, chapter ? amberInk : muted);
            showLayout (cr, name.get(), marginLeft + indent + (chapter ? 30 : 34), cursor, ink);
            // A dotted leader from the title to its page number.
            const double from = marginLeft + indent + (chapter ? 30 : 34) + widthOf (name.get()) + 6;
            const double to = pageWidth - marginRight - widthOf (pageNumber.get()) - 6;
            // Takes the baseline of the title's first line, so the dots stand level with the foot
            // of its letters.
            const double baseline = cursor + linesOf (name.get()).front().baseline;
            rule.use (cr);
            for (double x = from; x < to; x += 3.2)
            {
                cairo_rectangle (cr, x, baseline - 0.7, 0.7, 0.7);
                cairo_fill (cr);
            }
            showLayout (cr, pageNumber.get(), pageWidth - marginRight - widthOf (pageNumber.get()), cursor, chapter ? ink : muted);
            cairo_tag_end (cr, CAIRO_TAG_LINK);
            cursor += rowHeight;
        }
        // The last page filled by entries is still open after the loop, so it is closed here.
        drawFooter (p);
        cairo_show_page (cr);
        // Any contents pages that were set aside but not needed stay blank rather than shifting
        // every page number that the entries above already give.
        while (++p <= contentsPages)
        {
            drawFooter (p);
            cairo_show_page (cr);
        }
    }

    const ManualSource& source;
    std::string pictures;
    // The caller's string, where fail puts its message. An empty string means no failure so far,
    // so it must be empty when the run starts.
    std::string& error;

    // Set up and released within write, so the methods that use these three work only while it
    // runs.
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoContext* context = nullptr;

    // Filled by layOut and read by draw; in between, these two lists hold the whole document.
    std::vector<Piece> pieces;
    std::vector<Heading> headingsList;
    // The cursor is page together with y. lastPage is known only when layOut ends, while
    // contentsPages is fixed at its start and must not change afterwards, as the page numbers are
    // built on it.
    int page = 0, lastPage = 0, contentsPages = 1;
    double y = marginTop;
};
}

Typesetter::Typesetter (const ManualSource& s, std::string folder)
    : source (s), pictureFolder (std::move (folder))
{
}

bool Typesetter::write (const std::string& pdfPath, std::string& error)
{
    // fail keeps an earlier message, and layOut and draw take any message as a failure, so text
    // left from a previous call would make this one fail.
    error.clear();
    // A new Run for each call starts with empty lists and a fresh cursor, so nothing carries over
    // from one file to the next.
    Run run (source, pictureFolder, error);
    return run.write (pdfPath);
}
