#pragma once

// Where the editor's artwork puts things: the frame grids of every atlas image and the places on
// the canvas of every element the background dresses (legends, scales, wells, grooves) or that
// lies over a drawn mark. The artwork generator draws from these numbers and the GUI definition
// takes its rectangles and element ids from them, so the two cannot drift apart. Plain numbers
// only: the generator builds without the GUI.

namespace ArtworkLayout
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    // r, given relative to this rectangle's origin, on the canvas.
    constexpr Rect place (Rect r) const { return { x + r.x, y + r.y, r.w, r.h }; }
    constexpr Rect unite (Rect o) const
    {
        const int l = x < o.x ? x : o.x, t = y < o.y ? y : o.y;
        const int r = right() > o.right() ? right() : o.right(), b = bottom() > o.bottom() ? bottom() : o.bottom();
        return { l, t, r - l, b - t };
    }
};

// A film strip in columns: frames of frameW x frameH (high-resolution pixels), perColumn
// frames to a column.
struct Strip
{
    int frameW, frameH, frames, perColumn;

    constexpr int columns() const { return frames / perColumn + (frames % perColumn != 0 ? 1 : 0); }
    constexpr int width() const { return frameW * columns(); }
    constexpr int height() const { return frameH * perColumn; }
};

// Atlas pairs, by their index in the definition's atlas table.
namespace Pair
{
constexpr int background = 0, fontLeft = 1, fontRight = 2, fader = 3, tiltKnob = 4, largeKnob = 5,
              smallKnob = 6, panKnob = 7, presetLeft = 8, presetRight = 9, meterColours = 10,
              clipMask = 11, barMask = 12, buttons = 13, laneHorizontal = 14, laneVertical = 15,
              largeSpeaker = 16, smallSpeaker = 17, largeSpeakerInverted = 18, smallSpeakerInverted = 19,
              head = 20, highlights = 21, optionsBackground = 22, fontOverlay = 23, brandBar = 24;
constexpr int count = 25;
} // namespace Pair

// Film strips (high-resolution pixels; the low-resolution images hold them at half size).
constexpr Strip tiltKnob { 122, 124, 50, 25 };
constexpr Strip largeKnob { 172, 160, 100, 25 };
constexpr Strip smallKnob { 130, 122, 100, 25 };
constexpr Strip panKnob { 162, 158, 50, 25 };
constexpr Strip largeSpeaker { 116, 120, 100, 25 }; // one image for both resolutions
constexpr Strip smallSpeaker { 76, 80, 100, 25 };
constexpr Strip presetArrow { 88, 88, 4, 4 };
constexpr Strip button { 128, 88, 2, 2 }; // one column per button on the button atlas
constexpr int buttonColumns = 13;

constexpr Rect faderHandle { 0, 0, 80, 142 };
constexpr int glyphCellW = 14, glyphCellH = 28, glyphCount = 94;
constexpr Rect head { 0, 0, 116, 122 };

// Columns of the button atlas, from the left.
namespace ButtonColumn
{
constexpr int undo = 0, wet = 1, redo = 2, phaseRight = 3, phaseLeft = 4, wetInvert = 5, dryBypass = 6,
              delayPan = 7, setup = 8, lfo = 9, dry = 10, colour = 11, ab = 12;
} // namespace ButtonColumn

// The white highlight field: one cut-out per kind of control.
namespace Highlight
{
constexpr Rect button { 0, 0, 128, 88 };
constexpr Rect tiltKnob { 128, 0, 122, 124 };
constexpr Rect panKnob { 252, 0, 162, 158 };
constexpr Rect smallKnob { 420, 0, 130, 122 };
constexpr Rect largeKnob { 580, 0, 170, 160 };
constexpr Rect largeKnobWide { 580, 0, 172, 160 };
constexpr Rect fader { 780, 0, 80, 142 };
} // namespace Highlight

