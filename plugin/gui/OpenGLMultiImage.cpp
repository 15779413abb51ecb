#include "gui/OpenGLMultiImage.h"

#include "gui/OpenGLManager.h"
#include "gui/OpenGLShaderSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace juce::gl;

namespace
{
constexpr size_t vertexStride = sizeof (Vertex);

// The scene: quads lie in the plane z = 0, cameraDistance units in front of the eye, with the
// component's centre on the axis; one unit there is pixelsPerUnit component pixels.
constexpr double pixelsPerUnit = 150.0;
constexpr float nearPlane = 4.0f, farPlane = 30.0f, cameraDistance = 10.0f;

// GL objects can only be freed with their own context current; elsewhere they were already
// released when the context closed, and whatever is left is abandoned rather than freed
// through a context that is not there.
template <typename T>
void releaseOnContext (std::unique_ptr<T>& object, juce::OpenGLContext* context)
{
    if (object == nullptr)
        return;

    if (context != nullptr && juce::OpenGLContext::getCurrentContext() == context)
        object.reset();
    else
        (void) object.release();
}

// What a state switch can change of the way a sub-mesh is drawn.
using Placement = std::array<float, 2 + 3 * 16>;

Placement placementOf (const SubMeshState& s)
{
    Placement p;
    auto out = std::copy (std::begin (s.textureOffset), std::end (s.textureOffset), p.begin());
    out = std::copy (std::begin (s.translation), std::end (s.translation), out);
    out = std::copy (std::begin (s.scale), std::end (s.scale), out);
    std::copy (std::begin (s.rotation), std::end (s.rotation), out);
    return p;
}

// Bit for bit, so that a NaN written twice is no change.
bool same (const Placement& a, const Placement& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (Placement)) == 0;
}
} // namespace

//==============================================================================
SubMeshState::SubMeshState()
{
    OpenGLMultiImage::setIdentity (translation);
    OpenGLMultiImage::setIdentity (scale);
    OpenGLMultiImage::setIdentity (rotation);
}

//==============================================================================
MeshLoader::VertexBuffer::VertexBuffer (juce::OpenGLContext& context, Mesh& mesh)
    : openGLContext (context)
{
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) mesh.vertices.size() * vertexStride),
                  mesh.vertices.getRawDataPointer(), GL_DYNAMIC_DRAW);

    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) ((size_t) mesh.indices.size() * sizeof (juce::uint32)),
                  mesh.indices.getRawDataPointer(), GL_DYNAMIC_DRAW);

    numIndices = mesh.indices.size();
}

MeshLoader::VertexBuffer::~VertexBuffer()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
}

MeshLoader::MeshLoader (juce::OpenGLContext& context, Mesh& mesh)
    : firstIndex (mesh.firstIndex)
{
    vertexBuffers.add (new VertexBuffer (context, mesh));
}

MeshLoader::~MeshLoader()
{
    for (int i = vertexBuffers.size(); --i >= 0;)
        vertexBuffers.remove (i);
}

