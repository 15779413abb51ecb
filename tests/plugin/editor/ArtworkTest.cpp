/*
 * Tests the embedded artwork at pixel level, so that atlases which have drifted from the GUI
 * definition fail here. The definition supplies the atlas records and film strips, drawnSubImages
 * lists the regions in use, and sampledFrames turns a region and a resolution into frame
 * rectangles. Those rectangles are then read from the decoded image that guidef::image returns for
 * a pair and a resolution. Small helpers reduce a frame to one figure, such as an angle or a
 * direction, which the tests compare with the expected geometry. Some helpers hold expectations of
 * their own, so they belong inside a running test.
 */
#include "GUIDefTestSupport.h"

#include "resources/ArtworkLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using guidef::definition;

namespace
{
enum class Encoding
{
    jpeg,
    pngAlpha,
    pngOpaque
};

// One row of expected values. The pair number also locates the atlas records: pair 3 owns entries
// 6 (high) and 7 (low).
struct ImageCase
{
    int pair;
    int w, h, lw, lh; // high and low resolution
    Encoding encoding;
};

// The embedded file's own header, not what the decoder makes of it.
Encoding encodingOf (const OpenGLTextureAtlasDef& def)
{
    const auto* b = static_cast<const juce::uint8*> (def.imageData);
    if (b[0] == 0xff && b[1] == 0xd8)
        return Encoding::jpeg;
    // A failed signature is recorded but does not stop the function, so the colour type is still
    // read and some encoding is returned. In a PNG that byte follows the 8-byte signature, 8 bytes
    // of chunk length and type, 8 of width and height and 1 of bit depth, which puts it at offset
    // 25.
    EXPECT_EQ (juce::String ((const char*) b + 1, 3), "PNG");
    // IHDR colour type: 6 RGBA, 2 RGB.
    return b[25] == 6 ? Encoding::pngAlpha : Encoding::pngOpaque;
}

bool isBaselineJpeg (const OpenGLTextureAtlasDef& def)
{
    const auto* b = static_cast<const juce::uint8*> (def.imageData);
    // The search starts after the two-byte start marker, and the first frame header found decides:
    // 0xc0 is baseline, 0xc2 progressive. The bound is on i + 1 because two bytes are read at a
    // time. Data with neither marker counts as not baseline.
    for (int i = 2; i + 1 < def.dataSize; ++i)
        if (b[i] == 0xff && (b[i + 1] == 0xc0 || b[i + 1] == 0xc2))
            return b[i + 1] == 0xc0;
    return false;
}

TEST (GeneratedArtwork, HasTheSizesAndEncodingsOfTheAtlasTable)
{
    // Low sizes are written out because they are not always half the high ones: 3102 goes with
    // 1552, and pairs 16 to 19 and 24 have the same size at both resolutions. Pairs 2 and 23 have
    // no row, so this test does not check them.
    const ImageCase cases[] = {
        { 0, 1940, 1100, 970, 550, Encoding::jpeg },     { 1, 1316, 28, 658, 14, Encoding::pngAlpha },
        { 3, 81, 143, 41, 72, Encoding::pngAlpha },      { 4, 246, 3102, 123, 1552, Encoding::pngAlpha },
        { 5, 690, 4002, 346, 2002, Encoding::pngAlpha }, { 6, 522, 3052, 262, 1527, Encoding::pngAlpha },
        { 7, 326, 3952, 163, 1977, Encoding::pngAlpha }, { 8, 90, 354, 45, 177, Encoding::pngAlpha },
        { 9, 90, 354, 45, 177, Encoding::pngAlpha },     { 10, 4, 8, 2, 4, Encoding::pngOpaque },
        { 11, 10, 32, 5, 16, Encoding::pngAlpha },       { 12, 10, 204, 5, 102, Encoding::pngAlpha },
        { 13, 1664, 176, 832, 88, Encoding::pngAlpha },  { 14, 6, 16, 3, 8, Encoding::pngOpaque },
        { 15, 8, 12, 4, 6, Encoding::pngOpaque },        { 16, 466, 3002, 466, 3002, Encoding::pngAlpha },
        { 17, 306, 2002, 306, 2002, Encoding::pngAlpha }, { 18, 466, 3002, 466, 3002, Encoding::pngAlpha },
        { 19, 306, 2002, 306, 2002, Encoding::pngAlpha }, { 20, 116, 122, 58, 61, Encoding::pngAlpha },
        { 21, 1000, 200, 500, 100, Encoding::pngAlpha }, { 22, 1940, 1100, 970, 550, Encoding::pngAlpha },
        { 24, 860, 480, 860, 480, Encoding::pngAlpha },
    };
    const auto& atlases = definition().atlasDefs;
    for (const auto& c : cases)
        for (int r = 0; r < 2; ++r)
        {
            const auto& def = atlases[(size_t) (2 * c.pair + r)];
            SCOPED_TRACE ("pair " + std::to_string (c.pair) + (r == 0 ? " high" : " low"));
            const auto& image = guidef::image (c.pair, r == 0);
            // A failed assertion leaves the whole test, so the remaining pairs go unchecked after
            // an image that does not decode.
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), r == 0 ? c.w : c.lw);
            EXPECT_EQ (image.getHeight(), r == 0 ? c.h : c.lh);
            // Cast to int so that a failure prints plain numbers: 0 jpeg, 1 pngAlpha, 2 pngOpaque.
            EXPECT_EQ ((int) encodingOf (def), (int) c.encoding);
            if (c.encoding == Encoding::jpeg)
            {
                EXPECT_TRUE (isBaselineJpeg (def));
            }
        }
}

