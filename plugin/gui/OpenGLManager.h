#pragma once

#include "gui/OpenGLMultiImage.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The uniform handles of one multi-image's program; a handle is absent when the linked
// program has no such uniform.
class Uniforms
{
public:
    explicit Uniforms (juce::OpenGLShaderProgram& program);

    using Handle = std::unique_ptr<juce::OpenGLShaderProgram::Uniform>;
    Handle projectionMatrix, viewMatrix, myTextureSampler, textureOffset, translationMatrix, scaleMatrix,
        rotationMatrix, visible, window, scalefactor, overlayColour;
};

// The vertex-attribute handles of one multi-image's program, absent where the program has none.
class VertexAttributes
{
public:
    explicit VertexAttributes (juce::OpenGLShaderProgram& program);

    using Handle = std::unique_ptr<juce::OpenGLShaderProgram::Attribute>;
    Handle position, normal, sourceColour, texureCoordIn, subMeshIndex;
};

// The component that owns the OpenGL context and the multi-images, and draws them every frame
// on the context's render thread.
//
// Teardown: the render thread calls this object's virtual functions and reads whatever the
// derived classes own, so the most-derived destructor calls shutdownOpenGL() first, before any
// of its members go. This destructor calls it again as a safety net.
class OpenGLManager : public juce::Component,
                      public juce::OpenGLRenderer
{
public:
    OpenGLManager();
    ~OpenGLManager() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    virtual void initGUIElements() {}

    // Stops the render thread (it runs openGLContextClosing and frees the GL objects). Message
    // thread; holds none of the images' locks. Calling it again does nothing.
    void shutdownOpenGL();

    // Message thread. The images are drawn in the order they were added.
    OpenGLMultiImage* addImage (std::unique_ptr<OpenGLMultiImage> image);
    int getNumImages() const;
    OpenGLMultiImage* getImage (int index) const;

    // Above this rendering scale the high-resolution atlases are drawn.
    static constexpr float highResolutionThreshold = 1.5f;
    static bool usesHighResolution (float renderScale) noexcept { return renderScale > highResolutionThreshold; }

    // The context's pixel format: 8-bit colour and alpha, 16-bit depth, no stencil, 4 samples.
    static constexpr int pixelFormatColourBits = 8;
    static constexpr int pixelFormatAlphaBits = 8;
    static constexpr int pixelFormatDepthBits = 16;
    static constexpr int pixelFormatStencilBits = 0;
    static constexpr int multisamplingLevel = 4;

    // Counts context creations; an element that sees it change knows its GL state was set up
    // afresh (and its glyph cells blanked). Any thread.
    uint32_t getContextGeneration() const noexcept { return contextGeneration.load(); }

    // Deletes the multi-images, last first. Message thread, after shutdownOpenGL().
    void deleteImages();
    static juce::Rectangle<int> viewportFor (int width, int height, float renderScale);

    juce::OpenGLContext openGLContext;
    std::atomic<bool> contextReady { false };

private:
    // The images as they are now, copied under the list lock; render thread.
    void takeRenderList();

    struct SizeWatcher : juce::ComponentListener
    {
        explicit SizeWatcher (OpenGLManager& m) : owner (m) {}
        void componentMovedOrResized (juce::Component&, bool, bool) override;
        OpenGLManager& owner;
    };

    std::vector<std::unique_ptr<OpenGLMultiImage>> images;
    mutable std::mutex imagesLock;             // guards the list, never held with an image's lock
    std::vector<OpenGLMultiImage*> renderList; // render thread only
    std::atomic<int> renderWidth { 0 }, renderHeight { 0 };
    std::atomic<uint32_t> contextGeneration { 0 };
    SizeWatcher sizeWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLManager)
};