//==============================================================================
void OpenGLMultiImage::setIdentity (float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void OpenGLMultiImage::makeProjection (float w, float h, float projection[16], float view[16])
{
    if (w <= 0.0f || h <= 0.0f)
        return; // no size yet: nothing sensible to project onto

    // The frustum (left -a, right a, bottom -b, top b at the near plane) that shows the
    // component whole in the plane of the quads: its half-width there is w / 2 pixels.
    constexpr float nearHalfWidthPerPixel = nearPlane / (2.0f * (float) pixelsPerUnit * cameraDistance); // 1 / 750
    const float a = nearHalfWidthPerPixel * w;
    const float b = a * (h / w);

    for (int i = 0; i < 16; ++i)
        projection[i] = 0.0f;

    projection[0] = 2.0f * nearPlane / (2.0f * a);
    projection[5] = 2.0f * nearPlane / (2.0f * b);
    projection[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection[11] = -1.0f;
    projection[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);

    setIdentity (view);
    view[14] = -cameraDistance;
}

OpenGLMultiImage::OpenGLMultiImage (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef,
                                    OpenGLManager* m)
    : highResAtlas (std::make_unique<OpenGLTextureAtlas> (highResDef)),
      lowResAtlas (std::make_unique<OpenGLTextureAtlas> (lowResDef)),
      atlasDef (highResDef),
      manager (m),
      context (m != nullptr ? &m->openGLContext : nullptr)
{
    setIdentity (projectionMatrix);
    setIdentity (viewMatrix);

    if (atlasDef == nullptr)
        refuse ("the atlas pair has no high-resolution definition");

    const std::lock_guard<std::mutex> g (lock);
    updateProjectionLocked();
}

OpenGLMultiImage::~OpenGLMultiImage()
{
    // The context is detached before an image is destroyed, so this normally finds nothing
    // left on the GPU.
    highResAtlas.reset();
    lowResAtlas.reset();
    releaseOnContext (shader, context);
    uniforms.reset();
    attributes.reset();
    releaseOnContext (meshLoader, context);
}

void OpenGLMultiImage::refuse (const juce::String& reason)
{
    DBG ("OpenGLMultiImage: " << reason);
    jassertfalse; // a definition record that cannot be drawn
    const std::lock_guard<std::mutex> g (lock);
    definitionErrors.add (reason);
}

void OpenGLMultiImage::updateProjectionLocked()
{
    if (manager != nullptr)
    {
        width = manager->getWidth();
        height = manager->getHeight();
    }

    makeProjection ((float) width, (float) height, projectionMatrix, viewMatrix);
}

int OpenGLMultiImage::validSubMesh (int subMesh) const
{
    if (subMesh < 0 || subMesh >= (int) subMeshes.size())
    {
        jassertfalse; // an index the image never handed out
        return -1;
    }

    return subMesh;
}

//==============================================================================
int OpenGLMultiImage::addSubMesh (const juce::Rectangle<float>& textureRect, FilmStripMode mode, int frameCount,
                                  int framesPerColumn, bool halveForLowRes, const juce::Rectangle<double>& clipRect)
{
    const auto problem = OpenGLTextureAtlas::checkFilmStrip (mode, frameCount, framesPerColumn);

    if (problem.isNotEmpty())
    {
        refuse ("sub-mesh drawn as a static image: " + problem);
        mode = FilmStripMode::None;
        frameCount = 1;
        framesPerColumn = 1;
    }

    const std::lock_guard<std::mutex> g (lock);

    if (manager != nullptr)
        height = manager->getHeight();

    SubMeshState s;
    s.frameCount = frameCount;
    s.framesPerColumn = framesPerColumn;
    s.filmStripMode = mode;
    s.window[0] = (float) clipRect.getX();
    s.window[1] = (float) (height - clipRect.getY());
    s.window[2] = (float) (clipRect.getX() + clipRect.getWidth());
    s.window[3] = (float) (height - clipRect.getY() - clipRect.getHeight());
    subMeshes.push_back (std::move (s));
    noteChange();

    highResAtlas->addTextureDefinition (textureRect);
    lowResAtlas->addTextureDefinition (halveForLowRes ? textureRect * 0.5f : textureRect);

    return (int) subMeshes.size() - 1;
}

void OpenGLMultiImage::addState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame, int subMesh)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    if (manager != nullptr)
    {
        width = manager->getWidth();
        height = manager->getHeight();
    }

    auto& s = subMeshes[(size_t) subMesh];
    s.states.push_back ({ { rect.getX(), height - rect.getY(), rect.getWidth(), -rect.getHeight() },
                          rotationDegrees, frame });
    noteChange();

    if (s.states.size() == 1)
    {
        calculateMatricesLocked ((int) subMeshes.size() - 1);
        hasStates = true;
    }
}

