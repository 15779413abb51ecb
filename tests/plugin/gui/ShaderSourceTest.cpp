/*
 * Pins the GLSL text that OpenGLShaderSource builds from an atlas definition and a sub-mesh count.
 * A bit mask given to flags() picks the optional features, the resulting definition goes to the
 * vertex and fragment generators, and the returned strings are compared whole, by fragment or by
 * the position of a fragment. Nothing is compiled here, so a change of spacing alone can fail a
 * test.
 */
#include "gui/OpenGLShaderSource.h"

#include <gtest/gtest.h>

namespace
{
// Bits 1, 2 and 4 are the three matrices, 8 visibility, 16 the window and 32 the overlay colour,
// so 63 is everything on. Under the default blendSrc a fade touches alpha only; passing 1 selects
// premultiplied blending.
OpenGLTextureAtlasDef flags (int bits, int blendSrc = 0x0302)
{
    OpenGLTextureAtlasDef d;
    d.blendSrc = blendSrc;
    d.useTranslation = (bits & 1) != 0;
    d.useRotation = (bits & 2) != 0;
    d.useScale = (bits & 4) != 0;
    d.useVisibility = (bits & 8) != 0;
    d.useWindow = (bits & 16) != 0;
    d.useOverlayColour = (bits & 32) != 0;
    return d;
}

TEST (ShaderSource, PlainAtlasDeclaresOnlyMatricesSamplerAndOffsets)
{
    const auto def = flags (0);
    const auto vs = OpenGLShaderSource::vertexShader (def, 3);

    // Each sub-mesh owns two floats of textureOffset, hence size 6 for 3 sub-meshes: i = 2 reads
    // elements 4 and 5.
    EXPECT_EQ (vs,
               "attribute vec4 position;\nattribute vec4 sourceColour;\nattribute vec2 texureCoordIn;\nattribute float subMeshIndex;\n"
               "\nuniform mat4 projectionMatrix;\nuniform mat4 viewMatrix;\nuniform float textureOffset[6];\n\n"
               "varying vec4 destinationColour;\nvarying vec2 textureCoordOut;\nvarying vec2 texOffset;\n"
               "\nvoid main()\n{\n    int i = int(subMeshIndex);\n"
               "    destinationColour = sourceColour;\n    textureCoordOut = texureCoordIn;\n"
               "    texOffset[0] = textureOffset[2 * i];    texOffset[1] = textureOffset[2 * i + 1];"
               "    gl_Position = projectionMatrix * viewMatrix * position;\n}\n");

    EXPECT_EQ (OpenGLShaderSource::fragmentShader (def),
               "varying vec4 destinationColour;\nvarying vec2 textureCoordOut;\nvarying vec2 texOffset;\n"
               "\nuniform sampler2D myTextureSampler;\n\nvoid main()\n{\n"
               "    vec4 color = texture2D ( myTextureSampler, textureCoordOut + texOffset).rgba;\n"
               "    gl_FragColor = color.rgba;\n}\n");
}

TEST (ShaderSource, EachFlagAddsItsUniformAndVarying)
{
    struct Case
    {
        int bit;
        const char* vertexDeclaration;
        const char* varying; // nullptr: none
    };
    // The sizes are for 5 sub-meshes: one matrix or visibility value each, but four floats each
    // for window and overlay colour, 4 * 5 = 20.
    const Case cases[] = {
        { 1, "uniform mat4 translationMatrix[5];\n", nullptr },
        { 2, "uniform mat4 rotationMatrix[5];\n", nullptr },
        { 4, "uniform mat4 scaleMatrix[5];\n", nullptr },
        { 8, "uniform float visible[5];\n", "varying float visibility;\n" },
        { 16, "uniform float window[20];\nuniform float scalefactor;\n", "varying vec4 win;\n" },
        { 32, "uniform float overlayColour[20];\n", "varying vec4 overlayColourOut;\n" },
    };

    for (auto& c : cases)
    {
        const auto on = flags (c.bit);
        const auto vs = OpenGLShaderSource::vertexShader (on, 5);
        const auto fs = OpenGLShaderSource::fragmentShader (on);
        EXPECT_TRUE (vs.contains (c.vertexDeclaration)) << c.bit;
        // Every other feature is on here (bit 8 leaves 55), so the declaration can come from its
        // own flag only.
        EXPECT_FALSE (OpenGLShaderSource::vertexShader (flags (63 & ~c.bit), 5).contains (c.vertexDeclaration)) << c.bit;

        // A varying has to be declared alike in both stages, or the program would not link.
        if (c.varying != nullptr)
        {
            EXPECT_TRUE (vs.contains (c.varying)) << c.bit;
            EXPECT_TRUE (fs.contains (c.varying)) << c.bit;
        }
    }
}

TEST (ShaderSource, MatricesApplyTranslationThenRotationThenScale)
{
    // The rightmost factor reaches the vertex first: it is scaled, then rotated, then moved into
    // place.
    EXPECT_TRUE (OpenGLShaderSource::vertexShader (flags (7), 1)
                     .contains ("gl_Position = projectionMatrix * viewMatrix * translationMatrix[i] * rotationMatrix[i] * scaleMatrix[i] * position;"));
    // With rotation off its factor disappears from the product; no identity matrix takes its
    // place.
    EXPECT_TRUE (OpenGLShaderSource::vertexShader (flags (5), 1)
                     .contains ("viewMatrix * translationMatrix[i] * scaleMatrix[i] * position;"));
}

TEST (ShaderSource, PremultipliedAtlasesFadeTheColourToo)
{
    // Premultiplied colour already contains alpha, so fading alpha alone would leave the pixel too
    // bright. Red stands for the colour channels here.
    const auto colourFade = "    color.r = color.r * visibility;\n";
    const auto alphaFade = "    color.a = color.a * visibility;\n";

    EXPECT_TRUE (OpenGLShaderSource::fragmentShader (flags (8, 1)).contains (colourFade));
    EXPECT_TRUE (OpenGLShaderSource::fragmentShader (flags (8, 1)).contains (alphaFade));
    EXPECT_FALSE (OpenGLShaderSource::fragmentShader (flags (8)).contains (colourFade));
    EXPECT_TRUE (OpenGLShaderSource::fragmentShader (flags (8)).contains (alphaFade));
    EXPECT_FALSE (OpenGLShaderSource::fragmentShader (flags (0, 1)).contains ("visibility"));
}

TEST (ShaderSource, ClipWindowAndOverlayFollowTheFade)
{
    const auto fs = OpenGLShaderSource::fragmentShader (flags (8 | 16 | 32));
    const auto fade = fs.indexOf ("color.a = color.a * visibility");
    const auto clip = fs.indexOf ("if ( gl_FragCoord.x < win.x)");
    const auto overlay = fs.indexOf ("if ( overlayColourOut.a + overlayColourOut.r");
    const auto out = fs.indexOf ("gl_FragColor = color.rgba;");

    // indexOf gives -1 for missing text. This check rules that out for the fade, and the chain
    // below does so for the others, as each must lie beyond a positive position.
    EXPECT_GT (fade, 0);
    EXPECT_GT (clip, fade);
    EXPECT_GT (overlay, clip);
    EXPECT_GT (out, overlay);
}
} // namespace
