/*
 * Keeps the sub-meshes of one image behind a single mutex: setters change them, the render side
 * copies them out. A sub-mesh is added first, then given states; switching a state recomputes its
 * texture offset and matrices from the stored rectangles. Setters compare old with new and raise
 * the change count only on a difference, while a separate mark says that the mesh must be rebuilt.
 * takeMeshForProgram hands over the first mesh, and takeFrame then copies the uniforms and, when
 * marked, a new mesh. Methods ending in Locked expect the caller to hold the mutex.
 */
#include "gui/SubMeshStore.h"

#include "gui/OpenGLManager.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// What a state switch can change of the way a sub-mesh is drawn.
using Placement = std::array<float, 2 + 3 * 16>;

// Flattens the texture offset and the three matrices into 50 floats, so that a snapshot taken
// before a recalculation can be compared with one taken after it.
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
    // Bitwise comparison also tells 0.0f from -0.0f, which at worst counts a change that is not
    // visible.
    return std::memcmp (a.data(), b.data(), sizeof (Placement)) == 0;
}
} // namespace

SubMeshStore::SubMeshStore (OpenGLTextureAtlasDef* highResDef, OpenGLTextureAtlasDef* lowResDef, OpenGLManager* m)
    : highResAtlas (std::make_unique<OpenGLTextureAtlas> (highResDef)),
      lowResAtlas (std::make_unique<OpenGLTextureAtlas> (lowResDef)),
      atlasDef (highResDef),
      manager (m)
{
    // makeProjection writes nothing for a size that is not above 0, so without these two lines the
    // matrices would stay uninitialised until the component has a size.
    SubMeshGeometry::setIdentity (projectionMatrix);
    SubMeshGeometry::setIdentity (viewMatrix);

    // Without a definition the store still works as a container: matrices are left alone and the
    // mesh comes out empty.
    if (atlasDef == nullptr)
        refuse ("the atlas pair has no high-resolution definition");

    // Taken only after refuse, which locks the same non-recursive mutex itself.
    const std::lock_guard<std::mutex> g (lock);
    updateProjectionLocked();
}

SubMeshStore::~SubMeshStore() = default;

// Takes the lock itself, so calling it with the lock held would deadlock.
void SubMeshStore::refuse (const juce::String& reason)
{
    DBG ("SubMeshStore: " << reason);
    jassertfalse; // a definition record that cannot be drawn
    const std::lock_guard<std::mutex> g (lock);
    definitionErrors.add (reason);
}

// Reads the size of subMeshes, so the caller holds the lock. Debug builds assert on a bad index;
// in release the callers see -1 and change nothing or return a default.
int SubMeshStore::validSubMesh (int subMesh) const
{
    if (subMesh < 0 || subMesh >= (int) subMeshes.size())
    {
        jassertfalse; // an index the image never handed out
        return -1;
    }

    return subMesh;
}

//==============================================================================
int SubMeshStore::addSubMesh (const juce::Rectangle<float>& textureRect, FilmStripMode mode, int frameCount,
                                  int framesPerColumn, bool halveForLowRes, const juce::Rectangle<double>& clipRect)
{
    // Checked before the lock is taken, because refuse needs the lock. After a refusal the
    // sub-mesh continues as a single frame, so the divisions by frame and column counts stay
    // defined.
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
    // Edges are stored as left, top, right, bottom with y counted from the bottom. With a height
    // of 400, a clip at y 50 that is 100 high gives top 350 and bottom 250.
    s.window[0] = (float) clipRect.getX();
    s.window[1] = (float) (height - clipRect.getY());
    s.window[2] = (float) (clipRect.getX() + clipRect.getWidth());
    s.window[3] = (float) (height - clipRect.getY() - clipRect.getHeight());
    subMeshes.push_back (std::move (s));
    noteChange();

    // Both atlases get one rectangle per sub-mesh in the same order, since buildMesh pairs
    // sub-mesh i with low-resolution rectangle i. Halving scales position and size alike: (100,
    // 40, 64, 32) becomes (50, 20, 32, 16).
    highResAtlas->addTextureDefinition (textureRect);
    lowResAtlas->addTextureDefinition (halveForLowRes ? textureRect * 0.5f : textureRect);

    return (int) subMeshes.size() - 1;
}