void OpenGLMultiImage::setState (int state, int subMesh)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    auto& s = subMeshes[(size_t) subMesh];

    if (state < 0 || state >= (int) s.states.size())
    {
        jassertfalse; // a state the sub-mesh does not have
        return;
    }

    const auto before = placementOf (s);
    const bool switched = s.currentState != state;
    s.currentState = state;

    if (s.filmStripMode != FilmStripMode::None)
    {
        const auto frame = s.states[(size_t) state].frame;
        highResAtlas->getTextureOffset (subMesh, frame, s.frameCount, &s.textureOffset, s.filmStripMode, s.framesPerColumn);
        lowResAtlas->getTextureOffset (subMesh, frame, s.frameCount, &s.textureOffset, s.filmStripMode, s.framesPerColumn);
    }

    calculateMatricesLocked (subMesh);

    if (switched || ! same (before, placementOf (s)))
        noteChange();
}

void OpenGLMultiImage::updateState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame,
                                    int subMesh, int stateIndex, bool last)
{
    const std::lock_guard<std::mutex> g (lock);

    float projectionBefore[16];
    std::memcpy (projectionBefore, projectionMatrix, sizeof (projectionMatrix));
    updateProjectionLocked();

    if (std::memcmp (projectionBefore, projectionMatrix, sizeof (projectionMatrix)) != 0)
        noteChange();

    if (validSubMesh (subMesh) < 0)
        return;

    auto& s = subMeshes[(size_t) subMesh];

    if (stateIndex < 0 || stateIndex >= (int) s.states.size())
    {
        jassertfalse;
        return;
    }

    const DisplayState replacement { { rect.getX(), height - rect.getY(), rect.getWidth(), -rect.getHeight() },
                                     rotationDegrees, frame };
    auto& old = s.states[(size_t) stateIndex];

    if (old.rect != replacement.rect || old.frame != replacement.frame
        || std::memcmp (&old.rotationDegrees, &replacement.rotationDegrees, sizeof (float)) != 0)
    {
        old = replacement;
        noteChange();
    }

    if (last && initialised)
        meshDirty = true;
}

void OpenGLMultiImage::calculateMatrices (int subMesh)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    const auto before = placementOf (subMeshes[(size_t) subMesh]);
    calculateMatricesLocked (subMesh);

    if (! same (before, placementOf (subMeshes[(size_t) subMesh])))
        noteChange();
}

void OpenGLMultiImage::calculateMatricesLocked (int subMesh)
{
    auto& s = subMeshes[(size_t) subMesh];

    if (s.states.empty() || s.currentState < 0 || s.currentState >= (int) s.states.size() || atlasDef == nullptr)
        return;

    if (manager != nullptr)
    {
        width = manager->getWidth();
        height = manager->getHeight();
    }

    const auto& cur = s.states[(size_t) s.currentState].rect;
    const auto& first = s.states.front().rect;
    const auto& f = *atlasDef;

    if (f.useTranslation)
    {
        double tx = cur.getX() + s.translationOffset[0] - first.getX();
        double ty = cur.getY() + s.translationOffset[1] - first.getY();

        if (f.useRotation || f.useScale)
        {
            // The centred quad is carried to the centre of the current state's own rectangle, so
            // a state scaled smaller (a meter bar) stays inside its place.
            tx = cur.getX() + s.translationOffset[0] + cur.getWidth() / 2.0 - width / 2.0;
            ty = cur.getY() + s.translationOffset[1] + cur.getHeight() / 2.0 - height / 2.0;
        }

        setIdentity (s.translation);
        s.translation[12] = (float) (tx / pixelsPerUnit);
        s.translation[13] = (float) (ty / pixelsPerUnit);
        s.translation[14] = 0.0f;
    }

    if (f.useRotation)
    {
        const float theta = s.states[(size_t) s.currentState].rotationDegrees / 180.0f * juce::MathConstants<float>::pi;
        setIdentity (s.rotation);
        s.rotation[0] = std::cos (theta);
        s.rotation[1] = std::sin (theta);
        s.rotation[4] = -std::sin (theta);
        s.rotation[5] = std::cos (theta);
    }

    if (f.useScale)
    {
        // A first state of no size has nothing to scale from; such a quad keeps its base scale.
        const auto sx = first.getWidth() != 0.0 ? cur.getWidth() / first.getWidth() : 1.0;
        const auto sy = first.getHeight() != 0.0 ? cur.getHeight() / first.getHeight() : 1.0;
        setIdentity (s.scale);
        s.scale[0] = (float) (s.baseScale[0] * sx);
        s.scale[5] = (float) -(s.baseScale[1] * sy);
    }
}