// Meter colour texels and masks.
constexpr Rect meterBarTexel { 0, 0, 1, 1 };
constexpr Rect meterClipTexel { 0, 4, 1, 1 };
constexpr Rect clipMask { 0, 0, 8, 30 };
constexpr Rect barMask { 0, 0, 8, 202 };
constexpr Rect laneHorizontalSegment { 0, 8, 6, 8 };
constexpr Rect laneVerticalSegment { 0, 6, 8, 6 };

// The brand-bar atlas is one 860 x 480 image for both resolutions. Its two buttons each have two
// frames in one column (released above, pressed below), in the image's own pixels.
constexpr int brandImageW = 860, brandImageH = 480;
constexpr Rect brandLogoFrames { 0, 0, 240, 96 };
constexpr Rect brandHelpFrames { 480, 0, 48, 96 };

// The brand bar's buttons, below the canvas (editor pixels): the logo and the help button.
constexpr int brandLogoId = 110, brandHelpId = 111;
constexpr Rect brandLogo { 0, 550, 120, 24 };
constexpr Rect brandHelp { 946, 550, 24, 24 };

// The rectangle a columns-mode button definition gives for frames at r on that atlas: x as it
// lies (the column modes read x twice, and the low-resolution half cancels one), the rest at
// twice the image's pixels because the button halves them for the low-resolution atlas.
constexpr Rect brandButtonRect (Rect r) { return { r.x, 2 * r.y, 2 * r.w, 2 * r.h }; }

//==============================================================================
// The canvas (editor pixels, 970 x 550).
constexpr int canvasW = 970, canvasH = 550;
constexpr Rect canvas { 0, 0, canvasW, canvasH };

enum class Accent { placement, motion, colour, output, neutral };
enum class Dial { tilt, large, small, pan };
enum class Scale { unipolar, bipolar };

// A knob, where the element table puts it, and what the background writes around it.
struct Knob
{
    int id;
    const char* legend;
    Rect bounds;
    Dial dial;
    Accent accent;
    Scale scale;
    const char* minText; // scale ends
    const char* maxText;
};