// Alpha of a pixel as JUCE decodes it.
int alphaAt (const juce::Image::BitmapData& px, int x, int y) { return px.getPixelColour (x, y).getAlpha(); }

TEST (GeneratedArtwork, KeepsEveryFrameClearOfItsEdges)
{
    // Filtering reads half a texel past a frame's edge: two high-resolution pixels (one low)
    // round every frame stay clear, so no neighbour bleeds in. The glyph cells, the masks and
    // the full-canvas pictures fill their frames on purpose.
    const std::set<int> filled { 0, 1, 2, 10, 11, 12, 14, 15, 22, 23 };
    const auto& def = definition();
    for (const auto& sub : guidef::drawnSubImages (def))
    {
        if (filled.count (sub.pair) != 0)
            continue;
        for (auto highRes : { true, false })
        {
            const auto& image = guidef::image (sub.pair, highRes);
            // The whole chain of alternatives is the condition, so the ring is 1 only for a
            // low-resolution image whose region is halved and which is not the brand bar.
            const juce::Image::BitmapData px (image, juce::Image::BitmapData::readOnly);
            // The speaker and brand images serve both resolutions at their own size.
            const auto ring = highRes || ! sub.halve || sub.pair == ArtworkLayout::Pair::brandBar ? 2 : 1;
            for (int f = 0; f < sub.frames; ++f)
            {
                const auto r = guidef::sampledFrames (sub, highRes)[(size_t) (f)].toNearestInt();
                int touched = 0;
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    for (int x = r.getX(); x < r.getRight(); ++x)
                    {
                        // Right and bottom are exclusive. With a ring of 2, a frame spanning x 0
                        // to 9 has its edge in columns 0, 1, 8 and 9.
                        const auto edge = x < r.getX() + ring || x >= r.getRight() - ring || y < r.getY() + ring || y >= r.getBottom() - ring;
                        // Even the faintest alpha counts, since filtering would carry it into a
                        // neighbour.
                        if (edge && alphaAt (px, x, y) != 0)
                            ++touched;
                    }
                EXPECT_EQ (touched, 0) << sub.owner << " frame " << f << (highRes ? " high" : " low");
            }
        }
    }
}

