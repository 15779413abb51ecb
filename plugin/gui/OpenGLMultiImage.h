#pragma once

#include "gui/MeshLoader.h"
#include "gui/SubMeshStore.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class OpenGLManager;
class Uniforms;
class VertexAttributes;

// Draws every sub-image that the elements place on one atlas pair with one program, one vertex
// buffer and one draw call. What it draws is the store's (SubMeshStore, written by the message
// thread); the program, the buffers and the textures are the render thread's, which takes one
// copy of the store's state per frame.
class OpenGLMultiImage : public SubMeshStore
{
public:
    // Message thread; destroyed after the context is detached.
    OpenGLMultiImage (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef, OpenGLManager* manager);
    ~OpenGLMultiImage() override;

    // The index ranges (first index, count) that draw the sub-meshes of a frame that show,
    // ranges that follow one another joined. One whose visibility is 0, or whose overlay colour
    // is all 0 on an atlas with the overlay, draws nothing but would still cost its area. Pure.
    static void drawnRanges (const RenderData& frame, const std::vector<int>& firstIndex, const OpenGLTextureAtlasDef& def,
                             std::vector<std::pair<int, int>>& ranges);

    // Render thread, with the context current. They read the image's own fields, the atlases'
    // decoded images and the state handed over by the store, never the manager component.
    void initialise();
    void deinitialise();
    void render (float renderScale);
    bool isProgramLinked() const noexcept { return programLinked.load(); }  // any thread
    const Uniforms* getUniforms() const noexcept { return uniforms.get(); } // render thread
    juce::String getShaderLog() const;                                        // any thread

private:
    std::unique_ptr<MeshLoader> meshLoader;
    std::unique_ptr<VertexAttributes> attributes;
    std::unique_ptr<Uniforms> uniforms;
    juce::OpenGLContext* const context;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;

    // Written on the render thread, read by any.
    std::atomic<bool> programLinked { false };
    mutable std::mutex logLock;
    juce::String shaderLog; // guarded by logLock

    // Render thread only.
    int programSubMeshes = 0;
    RenderData gathered;
    std::vector<std::pair<int, int>> ranges;

    JUCE_DECLARE_NON_COPYABLE (OpenGLMultiImage)
};
