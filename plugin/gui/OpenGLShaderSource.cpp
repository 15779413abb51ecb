/*
 * Builds the GLSL of one program as text, adding the uniforms, varyings and statements of a
 * feature when its flag in the definition is set. The vertex stage uses the index carried by each
 * vertex to pick that sub-mesh's entries from the uniform arrays and passes the results on as
 * varyings. Both stages have to be built from the same definition, since what the fragment stage
 * reads must have been written by the vertex stage.
 */
#include "gui/OpenGLShaderSource.h"

namespace
{
// Used by both stages so that their declarations agree in name and type; a mismatch would keep the
// program from linking.
juce::String varyings (const OpenGLTextureAtlasDef& def)
{
    juce::String s;

    if (def.useOverlayColour)
        s << "varying vec4 overlayColourOut;\n";
    if (def.useVisibility)
        s << "varying float visibility;\n";
    if (def.useWindow)
        s << "varying vec4 win;\n";

    return s;
}
} // namespace

juce::String OpenGLShaderSource::vertexShader (const OpenGLTextureAtlasDef& def, int numSubMeshes)
{
    // Array lengths: 3 sub-meshes give 3, 6 and 12, and sub-mesh 2 then reads textureOffset[4] to
    // [5] and window[8] to [11]. numSubMeshes must be at least 1, because GLSL has no zero-length
    // arrays.
    const juce::String n (numSubMeshes), n2 (2 * numSubMeshes), n4 (4 * numSubMeshes);
    juce::String s;

    s << "attribute vec4 position;\nattribute vec4 sourceColour;\nattribute vec2 texureCoordIn;\n"
         "attribute float subMeshIndex;\n\nuniform mat4 projectionMatrix;\nuniform mat4 viewMatrix;\n";

    if (def.useVisibility)
        s << "uniform float visible[" << n << "];\n";
    if (def.useWindow)
        s << "uniform float window[" << n4 << "];\n" << "uniform float scalefactor;\n";
    if (def.useTranslation)
        s << "uniform mat4 translationMatrix[" << n << "];\n";
    if (def.useScale)
        s << "uniform mat4 scaleMatrix[" << n << "];\n";
    if (def.useRotation)
        s << "uniform mat4 rotationMatrix[" << n << "];\n";
    if (def.useOverlayColour)
        s << "uniform float overlayColour[" << n4 << "];\n";

    s << "uniform float textureOffset[" << n2 << "];\n\nvarying vec4 destinationColour;\n"
         "varying vec2 textureCoordOut;\nvarying vec2 texOffset;\n";
    s << varyings (def);
    s << "\nvoid main()\n{\n    int i = int(subMeshIndex);\n";

    if (def.useOverlayColour)
        s << "    overlayColourOut.r = overlayColour[4*i];\n    overlayColourOut.g = overlayColour[4*i+1];\n"
             "    overlayColourOut.b = overlayColour[4*i+2];\n    overlayColourOut.a = overlayColour[4*i+3];\n";
    if (def.useVisibility)
        s << "    visibility = visible[i];\n";
    if (def.useWindow)
        s << "    win.x = window[4*i]*scalefactor;\n    win.y = window[4*i+1]*scalefactor;\n"
             "    win.z = window[4*i+2]*scalefactor;\n    win.w = window[4*i+3]*scalefactor;\n";

    s << "    destinationColour = sourceColour;\n    textureCoordOut = texureCoordIn;\n"
         "    texOffset[0] = textureOffset[2 * i];    texOffset[1] = textureOffset[2 * i + 1];"
         "    gl_Position = projectionMatrix * viewMatrix";

    // The product acts on the vertex from right to left: scale, then rotation, then translation.
    // Rotating before an uneven scale would skew the sub-image.
    if (def.useTranslation)
        s << " * translationMatrix[i]";
    if (def.useRotation)
        s << " * rotationMatrix[i]";
    if (def.useScale)
        s << " * scaleMatrix[i]";

    s << " * position;\n}\n";
    return s;
}

juce::String OpenGLShaderSource::fragmentShader (const OpenGLTextureAtlasDef& def)
{
    juce::String s;

    s << "varying vec4 destinationColour;\nvarying vec2 textureCoordOut;\nvarying vec2 texOffset;\n";
    s << varyings (def);
    s << "\nuniform sampler2D myTextureSampler;\n\nvoid main()\n{\n"
         "    vec4 color = texture2D ( myTextureSampler, textureCoordOut + texOffset).rgba;\n";

    // A source factor of GL_ONE does not multiply the colour by alpha when blending, so the colour
    // is faded here as well; otherwise a hidden sub-mesh would still add its colour.
    if (def.blendSrc == 1 && def.useVisibility)
        s << "    color.r = color.r * visibility;\n    color.g = color.g * visibility;\n"
             "    color.b = color.b * visibility;\n";
    if (def.useVisibility)
        s << "    color.a = color.a * visibility;\n";
    // gl_FragCoord.y grows upwards, so the top edge win.y is the larger of the two vertical
    // limits.
    if (def.useWindow)
        s << "if ( gl_FragCoord.x < win.x) color = vec4(0.0, 0.0, 0.0, 0.0);\n"
             "if ( gl_FragCoord.x > win.z) color = vec4(0.0, 0.0, 0.0, 0.0);\n"
             "if ( gl_FragCoord.y > win.y) color = vec4(0.0, 0.0, 0.0, 0.0);\n"
             "if ( gl_FragCoord.y < win.w) color = vec4(0.0, 0.0, 0.0, 0.0);\n";
    // Each colour channel is multiplied by 1 - a + a * c: a = 0.5 and c = 0.5 give 0.75. An
    // overlay whose four values are all zero clears the pixel instead of leaving it untinted.
    if (def.useOverlayColour)
        s << "   if ( overlayColourOut.a + overlayColourOut.r + overlayColourOut.g + overlayColourOut.b > 0.0 )"
             "   {       color.r = (color.r * (1.0-overlayColourOut.a)) + (color.r * overlayColourOut.r * overlayColourOut.a);\n"
             "       color.g = (color.g * (1.0-overlayColourOut.a)) + (color.g * overlayColourOut.g * overlayColourOut.a);\n"
             "       color.b = (color.b * (1.0-overlayColourOut.a)) + (color.b * overlayColourOut.b * overlayColourOut.a);\n"
             "   }   else   {       color = vec4(0.0, 0.0, 0.0, 0.0);\n   }";

    s << "    gl_FragColor = color.rgba;\n}\n";
    return s;
}