void SubMeshStore::addState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame, int subMesh)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    // The flip below needs the current height: at 400, a rectangle at y 50 that is 100 high is
    // stored with y 350 and height -100.
    readSizeLocked();

    auto& s = subMeshes[(size_t) subMesh];
    s.states.push_back ({ { rect.getX(), height - rect.getY(), rect.getWidth(), -rect.getHeight() },
                          rotationDegrees, frame });
    noteChange();

    if (s.states.size() == 1)
    {
        calculateMatricesLocked ((int) subMeshes.size() - 1);
        // Never cleared again; from here on takeFrame and takeMeshForProgram deliver data.
        hasStates = true;
    }
}

void SubMeshStore::setState (int state, int subMesh)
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

    // Snapshot for the comparison at the end. Setting the current state again still counts as a
    // change if updateState has replaced its rectangle or frame meanwhile and the placement comes
    // out different.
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

// Replaces a stored state but leaves the matrices and texture offset as they were; they follow
// with the next setState, or for the matrices alone calculateMatrices.
void SubMeshStore::updateState (const juce::Rectangle<double>& rect, float rotationDegrees, int frame,
                                    int subMesh, int stateIndex, bool last)
{
    const std::lock_guard<std::mutex> g (lock);

    float projectionBefore[16];
    std::memcpy (projectionBefore, projectionMatrix, sizeof (projectionMatrix));
    // Besides the constructor, this is the only place that recomputes the projection, so a resize
    // reaches it through here. It also refreshes the height used for the flip below, and runs even
    // when the index turns out to be invalid.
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

    // The mesh is marked once, at the end of a batch of updates, rather than for each state.
    // Before a program exists no mark is needed, as takeMeshForProgram builds from the states as
    // they then are.
    if (last && programBuilt)
        meshDirty = true;
}

// Recomputes the matrices of the current state, for use after updateState or a size change; the
// count rises only if a matrix really differs.
void SubMeshStore::calculateMatrices (int subMesh)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    const auto before = placementOf (subMeshes[(size_t) subMesh]);
    calculateMatricesLocked (subMesh);

    if (! same (before, placementOf (subMeshes[(size_t) subMesh])))
        noteChange();
}

// Builds a fresh mesh and leaves the mark alone, so the render thread still gets its own rebuild.
Mesh SubMeshStore::getMesh() const
{
    const std::lock_guard<std::mutex> g (lock);
    return buildMeshLocked();
}

//==============================================================================
void SubMeshStore::setVisible (int subMesh, bool v)
{
    const std::lock_guard<std::mutex> g (lock);
    if (validSubMesh (subMesh) >= 0 && subMeshes[(size_t) subMesh].visible != v)
    {
        subMeshes[(size_t) subMesh].visible = v;
        noteChange();
    }
}

void SubMeshStore::setAlpha (int subMesh, float a)
{
    const std::lock_guard<std::mutex> g (lock);

    if (validSubMesh (subMesh) < 0)
        return;

    auto& s = subMeshes[(size_t) subMesh];

    // Compared by bits, so writing the same NaN again is no change.
    if (std::memcmp (&s.alpha, &a, sizeof (a)) == 0)
        return;

    // Stored even while hidden, so that setVisible later shows the sub-mesh with the latest alpha.
    s.alpha = a;

    // The alpha of a hidden sub-mesh is not drawn (its visibility is 0 whatever the alpha).
    if (s.visible)
        noteChange();
}

void SubMeshStore::setOverlayColour (int subMesh, juce::PixelARGB colour)
{
    const std::lock_guard<std::mutex> g (lock);
    if (validSubMesh (subMesh) >= 0 && subMeshes[(size_t) subMesh].overlayColour.getNativeARGB() != colour.getNativeARGB())
    {
        subMeshes[(size_t) subMesh].overlayColour = colour;
        noteChange();
    }
}

