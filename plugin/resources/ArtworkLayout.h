#pragma once

// Where the editor's artwork puts things: the frame grids of every atlas image and the places on
// the canvas that the background dresses (legends, scales, wells, grooves). The artwork
// generator draws from these numbers and the GUI definition cuts its texture rectangles with
// them, so the two cannot drift apart. Plain numbers only: the generator builds without the GUI.

namespace ArtworkLayout
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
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

// The rectangle a columns-mode button definition gives for frames at r on that atlas: x as it
// lies (the column modes read x twice, and the low-resolution half cancels one), the rest at
// twice the image's pixels because the button halves them for the low-resolution atlas.
constexpr Rect brandButtonRect (Rect r) { return { r.x, 2 * r.y, 2 * r.w, 2 * r.h }; }

//==============================================================================
// The canvas (editor pixels, 970 x 550).
constexpr int canvasW = 970, canvasH = 550;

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

constexpr Knob knobs[] = {
    { 36, "TILT", { 22, 325, 61, 62 }, Dial::tilt, Accent::neutral, Scale::bipolar, "-6", "+6" },
    { 39, "SPREAD", { 20, 432, 65, 60 }, Dial::small, Accent::neutral, Scale::unipolar, "0", "200" },
    { 42, "PAN", { 131, 308, 81, 79 }, Dial::pan, Accent::placement, Scale::bipolar, "L", "R" },
    { 44, "WIDTH", { 234, 307, 85, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0", "100" },
    { 47, "SIZE", { 379, 307, 86, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0.1", "50" },
    { 50, "FEEDBACK", { 483, 307, 86, 80 }, Dial::large, Accent::placement, Scale::unipolar, "0", "99" },
    { 53, "RATE", { 609, 114, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0.1", "20" },
    { 56, "DEPTH", { 609, 220, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0", "100" },
    { 59, "PHASE", { 609, 326, 65, 60 }, Dial::small, Accent::motion, Scale::unipolar, "0", "100" },
    { 62, "BRILLIANCE", { 705, 114, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" },
    { 65, "PRESENCE", { 785, 184, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" },
    { 68, "BODY", { 705, 255, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" },
    { 71, "BASS", { 785, 326, 65, 60 }, Dial::small, Accent::colour, Scale::bipolar, "-", "+" },
    { 74, "WET", { 885, 326, 65, 60 }, Dial::small, Accent::output, Scale::unipolar, "-36", "+12" },
};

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

constexpr Key keys[] = {
    { 10, { 140, 416, 64, 44 }, ButtonColumn::delayPan },   { 11, { 192, 485, 64, 44 }, ButtonColumn::dryBypass },
    { 12, { 245, 416, 64, 44 }, ButtonColumn::wetInvert },  { 13, { 390, 416, 64, 44 }, ButtonColumn::phaseLeft },
    { 14, { 494, 416, 64, 44 }, ButtonColumn::phaseRight }, { 15, { 610, 416, 64, 44 }, ButtonColumn::lfo },
    { 16, { 706, 416, 64, 44 }, ButtonColumn::colour },     { 17, { 886, 485, 64, 44 }, ButtonColumn::dry },
    { 18, { 886, 425, 64, 44 }, ButtonColumn::wet },        { 19, { 726, 15, 64, 44 }, ButtonColumn::setup },
    { 22, { 501, 15, 64, 44 }, ButtonColumn::ab },          { 27, { 576, 15, 64, 44 }, ButtonColumn::undo },
    { 28, { 651, 15, 64, 44 }, ButtonColumn::redo },
};

constexpr Rect presetPrevious { 209, 15, 44, 44 };
constexpr Rect presetNext { 445, 15, 44, 44 };
constexpr Rect presetName { 254, 30, 192, 18 }; // the label's bounds
constexpr Rect presetWell { 256, 21, 186, 32 };  // the recessed display behind it

// Numeric readouts: a value field and its unit field share one line of glyph cells; the
// background sinks a well under that line, `wellPad` pixels larger on every side.
struct Readout
{
    int valueId;
    int unitId; // -1: the value stands alone
    Rect text;  // the union of both fields' cells
};

constexpr Readout readouts[] = {
    { 35, 34, { 24, 286, 56, 14 } },  { 38, 37, { 29, 392, 48, 14 } },  { 41, 40, { 35, 498, 35, 14 } },
    { 43, -1, { 155, 392, 35, 14 } }, { 46, 45, { 258, 392, 40, 14 } }, { 49, 48, { 394, 392, 56, 14 } },
    { 52, 51, { 506, 392, 42, 14 } }, { 55, 54, { 614, 180, 56, 14 } }, { 58, 57, { 621, 286, 42, 14 } },
    { 61, 60, { 621, 392, 42, 14 } }, { 64, 63, { 717, 180, 42, 14 } }, { 67, 66, { 796, 250, 42, 14 } },
    { 70, 69, { 717, 321, 42, 14 } }, { 73, 72, { 796, 392, 42, 14 } }, { 76, 75, { 890, 392, 56, 14 } },
};
constexpr int wellPadX = 5, wellPadY = 2;

// Level meters: bar and clip-mark rectangles on the canvas (the masks cover exactly these).
struct Meter
{
    int id;
    Rect bar;
    Rect clip;
};

constexpr Meter meters[] = {
    { 77, { 68, 157, 4, 101 }, { 68, 137, 4, 15 } },
    { 78, { 76, 157, 4, 101 }, { 76, 137, 4, 15 } },
    { 79, { 912, 157, 4, 101 }, { 912, 137, 4, 15 } },
    { 80, { 920, 157, 4, 101 }, { 920, 137, 4, 15 } },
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
