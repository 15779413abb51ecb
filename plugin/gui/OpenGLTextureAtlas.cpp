/*
 * Decodes an embedded atlas image, pads it to power-of-two sides and turns pixel rectangles and
 * film-strip frames into texture coordinates. The constructor decodes and pads, so loadTexture on
 * the render thread has just the upload left. addTextureDefinition must run before
 * getTextureOffset can answer for an index. When decoding fails the image sizes stay 0 and the
 * rectangles added are empty.
 */
#include "gui/OpenGLTextureAtlas.h"

#include <cstring>

OpenGLTextureAtlas::OpenGLTextureAtlas (OpenGLTextureAtlasDef* d)
    : def (d)
{
    textureDefinitions.clear();

    if (def != nullptr && def->imageData != nullptr && def->dataSize >= 5)
    {
        // Atlases naming the same embedded image share one decoded copy.
        const auto hash = (juce::int64) reinterpret_cast<juce::pointer_sized_int> (def->imageData);
        // The key is the address of the data, not its content, so the bytes there must not change
        // while the image is cached.
        atlasImage = juce::ImageCache::getFromHashCode (hash);

        if (! atlasImage.isValid())
        {
            atlasImage = juce::ImageFileFormat::loadFrom (def->imageData, (size_t) def->dataSize);

            if (atlasImage.isValid())
                juce::ImageCache::addImageToCache (atlasImage, hash);
        }
    }

    if (atlasImage.isValid())
    {
        imageWidth = (float) atlasImage.getWidth();
        imageHeight = (float) atlasImage.getHeight();

        const auto scaleFor = [] (int side)
        {
            // A side of 768 sits in a 1024 texture and gives 0.75; 512 fits exactly and gives 1.
            // Above 32768 p is 0 and cannot be the divisor.
            const auto p = nextPowerOfTwo (side);
            return p > 0 ? (float) side / (float) p : (float) side;
        };

        texCoordScaleX = scaleFor (atlasImage.getWidth());
        texCoordScaleY = scaleFor (atlasImage.getHeight());
        uploadImage = padToPowerOfTwo (atlasImage);
    }
}

OpenGLTextureAtlas::~OpenGLTextureAtlas() = default;

int OpenGLTextureAtlas::nextPowerOfTwo (int n)
{
    // 600 gives 1024 and 32769 gives 0; zero and negative sizes give 1.
    for (int p = 1; p <= 32768; p *= 2)
        if (p >= n)
            return p;

    return 0;
}

juce::Image OpenGLTextureAtlas::padToPowerOfTwo (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const auto w = nextPowerOfTwo (image.getWidth());
    const auto h = nextPowerOfTwo (image.getHeight());

    if (w == 0 || h == 0 || (w == image.getWidth() && h == image.getHeight()))
        return image;

    // Copied line by line as raw premultiplied pixels: drawing through a Graphics could
    // resample, and going through Colour would round semi-transparent texels.
    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    // Created cleared, because the copy below fills just the source's part, and as a software
    // image, whose rows are plain memory.
    juce::Image padded (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (padded, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < argb.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), (size_t) argb.getWidth() * sizeof (juce::PixelARGB));

    return padded;
}

void OpenGLTextureAtlas::addTextureDefinition (juce::Rectangle<float> rect)
{
    if (imageWidth <= 0.0f || imageHeight <= 0.0f)
    {
        // The empty entry still takes its place, so later rectangles keep the index that matches
        // their order of adding.
        textureDefinitions.push_back ({});
        return;
    }

    // In an image 768 wide, x = 384 becomes 384 / 768 * 0.75 = 0.375, which is 384 / 1024.
    textureDefinitions.push_back ({ rect.getX() / imageWidth * texCoordScaleX,
                                    rect.getY() / imageHeight * texCoordScaleY,
                                    rect.getWidth() / imageWidth * texCoordScaleX,
                                    rect.getHeight() / imageHeight * texCoordScaleY });
}

int OpenGLTextureAtlas::getNumColumns (int frameCount, int framesPerColumn)
{
    if (framesPerColumn < 1)
        return 0;

    // 10 frames at 4 per column give 2 + 1 = 3 columns; 8 frames give 2 + 0.
    return frameCount / framesPerColumn + (frameCount % framesPerColumn != 0 ? 1 : 0);
}

juce::String OpenGLTextureAtlas::checkFilmStrip (FilmStripMode mode, int frameCount, int framesPerColumn)
{
    if (mode < FilmStripMode::None || mode > FilmStripMode::Rows)
        return "film-strip mode " + juce::String ((int) mode) + " is not one of 0 to 4";

    if (mode == FilmStripMode::None)
        return {};

    if (frameCount < 1)
        return "film strip has " + juce::String (frameCount) + " frames; it needs at least 1";

    if (framesPerColumn < 1)
        return "film strip has " + juce::String (framesPerColumn)
               + " frames per column (per row in mode 4); it needs at least 1";

    return {};
}

void OpenGLTextureAtlas::getTextureOffset (int textureIndex, int frame, int frameCount, float (*offset)[2],
                                           FilmStripMode mode, int framesPerColumn) const
{
    if (offset == nullptr || textureIndex < 0 || textureIndex >= (int) textureDefinitions.size())
        return;

    // Past this check framesPerColumn and the column count are at least 1, so they can be
    // divisors. On return the caller's offset keeps its old values.
    if (checkFilmStrip (mode, frameCount, framesPerColumn).isNotEmpty() || mode == FilmStripMode::None)
        return;

    const auto& r = textureDefinitions[(size_t) textureIndex];
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto p = (float) framesPerColumn;
    // For 10 frames at 4 per column, frame 6 gives k = 1, j = 2 and m = 3.
    const auto k = frame / framesPerColumn;
    const auto j = (float) (frame - k * framesPerColumn);
    const auto m = (float) getNumColumns (frameCount, framesPerColumn);
    const auto kf = (float) k;

    switch (mode)
    {
        // Frame 6 of that strip gets u = x + w / 3 and v = -h / 2. u includes the rectangle's
        // origin, v does not.
        case FilmStripMode::Columns:
            (*offset)[0] = x + w * kf / m;
            (*offset)[1] = -h * j / p;
            break;
        // Column and frame both count from the far end: frame 0 of that strip gets u = x + 2w / 3
        // and v = -3h / 4.
        case FilmStripMode::ColumnsMirrored:
            (*offset)[0] = x + w * (m - kf - 1.0f) / m;
            (*offset)[1] = h * (j + 1.0f - p) / p;
            break;
        case FilmStripMode::ColumnsReversed:
            (*offset)[0] = x + w * kf / m;
            (*offset)[1] = h * (j + 1.0f - p) / p;
            break;
        // The axes swap roles: frame 6 gets u = w / 2 and v = y + h / 3, so here v includes the
        // origin.
        case FilmStripMode::Rows:
            (*offset)[0] = w * j / p;
            (*offset)[1] = y + h * kf / m;
            break;
        case FilmStripMode::None:
        default:
            break;
    }
}

void OpenGLTextureAtlas::loadTexture()
{
    if (uploadImage.isValid())
        texture.loadImage (uploadImage);
}

void OpenGLTextureAtlas::releaseTexture()
{
    // Also reached before a first load, since render calls deinitialise ahead of building a
    // missing program.
    texture.unbind();
    texture.release();
}