// The pointer is the one near-white line on a knob's cap. Its angle, clockwise from straight
// up, is that of the centre of whiteness on the cap around the knob's centre; a pixel's weight
// grows with how much of the pointer covers it, so that a fraction of a pixel's turn shows.
double pointerAngle (const juce::Image& image, juce::Rectangle<int> frame)
{
    const juce::Image::BitmapData px (image, juce::Image::BitmapData::readOnly);
    const auto c = frame.toDouble().getCentre();
    const auto h = (double) frame.getHeight();
    double sx = 0, sy = 0, total = 0;
    for (int y = frame.getY(); y < frame.getBottom(); ++y)
        for (int x = frame.getX(); x < frame.getRight(); ++x)
        {
            // Half a pixel is added to measure from pixel centres; without it the angle would be
            // biased towards the top left.
            const auto dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
            const auto r = std::hypot (dx, dy);
            const auto p = px.getPixelColour (x, y);
            // Only a ring of nearly opaque pixels is weighed. For a frame 100 high it runs from
            // radius 3 to 19, leaving out the middle, where a direction means little, and whatever
            // lies beyond the cap.
            if (r < 0.03 * h || r > 0.19 * h || p.getAlpha() < 250)
                continue;
            // The smallest channel measures whiteness, so a bright but coloured pixel such as 255,
            // 200, 100 scores 100 and gets no weight.
            const auto v = (double) juce::jmin (p.getRed(), p.getGreen(), p.getBlue());
            // Maps 190 to 0 and 245 to 1, clamped at both ends; a value of 201 weighs 0.2.
            const auto w = juce::jlimit (0.0, 1.0, (v - 190.0) / 55.0);
            sx += w * dx;
            sy += w * dy;
            total += w;
        }
    EXPECT_GT (total, 3.0);
    // The sums need no division by the total, as only their ratio matters. Image y grows
    // downwards, hence -sy: a pointer straight up gives 0, one to the right 90, and one to the
    // lower left (-1, 1) gives -135. The jump between 180 and -180 lies straight down, outside the
    // knob's sweep, so angles can be compared frame by frame.
    return juce::radiansToDegrees (std::atan2 (sx, -sy));
}

TEST (GeneratedArtwork, KnobPointersTurnFrameByFrameFromMinusToPlus135Degrees)
{
    const auto& def = definition();
    for (int id : { 36, 39, 42, 44 }) // one knob of each strip
    {
        const auto subs = guidef::drawnSubImages (def);
        const auto& name = def.findRecord (id)->name;
        // A sub-image is tied to its record by name, and the result is dereferenced at once, so an
        // id listed above must belong to a knob that is drawn.
        const auto sub = *std::find_if (subs.begin(), subs.end(), [&] (auto& s) { return s.owner == name; });
        for (auto highRes : { true, false })
        {
            SCOPED_TRACE (name.toStdString() + (highRes ? " high" : " low"));
            const auto& image = guidef::image (sub.pair, highRes);
            // Lower than any angle atan2 can yield, so frame 0 passes the growth check.
            double previous = -1000.0;
            for (int f = 0; f < sub.frames; ++f)
            {
                const auto angle = pointerAngle (image, guidef::sampledFrames (sub, highRes)[(size_t) (f)].toNearestInt());
                EXPECT_GT (angle, previous) << "frame " << f;
                previous = angle;
                if (f == 0)
                {
                    EXPECT_NEAR (angle, -135.0, 6.0);
                }
            }
            // After the loop this holds the last frame's angle.
            EXPECT_NEAR (previous, 135.0, 6.0);
        }
    }
}

// The clipped image still shares the atlas's pixels; the copy gives the frame its own, addressed
// from 0, 0.
juce::Image frameImage (const juce::Image& atlas, juce::Rectangle<int> r) { return atlas.getClippedImage (r).createCopy(); }

