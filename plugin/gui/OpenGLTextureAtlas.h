#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <vector>

// One embedded image of an atlas pair and how the pair is drawn. Only the high-resolution
// definition's blend factors and flags count; the low-resolution one contributes its image.
struct OpenGLTextureAtlasDef
{
    const void* imageData = nullptr; // encoded PNG or JPEG, embedded in the plug-in
    int32_t dataSize = 0;
    int32_t blendSrc = 0x0302;       // GL_SRC_ALPHA; GL_ONE for premultiplied images
    int32_t blendDst = 0x0303;       // GL_ONE_MINUS_SRC_ALPHA
    bool useTranslation = false;
    bool useRotation = false;
    bool useScale = false;
    bool useVisibility = false;
    bool useWindow = false;
    bool useOverlayColour = false;
};

// How the frames of one sub-image lie on its atlas.
enum class FilmStripMode : int32_t
{
    None = 0,            // a static image
    Columns = 1,         // columns left to right, frames top to bottom
    ColumnsMirrored = 2, // columns right to left, frames bottom to top
    ColumnsReversed = 3, // columns left to right, frames bottom to top
    Rows = 4             // rows, frames left to right
};

// One decoded atlas image, its GL texture and the source rectangles of the sub-meshes that
// sample it. Built and filled on the message thread; the texture lives on the render thread.
class OpenGLTextureAtlas
{
public:
    explicit OpenGLTextureAtlas (OpenGLTextureAtlasDef* def); // message thread
    ~OpenGLTextureAtlas();                                    // message thread, context detached

    // Message thread. rect in pixels of this atlas's image; stored normalised to the
    // power-of-two texture.
    void addTextureDefinition (juce::Rectangle<float> rect);

    // Message thread (under the image's lock). Writes the film-strip offset (u, v) of a frame;
    // writes nothing for FilmStripMode::None, an unknown mode, an unknown entry or a strip whose
    // numbers would divide by zero.
    void getTextureOffset (int textureIndex, int frame, int frameCount, float (*offset)[2],
                           FilmStripMode mode, int framesPerColumn) const;

    // An empty string when a strip with these numbers can be drawn, else why not.
    static juce::String checkFilmStrip (FilmStripMode mode, int frameCount, int framesPerColumn);

    // Columns (rows for FilmStripMode::Rows) of a strip: frameCount / framesPerColumn, rounded up.
    static int getNumColumns (int frameCount, int framesPerColumn);

    // Smallest power of two from 1 to 32768 that holds n; 0 when there is none.
    static int nextPowerOfTwo (int n);

    // The image padded to its power-of-two size, the image at the top-left and the rest clear,
    // so that the texture's texel grid is the one the texture coordinates assume.
    static juce::Image padToPowerOfTwo (const juce::Image& image);

    // Render thread, with the context current.
    void loadTexture();
    void releaseTexture();

    juce::OpenGLTexture texture;
    float texCoordScaleX = 0.0f;
    float texCoordScaleY = 0.0f;
    OpenGLTextureAtlasDef* def = nullptr;
    std::vector<juce::Rectangle<float>> textureDefinitions;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    juce::Image atlasImage;

private:
    juce::Image uploadImage; // atlasImage padded; built on the message thread at construction

    JUCE_DECLARE_NON_COPYABLE (OpenGLTextureAtlas)
};