Mesh OpenGLMultiImage::getMesh() const
{
    const std::lock_guard<std::mutex> g (lock);
    return buildMeshLocked();
}

Mesh OpenGLMultiImage::buildMeshLocked() const
{
    Mesh mesh;

    if (atlasDef == nullptr)
        return mesh;

    const bool centred = atlasDef->useScale || atlasDef->useRotation;
    const auto W = width, H = height;
    mesh.firstIndex.assign (subMeshes.size(), -1);

    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        const auto& s = subMeshes[i];

        if (s.states.empty())
            continue; // nothing to place it by; callers give every sub-mesh a state first

        mesh.firstIndex[i] = mesh.indices.size();
        const auto& r = s.states.front().rect;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        float left, right, top, bottom;

        if (centred)
        {
            left = (float) (-w / (2.0 * pixelsPerUnit));
            right = (float) (w / (2.0 * pixelsPerUnit));
            top = (float) (-h / (2.0 * pixelsPerUnit));
            bottom = (float) (h / (2.0 * pixelsPerUnit));
        }
        else
        {
            left = (float) ((x - W / 2.0) / pixelsPerUnit);
            right = (float) ((x + w - W / 2.0) / pixelsPerUnit);
            top = (float) ((y - H / 2.0) / pixelsPerUnit);
            bottom = (float) ((y + h - H / 2.0) / pixelsPerUnit);
        }

        juce::Rectangle<float> t;

        if (i < lowResAtlas->textureDefinitions.size())
            t = lowResAtlas->textureDefinitions[i];

        float fw = t.getWidth(), fh = t.getHeight();
        const int p = s.framesPerColumn;
        const int m = OpenGLTextureAtlas::getNumColumns (s.frameCount, p);

        if (p >= 1 && m >= 1)
        {
            switch (s.filmStripMode)
            {
                case FilmStripMode::Columns:
                case FilmStripMode::ColumnsMirrored:
                case FilmStripMode::ColumnsReversed:
                    fw = t.getWidth() / (float) m;
                    fh = t.getHeight() / (float) p;
                    break;
                case FilmStripMode::Rows:
                    fw = t.getWidth() / (float) p;
                    fh = t.getHeight() / (float) m;
                    break;
                case FilmStripMode::None:
                default:
                    break;
            }
        }

        const float tx = t.getX(), ty = 1.0f - t.getY();
        const float index = (float) i;
        const auto base = (juce::uint32) mesh.vertices.size();

        const auto add = [&] (float px, float py, float u, float v)
        {
            mesh.vertices.add ({ { px, py, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 1.0f }, { u, v }, index });
        };

        add (left, top, tx, ty);                // top-left
        add (right, top, tx + fw, ty);          // top-right
        add (right, bottom, tx + fw, ty - fh);  // bottom-right
        add (left, bottom, tx, ty - fh);        // bottom-left

        for (auto k : { 0u, 1u, 3u, 1u, 2u, 3u })
            mesh.indices.add (base + k);
    }

    return mesh;
}

//==============================================================================
void OpenGLMultiImage::setVisible (int subMesh, bool v)
{
    const std::lock_guard<std::mutex> g (lock);
    if (validSubMesh (subMesh) >= 0 && subMeshes[(size_t) subMesh].visible != v)
    {
        subMeshes[(size_t) subMesh].visible = v;
        noteChange();
    }
}

void OpenGLMultiImage::setAlpha (int subMesh, float a)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    auto& s = subMeshes[(size_t) subMesh];

    if (std::memcmp (&s.alpha, &a, sizeof (a)) == 0)
        return;

    s.alpha = a;

    // The alpha of a hidden sub-mesh is not drawn (its visibility is 0 whatever the alpha).
    if (s.visible)
        noteChange();
}

