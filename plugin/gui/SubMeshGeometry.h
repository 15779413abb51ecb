#pragma once

#include "gui/OpenGLTextureAtlas.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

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

// Where a multi-image's quads lie in the GL scene and how each moves: the projection, the
// current state's matrices and the mesh of one quad per sub-mesh. Pure arithmetic on the
// states, for any thread; the sizes are the GUI component's, in pixels.
//
// The scene: the quads lie in the plane z = 0 in front of the eye, the component's centre on the
// axis; one unit there is pixelsPerUnit component pixels.
class SubMeshGeometry
{
public:
    static constexpr double pixelsPerUnit = 150.0;

    static void setIdentity (float m[16]);

    // The frustum and the view that show a component of width x height whole. Leaves both as
    // they are for a size that is not above 0.
    static void makeProjection (float width, float height, float projection[16], float view[16]);

    // The translation, rotation and scale of the sub-mesh's current state, as far as the
    // atlas's features use them (a centred quad for rotation and scale).
    static void calculateMatrices (SubMeshState& s, const OpenGLTextureAtlasDef& features, double width, double height);

    // One quad per sub-mesh that has a state, placed by its first state, with texture
    // coordinates on the low-resolution rectangles (one frame of a film strip).
    static Mesh buildMesh (const std::vector<SubMeshState>& subMeshes, const OpenGLTextureAtlasDef& features,
                           const std::vector<juce::Rectangle<float>>& lowResTextureRects, double width, double height);
};
