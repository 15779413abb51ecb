#pragma once

#include "gui/OpenGLTextureAtlas.h"
#include "gui/SubMeshGeometry.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class OpenGLManager;

// What one multi-image draws, shared between the threads: its sub-meshes with their display
// states and properties, the projection, and the mark that the mesh must be built again. The
// message thread adds and switches states and writes the properties; the render thread takes
// a copy of a frame (takeFrame). Everything here is guarded by one lock, held only for the copy
// of a value in or out, never across a GL call, a JUCE callback or another lock.
class SubMeshStore
{
public:
    // Message thread. The sizes come from the manager's component as it is at each call.
    SubMeshStore (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef, OpenGLManager* manager);
    virtual ~SubMeshStore();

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

protected:
    // Render thread, when a program is built for a new context: the mesh and the number of
    // sub-meshes it is built for; from then on a layout change marks the mesh. False, and
    // nothing taken, while the image has no states.
    bool takeMeshForProgram (Mesh& mesh, int& subMeshCount);
    // Render thread: the program is gone, so layout changes need not mark the mesh.
    void programReleased();

    // The atlases' textures belong to the render thread.
    OpenGLTextureAtlas& atlas (bool highResolution) noexcept { return highResolution ? *highResAtlas : *lowResAtlas; }

    void refuse (const juce::String& reason);

private:
    int validSubMesh (int subMesh) const; // -1 when out of range
    // Message thread: they read the manager's size.
    void readSizeLocked();
    void calculateMatricesLocked (int subMesh);
    void updateProjectionLocked();
    Mesh buildMeshLocked() const;
    void gatherLocked (RenderData& g, int count) const;
    void noteChange() noexcept { changes.fetch_add (1, std::memory_order_relaxed); }

    const std::unique_ptr<OpenGLTextureAtlas> highResAtlas;
    const std::unique_ptr<OpenGLTextureAtlas> lowResAtlas;
    OpenGLTextureAtlasDef* const atlasDef;
    OpenGLManager* const manager;

    // Guarded by lock.
    mutable std::mutex lock;
    float projectionMatrix[16];
    float viewMatrix[16];
    bool meshDirty = false;
    bool hasStates = false;
    std::vector<SubMeshState> subMeshes;
    bool programBuilt = false;        // a program has been built for the current context
    double width = 0.0, height = 0.0; // component size the stored states were converted with
    juce::StringArray definitionErrors;
    std::atomic<uint64_t> changes { 0 }; // written under lock, read without it

    JUCE_DECLARE_NON_COPYABLE (SubMeshStore)
};
