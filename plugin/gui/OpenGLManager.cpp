/*
 * Runs one GL context for a list of multi-images and decides when a frame is worth drawing. A
 * message-thread tick calls requestFrameIfChanged, which compares change counts, size and scale
 * with the last snapshot asked for and, if the pacer agrees, triggers a repaint. JUCE then calls
 * renderOpenGL on the render thread, which copies the image pointers under imagesLock and draws
 * from the copy with the lock released. Teardown must detach the context before the images go,
 * because the copied pointers do not own them.
 */
#include "gui/OpenGLManager.h"

#include <cmath>

using namespace juce::gl;

#if JUCE_LINUX || JUCE_BSD
// The few GLX calls needed here (libGL); juce_opengl keeps its GLX headers to itself.
extern "C"
{
struct _XDisplay;
struct __GLXcontextRec;
_XDisplay* glXGetCurrentDisplay();
__GLXcontextRec* glXGetCurrentContext();
int glXQueryContext (_XDisplay*, __GLXcontextRec*, int attribute, int* value);
const char* glXQueryExtensionsString (_XDisplay*, int screen);
}
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
// Whether the current context's driver sets swap intervals itself (GLX_SGI_swap_control, which
// JUCE calls). Mesa's software rasteriser does not: it would pass the call to the X server,
// which answers with an error. Render thread, with the context current.
bool driverHasSwapControl()
{
    auto* display = glXGetCurrentDisplay();
    auto* context = glXGetCurrentContext();
    constexpr int glxScreen = 0x800c;
    int screen = 0;

    // glXQueryContext returns 0 on success; any other result counts as no swap control.
    if (display == nullptr || context == nullptr || glXQueryContext (display, context, glxScreen, &screen) != 0)
        return false;

    const char* extensions = glXQueryExtensionsString (display, screen);
    // Tokens match the whole extension name; a substring search would also accept a longer name
    // containing it.
    return extensions != nullptr && juce::StringArray::fromTokens (extensions, false).contains ("GLX_SGI_swap_control");
}
#endif

template <typename T>
std::unique_ptr<T> makeUniform (juce::OpenGLShaderProgram& program, const char* name)
{
    // A uniform the linked program does not use has location -1. Callers get no handle then and
    // test for null before setting it.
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
    // Pixel format, multisampling and renderer are set before attachTo, since JUCE creates the
    // native context from them once attached.
    juce::OpenGLPixelFormat format (pixelFormatColourBits, pixelFormatAlphaBits, pixelFormatDepthBits,
                                    pixelFormatStencilBits);
    format.multisamplingLevel = multisamplingLevel;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.setRenderer (this);
    openGLContext.attachTo (*this);
    // Drawn when asked (see requestFrameIfChanged), not in a loop that nothing paces where the
    // driver does not wait for the display.
    openGLContext.setContinuousRepainting (false);
    setAlwaysOnTop (false);
    addComponentListener (&sizeWatcher);
}

OpenGLManager::~OpenGLManager()
{
    // The order matters: detaching ends the render callbacks, which use raw pointers to the
    // images, and sizeWatcher is a member that must be unregistered while it still exists.
    shutdownOpenGL();
    removeComponentListener (&sizeWatcher);
    deleteImages();
}

void OpenGLManager::deleteImages()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<std::unique_ptr<OpenGLMultiImage>> doomed;

    {
        const std::lock_guard<std::mutex> g (imagesLock);
        // Just the swap happens under the lock; the image destructors run below, after it is
        // released.
        doomed.swap (images);
    }

    while (! doomed.empty())
        doomed.pop_back();
}

void OpenGLManager::shutdownOpenGL()
{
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

uint64_t OpenGLManager::sumOfChanges() const
{
    const std::lock_guard<std::mutex> g (imagesLock);
    // The sum is compared for equality alone: counts of 3 and 5 give 8, and one more change gives
    // 9, enough to show that something moved.
    uint64_t sum = 0;
    for (auto& i : images)
        sum += i->getChangeCount();
    return sum;
}

bool OpenGLManager::requestFrameIfChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const Asked now { sumOfChanges(), getWidth(), getHeight(), juce::Component::getApproximateScaleFactorForComponent (this) };
    // Read here but cleared only once the pacer has granted a frame, so a refused tick does not
    // lose the new context.
    const bool newContext = contextUndrawn.load();

    if (! newContext && now == asked)
        return false;

    // Looked up again for each wanted frame, because the window may have moved to a display with
    // another rate. 0.0 stands for a rate that is not reported.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        pacer.setDisplayRate (display->verticalFrequencyHz.value_or (0.0));

    if (! pacer.tryStartFrame (juce::Time::getMillisecondCounterHiRes()))
        return false; // the change stays unasked for until a later tick

    // Cleared before the trigger, so a context created afterwards sets it again and gets a frame
    // from a later tick.
    contextUndrawn = false;
    asked = now;
    ++framesAsked;
    openGLContext.triggerRepaint();
    return true;
}

juce::Rectangle<int> OpenGLManager::viewportFor (int width, int height, float renderScale)
{
    // 333 by 200 at scale 1.25 is 416.25 by 250, rounded to 416 by 250 physical pixels.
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
    // An image added after this copy is not initialised here; its own render call builds the
    // program on the first frame that includes it.
    takeRenderList();

    for (auto* i : renderList)
        i->initialise();

    initGUIElements();

   #if JUCE_LINUX || JUCE_BSD
    // One swap per display refresh. JUCE's X11 context starts out believing it has the
    // interval 1, so it never asks the driver; asking for 2 first makes it ask. A driver without
    // swap control is not asked (its X error would end a host that keeps Xlib's default
    // handler); requestFrameIfChanged paces frames either way.
    if (driverHasSwapControl())
    {
        openGLContext.setSwapInterval (2);
        openGLContext.setSwapInterval (1);
    }
   #endif

    // A new context has drawn nothing yet, so the tick must ask even when no count, size or scale
    // has changed.
    contextUndrawn = true;
    contextReady.exchange (true);
}

void OpenGLManager::openGLContextClosing()
{
    // Lowered before the images release their GL objects, mirroring creation, where it is raised
    // last.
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
    glEnable (GL_BLEND);

    const auto viewport = viewportFor (renderWidth.load(), renderHeight.load(), renderScale);
    glViewport (0, 0, viewport.getWidth(), viewport.getHeight());

    takeRenderList();

    for (auto* i : renderList)
        i->render (renderScale);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    // Counts the frames JUCE asked for itself too, so it need not match framesAsked.
    ++framesDrawn;
}
