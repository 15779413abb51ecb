#pragma once

#include "gui/FramePacer.h"
#include "gui/OpenGLMultiImage.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The uniform handles of one multi-image's program; a handle is absent when the linked
// program has no such uniform. Made, used and destroyed on the render thread.
class Uniforms
{
public:
    explicit Uniforms (juce::OpenGLShaderProgram& program);

    using Handle = std::unique_ptr<juce::OpenGLShaderProgram::Uniform>;
    Handle projectionMatrix, viewMatrix, myTextureSampler, textureOffset, translationMatrix, scaleMatrix,
        rotationMatrix, visible, window, scalefactor, overlayColour;
};

// The vertex-attribute handles of one multi-image's program, absent where the program has none.
// Render thread only, like Uniforms.
class VertexAttributes
{
public:
    explicit VertexAttributes (juce::OpenGLShaderProgram& program);

    using Handle = std::unique_ptr<juce::OpenGLShaderProgram::Attribute>;
    Handle position, normal, sourceColour, texureCoordIn, subMeshIndex;
};

// The component that owns the OpenGL context and the multi-images, and draws them on the
// context's render thread.
//
// Frames: the context draws only when asked. JUCE asks after an expose, a resize, a scale change
// and a new context; the owner's tick asks through requestFrameIfChanged() when what the images
// draw has changed, at most once per display refresh. A frame draws the whole window, so a frame
// not drawn leaves the window showing the last one, which is still right.
//
// Threads: the render thread (JUCE's, shared by every context of the process) runs the three
// renderer callbacks and what they call; it reads the images only through their hand-off and
// the component's size only through the size watcher. Everything else is the message thread's.
//
// Teardown: the render thread calls this object's virtual functions and reads whatever the
// derived classes own, so the most-derived destructor calls shutdownOpenGL() first, before any
// of its members go. This destructor calls it again as a safety net.
class OpenGLManager : public juce::Component,
                      public juce::OpenGLRenderer
{
public:
    OpenGLManager();           // message thread
    ~OpenGLManager() override; // message thread

    // Render thread.
    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    // Render thread, once per context creation, after every image is initialised and before
    // contextReady is set.
    virtual void initGUIElements() {}

    // Stops the render thread (it runs openGLContextClosing and frees the GL objects). Message
    // thread; holds none of the images' locks. Calling it again does nothing.
    void shutdownOpenGL();

    // Message thread. The images are drawn in the order they were added.
    OpenGLMultiImage* addImage (std::unique_ptr<OpenGLMultiImage> image);
    int getNumImages() const;
    OpenGLMultiImage* getImage (int index) const;

    // Message thread, once per tick: asks for a frame when what the images draw, the
    // component's size or scale changed since the last frame asked for, or a new context has
    // been created since; at most once per display refresh (a change that finds the refresh
    // taken waits for the next tick). True when it asked.
    bool requestFrameIfChanged();
    // Frames drawn since construction; any thread.
    uint64_t getFramesDrawn() const noexcept { return framesDrawn.load(); }
    // Frames requestFrameIfChanged() has asked for since construction; message thread.
    uint64_t getFramesAsked() const noexcept { return framesAsked; }

    // Above this rendering scale the high-resolution atlases are drawn.
    static constexpr float highResolutionThreshold = 1.5f;
    static bool usesHighResolution (float renderScale) noexcept { return renderScale > highResolutionThreshold; }

    // The context's pixel format: 8-bit colour and alpha, 16-bit depth, no stencil, 4 samples.
    static constexpr int pixelFormatColourBits = 8;
    static constexpr int pixelFormatAlphaBits = 8;
    static constexpr int pixelFormatDepthBits = 16;
    static constexpr int pixelFormatStencilBits = 0;
    static constexpr int multisamplingLevel = 4;

    // Deletes the multi-images, last first. Message thread, after shutdownOpenGL().
    void deleteImages();
    static juce::Rectangle<int> viewportFor (int width, int height, float renderScale);

    juce::OpenGLContext openGLContext;
    std::atomic<bool> contextReady { false }; // written by the render thread, read anywhere

private:
    // The images as they are now, copied under the list lock; render thread.
    void takeRenderList();
    // What the images' change counts add up to; message thread.
    uint64_t sumOfChanges() const;

    // Publishes the component's size to the render thread; message thread.
    struct SizeWatcher : juce::ComponentListener
    {
        explicit SizeWatcher (OpenGLManager& m) : owner (m) {}
        void componentMovedOrResized (juce::Component&, bool, bool) override;
        OpenGLManager& owner;
    };

    // What the last frame asked for was drawn from; message thread.
    struct Asked
    {
        uint64_t changes = 0;
        int width = -1, height = -1;
        float scale = 0.0f;

        bool operator== (const Asked& o) const noexcept
        {
            return changes == o.changes && width == o.width && height == o.height && scale == o.scale;
        }
    };

    std::vector<std::unique_ptr<OpenGLMultiImage>> images;
    mutable std::mutex imagesLock;             // guards the list, never held with an image's lock
    std::vector<OpenGLMultiImage*> renderList; // render thread only
    std::atomic<int> renderWidth { 0 }, renderHeight { 0 };
    std::atomic<bool> contextUndrawn { false };  // set by the render thread, taken by the tick
    std::atomic<uint64_t> framesDrawn { 0 };     // written by the render thread
    Asked asked;                                 // message thread
    uint64_t framesAsked = 0;                    // message thread
    FramePacer pacer;                            // message thread
    SizeWatcher sizeWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLManager)
};