void OpenGLMultiImage::setOverlayColour (int subMesh, juce::PixelARGB colour)
{
    const std::lock_guard<std::mutex> g (lock);
    if (validSubMesh (subMesh) >= 0 && subMeshes[(size_t) subMesh].overlayColour.getNativeARGB() != colour.getNativeARGB())
    {
        subMeshes[(size_t) subMesh].overlayColour = colour;
        noteChange();
    }
}

void OpenGLMultiImage::setClipWindow (int subMesh, const juce::Rectangle<double>& k)
{
    const double h = manager != nullptr ? manager->getHeight() : 0.0;
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    const float window[4] = { (float) k.getX(), (float) (h - k.getY()), (float) (k.getX() + k.getWidth()),
                              (float) (h - k.getY() - k.getHeight()) };
    auto& w = subMeshes[(size_t) subMesh].window;

    if (std::memcmp (w, window, sizeof (window)) != 0)
    {
        std::memcpy (w, window, sizeof (window));
        noteChange();
    }
}

int OpenGLMultiImage::getNumSubMeshes() const
{
    const std::lock_guard<std::mutex> g (lock);
    return (int) subMeshes.size();
}

SubMeshState OpenGLMultiImage::getSubMeshState (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? subMeshes[(size_t) subMesh] : SubMeshState();
}

int OpenGLMultiImage::getCurrentState (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? subMeshes[(size_t) subMesh].currentState : -1;
}

int OpenGLMultiImage::getNumStates (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? (int) subMeshes[(size_t) subMesh].states.size() : 0;
}

bool OpenGLMultiImage::getHasStates() const
{
    const std::lock_guard<std::mutex> g (lock);
    return hasStates;
}

bool OpenGLMultiImage::isMeshDirty() const
{
    const std::lock_guard<std::mutex> g (lock);
    return meshDirty;
}

void OpenGLMultiImage::getMatrices (float projection[16], float view[16]) const
{
    const std::lock_guard<std::mutex> g (lock);
    std::memcpy (projection, projectionMatrix, sizeof (projectionMatrix));
    std::memcpy (view, viewMatrix, sizeof (viewMatrix));
}

juce::StringArray OpenGLMultiImage::getDefinitionErrors() const
{
    const std::lock_guard<std::mutex> g (lock);
    return definitionErrors;
}

juce::String OpenGLMultiImage::getShaderLog() const
{
    const std::lock_guard<std::mutex> g (lock);
    return shaderLog;
}

//==============================================================================
void OpenGLMultiImage::gatherLocked (RenderData& g, int count) const
{
    std::memcpy (g.projection, projectionMatrix, sizeof (projectionMatrix));
    std::memcpy (g.view, viewMatrix, sizeof (viewMatrix));

    const auto n = (size_t) count;
    g.textureOffsets.resize (2 * n);
    g.translations.resize (16 * n);
    g.scales.resize (16 * n);
    g.rotations.resize (16 * n);
    g.visibilities.resize (n);
    g.windows.resize (4 * n);
    g.overlayColours.resize (4 * n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto& s = subMeshes[i];
        std::memcpy (&g.textureOffsets[2 * i], s.textureOffset, sizeof (s.textureOffset));
        std::memcpy (&g.translations[16 * i], s.translation, sizeof (s.translation));
        std::memcpy (&g.scales[16 * i], s.scale, sizeof (s.scale));
        std::memcpy (&g.rotations[16 * i], s.rotation, sizeof (s.rotation));
        g.visibilities[i] = s.visible ? s.alpha : 0.0f;
        std::memcpy (&g.windows[4 * i], s.window, sizeof (s.window));
        g.overlayColours[4 * i + 0] = s.overlayColour.getRed() / 255.0f;
        g.overlayColours[4 * i + 1] = s.overlayColour.getGreen() / 255.0f;
        g.overlayColours[4 * i + 2] = s.overlayColour.getBlue() / 255.0f;
        g.overlayColours[4 * i + 3] = s.overlayColour.getAlpha() / 255.0f;
    }
}

