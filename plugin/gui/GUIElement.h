#pragma once

#include "gui/OpenGLMultiImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class GUICommons;

// How a change of the parent's size moves an element's near edge.
enum class PositionMode : int32_t
{
    Fixed = 0,            // the near edge keeps its place
    Scaled = 1,           // the near edge is multiplied by the scale factor
    AnchoredToFarEdge = 2 // keeps its distance from the parent's far edge and its defined size
};

// How a change of the parent's size moves an element's far edge.
enum class SizeMode : int32_t
{
    Fixed = 0,             // follows from the defined size, or stays
    Scaled = 1,            // multiplied by the scale factor
    StretchedToFarEdge = 2 // keeps its distance from the parent's far edge
};

// Which element trees are shown: the main view is always there; the options overlay lies over
// it across the whole canvas.
enum class Views : int32_t
{
    Main = 0,
    OptionsMenu = 1
};

// When the runtime's tick updates an element kind: the controls poll their parameters before
// the product's animation, the displays show its results after it, static pictures never.
enum class TickPhase
{
    Never,
    BeforeProduct,
    AfterProduct
};

// What a record's references are checked against; -1 skips that check.
struct DefinitionLimits
{
    int elementCount = -1;
    int imagePairCount = -1;
    int parameterCount = -1;
    int levelmeterCount = -1;
};

// The part every element definition record begins with.
struct CommonDef
{
    int32_t parentId = -1; // -1: a root, whose parent is the GUI canvas
    bool clipsChildren = false;
    int32_t imageIndex = -1; // atlas pair that draws the element; -1 none
    juce::String name;
    juce::Rectangle<double> bounds; // unscaled pixels, relative to the parent's canvas; the defined size
    std::vector<juce::Rectangle<int>> areas;         // one per sub-image, element-local unscaled pixels
    std::vector<juce::Rectangle<float>> textureRects; // one per sub-image, high-resolution atlas pixels
    std::vector<FilmStripMode> filmStripModes;        // one per sub-image
    PositionMode xPositionMode = PositionMode::Fixed;
    PositionMode yPositionMode = PositionMode::Fixed;
    SizeMode widthMode = SizeMode::Fixed;
    SizeMode heightMode = SizeMode::Fixed;
    std::vector<Views> views;
    int32_t id = 0;

    // An empty string when the record can be built and laid out, else the first fault found.
    // elementCount and imagePairCount bound id, parentId and imageIndex; pass -1 to skip them.
    juce::String check (int elementCount = -1, int imagePairCount = -1) const;

    // The start of every message about this record: its name and id.
    juce::String describe() const;

    // check(), then for a kind drawn from an atlas ("a slider") that the record names one.
    juce::String checkDrawn (const DefinitionLimits& limits, const char* kind) const;

    // A fault when value is neither -1 (none) nor an index below count (-1: not known).
    juce::String checkIndex (const char* field, int value, int count, const char* what) const;

    // A fault when the first sub-image's film strip (mode 0 without filmStripModes) cannot hold
    // frameCount frames, framesPerColumn to a column.
    juce::String checkFirstFilmStrip (int frameCount, int framesPerColumn) const;
};



// The base of all elements. An element is a component only for mouse input; what the user sees
// is drawn by the renderer from its sub-meshes.
class GUIElement : public juce::Component
{
public:
    GUIElement (CommonDef* def, GUICommons* commons, OpenGLMultiImage* image);
    ~GUIElement() override;

    // Message thread: on the first tick after each context creation, before any update.
    virtual void initGL() {}
    // Whether the renderer draws the element (its component's visibility is JUCE's own).
    virtual void setVisibleGL (bool visible) = 0;
    // The opacity the renderer draws the element's sub-meshes with; not the component's alpha.
    virtual void setAlphaGL (float alpha);
    virtual void update() = 0;
    virtual void updateCanvas (GUIElement* changedChild) { juce::ignoreUnused (changedChild); }
    // Enables or disables the element and its subtree: a disabled element takes no clicks
    // (JUCE's enabled state of its component) and is not drawn.
    virtual void setElementEnabled (bool enabled);
    virtual void parentBoundsChanged (double scaleX, double scaleY, juce::Rectangle<double> const& parentCanvas);
    virtual int getAudioParameterIndex() const { return -1; }
    virtual void setHighlightColour (juce::Colour colour) { juce::ignoreUnused (colour); }
    virtual void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) = 0;
    virtual juce::Rectangle<double> getSpecificClipWindow();

    bool hitTest (int x, int y) override;

    void addChild (GUIElement* child);
    // The element's parent: another element, or the GUI component for a root.
    void setParent (juce::Component* newParent) { parent = newParent; }
    void setElementBounds (juce::Rectangle<double> const& newBounds);
    juce::Point<double> getGlobalPosition();
    juce::Rectangle<double> getClipWindow();

    // Why the record was refused at construction; empty when it was accepted.
    const juce::String& getDefinitionError() const noexcept { return definitionError; }

    GUICommons* commons = nullptr;
    OpenGLMultiImage* image = nullptr;
    OpenGLMultiImage* highlightImage = nullptr;
    std::vector<int32_t> subMeshIndices;
    int32_t highlightSubMesh = -1;
    float alphaGL = 1.0f;
    bool visibleGL = false;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;
    juce::Rectangle<double> canvas;
    // Where the layout puts the element: unscaled pixels relative to the parent's canvas, not
    // clipped. The component's own bounds are this rectangle clipped to the clip window.
    juce::Rectangle<double> elementBounds;
    std::vector<juce::Rectangle<int>> areas;
    juce::Component* parent = nullptr;
    std::vector<GUIElement*> children;
    bool acceptsChildren = true;
    CommonDef* def = nullptr;

    // A press that controls accept: the left button, without Ctrl or Alt.
    static bool isAcceptedPress (const juce::MouseEvent& event);

protected:
    // The component whose size bounds the whole GUI: the root's parent.
    juce::Component* getCanvasComponent();

    // What a plain element does with a press: a left-button press ends any open text entry.
    static void unfocusOnLeftPress (const juce::MouseEvent& event);

    // Records the first fault of a refused record (kept in getDefinitionError()).
    void refuse (const juce::String& reason);

    // What element constructors give a new sub-mesh: a clip window that clips nothing (the
    // layout sets the real one) and a placeholder rectangle for its states.
    static juce::Rectangle<double> defaultClipWindow() noexcept { return { 0.0, 0.0, 100000.0, 100000.0 }; }
    static juce::Rectangle<double> unitRect() noexcept { return { 0.0, 0.0, 1.0, 1.0 }; }

    // The host highlight on a control: the control's own tint is the colour at half its alpha,
    // or no tint (white at alpha 0) for transparent black.
    static juce::PixelARGB highlightTint (juce::Colour colour);
    // A colour as the overlay uniform wants it: straight, not premultiplied.
    static juce::PixelARGB toPixel (juce::Colour colour);

    // The drawing flag of the element's sub-meshes and of its highlight.
    void setSubMeshesVisible (bool shown);

    // The record's film-strip mode of sub-image i; a static image when it gives none.
    FilmStripMode filmStripModeOf (size_t i) const;

    // The frame state i of n shows: truncate(frameCount x (i / n)), in single precision, held to
    // the strip.
    static int frameOfState (int i, int stateCount, int frameCount);

private:
    // The parent when it is an element; null for a root (whose parent is the GUI component).
    GUIElement* parentElement() const { return dynamic_cast<GUIElement*> (parent); }

    juce::String definitionError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIElement)
};
