#pragma once

#include "gui/OpenGLTextureAtlas.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class OpenGLManager;
class Uniforms;
class VertexAttributes;

// One placement of a sub-mesh: rect in GL orientation (x, H - y, w, -h) of component pixels.
struct DisplayState
{
    juce::Rectangle<double> rect;
    float rotationDegrees = 0.0f; // counter-clockwise
    int32_t frame = 0;
};

// Everything one sub-image needs to be drawn: its display states, the matrices and film-strip
// offset of the current one, and the properties the elements set.
struct SubMeshState
{
    SubMeshState();

    int32_t currentState = 0;
    int32_t frameCount = 1;
    int32_t framesPerColumn = 1;
    std::vector<DisplayState> states;
    FilmStripMode filmStripMode = FilmStripMode::None;
    float translation[16];
    float scale[16];
    float rotation[16];
    bool visible = true;
    float textureOffset[2] = { 0.0f, 0.0f };
    float alpha = 1.0f;
    float window[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // left, top, right, bottom; GL window pixels at scale 1
    float translationOffset[2] = { 0.0f, 0.0f };
    float baseScale[2] = { 1.0f, 1.0f };
    juce::PixelARGB overlayColour { 0, 0, 0, 0 };
};

struct Vertex
{
    float position[3];
    float normal[3];
    float colour[4];
    float texCoord[2];
    float subMeshIndex;
};
static_assert (sizeof (Vertex) == 52, "the vertex buffer layout assumes 13 packed floats");

struct Mesh
{
    juce::Array<Vertex> vertices;
    juce::Array<juce::uint32> indices;
    std::vector<int> firstIndex; // per sub-mesh, where its six indices start; -1 without states
};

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

// Draws every sub-image that the elements place on one atlas pair with one program, one vertex
// buffer and one draw call. The message thread adds and switches states and writes the
// sub-mesh properties; the render thread draws. Everything the two share is guarded by one
// lock per image, held only for the copy of a value in or out, never across a GL call, a JUCE
// callback or another lock.
class OpenGLMultiImage
{
public:
    // Message thread; destroyed after the context is detached.
    OpenGLMultiImage (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef, OpenGLManager* manager);
    ~OpenGLMultiImage();

    // Message thread. textureRect in high-resolution atlas pixels, clipRect in component pixels.
    // A film strip whose numbers would divide by zero is refused: it is added as a static
    // sub-mesh (so later indices stay right) and the reason is kept in getDefinitionErrors().
    int addSubMesh (const juce::Rectangle<float>& textureRect, FilmStripMode mode, int frameCount,
                    int framesPerColumn, bool halveForLowRes, const juce::Rectangle<double>& clipRect);
    void addState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame, int subMesh);
    void setState (int state, int subMesh);
    void updateState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame, int subMesh,
                      int stateIndex, bool last);
    void calculateMatrices (int subMesh);
    Mesh getMesh() const; // any thread

    // The sub-mesh properties that the elements write; message thread.
    void setVisible (int subMesh, bool visible);
    void setAlpha (int subMesh, float alpha);
    void setOverlayColour (int subMesh, juce::PixelARGB colour);
    // clip in component pixels (y down); stored as GL window pixels (y up).
    void setClipWindow (int subMesh, const juce::Rectangle<double>& clip);

    // Copies, safe from any thread.
    int getNumSubMeshes() const;
    SubMeshState getSubMeshState (int subMesh) const;
    int getCurrentState (int subMesh) const; // -1 for an unknown sub-mesh
    int getNumStates (int subMesh) const;
    bool getHasStates() const;
    bool isMeshDirty() const;
    void getMatrices (float projection[16], float view[16]) const;
    juce::StringArray getDefinitionErrors() const;

    // Counts the changes to what the image draws: a call that leaves everything as it was
    // (the same state, alpha, window...) counts none. Any thread.
    uint64_t getChangeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

    // Fixed at construction; any thread.
    const OpenGLTextureAtlasDef* getAtlasDef() const noexcept { return atlasDef; }
    OpenGLManager* getManager() const noexcept { return manager; }
    const OpenGLTextureAtlas& getHighResAtlas() const noexcept { return *highResAtlas; }
    const OpenGLTextureAtlas& getLowResAtlas() const noexcept { return *lowResAtlas; }

    // What one frame draws, copied out in one critical section.
    struct RenderData
    {
        std::vector<float> textureOffsets, translations, scales, rotations, visibilities, windows, overlayColours;
        float projection[16];
        float view[16];
        int subMeshCount = 0; // of the image, which may exceed the sub-meshes gathered
    };

    // The render side of the hand-off (render thread; the tests also call it from a thread of
    // their own). Copies the uniforms of at most maxSubMeshes sub-meshes and, when the mesh was
    // marked, the new mesh (clearing the mark). Returns false when the image has no states and
    // so draws nothing.
    bool takeFrame (RenderData& data, Mesh& mesh, bool& meshChanged, int maxSubMeshes);

    // The index ranges (first index, count) that draw the sub-meshes of a frame that show,
    // ranges that follow one another joined. One whose visibility is 0, or whose overlay colour
    // is all 0 on an atlas with the overlay, draws nothing but would still cost its area. Pure.
    static void drawnRanges (const RenderData& frame, const std::vector<int>& firstIndex, const OpenGLTextureAtlasDef& def,
                             std::vector<std::pair<int, int>>& ranges);

    // Render thread, with the context current. They read the image's own fields, the atlases'
    // decoded images and the state handed over under the lock, never the manager component.
    void initialise();
    void deinitialise();
    void render (float renderScale);
    bool isProgramLinked() const noexcept { return programLinked.load(); }  // any thread
    const Uniforms* getUniforms() const noexcept { return uniforms.get(); } // render thread
    juce::String getShaderLog() const;                                        // any thread

    // Pure arithmetic, shared with the tests.
    static void makeProjection (float width, float height, float projection[16], float view[16]);
    static void setIdentity (float m[16]);

private:
    int validSubMesh (int subMesh) const; // -1 when out of range
    // Message thread: it reads the manager's size.
    void calculateMatricesLocked (int subMesh);
    Mesh buildMeshLocked() const;
    void gatherLocked (RenderData& g, int count) const;
    void updateProjectionLocked(); // message thread: it reads the manager's size
    void refuse (const juce::String& reason);
    void noteChange() noexcept { changes.fetch_add (1, std::memory_order_relaxed); }

    float projectionMatrix[16];
    float viewMatrix[16];
    bool meshDirty = false;
    bool hasStates = false;
    std::vector<SubMeshState> subMeshes;
    std::unique_ptr<OpenGLTextureAtlas> highResAtlas;
    std::unique_ptr<OpenGLTextureAtlas> lowResAtlas;
    OpenGLTextureAtlasDef* atlasDef = nullptr;
    std::unique_ptr<MeshLoader> meshLoader;
    std::unique_ptr<VertexAttributes> attributes;
    std::unique_ptr<Uniforms> uniforms;
    OpenGLManager* manager = nullptr;
    juce::OpenGLContext* context = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;

    // Guarded by lock.
    mutable std::mutex lock;
    bool initialised = false; // a program has been built for the current context
    double width = 0.0, height = 0.0; // component size the stored states were converted with
    juce::StringArray definitionErrors;
    juce::String shaderLog;
    std::atomic<uint64_t> changes { 0 }; // written under lock, read without it

    // Render thread only.
    std::atomic<bool> programLinked { false };
    int programSubMeshes = 0;
    RenderData gathered;
    std::vector<std::pair<int, int>> ranges;

    JUCE_DECLARE_NON_COPYABLE (OpenGLMultiImage)
};
