#pragma once

#include "gui/SubMeshGeometry.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <vector>

// The GL buffers of one mesh. Everything here runs on the render thread, with the context
// current.
class MeshLoader
{
public:
    struct VertexBuffer
    {
        VertexBuffer (juce::OpenGLContext& context, Mesh& mesh); // render thread
        ~VertexBuffer();                                         // render thread

        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        int32_t numIndices = 0;
        juce::OpenGLContext& openGLContext;

        JUCE_DECLARE_NON_COPYABLE (VertexBuffer)
    };

    MeshLoader (juce::OpenGLContext& context, Mesh& mesh); // render thread
    ~MeshLoader();                                         // render thread

    juce::OwnedArray<VertexBuffer> vertexBuffers;
    std::vector<int> firstIndex; // the mesh's
};