void SubMeshStore::setClipWindow (int subMesh, const juce::Rectangle<double>& k)
{
    // Without a manager the height counts as 0, and the y edges become negated component
    // coordinates.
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

int SubMeshStore::getNumSubMeshes() const
{
    const std::lock_guard<std::mutex> g (lock);
    return (int) subMeshes.size();
}

// Returns a full copy including the states; an unknown index gives a default state with identity
// matrices and no display states.
SubMeshState SubMeshStore::getSubMeshState (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? subMeshes[(size_t) subMesh] : SubMeshState();
}

int SubMeshStore::getCurrentState (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? subMeshes[(size_t) subMesh].currentState : -1;
}

int SubMeshStore::getNumStates (int subMesh) const
{
    const std::lock_guard<std::mutex> g (lock);
    return validSubMesh (subMesh) >= 0 ? (int) subMeshes[(size_t) subMesh].states.size() : 0;
}

bool SubMeshStore::getHasStates() const
{
    const std::lock_guard<std::mutex> g (lock);
    return hasStates;
}

bool SubMeshStore::isMeshDirty() const
{
    const std::lock_guard<std::mutex> g (lock);
    return meshDirty;
}

void SubMeshStore::getMatrices (float projection[16], float view[16]) const
{
    const std::lock_guard<std::mutex> g (lock);
    // The parameters are plain pointers despite their [16], so the size has to come from the
    // member arrays. The caller provides room for 16 floats each.
    std::memcpy (projection, projectionMatrix, sizeof (projectionMatrix));
    std::memcpy (view, viewMatrix, sizeof (viewMatrix));
}

juce::StringArray SubMeshStore::getDefinitionErrors() const
{
    const std::lock_guard<std::mutex> g (lock);
    return definitionErrors;
}

// Packs each property into one contiguous array per uniform: the translation of sub-mesh 2 starts
// at float 32, its window at float 8. The count must not exceed the number of sub-meshes, which
// takeFrame ensures by clamping.
void SubMeshStore::gatherLocked (RenderData& g, int count) const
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
        // Visibility and alpha share one float, so a hidden sub-mesh is simply one with 0.
        g.visibilities[i] = s.visible ? s.alpha : 0.0f;
        std::memcpy (&g.windows[4 * i], s.window, sizeof (s.window));
        g.overlayColours[4 * i + 0] = s.overlayColour.getRed() / 255.0f;
        g.overlayColours[4 * i + 1] = s.overlayColour.getGreen() / 255.0f;
        g.overlayColours[4 * i + 2] = s.overlayColour.getBlue() / 255.0f;
        g.overlayColours[4 * i + 3] = s.overlayColour.getAlpha() / 255.0f;
    }
}

bool SubMeshStore::takeFrame (RenderData& data, Mesh& mesh, bool& meshChanged, int maxSubMeshes)
{
    const std::lock_guard<std::mutex> g (lock);
    meshChanged = false;

    if (! hasStates)
        return false;

    // Mark and mesh are handled under the same lock, so a layout change lands either in this mesh
    // or in the next mark. When nothing was marked, the caller's mesh stays untouched.
    meshChanged = meshDirty;
    meshDirty = false;

    if (meshChanged)
        mesh = buildMeshLocked();

    // With 40 sub-meshes and a maximum of 32, the first 32 are gathered while subMeshCount still
    // reports 40.
    gatherLocked (data, juce::jlimit (0, (int) subMeshes.size(), maxSubMeshes));
    data.subMeshCount = (int) subMeshes.size();
    return true;
}

void SubMeshStore::readSizeLocked()
{
    if (manager != nullptr)
    {
        width = manager->getWidth();
        height = manager->getHeight();
    }
}

void SubMeshStore::updateProjectionLocked()
{
    readSizeLocked();
    SubMeshGeometry::makeProjection ((float) width, (float) height, projectionMatrix, viewMatrix);
}

void SubMeshStore::calculateMatricesLocked (int subMesh)
{
    auto& s = subMeshes[(size_t) subMesh];

    // A sub-mesh without states keeps the identity matrices from its construction.
    if (s.states.empty() || s.currentState < 0 || s.currentState >= (int) s.states.size() || atlasDef == nullptr)
        return;

    readSizeLocked();
    SubMeshGeometry::calculateMatrices (s, *atlasDef, width, height);
}

Mesh SubMeshStore::buildMeshLocked() const
{
    if (atlasDef == nullptr)
        return {};

    // Uses the stored width and height instead of asking the manager, because the render thread
    // gets here too and the manager's size is read on the message thread.
    return SubMeshGeometry::buildMesh (subMeshes, *atlasDef, lowResAtlas->textureDefinitions, width, height);
}

bool SubMeshStore::takeMeshForProgram (Mesh& mesh, int& subMeshCount)
{
    const std::lock_guard<std::mutex> g (lock);

    if (! hasStates)
        return false;

    // The mesh is taken together with the mark, so a layout change that lands after this copy
    // marks the mesh again.
    subMeshCount = (int) subMeshes.size();
    mesh = buildMeshLocked();
    // The copy just taken is current, so an older mark would only cause a needless rebuild in the
    // next takeFrame.
    meshDirty = false;
    programBuilt = true;
    return true;
}

void SubMeshStore::programReleased()
{
    const std::lock_guard<std::mutex> g (lock);
    // From now on updateState leaves the mark alone; the next takeMeshForProgram picks up any
    // layout changes made in between.
    programBuilt = false;
}