void OpenGLMultiImage::initialise()
{
    if (context == nullptr || atlasDef == nullptr)
        return;

    Mesh mesh;
    int count = 0;

    {
        const std::lock_guard<std::mutex> g (lock);

        if (! hasStates)
            return;

        // The mesh is taken together with the mark, so a layout change that lands after this
        // copy marks the mesh again.
        count = (int) subMeshes.size();
        mesh = buildMeshLocked();
        meshDirty = false;
        initialised = true;
    }

    shader = std::make_unique<juce::OpenGLShaderProgram> (*context);
    programLinked = false;

    const auto& f = *atlasDef;
    bool ok = shader->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (OpenGLShaderSource::vertexShader (f, count)));

    if (ok)
        ok = shader->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (OpenGLShaderSource::fragmentShader (f)));

    if (ok)
        ok = shader->link();

    if (ok)
    {
        shader->use();
        shader->setUniform ("myTextureSampler", (GLint) 0);
        highResAtlas->loadTexture();
        lowResAtlas->loadTexture();
    }
    else
    {
        DBG ("OpenGLMultiImage: shader not built: " << shader->getLastError());
    }

    {
        const std::lock_guard<std::mutex> g (lock);
        shaderLog = ok ? juce::String() : shader->getLastError();
    }

    programLinked = ok;
    programSubMeshes = count;
    meshLoader = std::make_unique<MeshLoader> (*context, mesh);
    attributes = std::make_unique<VertexAttributes> (*shader);
    uniforms = std::make_unique<Uniforms> (*shader);
}

void OpenGLMultiImage::deinitialise()
{
    {
        const std::lock_guard<std::mutex> g (lock);
        initialised = false;
    }

    highResAtlas->releaseTexture();
    lowResAtlas->releaseTexture();
    shader.reset();
    meshLoader.reset();
    attributes.reset();
    uniforms.reset();
    programLinked = false;
    programSubMeshes = 0;
}

void OpenGLMultiImage::drawnRanges (const RenderData& frame, const std::vector<int>& firstIndex,
                                    const OpenGLTextureAtlasDef& def, std::vector<std::pair<int, int>>& out)
{
    out.clear();
    const auto gatheredCount = frame.visibilities.size();

    for (size_t i = 0; i < firstIndex.size(); ++i)
    {
        const auto first = firstIndex[i];

        if (first < 0)
            continue;

        if (i < gatheredCount)
        {
            const bool transparent = def.useVisibility && frame.visibilities[i] == 0.0f;
            const auto* overlay = &frame.overlayColours[4 * i];
            const bool blank = def.useOverlayColour && overlay[0] == 0.0f && overlay[1] == 0.0f && overlay[2] == 0.0f
                            && overlay[3] == 0.0f;

            if (transparent || blank)
                continue;
        }

        if (! out.empty() && out.back().first + out.back().second == first)
            out.back().second += 6;
        else
            out.push_back ({ first, 6 });
    }
}

bool OpenGLMultiImage::takeFrame (RenderData& data, Mesh& mesh, bool& meshChanged, int maxSubMeshes)
{
    const std::lock_guard<std::mutex> g (lock);
    meshChanged = false;

    if (! hasStates)
        return false;

    meshChanged = meshDirty;
    meshDirty = false;

    if (meshChanged)
        mesh = buildMeshLocked();

    gatherLocked (data, juce::jlimit (0, (int) subMeshes.size(), maxSubMeshes));
    data.subMeshCount = (int) subMeshes.size();
    return true;
}

