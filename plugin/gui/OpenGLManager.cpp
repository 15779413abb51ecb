/*
 * Runs the OpenGL side of the window: sets up and attaches the context, keeps the list of
 * multi-images and draws them on the context's render thread. On context creation, on closing and
 * for each frame the list is copied under its lock, and the images are then called with that lock
 * released. The component's size reaches the render thread through two atomics. On teardown the
 * context must be detached before the images are deleted, because the copied list holds plain
 * pointers that keep nothing alive.
 */
#include "gui/OpenGLManager.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// Asks GL for the location first: it is negative for a name the linked program does not use, and
// the caller then gets a null handle, which the drawing code tests for.
template <typename T>
std::unique_ptr<T> makeUniform (juce::OpenGLShaderProgram& program, const char* name)
{
    if (program.getProgramID() == 0 || glGetUniformLocation (program.getProgramID(), name) < 0)
        return {};

    return std::make_unique<T> (program, name);
}

template <typename T>
std::unique_ptr<T> makeAttribute (juce::OpenGLShaderProgram& program, const char* name)
{
    if (program.getProgramID() == 0 || glGetAttribLocation (program.getProgramID(), name) < 0)
        return {};

    return std::make_unique<T> (program, name);
}
} // namespace

Uniforms::Uniforms (juce::OpenGLShaderProgram& program)
{
    using U = juce::OpenGLShaderProgram::Uniform;
    projectionMatrix = makeUniform<U> (program, "projectionMatrix");
    viewMatrix = makeUniform<U> (program, "viewMatrix");
    translationMatrix = makeUniform<U> (program, "translationMatrix");
    scaleMatrix = makeUniform<U> (program, "scaleMatrix");
    rotationMatrix = makeUniform<U> (program, "rotationMatrix");
    myTextureSampler = makeUniform<U> (program, "myTextureSampler");
    textureOffset = makeUniform<U> (program, "textureOffset");
    visible = makeUniform<U> (program, "visible");
    window = makeUniform<U> (program, "window");
    scalefactor = makeUniform<U> (program, "scalefactor");
    overlayColour = makeUniform<U> (program, "overlayColour");
}

VertexAttributes::VertexAttributes (juce::OpenGLShaderProgram& program)
{
    using A = juce::OpenGLShaderProgram::Attribute;
    position = makeAttribute<A> (program, "position");
    normal = makeAttribute<A> (program, "normal");
    sourceColour = makeAttribute<A> (program, "sourceColour");
    texureCoordIn = makeAttribute<A> (program, "texureCoordIn");
    subMeshIndex = makeAttribute<A> (program, "subMeshIndex");
}

//==============================================================================
OpenGLManager::OpenGLManager()
{
    // Format, renderer and multisampling must be in place before attachTo, which starts the
    // context with them.
    juce::OpenGLPixelFormat format (pixelFormatColourBits, pixelFormatAlphaBits, pixelFormatDepthBits,
                                    pixelFormatStencilBits);
    format.multisamplingLevel = multisamplingLevel;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.setRenderer (this);
    openGLContext.attachTo (*this);
    openGLContext.setContinuousRepainting (true);
    setAlwaysOnTop (false);
    addComponentListener (&sizeWatcher);
}

OpenGLManager::~OpenGLManager()
{
    // Detaching comes first: after it no render callback can reach the images being deleted below.
    shutdownOpenGL();
    removeComponentListener (&sizeWatcher);
    deleteImages();
}

void OpenGLManager::deleteImages()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<std::unique_ptr<OpenGLMultiImage>> doomed;

    {
        // Only the swap needs the lock; the image destructors then run on the local list without
        // holding it.
        const std::lock_guard<std::mutex> g (imagesLock);
        doomed.swap (images);
    }

    while (! doomed.empty())
        doomed.pop_back();
}

void OpenGLManager::shutdownOpenGL()
{
    // detach waits for openGLContextClosing, which takes imagesLock through takeRenderList, so a
    // caller holding that lock would deadlock.
    JUCE_ASSERT_MESSAGE_THREAD
    openGLContext.detach();
}

void OpenGLManager::SizeWatcher::componentMovedOrResized (juce::Component& c, bool, bool)
{
    owner.renderWidth = c.getWidth();
    owner.renderHeight = c.getHeight();
}

OpenGLMultiImage* OpenGLManager::addImage (std::unique_ptr<OpenGLMultiImage> image)
{
    const std::lock_guard<std::mutex> g (imagesLock);
    images.push_back (std::move (image));
    // The pointer survives growth of the vector, since only the unique_ptrs move; it is good until
    // deleteImages.
    return images.back().get();
}

int OpenGLManager::getNumImages() const
{
    const std::lock_guard<std::mutex> g (imagesLock);
    return (int) images.size();
}

OpenGLMultiImage* OpenGLManager::getImage (int index) const
{
    const std::lock_guard<std::mutex> g (imagesLock);
    return juce::isPositiveAndBelow (index, images.size()) ? images[(size_t) index].get() : nullptr;
}

juce::Rectangle<int> OpenGLManager::viewportFor (int width, int height, float renderScale)
{
    // Turns component size into physical pixels: 400 by 300 at scale 1.5 gives 600 by 450.
    return { 0, 0, juce::roundToInt ((float) width * renderScale), juce::roundToInt ((float) height * renderScale) };
}

//==============================================================================
void OpenGLManager::takeRenderList()
{
    const std::lock_guard<std::mutex> g (imagesLock);
    renderList.clear();
    for (auto& i : images)
        renderList.push_back (i.get());
}

void OpenGLManager::newOpenGLContextCreated()
{
    takeRenderList();

    for (auto* i : renderList)
        i->initialise();

    initGUIElements();
    // After the elements' GL state is set up: whoever sees the new generation sees it done.
    ++contextGeneration;
    contextReady.exchange (true);
}

void OpenGLManager::openGLContextClosing()
{
    contextReady.exchange (false);

    takeRenderList();

    for (auto* i : renderList)
        i->deinitialise();
}

void OpenGLManager::renderOpenGL()
{
    const auto renderScale = (float) openGLContext.getRenderingScale();

    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Blending is switched on once for the frame; each image sets its own blend function in
    // render.
    glEnable (GL_BLEND);

    const auto viewport = viewportFor (renderWidth.load(), renderHeight.load(), renderScale);
    glViewport (0, 0, viewport.getWidth(), viewport.getHeight());

    takeRenderList();

    for (auto* i : renderList)
        i->render (renderScale);

    // Drawing leaves the last image's buffers bound, so they are unbound for whatever uses the
    // context next.
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}