namespace Knobs
{
constexpr Knob tilt { 36, "TILT", { 22, 325, 61, 62 }, Dial::tilt, Accent::neutral, Scale::bipolar, "-6", "+6" };
constexpr Knob spread { 39, "SPREAD", { 20, 432, 65, 60 }, Dial::small, Accent::neutral, Scale::unipolar, "0", "200" };
constexpr Knob pan { 42, "PAN", { 131, 308, 81, 79 }, Dial::pan, Accent::placement, Scale::bipolar, "L", "R" };
constexpr Knob width { 44, "WIDTH", { 234, 307, 85, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0", "100" };
constexpr Knob size { 47, "SIZE", { 379, 307, 86, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0.1", "50" };
constexpr Knob feedback { 50, "FEEDBACK", { 483, 307, 86, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0", "99" };
constexpr Knob rate { 53, "RATE", { 609, 114, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0.1", "20" };
constexpr Knob depth { 56, "DEPTH", { 609, 220, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0", "100" };
constexpr Knob phase { 59, "PHASE", { 609, 326, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0", "100" };
constexpr Knob brilliance { 62, "BRILLIANCE", { 705, 114, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" };
constexpr Knob presence { 65, "PRESENCE", { 785, 184, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" };
constexpr Knob body { 68, "BODY", { 705, 255, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" };
constexpr Knob bass { 71, "BASS", { 785, 326, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" };
constexpr Knob wet { 74, "WET", { 885, 326, 65, 60 }, Dial::small, Accent::output, Scale::unipolar, "-36", "+12" };
} // namespace Knobs

constexpr Knob knobs[] = { Knobs::tilt, Knobs::spread, Knobs::pan, Knobs::width, Knobs::size, Knobs::feedback, Knobs::rate,
                           Knobs::depth, Knobs::phase, Knobs::brilliance, Knobs::presence, Knobs::body, Knobs::bass, Knobs::wet };
// The gain fader: its element, the handle's size in editor pixels and the dB marks of its scale.
constexpr int faderId = 33;
constexpr Rect faderBounds { 20, 112, 40, 166 };
constexpr int faderHandleW = 40, faderHandleH = 71, faderStates = 96;
constexpr float faderMinDb = -24.0f, faderMaxDb = 12.0f;

// A key of the button atlas, where the element table puts it.
struct Key
{
    int id;
    Rect bounds;
    int column;
};

namespace Keys
{
constexpr Key delayPan { 10, { 140, 416, 64, 44 }, ButtonColumn::delayPan };
constexpr Key dryBypass { 11, { 192, 485, 64, 44 }, ButtonColumn::dryBypass };
constexpr Key wetInvert { 12, { 245, 416, 64, 44 }, ButtonColumn::wetInvert };
constexpr Key phaseLeft { 13, { 390, 416, 64, 44 }, ButtonColumn::phaseLeft };
constexpr Key phaseRight { 14, { 494, 416, 64, 44 }, ButtonColumn::phaseRight };
constexpr Key lfo { 15, { 610, 416, 64, 44 }, ButtonColumn::lfo };
constexpr Key colour { 16, { 706, 416, 64, 44 }, ButtonColumn::colour };
constexpr Key dry { 17, { 886, 485, 64, 44 }, ButtonColumn::dry };
constexpr Key wet { 18, { 886, 425, 64, 44 }, ButtonColumn::wet };
constexpr Key setup { 19, { 726, 15, 64, 44 }, ButtonColumn::setup };
constexpr Key ab { 22, { 501, 15, 64, 44 }, ButtonColumn::ab };
constexpr Key undo { 27, { 576, 15, 64, 44 }, ButtonColumn::undo };
constexpr Key redo { 28, { 651, 15, 64, 44 }, ButtonColumn::redo };
} // namespace Keys

constexpr Key keys[] = { Keys::delayPan, Keys::dryBypass, Keys::wetInvert, Keys::phaseLeft, Keys::phaseRight,
                         Keys::lfo, Keys::colour, Keys::dry, Keys::wet, Keys::setup, Keys::ab, Keys::undo, Keys::redo };
constexpr Rect presetPrevious { 209, 15, 44, 44 };
constexpr Rect presetNext { 445, 15, 44, 44 };
constexpr Rect presetName { 254, 30, 192, 18 }; // the label's bounds
constexpr Rect presetWell { 256, 21, 186, 32 };  // the recessed display behind it

// Invisible buttons over what the background draws: the preset name, which opens the preset
// menu, and the title and the maker's name on the title bar, which open the credits.
constexpr Rect presetMenuArea { 253, 15, 192, 44 };
constexpr Rect titleMark { 0, 15, 200, 44 };
constexpr Rect makerMark { 800, 15, 165, 44 };

// Numeric readouts: a value field and its unit field (their bounds on the canvas, and the glyph
// cells in them) share one line of glyph cells; the background sinks a well under that line,
// `wellPad` pixels larger on every side.
struct Readout
{
    int valueId;
    Rect value, valueCells;
    int unitId; // -1: the value stands alone
    Rect unit, unitCells;

    // The line of glyph cells on the canvas: both fields' cells together.
    constexpr Rect text() const
    {
        const Rect v = value.place (valueCells);
        return unitId < 0 ? v : v.unite (unit.place (unitCells));
    }
};

namespace Readouts
{
constexpr Readout gain { 35, { 21, 282, 64, 22 }, { 3, 4, 35, 14 }, 34, { 59, 282, 21, 22 }, { 0, 4, 21, 14 } };
constexpr Readout tilt { 38, { 21, 388, 64, 22 }, { 8, 4, 28, 14 }, 37, { 56, 388, 21, 22 }, { 0, 4, 21, 14 } };
constexpr Readout spread { 41, { 21, 494, 64, 22 }, { 14, 4, 21, 14 }, 40, { 56, 494, 14, 22 }, { 0, 4, 14, 14 } };
constexpr Readout pan { 43, { 140, 388, 64, 22 }, { 15, 4, 35, 14 }, -1, {}, {} };
constexpr Readout width { 46, { 249, 388, 64, 22 }, { 9, 4, 28, 14 }, 45, { 249, 388, 64, 22 }, { 35, 4, 14, 14 } };
constexpr Readout size { 49, { 391, 388, 64, 22 }, { 3, 4, 35, 14 }, 48, { 391, 388, 64, 22 }, { 38, 4, 21, 14 } };
constexpr Readout feedback { 52, { 494, 388, 64, 22 }, { 12, 4, 28, 14 }, 51, { 494, 388, 64, 22 }, { 40, 4, 14, 14 } };
constexpr Readout rate { 55, { 610, 176, 64, 22 }, { 4, 4, 35, 14 }, 54, { 610, 176, 64, 22 }, { 39, 4, 21, 14 } };
constexpr Readout depth { 58, { 610, 282, 64, 22 }, { 11, 4, 28, 14 }, 57, { 610, 282, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout phase { 61, { 610, 388, 64, 22 }, { 11, 4, 28, 14 }, 60, { 610, 388, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout brilliance { 64, { 706, 176, 64, 22 }, { 11, 4, 28, 14 }, 63, { 706, 176, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout presence { 67, { 785, 246, 64, 22 }, { 11, 4, 28, 14 }, 66, { 785, 246, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout body { 70, { 706, 317, 64, 22 }, { 11, 4, 28, 14 }, 69, { 706, 317, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout bass { 73, { 785, 388, 64, 22 }, { 11, 4, 28, 14 }, 72, { 785, 388, 64, 22 }, { 39, 4, 14, 14 } };
constexpr Readout wet { 76, { 886, 388, 64, 22 }, { 4, 4, 35, 14 }, 75, { 886, 388, 64, 22 }, { 39, 4, 21, 14 } };
} // namespace Readouts

constexpr Readout readouts[] = { Readouts::gain, Readouts::tilt, Readouts::spread, Readouts::pan, Readouts::width,
                                 Readouts::size, Readouts::feedback, Readouts::rate, Readouts::depth, Readouts::phase,
                                 Readouts::brilliance, Readouts::presence, Readouts::body, Readouts::bass, Readouts::wet };
constexpr int wellPadX = 5, wellPadY = 2;

// Level meters: the element's bounds, and its bar and clip-mark rectangles on the canvas (the
// masks cover exactly these).
struct Meter
{
    int id;
    Rect bounds;
    Rect bar;
    Rect clip;
};

constexpr Meter meters[] = {
    { 77, { 60, 137, 16, 121 }, { 68, 157, 4, 101 }, { 68, 137, 4, 15 } },
    { 78, { 76, 137, 12, 121 }, { 76, 157, 4, 101 }, { 76, 137, 4, 15 } },
    { 79, { 904, 137, 16, 121 }, { 912, 157, 4, 101 }, { 912, 137, 4, 15 } },
    { 80, { 920, 137, 12, 121 }, { 920, 157, 4, 101 }, { 920, 137, 4, 15 } },
};
constexpr float meterMarksDb[] = { 0.0f, -6.0f, -12.0f, -24.0f, -48.0f };

// Signal lanes as the element table places them; the background cuts a groove under each.
struct Lane
{
    int id;
    Rect bounds;
};

constexpr Lane lanes[] = {
    { 81, { 275, 505, 600, 4 } }, { 82, { 95, 505, 78, 4 } },  { 83, { 173, 505, 20, 4 } },
    { 84, { 257, 505, 18, 4 } },  { 85, { 323, 467, 4, 12 } }, { 86, { 324, 476, 51, 4 } },
    { 87, { 372, 467, 4, 12 } },  { 88, { 845, 467, 4, 12 } }, { 89, { 846, 476, 30, 4 } },
    { 90, { 170, 467, 4, 39 } },  { 91, { 275, 467, 4, 39 } },
};

// The two listener heads and the floor each one's speakers move on.
constexpr Rect heads[] = { { 196, 221, 58, 61 }, { 446, 221, 58, 61 } };

// The options overlay's two link lines (the invisible link buttons lie on them) and the corner
// where the version text is drawn.
constexpr Rect designerLink { 462, 308, 180, 20 };
constexpr Rect homepageLink { 397, 450, 180, 20 };
constexpr Rect versionCorner { 880, 520, 70, 22 };
} // namespace ArtworkLayout