void OpenGLMultiImage::render (float renderScale)
{
    if (context == nullptr || atlasDef == nullptr)
        return;

    bool rebuild = false;
    Mesh mesh;

    // One critical section per frame: the uniforms, the mesh when it was marked, and the
    // counts that tell whether the program still fits.
    if (! takeFrame (gathered, mesh, rebuild, programSubMeshes))
        return;

    // An image that got its states, or more sub-meshes, after the context was created needs
    // its program (and its uniform arrays) built now; that rare frame takes the lock again.
    if (shader == nullptr || programSubMeshes != gathered.subMeshCount)
    {
        deinitialise();
        initialise();

        if (! takeFrame (gathered, mesh, rebuild, programSubMeshes))
            return;
    }

    if (shader == nullptr || uniforms == nullptr || attributes == nullptr || meshLoader == nullptr)
        return;

    if (rebuild)
    {
        meshLoader = std::make_unique<MeshLoader> (*context, mesh);
        attributes = std::make_unique<VertexAttributes> (*shader);
    }

    const auto& f = *atlasDef;
    glBlendFunc ((GLenum) f.blendSrc, (GLenum) f.blendDst);

    const bool highRes = OpenGLManager::usesHighResolution (renderScale);
    glActiveTexture (GL_TEXTURE0);
    (highRes ? highResAtlas : lowResAtlas)->texture.bind();
    const float scaleFactor = highRes ? 2.0f : 1.0f;

    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    shader->use();
    auto& u = *uniforms;

    if (u.projectionMatrix != nullptr)
        u.projectionMatrix->setMatrix4 (gathered.projection, 1, GL_FALSE);
    if (u.viewMatrix != nullptr)
        u.viewMatrix->setMatrix4 (gathered.view, 1, GL_FALSE);

    const auto n = (int) gathered.visibilities.size();

    if (u.overlayColour != nullptr && f.useOverlayColour)
        u.overlayColour->set (gathered.overlayColours.data(), 4 * n);
    if (u.translationMatrix != nullptr && f.useTranslation)
        u.translationMatrix->setMatrix4 (gathered.translations.data(), n, GL_FALSE);
    if (u.scaleMatrix != nullptr && f.useScale)
        u.scaleMatrix->setMatrix4 (gathered.scales.data(), n, GL_FALSE);
    if (u.rotationMatrix != nullptr && f.useRotation)
        u.rotationMatrix->setMatrix4 (gathered.rotations.data(), n, GL_FALSE);
    if (u.visible != nullptr)
        u.visible->set (gathered.visibilities.data(), n);
    if (u.window != nullptr)
        u.window->set (gathered.windows.data(), 4 * n);
    if (u.scalefactor != nullptr)
        u.scalefactor->set (scaleFactor);
    if (u.textureOffset != nullptr)
        u.textureOffset->set (gathered.textureOffsets.data(), 2 * n);

    const auto& a = *attributes;
    const struct { const juce::OpenGLShaderProgram::Attribute* handle; GLint components; size_t offset; } layout[] = {
        { a.position.get(), 3, offsetof (Vertex, position) },
        { a.normal.get(), 3, offsetof (Vertex, normal) },
        { a.sourceColour.get(), 4, offsetof (Vertex, colour) },
        { a.texureCoordIn.get(), 2, offsetof (Vertex, texCoord) },
        { a.subMeshIndex.get(), 1, offsetof (Vertex, subMeshIndex) },
    };

    for (auto* vb : meshLoader->vertexBuffers)
    {
        glBindBuffer (GL_ARRAY_BUFFER, vb->vertexBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, vb->indexBuffer);

        for (const auto& l : layout)
        {
            if (l.handle == nullptr)
                continue;

            glVertexAttribPointer (l.handle->attributeID, l.components, GL_FLOAT, GL_FALSE, (GLsizei) vertexStride,
                                   reinterpret_cast<const void*> (l.offset));
            glEnableVertexAttribArray (l.handle->attributeID);
        }

        drawnRanges (gathered, meshLoader->firstIndex, f, ranges);

        for (const auto& [first, count] : ranges)
            glDrawElements (GL_TRIANGLES, count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*> ((size_t) first * sizeof (juce::uint32)));

        for (const auto& l : layout)
            if (l.handle != nullptr)
                glDisableVertexAttribArray (l.handle->attributeID);
    }
}
