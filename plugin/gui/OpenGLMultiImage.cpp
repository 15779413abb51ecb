/*
 * Draws the sub-images that share an atlas pair with one program and one mesh. render copies the
 * store's state, rebuilds the program when the sub-mesh count no longer fits it, uploads the
 * uniform arrays and draws the index ranges from drawnRanges. initialise and deinitialise make and
 * drop the GL objects, called both from the manager's context callbacks and from render itself, so
 * an image whose states arrive late needs no extra call. A null shader or a different
 * programSubMeshes tells render to build.
 */
#include "gui/OpenGLMultiImage.h"

#include "gui/OpenGLManager.h"
#include "gui/OpenGLShaderSource.h"

#include <cstddef>

using namespace juce::gl;

namespace
{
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
} // namespace

// Keeps the address of the manager's context, so that context must outlive the image. Without a
// manager it is null, and initialise and render do nothing.
OpenGLMultiImage::OpenGLMultiImage (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef, OpenGLManager* m)
    : SubMeshStore (highResDef, lowResDef, m),
      context (m != nullptr ? &m->openGLContext : nullptr)
{
}

OpenGLMultiImage::~OpenGLMultiImage()
{
    // The context is detached before an image is destroyed, so this normally finds nothing
    // left on the GPU.
    releaseOnContext (shader, context);
    uniforms.reset();
    attributes.reset();
    releaseOnContext (meshLoader, context);
}

juce::String OpenGLMultiImage::getShaderLog() const
{
    const std::lock_guard<std::mutex> g (logLock);
    return shaderLog;
}

//==============================================================================
void OpenGLMultiImage::initialise()
{
    if (context == nullptr || getAtlasDef() == nullptr)
        return;

    Mesh mesh;
    int count = 0;

    if (! takeMeshForProgram (mesh, count))
        return;

    shader = std::make_unique<juce::OpenGLShaderProgram> (*context);
    programLinked = false;

    const auto& f = *getAtlasDef();
    bool ok = shader->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (OpenGLShaderSource::vertexShader (f, count)));

    if (ok)
        ok = shader->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (OpenGLShaderSource::fragmentShader (f)));

    if (ok)
        ok = shader->link();

    if (ok)
    {
        // setUniform writes to the program in use, so use() comes first. Unit 0 is the one render
        // activates before it binds the atlas.
        shader->use();
        shader->setUniform ("myTextureSampler", (GLint) 0);
        // Both resolutions are uploaded now, because render picks one per frame from a scale that
        // can change without a new context.
        atlas (true).loadTexture();
        atlas (false).loadTexture();
    }
    else
    {
        DBG ("OpenGLMultiImage: shader not built: " << shader->getLastError());
    }

    {
        const std::lock_guard<std::mutex> g (logLock);
        shaderLog = ok ? juce::String() : shader->getLastError();
    }

    programLinked = ok;
    // Stored even after a failed build: with shader non-null and the count matching, render does
    // not compile the same failing text again on the next frame.
    programSubMeshes = count;
    meshLoader = std::make_unique<MeshLoader> (*context, mesh);
    attributes = std::make_unique<VertexAttributes> (*shader);
    uniforms = std::make_unique<Uniforms> (*shader);
}

void OpenGLMultiImage::deinitialise()
{
    programReleased();
    atlas (true).releaseTexture();
    atlas (false).releaseTexture();
    // The context is current here, so plain resets free the GL objects; the destructor cannot
    // assume that.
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
    // With first indices 0, 6, 12 and 18 and the second sub-mesh hidden, the result is (0, 6) and
    // (12, 12): 18 equals 12 + 6 and joins, while 12 is not 0 + 6 and starts a new range.
    out.clear();
    const auto gatheredCount = frame.visibilities.size();

    for (size_t i = 0; i < firstIndex.size(); ++i)
    {
        const auto first = firstIndex[i];

        if (first < 0)
            continue;

        // A sub-mesh past the gathered states cannot be judged, so it is drawn rather than
        // dropped.
        if (i < gatheredCount)
        {
            const bool transparent = def.useVisibility && frame.visibilities[i] == 0.0f;
            const auto* overlay = &frame.overlayColours[4 * i];
            const bool blank = def.useOverlayColour && overlay[0] == 0.0f && overlay[1] == 0.0f && overlay[2] == 0.0f
                            && overlay[3] == 0.0f;

            if (transparent || blank)
                continue;
        }

        // Six indices make one quad of two triangles. Joining only neighbours in list order keeps
        // the order in which quads blend.
        if (! out.empty() && out.back().first + out.back().second == first)
            out.back().second += 6;
        else
            out.push_back ({ first, 6 });
    }
}

void OpenGLMultiImage::render (float renderScale)
{
    if (context == nullptr || getAtlasDef() == nullptr)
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

        // initialise took its mesh and count under a lock of its own, so the state is gathered
        // again for the program just built.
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

    const auto& f = *getAtlasDef();
    glBlendFunc ((GLenum) f.blendSrc, (GLenum) f.blendDst);

    // The threshold test is strict: a scale of exactly 1.5 draws the low-resolution atlas with
    // factor 1, and 2.0 the high-resolution one with factor 2.
    const bool highRes = OpenGLManager::usesHighResolution (renderScale);
    glActiveTexture (GL_TEXTURE0);
    atlas (highRes).texture.bind();
    const float scaleFactor = highRes ? 2.0f : 1.0f;

    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    shader->use();
    auto& u = *uniforms;

    if (u.projectionMatrix != nullptr)
        u.projectionMatrix->setMatrix4 (gathered.projection, 1, GL_FALSE);
    if (u.viewMatrix != nullptr)
        u.viewMatrix->setMatrix4 (gathered.view, 1, GL_FALSE);

    // setMatrix4 counts matrices but set counts single floats: 3 sub-meshes need 3 matrices, 12
    // overlay floats and 6 texture-offset floats.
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
    // A field added to Vertex reaches the shader only through an entry here, with its number of
    // floats.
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

            // With a vertex buffer bound, the pointer argument is a byte offset into it, and the
            // call records that buffer, so the bind above must come first.
            glVertexAttribPointer (l.handle->attributeID, l.components, GL_FLOAT, GL_FALSE, (GLsizei) sizeof (Vertex),
                                   reinterpret_cast<const void*> (l.offset));
            glEnableVertexAttribArray (l.handle->attributeID);
        }

        drawnRanges (gathered, meshLoader->firstIndex, f, ranges);

        // The start is a byte offset too: a range from index 12 begins at byte 48.
        for (const auto& [first, count] : ranges)
            glDrawElements (GL_TRIANGLES, count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*> ((size_t) first * sizeof (juce::uint32)));

        // Attribute locations can differ between programs, so an array left enabled here could
        // still be live in the next image's draw.
        for (const auto& l : layout)
            if (l.handle != nullptr)
                glDisableVertexAttribArray (l.handle->attributeID);
    }
}