TEST (GeneratedArtwork, SpeakerFramesSAnd99MinusSAreMirrorImages)
{
    namespace AL = ArtworkLayout;
    for (int pair : { AL::Pair::largeSpeaker, AL::Pair::smallSpeaker, AL::Pair::largeSpeakerInverted, AL::Pair::smallSpeakerInverted })
    {
        const auto& atlas = guidef::image (pair, true);
        const auto& strip = pair == AL::Pair::largeSpeaker || pair == AL::Pair::largeSpeakerInverted ? AL::largeSpeaker : AL::smallSpeaker;
        // Described by hand to span the whole strip, so frame numbers here are positions in the
        // atlas itself.
        const guidef::SubImage columns { pair, { 0, 0, (float) strip.width(), (float) strip.height() }, FilmStripMode::Columns,
                                         strip.frames, strip.perColumn, false, "speaker" };
        // Fifty steps cover all hundred frames once: 0 pairs with 99, and 49 with 50.
        for (int s = 0; s < 50; ++s)
        {
            const auto a = frameImage (atlas, guidef::sampledFrames (columns, true)[(size_t) (s)].toNearestInt());
            const auto b = frameImage (atlas, guidef::sampledFrames (columns, true)[(size_t) (99 - s)].toNearestInt());
            const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    differing += pa.getPixelColour (x, y) != pb.getPixelColour (a.getWidth() - 1 - x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "pair " << pair << " frames " << s << " and " << 99 - s;
        }
    }
}

// Direction of a speaker's front in a frame: the centre of its amber cone and sound.
juce::Point<double> frontOf (const juce::Image& atlas, juce::Rectangle<int> frame)
{
    const juce::Image::BitmapData px (atlas, juce::Image::BitmapData::readOnly);
    double sx = 0, sy = 0;
    int n = 0;
    const auto c = frame.toDouble().getCentre();
    for (int y = frame.getY(); y < frame.getBottom(); ++y)
        for (int x = frame.getX(); x < frame.getRight(); ++x)
        {
            const auto p = px.getPixelColour (x, y);
            const auto r = (double) p.getRed(), g = (double) p.getGreen(), b = (double) p.getBlue();
            // Green and blue are judged relative to red, so darker shades of the same hue still
            // pass. For a red of 200, green must lie between 110 and 160 and blue below 90.
            if (p.getAlpha() > 100 && r > 120 && g > 0.55 * r && g < 0.8 * r && b < 0.45 * r)
            {
                sx += x + 0.5 - c.x;
                sy += y + 0.5 - c.y;
                ++n;
            }
        }
    EXPECT_GT (n, 10);
    // The expectation above does not stop the function, so the divisor is kept at 1 or more; a
    // frame without amber yields 0, 0.
    return { sx / juce::jmax (1, n), sy / juce::jmax (1, n) };
}

TEST (GeneratedArtwork, SpeakersFaceTheirListenerAllAlongTheirPaths)
{
    namespace AL = ArtworkLayout;
    const auto& def = definition();
    const auto subs = guidef::drawnSubImages (def);
    for (const auto& strip : def.definitionsOf<FilmStripImage2D>())
    {
        const auto sub = *std::find_if (subs.begin(), subs.end(), [&] (auto& s) { return s.owner == strip.name; });
        const auto& atlas = guidef::image (sub.pair, true);
        // Strips with ids below 98 look at the first head, the others at the second. Only x
        // differs; row and size come from the first head for both.
        const auto head = juce::Rectangle<int> (strip.id < 98 ? AL::heads[0].x : AL::heads[1].x, AL::heads[0].y, AL::heads[0].w,
                                                AL::heads[0].h)
                              .toDouble()
                              .getCentre();
        for (int i = 0; i < 5; ++i)
        {
            // The positions the animation gives this speaker run over part of its path only;
            // the path's own ends are checked at the states the speaker can reach.
            const auto range = strip.id < 98 ? std::pair<double, double> { 0.0, 1.0 }
                               : (strip.id - 98) % 6 < 2 ? std::pair<double, double> { 0.0, 0.24 }
                               : (strip.id - 98) % 6 < 4 ? std::pair<double, double> { 0.3, 0.4 }
                                                         : std::pair<double, double> { 0.4, 0.45 };
            const auto position = range.first + (range.second - range.first) * i / 4.0;
            // Truncates to a whole state; position 1.0 gives the last one, stateCount - 1.
            const auto state = (int) ((float) (strip.stateCount - 1) * (float) position);
            auto rect = strip.bounds;
            float alpha = 0.0f;
            strip.statePlacement (state, rect, alpha, strip.stateCount);
            // The state is below stateCount, so the quotient stays under 1 and the frame under
            // frameCount. With 100 frames and 200 states, state 199 gives 99.5 and so frame 99.
            const auto frame = (int) ((float) strip.frameCount * ((float) state / (float) strip.stateCount));
            const auto front = frontOf (atlas, guidef::sampledFrames (sub, true)[(size_t) (frame)].toNearestInt());
            const auto toHead = head - rect.getCentre();
            // Dot product over both lengths, which is 1 when the speaker points straight at the
            // head. The limit of 0.75 allows about 41 degrees either way. A zero front vector
            // gives NaN, which fails the comparison.
            const auto cosine = (front.x * toHead.x + front.y * toHead.y) / (std::hypot (front.x, front.y) * std::hypot (toHead.x, toHead.y));
            EXPECT_GT (cosine, 0.75) << strip.name << " at position " << position;
        }
    }
}

TEST (GeneratedArtwork, InvertedSpeakersAloneWearTheRedRing)
{
    namespace AL = ArtworkLayout;
    for (int pair : { AL::Pair::largeSpeaker, AL::Pair::largeSpeakerInverted })
    {
        const auto& atlas = guidef::image (pair, true);
        const juce::Image::BitmapData px (atlas, juce::Image::BitmapData::readOnly);
        int red = 0;
        // Covers one frame's area at the atlas's top left corner, so a single frame stands for the
        // strip.
        for (int y = 0; y < AL::largeSpeaker.frameH; ++y)
            for (int x = 0; x < AL::largeSpeaker.frameW; ++x)
            {
                const auto p = px.getPixelColour (x, y);
                // The low green limit keeps the amber cone out: 220, 150, 50 is not counted as
                // red.
                red += p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() < 120 && p.getBlue() < 120 ? 1 : 0;
            }
        if (pair == AL::Pair::largeSpeaker)
        {
            EXPECT_EQ (red, 0);
        }
        else
            EXPECT_GT (red, 100);
    }
}

TEST (GeneratedArtwork, GlyphCellsHoldTheirCharacterAndNothingElse)
{
    for (int r = 0; r < 2; ++r)
    {
        const auto& image = guidef::image (1, r == 0);
        const juce::Image::BitmapData px (image, juce::Image::BitmapData::readOnly);
        // The cells divide the width exactly: 1316 / 94 is 14 and 658 / 94 is 7.
        const auto cellW = image.getWidth() / 94;
        for (int cell = 0; cell < 94; ++cell)
        {
            // Both counts stay within the cell; outside counts visible pixels that are not near
            // white, not pixels beyond its borders.
            int ink = 0, outside = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = cell * cellW; x < (cell + 1) * cellW; ++x)
                {
                    const auto p = px.getPixelColour (x, y);
                    ink += p.getAlpha() > 0 ? 1 : 0;
                    // White on transparency: whatever the coverage, the colour is white.
                    outside += p.getAlpha() > 0 && juce::jmin (p.getRed(), p.getGreen(), p.getBlue()) < 235 ? 1 : 0;
                }
            EXPECT_EQ (outside, 0) << "cell " << cell;
            if (cell == 64) // the space
            {
                EXPECT_EQ (ink, 0);
            }
            else
                EXPECT_GT (ink, 2) << "cell " << cell << (r == 0 ? " high" : " low");
        }
    }
}
} // namespace
