#pragma once

#include "gui/OpenGLTextureAtlas.h"

// The shader text of one multi-image, assembled from pieces chosen by its atlas definition's
// feature flags, for a program that draws numSubMeshes sub-meshes. Pure; the render thread
// builds its programs from it.
class OpenGLShaderSource
{
public:
    static juce::String vertexShader (const OpenGLTextureAtlasDef& def, int numSubMeshes);
    static juce::String fragmentShader (const OpenGLTextureAtlasDef& def);
};
